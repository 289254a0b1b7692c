#pragma once
// The lookup window as the deduction window uses it, over the embedded demo server: a
// connection logged in as the window's would be, a small edited dataset over NM_DESDO in
// insert state, and the employee lookup button over it. Dialogs, shell and clock are the
// test seams; the window's modal show goes through the scripted dialogs.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/data/SClientDataSet.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZPField.h"
#include "platform/rtl/DateTime.h"
#include "src/auxiliary/Captura.h"
#include "src/session/SessionState.h"
#include "tests/src/framework/WindowFixture.h"
#include "tests/support/EmbeddedDemo.h"
#include "tests/support/FormatSettingsFixtures.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestClock.h"

namespace capturetest {

// The deduction window's employee lookup, for company 1.
inline const QString kEmpleados = QStringLiteral(
    "SELECT A.COD_EMPL, A.NRO_CONT, B.NOM_EMPL, B.APE_EMPL FROM NM_CONTR A, BI_EMPLE B WHERE "
    "A.COD_EMPR = B.COD_EMPR   AND A.COD_EMPL = B.COD_EMPL   AND A.COD_EMPR = 1");

class CaptureSuite : public testsupport::EmbeddedDemoSuite {
 protected:
  void SetUp() override {
    session::Sesion().gStTipoUsua = QStringLiteral("D");
    session::Sesion().gStCodProg = QStringLiteral("ZZaRadid");
    conexion_ = Connect();

    editado_ = std::make_unique<data::SClientDataSet>();
    editado_->setObjectName(QStringLiteral("QryZaRadid"));
    editado_->SetRemoteServer(conexion_.get());
    editado_->SetProviderName(QStringLiteral("DtsPTemporal"));
    editado_->SetCommandText(QStringLiteral(
        "SELECT COD_EMPR, COD_EMPL, NRO_CONT, COD_CONC FROM NM_DESDO WHERE COD_EMPR = 1 AND 1=0"));
    editado_->Open();
    editado_->Insert();

    boton_ = std::make_unique<kit::TZPField>();
    boton_->setObjectName(QStringLiteral("ZPFldCodEmpl"));
    boton_->SetServidor(conexion_.get());
    boton_->SetDataSet(editado_.get());
    boton_->SetVariables({QStringLiteral("COD_EMPL"), QStringLiteral("NRO_CONT")});
    boton_->SetDestino({QStringLiteral("COD_EMPL"), QStringLiteral("NRO_CONT")});
    boton_->SetTitulo(QStringLiteral(" Lista de Empleados"));
    boton_->SetTitulos({QStringLiteral("Identificación"), QStringLiteral("Nro. Contrato"),
                        QStringLiteral("Nombres"), QStringLiteral("Apellidos")});
    boton_->SQL() = QStringList{kEmpleados};

    captura_ = std::make_unique<auxiliary::TCaptura>();
    // Every statement the window's query runs, in order.
    captura_->CdsTmp()->BeforeOpen = [this](data::TDataSet&) {
      sentencias_ << captura_->CdsTmp()->CommandText();
    };
  }
  void TearDown() override {
    captura_.reset();
    session::LimpiarSesion();
  }

  // Queues `driver` for the lookup window's modal show.
  void Conducir(std::function<int(auxiliary::TCaptura&)> driver) {
    Dialogos().Drive([driver](QDialog& d) { return driver(static_cast<auxiliary::TCaptura&>(d)); });
  }

  // The message box texts shown so far.
  QStringList Mensajes() const {
    return dialogos_.dialogs().Texts(testsupport::ScriptedDialogs::Kind::MessageBox);
  }
  // The modal windows shown so far, by objectName.
  QStringList Ventanas() const {
    return dialogos_.dialogs().Texts(testsupport::ScriptedDialogs::Kind::Modal);
  }

  // Runs `statement` on the demo database as its owner.
  static void Sql(const QString& statement) { windowtest::WindowSuite::Sql(statement); }

  testsupport::ScriptedDialogs& Dialogos() { return dialogos_.dialogs(); }
  testsupport::RecordingShell& Shell() { return shell_.shell(); }
  data::SClientDataSet& Editado() { return *editado_; }
  kit::TZPField& Boton() { return *boton_; }
  auxiliary::TCaptura& Ventana() { return *captura_; }
  const QStringList& Sentencias() const { return sentencias_; }

 private:
  testsupport::ScopedDialogs dialogos_;
  testsupport::ScopedShell shell_;
  testsupport::ScopedFormatSettings formatos_;
  testsupport::ScopedClock reloj_{
      std::make_shared<testsupport::FixedClock>(rtl::EncodeDate(2026, 3, 15))};
  std::unique_ptr<data::SDCOMConnection> conexion_;
  std::unique_ptr<data::SClientDataSet> editado_;
  std::unique_ptr<kit::TZPField> boton_;
  std::unique_ptr<auxiliary::TCaptura> captura_;
  QStringList sentencias_;
};

}  // namespace capturetest
