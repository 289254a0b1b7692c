#pragma once
// The maintenance window as a module shows it, over the embedded demo server: the session
// filled as the host's load call fills it, the generic data module, and the window shown
// (its start-up runs then). Dialogs, shell and machine identity are the test seams.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <memory>

#include "platform/kit/Application.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZsCmbCodigo.h"
#include "src/framework/DtmMaestro.h"
#include "src/framework/FormaMaestro.h"
#include "src/session/SessionState.h"
#include "tests/support/EmbeddedDemo.h"
#include "tests/support/FixedMachine.h"
#include "tests/support/FormatSettingsFixtures.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/ScriptedDialogs.h"

namespace windowtest {

// What the host hands over for one start.
struct Entrada {
  QString usuario = QStringLiteral("JPEREZ");
  QString empresaTipo = QStringLiteral("1D");
  QString password = QString::fromLatin1(testsupport::kDemoPassword);
  QString condicion;
  QString protocolo = QStringLiteral("DCOM");
  QString fechaHost;
};

// Picks the company `code` in the selector as the user does.
inline void Elegir(framework::TfrmFormaMaestro& w, const QString& code) {
  kit::TZsCmbCodigo* cmb = w.cmbEmpresa();
  const int i = cmb->IndexOfCodigo(code);
  ASSERT_GE(i, 0) << code.toStdString();
  cmb->SetItemIndex(i);
  kit::RunGuarded(&w, [&w] { w.cmbEmpresaChange(); });
}

class WindowSuite : public testsupport::EmbeddedDemoSuite {
 protected:
  void SetUp() override { session::LimpiarSesion(); }
  void TearDown() override {
    Cerrar();
    session::LimpiarSesion();
  }

  // Fills the session as the load call does and shows a new window over a new data module.
  framework::TfrmFormaMaestro& Abrir(const Entrada& e = {}) {
    session::TSesion& s = session::Sesion();
    s.gStProtocolo = e.protocolo;
    s.gStContexto = QStringLiteral("menu");
    s.gStServidor.clear();  // the embedded server
    s.gStCodUsuaHost = e.usuario;
    s.gStPasswordHost = e.password;
    s.gStEmpresaTipo = e.empresaTipo;
    s.gStCondicion = e.condicion;
    s.gStVersionHost = QStringLiteral("8.1");
    s.gStFechaHost = e.fechaHost;
    s.gStCodProg = QStringLiteral("ZZaRadid");
    s.gStServerGuid = QStringLiteral("{9321A83D-1511-4EE9-98CB-00707943553F}");
    s.gStServerName = QStringLiteral("ZZaRadid.ZZaRadidDmr");
    s.gStServerGuidNet = QStringLiteral("{15BD37EC-2242-4FEE-BCEE-1E31C1982496}");
    s.gStServerNameNet = QStringLiteral("ZZaRadidBD.ZZaRadid");
    s.gStServerPublicT = QStringLiteral("0123456789abcdef");
    Modulo();
    ventana_ = std::make_unique<framework::TfrmFormaMaestro>();
    QObject::connect(ventana_.get(), &framework::TfrmFormaMaestro::TerminacionSolicitada,
                     [this] { ++terminaciones_; });
    ventana_->SetMainDataSet(dtm_->QryMaestro());
    ventana_->resize(1000, 600);
    ventana_->show();
    return *ventana_;
  }

  // The data module (made before the window, as the module makes it).
  framework::TDtmMaestro& Modulo() {
    if (!dtm_) dtm_ = std::make_unique<framework::TDtmMaestro>();
    return *dtm_;
  }

  // Closes and frees the window (its close handling runs); the data module stays.
  void CerrarVentana() {
    if (ventana_) ventana_->close();
    ventana_.reset();
  }
  // Closes the window and frees it and the data module.
  void Cerrar() {
    CerrarVentana();
    dtm_.reset();
  }

  framework::TfrmFormaMaestro& Ventana() { return *ventana_; }
  data::SClientDataSet& Maestro() { return *dtm_->QryMaestro(); }
  testsupport::ScriptedDialogs& Dialogos() { return dialogs_.dialogs(); }
  testsupport::RecordingShell& Shell() { return shell_.shell(); }
  int Terminaciones() const { return terminaciones_; }

  // The message box texts shown so far.
  QStringList Mensajes() const {
    return dialogs_.dialogs().Texts(testsupport::ScriptedDialogs::Kind::MessageBox);
  }

 public:
  // Runs `statement` on the demo database as its owner (unquoted names, which both engines
  // read alike); the first value it reads, if any.
  static QVariant Sql(const QString& statement) {
    QVariant valor;
    const QString name = QStringLiteral("windowtest-sql");
    {
      QSqlDatabase db;
      if (Demo().Postgres()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        servertest::PgDatabase::Configure(db, Demo().Postgres()->Owner());
      } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(DatabaseFile());
      }
      EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(statement))
          << statement.toStdString() << ": " << q.lastError().text().toStdString();
      if (q.isSelect() && q.next()) valor = q.value(0);
      q.finish();
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return valor;
  }

 private:
  testsupport::ScopedDialogs dialogs_;
  testsupport::ScopedShell shell_;
  testsupport::ScopedMachine machine_;
  testsupport::ScopedFormatSettings formatos_;
  std::unique_ptr<framework::TDtmMaestro> dtm_;
  std::unique_ptr<framework::TfrmFormaMaestro> ventana_;
  int terminaciones_ = 0;
};

}  // namespace windowtest
