/*
 * Drives the library's show function with a recording presenter in place of a window and checks
 * what the user would see and what reaches the error log. The fixture installs the recorder before
 * each test, so a call to show leaves one entry in its list and, where the log can be written, one
 * line in the temporary home's log. Three parameterized suites vary one aspect each: the displayed
 * text, the format of the log line, and the state of the log folder. The remaining tests cover
 * appending to an existing log and the output to standard error once the presenter is removed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "tests/siblings/ZOpError/ErrorLibrary.h"

namespace {

using testsupport::ErrorObject;

// What the installed presenter was handed, and whether the log line was already there.
struct Shown {
  void* window;
  QString title, text;
  char16_t kind;
  // Borrowed from the caller of show, so it may be followed only while that caller's structure
  // lives; the tests just compare the address.
  const ZOpErrorInfo* error;
  // Means something only when the test starts without a log: in a log that already had text it is
  // true whatever the library did.
  bool logWritten;
};

// The library holds a plain pointer to this object as the presenter's context, so it must stay at
// the same address while the presenter is installed.
struct Recorder {
  QString logFile;
  std::vector<Shown> shown;

  // Static, so that it fits a plain function pointer; the recorder comes back through the context
  // argument.
  static void Present(void* context, void* window, const char16_t* title, const char16_t* text,
                      char16_t kind, const ZOpErrorInfo* error) {
    auto* self = static_cast<Recorder*>(context);
    // The texts are copied into QString because the library's buffers need not outlive the call.
    // The log's size is read here, during the presentation, which is what proves the order of
    // logging and showing; a missing file counts as size 0.
    self->shown.push_back({window, QString::fromUtf16(title), QString::fromUtf16(text), kind, error,
                           QFileInfo(self->logFile).size() > 0});
  }
};

class ErrorShown : public testsupport::ErrorLibraryTest {
 protected:
  // The base runs first because it checks that the library's functions were found and sets the
  // fixed clock. The log path is filled in before the presenter is installed, since Present reads
  // it. The base's TearDown removes the presenter while the recorder still exists.
  void SetUp() override {
    ErrorLibraryTest::SetUp();
    recorder.logFile = LogFile();
    lib.setPresenter(&Recorder::Present, &recorder);
  }
  // A file that is missing or cannot be opened gives the same empty result as an empty log.
  QByteArray LogBytes(const QString& file) const {
    QFile log(file);
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
  }
  Recorder recorder;
};

struct TextCase {
  const char* name;
  char16_t kind;
  std::u16string message;
  QString expected;
  // Last and with a default, so that only the validation case has to name a class. That case keeps
  // the kind 'D' and shows that the class changes the heading: no "Error de base de datos (D)"
  // appears.
  std::u16string className = u"EDatabaseError";
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as the
// case; it puts the case's name in failure messages.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ShownText : public ErrorShown, public ::testing::WithParamInterface<TextCase> {};

// The presenter gets the caption, the kind spelled out with the message, and the window's
// own arguments untouched, after the error was logged.
TEST_P(ShownText, PresenterGetsTitleKindAndMessage) {
  const auto& c = GetParam();
  const ErrorObject object{c.className, c.message, u"JPEREZ", u"ZZaRadid"};
  const ZOpErrorInfo info = object.Info();
  // Only an address to recognize afterwards; with a presenter installed the handle needs to be no
  // real widget.
  int window = 0;
  lib.show(&window, u"Descuentos Adicionales de Cuotas", c.kind, 0, &info);

  // Fatal on purpose: the next line indexes the first entry, which would not exist if nothing had
  // been shown.
  ASSERT_EQ(recorder.shown.size(), 1u);
  const Shown& shown = recorder.shown[0];
  EXPECT_EQ(shown.title, QStringLiteral("Descuentos Adicionales de Cuotas"));
  EXPECT_EQ(shown.text, c.expected);
  EXPECT_EQ(shown.kind, c.kind);
  EXPECT_EQ(shown.window, &window);
  // Compares addresses, not contents: the presenter must receive the caller's own structure rather
  // than a copy.
  EXPECT_EQ(shown.error, &info);
  EXPECT_TRUE(shown.logWritten) << "the error is logged before it is shown";
}

// The edges of the heading: an unknown letter still appears, as in "Error (Z)", while a null
// letter drops the parentheses. An empty message also drops the blank line after the heading. Both
// "\r\n" and a lone "\r" become a single "\n".
INSTANTIATE_TEST_SUITE_P(
    Table, ShownText,
    ::testing::Values(
        TextCase{"database", u'D', u"No existe la tabla NM_DESDO",
                 QStringLiteral("Error de base de datos (D)\n\nNo existe la tabla NM_DESDO")},
        TextCase{"conversion", u'C', u"'abc' no es un valor entero válido",
                 QStringLiteral("Error de conversión (C)\n\n'abc' no es un valor entero válido")},
        TextCase{"resources", u'R', u"Sin identificadores de ventana",
                 QStringLiteral("Recursos del sistema insuficientes (R)\n\nSin identificadores "
                                "de ventana")},
        TextCase{"other", u'X', u"Acceso denegado",
                 QStringLiteral("Error de la aplicación (X)\n\nAcceso denegado")},
        TextCase{"unknown_letter", u'Z', u"Fallo", QStringLiteral("Error (Z)\n\nFallo")},
        TextCase{"no_letter", u'\0', u"Fallo", QStringLiteral("Error\n\nFallo")},
        TextCase{"windows_line_ends", u'X', u"Línea 1\r\nLínea 2\rLínea 3",
                 QStringLiteral("Error de la aplicación (X)\n\nLínea 1\nLínea 2\nLínea 3")},
        TextCase{"empty_message", u'D', u"", QStringLiteral("Error de base de datos (D)")},
        // A data rule's refusal is no database failure: the user is to mend the value.
        TextCase{"validation", u'D', u"Campo Identificación requerido",
                 QStringLiteral("Validación de datos\n\nCampo Identificación requerido"),
                 u"EValidationError"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LogCase {
  const char* name;
  char16_t kind;
  std::optional<ErrorObject> object;  // none: a null error object
  std::size_t size;                   // the size the caller declares
  QString expected;                   // the line, without its end
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class LogLine : public ErrorShown, public ::testing::WithParamInterface<LogCase> {};

// One UTF-8 line per error, with the fixed clock's time; nothing of the caller's structure
// is read beyond the size it declares.
TEST_P(LogLine, AppendsOneEscapedLine) {
  const auto& c = GetParam();
  ZOpErrorInfo info{};
  if (c.object) {
    // Info() hands out pointers into the strings of the case's object, which outlives this call.
    info = c.object->Info();
    // Only the declared size shrinks; the pointers beyond it stay filled. A library that read too
    // far would therefore put JPEREZ or the message in the line and fail the comparison.
    info.size = std::uint32_t(c.size);
  }
  lib.show(nullptr, u"Zentia", c.kind, 0, c.object ? &info : nullptr);
  // Compares the whole file, so an extra line, a missing line end or a byte order mark would fail
  // too.
  EXPECT_EQ(LogBytes(LogFile()), (c.expected + u'\n').toUtf8());
  EXPECT_EQ(recorder.shown.size(), 1u);
}

// Lives for the whole run, so the pointers its Info() gives stay valid in every test that uses it.
const ErrorObject kDatabase{u"EDatabaseError", u"No existe la tabla NM_DESDO", u"JPEREZ",
                            u"ZZaRadid"};

// Tabs separate six columns, so a tab inside a value is written as "\t" in two characters, and a
// backslash is doubled to tell a typed "\n" from a real break. A size of offsetof userCode covers
// class and message but leaves user and program empty. With size 0 only the time and the kind
// remain, because the kind is an argument of show and not part of the structure.
INSTANTIATE_TEST_SUITE_P(
    Table, LogLine,
    ::testing::Values(
        LogCase{"fields_in_order", u'D', kDatabase, sizeof(ZOpErrorInfo),
                QStringLiteral("2024-03-05 14:30:15.250\tJPEREZ\tZZaRadid\tD\tEDatabaseError\t"
                               "No existe la tabla NM_DESDO")},
        LogCase{"breaks_tabs_backslashes_controls_escaped", u'X',
                ErrorObject{u"Exception", u"Uno\r\nDos\tTres \\n\x01\u2028", u"J\tP", u"ZZaRadid"},
                sizeof(ZOpErrorInfo),
                QStringLiteral("2024-03-05 14:30:15.250\tJ\\tP\tZZaRadid\tX\tException\t"
                               "Uno\\r\\nDos\\tTres \\\\n\\u0001\\u2028")},
        LogCase{"non_ascii_in_utf8", u'C',
                ErrorObject{u"EConvertError", u"Año inválido: «2O24»", u"MUÑOZ", u"ZZaRadid"},
                sizeof(ZOpErrorInfo),
                QStringLiteral("2024-03-05 14:30:15.250\tMUÑOZ\tZZaRadid\tC\tEConvertError\t"
                               "Año inválido: «2O24»")},
        LogCase{"older_caller_without_session_fields", u'D', kDatabase,
                offsetof(ZOpErrorInfo, userCode),
                QStringLiteral("2024-03-05 14:30:15.250\t\t\tD\tEDatabaseError\t"
                               "No existe la tabla NM_DESDO")},
        LogCase{"size_zero_reads_nothing", u'D', kDatabase, 0,
                QStringLiteral("2024-03-05 14:30:15.250\t\t\tD\t\t")},
        LogCase{"null_error_object", u'R', std::nullopt, 0,
                QStringLiteral("2024-03-05 14:30:15.250\t\t\tR\t\t")}),
    [](const auto& info) { return std::string(info.param.name); });

// Earlier lines stay; each error adds its own line with its own time.
TEST_F(ErrorShown, AppendsToTheExistingLog) {
  home.write(QStringLiteral("zdblocal/errores.log"), "línea anterior\n");
  const ZOpErrorInfo info = kDatabase.Info();
  lib.show(nullptr, u"Zentia", u'D', 0, &info);
  // The library asks the clock again for each error, so moving the shared clock is enough; it need
  // not be installed again.
  clock->Set(rtl::EncodeDateTime(2024, 3, 6, 8, 0, 0, 0));
  // The kind changes while the object stays the same, so the second line pairs X with
  // EDatabaseError.
  lib.show(nullptr, u"Zentia", u'X', 0, &info);
  EXPECT_EQ(QString::fromUtf8(LogBytes(LogFile())),
            QStringLiteral("línea anterior\n"
                           "2024-03-05 14:30:15.250\tJPEREZ\tZZaRadid\tD\tEDatabaseError\t"
                           "No existe la tabla NM_DESDO\n"
                           "2024-03-06 08:00:00.000\tJPEREZ\tZZaRadid\tX\tEDatabaseError\t"
                           "No existe la tabla NM_DESDO\n"));
}

struct PlaceCase {
  const char* name;
  // Runs after SetUp and before the error is shown, so the library meets the folder in this state
  // when it first writes.
  std::function<void(const testsupport::TempHome&)> prepare;
  QString log;  // where the line lands, inside ZENTIA_HOME; empty: nowhere
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class LogPlace : public ErrorShown, public ::testing::WithParamInterface<PlaceCase> {};

// The log goes to zdblocal, found whatever its letter case; when it cannot be written the
// error is shown all the same.
TEST_P(LogPlace, ShowsTheErrorWhereverTheLogGoes) {
  const auto& c = GetParam();
  c.prepare(home);
  const ZOpErrorInfo info = kDatabase.Info();
  lib.show(nullptr, u"Zentia", u'D', 0, &info);

  ASSERT_EQ(recorder.shown.size(), 1u);
  EXPECT_EQ(recorder.shown[0].text,
            QStringLiteral("Error de base de datos (D)\n\nNo existe la tabla NM_DESDO"));
  // A refused log leaves no regular file at the usual path. The check is isFile rather than
  // existence because in the log_is_a_folder case a directory stands there.
  if (!c.log.isEmpty())
    EXPECT_TRUE(LogBytes(home.file(c.log)).endsWith("No existe la tabla NM_DESDO\n")) << c.name;
  else
    EXPECT_FALSE(QFileInfo(LogFile()).isFile());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LogPlace,
    ::testing::Values(
        PlaceCase{"folder_created", [](const testsupport::TempHome&) {},
                  QStringLiteral("zdblocal/errores.log")},
        PlaceCase{"folder_in_another_case",
                  [](const testsupport::TempHome& h) { QDir(h.path()).mkdir("ZDBLocal"); },
                  QStringLiteral("ZDBLocal/errores.log")},
        PlaceCase{"folder_is_a_file",
                  [](const testsupport::TempHome& h) { h.write("zdblocal", "no es carpeta"); },
                  QString()},
        PlaceCase{
            "log_is_a_folder",
            [](const testsupport::TempHome& h) { QDir(h.path()).mkpath("zdblocal/errores.log"); },
            QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a presenter and without a QApplication the error goes to standard error; removing
// a presenter puts that showing back.
TEST_F(ErrorShown, WithoutWidgetsWritesToStandardError) {
  // Undoes the installation made in SetUp; the recorder stays alive but must receive nothing from
  // here on.
  lib.setPresenter(nullptr, nullptr);
  const ZOpErrorInfo info = kDatabase.Info();
  ::testing::internal::CaptureStderr();
  lib.show(nullptr, u"Descuentos Adicionales de Cuotas", u'D', 0, &info);
  const std::string written = ::testing::internal::GetCapturedStderr();
  // The caption and ": " come before the same text a presenter would get, and one line end closes
  // it.
  EXPECT_EQ(QString::fromStdString(written),
            QStringLiteral("Descuentos Adicionales de Cuotas: Error de base de datos (D)\n\n"
                           "No existe la tabla NM_DESDO\n"));
  EXPECT_TRUE(recorder.shown.empty());
  // Logging does not depend on how the error is shown.
  EXPECT_TRUE(LogBytes(LogFile()).endsWith("No existe la tabla NM_DESDO\n"));
}

}  // namespace
