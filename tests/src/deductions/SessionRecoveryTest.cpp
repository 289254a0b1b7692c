// The deduction window over a networked application server that is restarted while a row is
// being typed: the post meets a session the server no longer knows, the window asks for the
// password again, logs in anew and the post goes through; Cancel keeps the row as typed.

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZNavegador.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/src/deductions/DeductionFixture.h"

namespace {

using deductiontest::DeductionSuite;

const QString kVencida = QStringLiteral("Sesión no válida o vencida: inicie sesión nuevamente.");

// Types `clave` into the session dialog and presses Aceptar; checks the message it showed.
testsupport::ScriptedDialogs::Driver Clave(const QString& clave, const QString& mensaje) {
  return [clave, mensaje](QDialog& d) {
    EXPECT_EQ(d.objectName(), "dlgSesionVencida");
    EXPECT_EQ(d.findChild<QLabel*>("lblMensaje")->text(), mensaje);
    EXPECT_EQ(d.findChild<QLineEdit*>("edtUsuario")->text(), "JPEREZ");
    EXPECT_TRUE(d.findChild<QLineEdit*>("edtUsuario")->isReadOnly());
    EXPECT_TRUE(d.findChild<QLineEdit*>("edtServidor")->isReadOnly());
    QTest::keyClicks(d.findChild<QLineEdit*>("edtClave"), clave);
    d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    return d.result() == QDialog::Accepted ? int(kit::mrOk) : int(kit::mrCancel);
  };
}

class SessionRecovery : public DeductionSuite {
 protected:
  void SetUp() override {
    DeductionSuite::SetUp();
    ASSERT_TRUE(servidor_.Start("sqlite:" + Archivo()));
    Cargar(QStringLiteral("JPEREZ"), QStringLiteral("1D"), servidor_.Computer());
    Ventana().ConsultarEmpresa();
    ASSERT_GT(Qry().RecordCount(), 0);
    Qry().First();
    grupo_ = GrupoFilaActual();
  }

  QString Archivo() const { return dir_.filePath("red.db"); }
  // Stops the server and starts it again on its port: the sessions it held are gone.
  void Reiniciar() {
    const quint16 puerto = servidor_.Port();
    ASSERT_TRUE(servidor_.StopWith(SIGTERM));
    ASSERT_TRUE(otra_.Start("sqlite:" + Archivo(), puerto));
  }
  // Rows of the row's group with `cuotas` installments, read from the server's database.
  int Filas(int cuotas) const {
    int n = -1;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "recovery");
      db.setDatabaseName(Archivo());
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec("SELECT COUNT(*)" + grupo_ + " AND NUM_CUOT = " + QString::number(cuotas)));
      if (q.next()) n = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("recovery");
    return n;
  }
  // Types the installments as the user does and presses the navigator's Post.
  void EditarYGrabar(int cuotas) {
    Qry().Edit();
    F("NUM_CUOT").SetAsInteger(cuotas);
    Reiniciar();
    Ventana().Navegador()->Button(kit::nbPost)->click();
  }
  QString SesionToken() { return Ventana().DCOMCnction()->SessionToken(); }

  QTemporaryDir dir_;
  testsupport::ServerProcess servidor_, otra_;
  QString grupo_;
};

TEST_F(SessionRecovery, ARestartedServerAsksThePasswordAgainAndThePostGoesThrough) {
  const QString antes = SesionToken();
  Dialogos().Clear();
  Dialogos().Drive(Clave("no-es-la-clave", kVencida));
  Dialogos().Drive(Clave(QString::fromLatin1(testsupport::kDemoPassword),
                         "Error al iniciar sesión: Usuario o contraseña incorrectos."));
  EditarYGrabar(93);
  EXPECT_EQ(Dialogos().Texts(testsupport::ScriptedDialogs::Kind::Modal),
            (QStringList{"dlgSesionVencida", "dlgSesionVencida"}));
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(" | ").toStdString();
  EXPECT_EQ(Qry().State(), data::dsBrowse);
  EXPECT_EQ(Qry().ChangeCount(), 0);
  EXPECT_EQ(Filas(93), 1);
  EXPECT_NE(SesionToken(), antes);
  // The new session holds the window's company: the next query finds its rows.
  Ventana().ConsultarEmpresa();
  EXPECT_GT(Qry().RecordCount(), 0);
}

// A query run under the hourglass meets the forgotten session: the password is typed under
// the ordinary cursor, and the hourglass is back for the rest of the query, then gone.
TEST_F(SessionRecovery, ThePasswordIsAskedUnderTheOrdinaryCursor) {
  Dialogos().Clear();
  bool relojEnDialogo = true;
  const auto clave = Clave(QString::fromLatin1(testsupport::kDemoPassword), kVencida);
  Dialogos().Drive([&](QDialog& d) {
    relojEnDialogo = QGuiApplication::overrideCursor() != nullptr;
    return clave(d);
  });
  Reiniciar();
  QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  Ventana().ConsultarEmpresa();
  EXPECT_EQ(Dialogos().Texts(testsupport::ScriptedDialogs::Kind::Modal),
            QStringList{"dlgSesionVencida"});
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(" | ").toStdString();
  EXPECT_FALSE(relojEnDialogo);
  ASSERT_TRUE(QGuiApplication::overrideCursor());
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor) << "the caller's stays";
  QGuiApplication::restoreOverrideCursor();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_GT(Qry().RecordCount(), 0);
}

TEST_F(SessionRecovery, CancelKeepsTheRowAsTypedAndWritesNothing) {
  Dialogos().Clear();
  Dialogos().Cancel();
  EditarYGrabar(94);
  EXPECT_EQ(Dialogos().Texts(testsupport::ScriptedDialogs::Kind::Modal),
            QStringList{"dlgSesionVencida"});
  ASSERT_EQ(Mensajes().size(), 1);
  EXPECT_TRUE(Mensajes()[0].contains(kVencida)) << Mensajes()[0].toStdString();
  EXPECT_EQ(F("NUM_CUOT").AsInteger(), 94) << "the row keeps what was typed";
  EXPECT_EQ(Filas(94), 0);
  // Closing still offers to save it; a No drops it.
  Dialogos().Answer(kit::IDNO);
  EXPECT_TRUE(Ventana().close());
}

}  // namespace
