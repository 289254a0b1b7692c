// The menu with the real module in this process, over the embedded demo database: a wrong
// password at start-up asks again and never shows a window; closing the menu while a row is
// being typed asks about it and each answer does what it says.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include "host/HostOptions.h"
#include "host/HostWindow.h"
#include "host/LoginRetry.h"
#include "host/ModuleLibrary.h"
#include "tests/support/RealMessageBoxes.h"
#include "tests/support/TempHome.h"

namespace {

// SetUp gives this to the demo database as its password, so it is the one that logs in.
const char* const kClave = "clave-menu";
const QString kRechazo =
    QStringLiteral("Error al iniciar sesión: Usuario o contraseña incorrectos.");

// Each test loads the module through Cargar with the data in datos_, sets the password itself, and
// leaves the unloading to TearDown or to the menu.
class MenuConModuloReal : public ::testing::Test {
 protected:
  void SetUp() override {
    // The module runs in this process and sees its environment, so both variables are set before
    // it is opened.
    qputenv("ZENTIA_DEMO_DATA", "1");
    qputenv("ZENTIA_DEMO_PASSWORD", kClave);
    const QString carpeta = host::CarpetaModulos(QCoreApplication::applicationDirPath());
    QString error;
    ASSERT_TRUE(modulo_.Abrir(host::kModuloPredeterminado, carpeta, error)) << error.toStdString();
    ASSERT_TRUE(host::EscribirTraspaso(carpeta));
    datos_.opciones.usuario = "JPEREZ";
    datos_.opciones.empresa = "1";
    datos_.opciones.tipo = "D";
  }
  void TearDown() override {
    // The closing test has already unloaded the module with its menu, so this call must do no harm
    // a second time.
    modulo_.Descargar();
    qunsetenv("ZENTIA_DEMO_DATA");
    qunsetenv("ZENTIA_DEMO_PASSWORD");
  }
  // Builds the arguments anew on each call, so every attempt carries the password just given.
  ZOpWindowHandle Cargar(const host::TDatosIngreso& d) {
    return modulo_.Cargar(host::ArgumentosCarga(d.opciones, d.clave, "1.0.0", ""));
  }
  // Whether any window of the module is on screen.
  static bool VentanaVisible() {
    // Only top-level widgets are looked at: a window embedded in the menu would not be counted.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->objectName() == "frmZaRadid") return true;
    return false;
  }

