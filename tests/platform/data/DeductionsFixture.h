#pragma once
// The deduction dataset of the demo data, declared as the deduction data module declares
// it, for the remote and network dataset tests, and the demo database they run over on
// this run's engine.

#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/data/Transport.h"
#include "server/AppServer.h"
#include "tests/server/PgDatabase.h"
#include "tests/support/TempHome.h"

namespace datatest {

using namespace data;

// Whether this run is the PostgreSQL one (ZENTIA_TEST_ENGINE=pg).
using servertest::PostgresRun;

// The demo data of the embedded server of a temporary ZENTIA_HOME, its users with
// `password`: filled into <home>/zdblocal/zentia.db when first used, or in the PostgreSQL
// run a copy of the demo database in the test cluster, served in that file's place.
class EmbeddedDemo {
 public:
  explicit EmbeddedDemo(const QString& password) {
    qputenv("ZENTIA_DEMO_DATA", "1");
    qputenv("ZENTIA_DEMO_PASSWORD", password.toUtf8());
    if (!PostgresRun()) return;
    pg_ = std::make_unique<servertest::PgDatabase>(password);
    server::ServerOptions options;
    options.database = pg_->Service();
    options.ownerDatabase = pg_->Owner();
    server_ = std::make_shared<server::AppServer>(options);
    server::ServeEmbedded(EmbeddedTransport::LocalDatabasePath(), server_);
  }
  ~EmbeddedDemo() {
    server_.reset();
    pg_.reset();
    qunsetenv("ZENTIA_DEMO_DATA");
    qunsetenv("ZENTIA_DEMO_PASSWORD");
  }
  EmbeddedDemo(const EmbeddedDemo&) = delete;
  EmbeddedDemo& operator=(const EmbeddedDemo&) = delete;

  const testsupport::TempHome& Home() const { return home_; }
  // The PostgreSQL database of the run; null on SQLite.
  const servertest::PgDatabase* Postgres() const { return pg_.get(); }

 private:
  testsupport::TempHome home_;
  std::unique_ptr<servertest::PgDatabase> pg_;
  std::shared_ptr<server::AppServer> server_;
};

// The deduction dataset with its declared fields and update flags.
inline std::unique_ptr<SClientDataSet> Deductions(SDCOMConnection& c, const QString& name,
                                                  const QString& where = QString()) {
  auto ds = std::make_unique<SClientDataSet>();
  ds->setObjectName(name);
  ds->SetRemoteServer(&c);
  ds->SetProviderName("DtspZaRadid");
  ds->SetSMainTable("NM_DESDO");
  ds->SetCommandText("SELECT * FROM NM_DESDO" + where);
  struct F {
    const char* name;
    TFieldType type;
    int size;
    const char* label;
    TProviderFlags flags;
  };
  const TProviderFlags key = pfInUpdate | pfInWhere | pfInKey, data = pfInUpdate | pfInWhere;
  const F fields[] = {{"ACT_USUA", ftFixedChar, 8, "Usuario", pfInUpdate},
                      {"ACT_HORA", ftDateTime, 0, "Fecha", pfInUpdate},
                      {"ACT_ESTA", ftFixedChar, 1, "Operación", pfInUpdate},
                      {"COD_EMPR", ftSmallint, 0, "Código Empresa", key},
                      {"COD_EMPL", ftFloat, 0, "Identificación", key},
                      {"NRO_CONT", ftFixedChar, 12, "Nro. Contrato", key},
                      {"COD_CONC", ftSmallint, 0, "Código Concepto", key},
                      {"SEC_CONC", ftInteger, 0, "Secuencial Concepto", data},
                      {"FEC_PROC", ftDateTime, 0, "Fecha Proceso", data},
                      {"NUM_CUOT", ftFloat, 0, "Numero de Cuotas", data}};
  for (const F& f : fields) {
    TField* field = ds->AddField(f.name, f.type, f.size);
    field->SetDisplayLabel(QString::fromUtf8(f.label));
    field->SetProviderFlags(f.flags);
  }
  return ds;
}

// A condition naming the first deduction of the demo data.
inline QString FirstRow(SDCOMConnection& c) {
  auto ds = Deductions(c, "QryPrimera");
  ds->Open();
  EXPECT_GT(ds->RecordCount(), 0);
  return QStringLiteral(
             " WHERE COD_EMPR = %1 AND COD_EMPL = %2 AND SEC_CONC = %3 AND COD_CONC = %4 AND "
             "NRO_CONT = '%5'")
      .arg(ds->FieldByName("COD_EMPR")->AsInteger())
      .arg(ds->FieldByName("COD_EMPL")->AsString())
      .arg(ds->FieldByName("SEC_CONC")->AsInteger())
      .arg(ds->FieldByName("COD_CONC")->AsInteger())
      .arg(ds->FieldByName("NRO_CONT")->AsString());
}

}  // namespace datatest
