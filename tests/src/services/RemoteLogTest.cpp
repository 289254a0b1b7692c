/*
 * Checks the deletion of logs and process registrations through the server, and the error report's
 * reading of a log. The RemoteLog fixture writes and counts rows over the module's direct
 * connection while the deletions go through the remote one, so each check sees the effect in the
 * shared database. Failures are provoked by renaming a table, which must get its name back before
 * its rows are counted.
 */
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "src/services/DirectConnection.h"
#include "src/services/DtmGnLibre.h"
#include "tests/src/services/RemoteLogFixture.h"

namespace {

using services::TDtmGnLibre;
using servicestest::RemoteLog;

TEST_F(RemoteLog, CleaningALogDeletesItsDetailAndHeaderOnly) {
  WriteLog(9001);
  WriteLog(9002);
  // WriteLog leaves two detail rows and one header per log. Clean passes the user and program with
  // outer blanks and in lower case, and the rows must still go.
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
  // The prefix has 47 characters, so a size above 48 shows that the cause of the failure follows
  // it.
  EXPECT_TRUE(detail.startsWith("Error al Borrar el Detalle del Log de Errores: ") &&
              detail.size() > 48)
      << detail.toStdString();
  EXPECT_EQ(Count("FROM GN_LOGPR WHERE RMT_LOGP = 9001"), 1) << "the header is not tried";

  Exec("ALTER TABLE GN_LOGPR RENAME TO GN_LOGPR_X");
  // The detail rows survived the first attempt; this time they are deleted before the header
  // fails, and they are not restored.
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
  // Matching no row is not an error: the call returns normally and the registration stays. Letter
  // case, unlike the blank, is ignored by the next call.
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
  OpenCompany(company);
  QList<int> shown;  // the log rows ready each time the report shows
  // Takes the place of the report window, and runs once the log's rows are loaded.
  dtm_->MostrarRptErrores = [&](TDtmGnLibre& m) { shown << m.QryGnDloge->RecordCount(); };
  dtm_->GenerarRptError(9003, &company, false);
  EXPECT_EQ(shown, QList<int>{2});
  EXPECT_EQ(dtm_->DtsRptGnEmpre->DataSet(), &company);
  EXPECT_EQ(dtm_->QryGnDloge->RemoteServer(), connection_.get());
  ASSERT_EQ(dtm_->QryGnDloge->RecordCount(), 2);
  EXPECT_EQ(dtm_->QryGnDloge->FieldByName("TXT_ERRO")->AsString(), "<b>1:</b>  Entrada del log");
  // No rows exist for this log, yet the report is still shown, with a count of 0.
  dtm_->GenerarRptError(9999, &company, false);
  EXPECT_EQ(shown, (QList<int>{2, 0})) << "opened again for the new log";
}

}  // namespace