  // Declared before modulo_, so it is created first and destroyed last; the closing test reads the
  // database file inside it.
  testsupport::TempHome home_;
  host::TModuloCargado modulo_;
  host::TDatosIngreso datos_;
};

TEST_F(MenuConModuloReal, ClaveErradaPreguntaDeNuevoSinMostrarNingunaVentana) {
  datos_.clave = "errada";
  QStringList mensajes;
  host::TCargaModulo carga;
  const QStringList cajas = testsupport::AnswerMessageBoxes([&] {
    host::TIngresoModulo ingreso(modulo_);
    // The first callback loads and the second is asked for new data after a refusal. Here "errada"
    // and "otra-errada" are refused and kClave is accepted: three attempts, two messages.
    carga = ingreso.Cargar(
        datos_, [&](const host::TDatosIngreso& d) { return Cargar(d); },
        [&](const host::TDatosIngreso& anterior, const QString& mensaje) {
          mensajes << mensaje;
          EXPECT_FALSE(VentanaVisible()) << "the refused window is gone before asking";
          host::TDatosIngreso otra = anterior;
          otra.clave = mensajes.size() == 1 ? "otra-errada" : kClave;
          return std::optional<host::TDatosIngreso>(otra);
        });
  });
  // The refusal must reach the caller as text for the question, not appear in a message box.
  EXPECT_TRUE(cajas.isEmpty()) << cajas.join('\n').toStdString();
  EXPECT_EQ(mensajes, (QStringList{kRechazo, kRechazo}));
  EXPECT_EQ(carga.intentos, 3);
  EXPECT_TRUE(carga.rechazo.isEmpty());
  // QWidget::find knows only the widgets of this process, which is enough because the module is
  // loaded into it.
  QWidget* ventana = QWidget::find(WId(carga.handle));
  ASSERT_TRUE(ventana);
  EXPECT_EQ(ventana->objectName(), "frmZaRadid");
  EXPECT_TRUE(ventana->isVisible());
}

TEST_F(MenuConModuloReal, TresRechazosTerminanConElMensajeYSinVentana) {
  datos_.clave = "errada";
  int preguntas = 0;
  host::TIngresoModulo ingreso(modulo_);
  const host::TCargaModulo carga = ingreso.Cargar(
      datos_, [&](const host::TDatosIngreso& d) { return Cargar(d); },
      [&](const host::TDatosIngreso& anterior, const QString&) {
        ++preguntas;
        return std::optional<host::TDatosIngreso>(anterior);
      });
  EXPECT_EQ(carga.intentos, host::kIntentosIngreso);
  // The last refusal is not followed by a question, since no attempt is left to use the answer.
  EXPECT_EQ(preguntas, host::kIntentosIngreso - 1);
  EXPECT_EQ(carga.rechazo, kRechazo);
  EXPECT_EQ(carga.handle, 0u);
  EXPECT_FALSE(VentanaVisible());
  EXPECT_TRUE(host::MensajeIntentosAgotados(carga.rechazo).contains(kRechazo));
  // Cancelled in the dialog: the user gave up.
  const host::TCargaModulo cancelada = ingreso.Cargar(
      datos_, [&](const host::TDatosIngreso& d) { return Cargar(d); },
      [](const host::TDatosIngreso&, const QString&) { return std::optional<host::TDatosIngreso>(); });
  // datos_ still holds the wrong password, so the first attempt is refused; the empty answer then
  // stops the loop with that one attempt counted.
  EXPECT_TRUE(cancelada.cancelado);
  EXPECT_EQ(cancelada.intentos, 1);
}

// `guardadas` is the number of rows with the typed value expected in the database after the
// answer.
struct CierreMenu {
  const char* caso;
  QMessageBox::StandardButton respuesta;
  bool cierra;
  int guardadas;
};

TEST_F(MenuConModuloReal, CerrarConUnaFilaTecleadaPreguntaYCadaRespuestaHaceLoQueDice) {
  datos_.clave = kClave;
  host::THostWindow menu(modulo_);
  ASSERT_TRUE(menu.Embeber(Cargar(datos_)));
  // Closing the menu destroys this window; the QPointer then turns null, which the loop tests.
  QPointer<QWidget> ventana = menu.VentanaModulo();
  menu.show();
  // Called by name, as the window is known here only as a QWidget. The direct connection finishes
  // the query before the next line runs.
  QMetaObject::invokeMethod(ventana, "ConsultarEmpresa", Qt::DirectConnection);
  ventana->findChild<QToolButton*>("SpeedButton1")->click();  // the form view
  auto* cuotas = ventana->findChild<QLineEdit*>("DBEdtNroCuot");
  ASSERT_TRUE(cuotas);
  cuotas->setFocus();
  // Typing replaces the selected text, so the field ends as 4321 and not as the old value with
  // digits added.
  cuotas->selectAll();
  QTest::keyClicks(cuotas, "4321");

  // The order matters: Cancelar leaves the window and the typed row in place for Sí, which closes
  // both.
  const CierreMenu casos[] = {
      {"Cancelar", QMessageBox::Cancel, false, 0},
      {"Sí", QMessageBox::Yes, true, 1},
  };
  for (const CierreMenu& c : casos) {
    const QStringList preguntas =
        testsupport::AnswerMessageBoxes([&] { menu.close(); }, c.respuesta);
    EXPECT_EQ(preguntas, QStringList{"¿Desea guardar los cambios del registro?"}) << c.caso;
    EXPECT_EQ(!menu.isVisible(), c.cierra) << c.caso;
    EXPECT_EQ(ventana.isNull(), c.cierra) << c.caso << ": the module unloaded with the menu";
    // Starts at -1 so that a query that fails is not taken for zero rows.
    int guardadas = -1;
    {
      // A connection of its own to the file, so it counts what was really saved. It lives in an
      // inner block because removeDatabase needs the database and query objects gone first.
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "menu-cierre");
      db.setDatabaseName(home_.file("zdblocal/zentia.db"));
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM NM_DESDO WHERE NUM_CUOT = 4321"));
      if (q.next()) guardadas = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("menu-cierre");
    // The zero after Cancelar also shows that no demo row holds 4321, so the one found after Sí is
    // the typed row.
    EXPECT_EQ(guardadas, c.guardadas) << c.caso;
  }
}

}  // namespace
