#pragma once
// The embedded server with the demo data, and the shared services' data module on the same
// local database: its log rows are written directly and deleted through the server.

#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/data/SQuery.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "src/services/DirectConnection.h"
#include "src/services/DtmGnLibre.h"
#include "tests/support/EmbeddedDemo.h"

namespace servicestest {

using services::TDtmGnLibre;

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
  // Company 1 as the report's company dataset reads it, on the server.
  void OpenCompany(data::SClientDataSet& company) {
    company.setObjectName("QryGnEmpre");
    company.SetRemoteServer(connection_.get());
    company.SetProviderName("DtsGnEmpre");
    company.Params().CreateParam(data::ftSmallint, "PSM_COD_EMPR").SetAsSmallInt(1);
    company.Open();
  }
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

}  // namespace servicestest
