// The application-error handler over the real libZOpError.so: the kind letter of each error
// class, the message through the dialogs seam, the log line under ZENTIA_HOME, and the
// message when the library is missing.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QWidget>
#include <new>
#include <stdexcept>

#include "platform/kit/UserDialogs.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/ErrorLibrary.h"
#include "src/session/SessionState.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestClock.h"

namespace {

using framework::TErrorLibrary;

struct KindCase {
  const char* name;
  // Throws the error for real, so that the handler receives it as a caught std::exception
  // reference and has to work out the kind from its dynamic type.
  std::function<void()> raise;
  char16_t kind;
  // Name expected in the log. For a standard exception it carries the std:: prefix.
  const char* className;
  const char* message;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class ErrorKinds : public ::testing::TestWithParam<KindCase> {
 protected:
  // Writing the placeholder creates the zdblocal folder, where the log line goes. The user and
  // program set here must come back as the second and third log fields.
  void SetUp() override {
    home_.write("zdblocal/.keep", "");
    session::Sesion().gStCodUsua = "JPEREZ";
    session::Sesion().gStCodProg = "ZZaRadid";
  }
  // The session outlives the fixture, so it is cleared to keep this user and program out of later
  // tests.
  void TearDown() override { session::LimpiarSesion(); }

  // A missing log gives an empty list, so the count check fails cleanly. Skipping empty parts
  // drops the piece after the final line break, which would otherwise count as a second line.
  QStringList LogLines() const {
    QFile f(home_.file("zdblocal/errores.log"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }

  testsupport::TempHome home_;
  testsupport::ScopedDialogs dialogos_;
  // A fixed time makes the log's first field predictable down to the milliseconds: 21:30:05 and
  // 250 becomes "21:30:05.250".
  testsupport::ScopedClock reloj_{
      std::make_shared<testsupport::FixedClock>(rtl::EncodeDateTime(2026, 12, 22, 21, 30, 5, 250))};
};

TEST_P(ErrorKinds, AreShownThroughTheDialogsAndLoggedWithTheModulesClock) {
  const KindCase& c = GetParam();
  QWidget ventana;
  TErrorLibrary libreria;
  // Stands for a window that was busy when the error came. The handler has to remove this cursor,
  // which is checked after the call.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    c.raise();
    FAIL() << "nothing raised";
  } catch (const std::exception& e) {
    EXPECT_EQ(framework::ClaseError(e), QChar(c.kind));
    libreria.MostrarError(&ventana, "Maestro Descuentos", e);
  }
  EXPECT_TRUE(libreria.Cargada());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  ASSERT_EQ(dialogos_->Prompts().size(), 1u);
  const auto& p = dialogos_->Prompts()[0];
  EXPECT_EQ(p.kind, testsupport::ScriptedDialogs::Kind::MessageBox);
  EXPECT_EQ(p.caption, "Maestro Descuentos");
  EXPECT_EQ(p.flags, unsigned(kit::MB_OK | kit::MB_ICONERROR));
  // The dialog may put more text around the message, so containing it is enough here, while the
  // log field further down must match exactly.
  EXPECT_TRUE(p.text.contains(QString::fromUtf8(c.message))) << p.text.toStdString();

  const QStringList lineas = LogLines();
  ASSERT_EQ(lineas.size(), 1);
  const QStringList campos = lineas[0].split('\t');
  // Six tab-separated fields: time, user, program, kind, class and message. The count is asserted
  // first because the indexing below relies on it.
  ASSERT_EQ(campos.size(), 6) << lineas[0].toStdString();
  EXPECT_EQ(campos[0], "2026-12-22 21:30:05.250");
  EXPECT_EQ(campos[1], "JPEREZ");
  EXPECT_EQ(campos[2], "ZZaRadid");
  EXPECT_EQ(campos[3], QString(QChar(c.kind)));
  EXPECT_EQ(campos[4], QString::fromLatin1(c.className));
  EXPECT_EQ(campos[5], QString::fromUtf8(c.message));
}

// R, D and C each belong to one class here, and what is left falls to X. A variant cast error is X
// too, although it also concerns a conversion. The names become part of the test names, so they
// may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    ErrorLibrary, ErrorKinds,
    ::testing::Values(
        KindCase{"Resources", [] { throw rtl::EOutOfResources("Sin recursos del sistema"); }, u'R',
                 "EOutOfResources", "Sin recursos del sistema"},
        KindCase{"Database",
                 [] { throw rtl::EDatabaseError("QryZaRadid: Campo 'X' no encontrado"); }, u'D',
                 "EDatabaseError", "QryZaRadid: Campo 'X' no encontrado"},
        KindCase{"Conversion", [] { throw rtl::EConvertError("'abc' no es un número válido"); },
                 u'C', "EConvertError", "'abc' no es un número válido"},
        KindCase{"VariantCastIsNotConversion",
                 [] { throw rtl::EVariantTypeCastError("Tipo de variante no válido"); }, u'X',
                 "EVariantTypeCastError", "Tipo de variante no válido"},
        KindCase{"Other", [] { throw rtl::Exception("Tipo de Usuario Invalido"); }, u'X',
                 "Exception", "Tipo de Usuario Invalido"},
        KindCase{"Standard", [] { throw std::runtime_error("falló la lectura"); }, u'X',
                 "std::runtime_error", "falló la lectura"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both memory errors must leave the handler with their own type. Rethrowing a copy made through
// the std::exception reference would slice them, and the EXPECT_THROW checks would fail.
TEST(ErrorLibraryFailures, OutOfMemoryIsRaisedAgainAndNothingIsShown) {
  testsupport::TempHome home;
  testsupport::ScopedDialogs dialogos;
  TErrorLibrary libreria;
  QWidget ventana;
  EXPECT_THROW(libreria.MostrarError(&ventana, "T", std::bad_alloc()), std::bad_alloc);
  EXPECT_THROW(libreria.MostrarError(&ventana, "T", rtl::EOutOfMemory()), rtl::EOutOfMemory);
  EXPECT_TRUE(dialogos->Prompts().empty());
}

TEST(ErrorLibraryFailures, MissingLibraryRaisesItsMessageAndRestoresTheCursor) {
  testsupport::ScopedDialogs dialogos;
  // This name matches no library, so the load fails. The message expected below still names
  // ZOpError.dll: its text is fixed and does not follow the name given here.
  TErrorLibrary libreria("ZOpErrorNoInstalada.dll");
  QWidget ventana;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    libreria.MostrarError(&ventana, "T", rtl::EDatabaseError("x"));
    FAIL() << "no error for a missing library";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "No se ha sido posible cargar la librería de Errores: ZOpError.dll.");
  }
  EXPECT_FALSE(libreria.Cargada());
  // The cursor is restored on the failing path as well, before the exception reaches the caller.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(dialogos->Prompts().empty());
}

TEST(ErrorLibraryFailures, LibraryWithoutTheFunctionDoesNothing) {
  testsupport::TempHome home;
  // The log folder exists, so the missing log at the end shows that nothing was written, not that
  // there was nowhere to write.
  home.write("zdblocal/.keep", "");
  testsupport::ScopedDialogs dialogos;
  TErrorLibrary libreria("ZOpParams.dll");  // a sibling without PGnMostrarError
  QWidget ventana;
  // A library that loads but lacks the function is passed over in silence: no exception, no dialog
  // and no log line, even though Cargada() is true.
  libreria.MostrarError(&ventana, "T", rtl::EDatabaseError("x"));
  EXPECT_TRUE(libreria.Cargada());
  EXPECT_TRUE(dialogos->Prompts().empty());
  EXPECT_FALSE(QFile::exists(home.file("zdblocal/errores.log")));
}

}  // namespace
