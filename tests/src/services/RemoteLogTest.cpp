#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "src/services/DirectConnection.h"
#include "src/services/DtmGnLibre.h"
#include "tests/support/EmbeddedDemo.h"

namespace {

using services::TDtmGnLibre;

// The embedded server with the demo data, and the data module on the same local database:
// its log rows are written directly and deleted through the server.
class RemoteLog : public testsupport::EmbeddedDemoSuite {
 protected:
  void SetUp() override {
    connection_ = std::make_unique<data::SDCOMConnection>();
    Login(*connection_);
    if (HasFatalFailure()) return;
    dtm_ = std::make_unique<TDtmGnLibre>();
    dtm_->ConfigurarConexion(services::ConexionLibre(""));
    Exec("DELETE FROM GN_DLOGE");
    Exec("DELETE FROM GN_LOGPR");
    Exec("DELETE FROM GN_RGPRO");
  }
  void TearDown() override {
    dtm_.reset();
    connection_.reset();
  }

  void Exec(const QString& sql) { dtm_->DBGnLibre->ExecSQL(sql); }
  int Count(const QString& fromWhere) {
    data::SQuery q;
    q.SetConnection(dtm_->DBGnLibre);
    q.SetSQLText("SELECT COUNT(*) AS N " + fromWhere);
    q.Open();
    return q.FieldByName("N")->AsInteger();
  }
  // Error rows of log `log` for two threads, and its header row.
  void WriteLog(int log) {
    for (int thread : {1, 2}) {
      dtm_->InicLog("ZZaRadid", 1, log, dtm_->DBGnLibre, "JPEREZ", rtl::Date(), "", thread);
      dtm_->GrabarLog(thread, "Entrada del log");
    }
    Exec(QString("INSERT INTO GN_LOGPR (COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG) VALUES (1, %1, "
                 "'JPEREZ', 'ZZaRadid')")
             .arg(log));
  }
  // The message LimpiarLogErrores raises, or "" when it succeeds.
  QString Clean(int log) {
    try {
      dtm_->LimpiarLogErrores(*connection_, 1, log, " jperez ", "zzaradid ");
    } catch (const rtl::EDatabaseError& e) {
      return e.Message();
    }
    return QString();
  }

  std::unique_ptr<data::SDCOMConnection> connection_;
  std::unique_ptr<TDtmGnLibre> dtm_;
};

TEST_F(RemoteLog, CleaningALogDeletesItsDetailAndHeaderOnly) {
  WriteLog(9001);
  WriteLog(9002);
  EXPECT_EQ(Clean(9001), "");
  EXPECT_EQ(Count("FROM GN_DLOGE WHERE RMT_LOGP = 9001"), 0);
  EXPECT_EQ(Count("FROM GN_LOGPR WHERE RMT_LOGP = 9001"), 0);
  EXPECT_EQ(Count("FROM GN_DLOGE WHERE RMT_LOGP = 9002"), 2) << "another log stays";
  EXPECT_EQ(Count("FROM GN_LOGPR WHERE RMT_LOGP = 9002"), 1);
}

TEST_F(RemoteLog, AFailedDeletionNamesItsStepAndStopsTheRest) {
  WriteLog(9001);
  Exec("ALTER TABLE GN_DLOGE RENAME TO GN_DLOGE_X");
  const QString detail = Clean(9001);
  Exec("ALTER TABLE GN_DLOGE_X RENAME TO GN_DLOGE");
  EXPECT_TRUE(detail.startsWith("Error al Borrar el Detalle del Log de Errores: ") &&
              detail.size() > 48)
      << detail.toStdString();
  EXPECT_EQ(Count("FROM GN_LOGPR WHERE RMT_LOGP = 9001"), 1) << "the header is not tried";

  Exec("ALTER TABLE GN_LOGPR RENAME TO GN_LOGPR_X");
  const QString header = Clean(9001);
  Exec("ALTER TABLE GN_LOGPR_X RENAME TO GN_LOGPR");
  EXPECT_TRUE(header.startsWith("Error al Borrar el Log de Errores: ") && header.size() > 36)
      << header.toStdString();
  EXPECT_EQ(Count("FROM GN_DLOGE WHERE RMT_LOGP = 9001"), 0) << "the detail went first";
}

TEST_F(RemoteLog, CleaningAProcessRegistrationMatchesItsCodesAsGiven) {
  Exec(
      "INSERT INTO GN_RGPRO (COD_EMPR, RMT_IPRO, COD_USUA, COD_PROG) VALUES (1, 55, 'JPEREZ', "
      "'ZZaRadid')");
  dtm_->LimpiarRegistroProc(*connection_, 1, 55, " JPEREZ", "ZZaRadid");
  EXPECT_EQ(Count("FROM GN_RGPRO"), 1) << "codes are not trimmed";
  dtm_->LimpiarRegistroProc(*connection_, 1, 55, "jperez", "zzaradid");
  EXPECT_EQ(Count("FROM GN_RGPRO"), 0);
  Exec("ALTER TABLE GN_RGPRO RENAME TO GN_RGPRO_X");
  try {
    dtm_->LimpiarRegistroProc(*connection_, 1, 55, "JPEREZ", "ZZaRadid");
    ADD_FAILURE() << "deleted from a missing table";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_TRUE(e.Message().startsWith("Error al Borrar el Registro del Proceso: "))
        << e.Message().toStdString();
  }
  Exec("ALTER TABLE GN_RGPRO_X RENAME TO GN_RGPRO");
}

TEST_F(RemoteLog, TheErrorReportReadsTheLogOnTheCompanysServer) {
  WriteLog(9003);
  data::SClientDataSet company;
  company.setObjectName("QryGnEmpre");
  company.SetRemoteServer(connection_.get());
  company.SetProviderName("DtsGnEmpre");
  company.Params().CreateParam(data::ftSmallint, "PSM_COD_EMPR").SetAsSmallInt(1);
  company.Open();
  QList<int> shown;  // the log rows ready each time the report shows
  dtm_->MostrarRptErrores = [&](TDtmGnLibre& m) { shown << m.QryGnDloge->RecordCount(); };
  dtm_->GenerarRptError(9003, &company, false);
  EXPECT_EQ(shown, QList<int>{2});
  EXPECT_EQ(dtm_->DtsRptGnEmpre->DataSet(), &company);
  EXPECT_EQ(dtm_->QryGnDloge->RemoteServer(), connection_.get());
  ASSERT_EQ(dtm_->QryGnDloge->RecordCount(), 2);
  EXPECT_EQ(dtm_->QryGnDloge->FieldByName("TXT_ERRO")->AsString(), "<b>1:</b>  Entrada del log");
  dtm_->GenerarRptError(9999, &company, false);
  EXPECT_EQ(shown, (QList<int>{2, 0})) << "opened again for the new log";
}

}  // namespace
