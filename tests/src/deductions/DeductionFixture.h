#pragma once
// The deduction module as the host loads it, over the embedded demo server: the session
// filled from the load arguments, the module's objects created (shared services, the
// deductions' data module, the window, shown, and the lookup window), and freed again after
// each case. Dialogs, shell, clock and machine identity are the test seams.

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <memory>

#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "platform/rtl/DateTime.h"
#include "src/deductions/DtmZaRadid.h"
#include "src/deductions/FrmZaRadid.h"
#include "src/framework/FormaMaestro.h"
#include "src/module/ModuleObjects.h"
#include "src/session/SessionArguments.h"
#include "src/session/SessionState.h"
#include "tests/src/framework/WindowFixture.h"
#include "tests/support/TestClock.h"

namespace deductiontest {

class DeductionSuite : public testsupport::EmbeddedDemoSuite {
 protected:
  void SetUp() override { session::LimpiarSesion(); }
  void TearDown() override {
    // As the library's release does: a row a case left typed is dropped, not asked about.
    module::LiberarTodo();
    session::LimpiarSesion();
  }

  // Loads the module for `usuario` with the company-and-type text `empresaTipo`, on the
  // server computer `servidor` (empty: the embedded server).
  deductions::TfrmZaRadid& Cargar(const QString& usuario = QStringLiteral("JPEREZ"),
                                  const QString& empresaTipo = QStringLiteral("1D"),
                                  const QString& servidor = QString()) {
    session::CargarSesion({QStringLiteral("DCOM"), QStringLiteral("menu"), servidor, usuario,
                          QString::fromLatin1(testsupport::kDemoPassword), empresaTipo, QString(),
                          QStringLiteral("8.1;22/12/2026 08:00:00")});
    ventana_ = qobject_cast<deductions::TfrmZaRadid*>(module::CrearObjetosModulo());
    EXPECT_TRUE(ventana_ && ventana_->Iniciada()) << Mensajes().join(" | ").toStdString();
    return *ventana_;
  }

  deductions::TfrmZaRadid& Ventana() { return *ventana_; }
  deductions::TDtmZaRadid& Dtm() { return ventana_->Dtm(); }
  data::SClientDataSet& Qry() { return *Dtm().QryZaRadid(); }
  data::TField& F(const char* nombre) { return *Qry().FieldByName(QString::fromLatin1(nombre)); }

  testsupport::ScriptedDialogs& Dialogos() { return dialogs_.dialogs(); }
  testsupport::RecordingShell& Shell() { return shell_.shell(); }
  testsupport::FixedClock& Reloj() { return *reloj_; }
  // The message box texts shown so far.
  QStringList Mensajes() const {
    return dialogs_.dialogs().Texts(testsupport::ScriptedDialogs::Kind::MessageBox);
  }

 public:
  // ---- helpers the lookup drivers use too ----
  // Moves `ds` to the first row whose columns hold `valores` (texts compared trimmed, as a
  // fixed-length column reads with its blanks on some engines); whether there is one.
  static bool Ir(data::TDataSet& ds, const QStringList& campos, const QVariantList& valores) {
    for (ds.First(); !ds.Eof(); ds.Next()) {
      bool igual = true;
      for (int i = 0; i < campos.size(); ++i)
        igual = igual &&
                ds.FieldByName(campos[i])->AsString().trimmed() == valores[i].toString().trimmed();
      if (igual) return true;
    }
    return false;
  }

  // The demo data: the first employee of `empresa` (in the order `orden` of their
  // identifications) with two contracts, and one of an employee's contracts (the first in the
  // order `orden` of their numbers).
  static double EmpleadoConDosContratos(int empresa, const char* orden = "ASC") {
    return Sql(QStringLiteral("SELECT COD_EMPL FROM NM_CONTR WHERE COD_EMPR = %1 GROUP BY "
                              "COD_EMPL HAVING COUNT(*) = 2 ORDER BY COD_EMPL %2")
                   .arg(empresa)
                   .arg(QString::fromLatin1(orden)))
        .toDouble();
  }
  static QString Contrato(int empresa, double empleado, const char* orden) {
    return Sql(QStringLiteral("SELECT NRO_CONT FROM NM_CONTR WHERE COD_EMPR = %1 AND COD_EMPL = "
                              "%2 ORDER BY NRO_CONT %3")
                   .arg(empresa)
                   .arg(empleado, 0, 'f', 0)
                   .arg(QString::fromLatin1(orden)))
        .toString()
        .trimmed();
  }

  // " FROM NM_DESDO WHERE ..." for the group of the current row (company, employee,
  // contract and concept): a post numbers a row again within it, so the group finds it.
  QString GrupoFilaActual() {
    return QStringLiteral(" FROM NM_DESDO WHERE COD_EMPR = %1 AND COD_EMPL = %2 AND "
                          "NRO_CONT = '%3' AND COD_CONC = %4")
        .arg(F("COD_EMPR").AsString(), F("COD_EMPL").AsString(),
             F("NRO_CONT").AsString().trimmed(), F("COD_CONC").AsString());
  }

  // The first value `statement` reads on the demo database, as its owner.
  static QVariant Sql(const QString& statement) { return windowtest::WindowSuite::Sql(statement); }

 private:
  testsupport::ScopedDialogs dialogs_;
  testsupport::ScopedShell shell_;
  testsupport::ScopedMachine machine_;
  testsupport::ScopedFormatSettings formatos_;
  std::shared_ptr<testsupport::FixedClock> reloj_ =
      std::make_shared<testsupport::FixedClock>(rtl::EncodeDateTime(2026, 12, 22, 9, 30, 0, 0));
  testsupport::ScopedClock clock_{reloj_};
  deductions::TfrmZaRadid* ventana_ = nullptr;
};

}  // namespace deductiontest
