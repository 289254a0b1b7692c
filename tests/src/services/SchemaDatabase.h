#pragma once
// A database with the suite's schema for one test, built by the server's migrations: a
// SQLite file in a temporary ZENTIA_HOME, or (engine "PG", when ZENTIA_TEST_PG names a
// cluster) a fresh PostgreSQL database of its own. Direct connections to it log in as the
// tables' owner, as a deployment's services connection does.

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>
#include <memory>
#include <string>

#include "platform/data/SDatabase.h"
#include "platform/data/SQuery.h"
#include "server/Executor.h"
#include "server/PostgresDialect.h"
#include "server/SchemaMigrations.h"
#include "server/SqliteDialect.h"
#include "src/services/DirectConnection.h"
#include "tests/server/PgDatabase.h"
#include "tests/server/Printers.h"
#include "tests/support/TempHome.h"

namespace servicestest {

// The engines a test runs on; a PostgreSQL row is skipped without a cluster.
inline const char* const kEngines[] = {"SQLITE", "PG"};

inline std::string EngineLabel(const ::testing::TestParamInfo<const char*>& info) {
  return info.param;
}

class SchemaDatabaseTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (OnPostgres()) {
      if (qEnvironmentVariable("ZENTIA_TEST_PG").isEmpty())
        GTEST_SKIP() << "ZENTIA_TEST_PG is not set";
      pg_ = std::make_unique<servertest::PgDatabase>();
      Migrate(std::make_unique<server::PostgresDialect>(pg_->Owner()));
    } else {
      Migrate(std::make_unique<server::SqliteDialect>(home_.file("zdblocal/zentia.db")));
    }
  }
  void TearDown() override {
    db_.reset();
    pg_.reset();
  }

  bool OnPostgres() const { return QString(GetParam()) == u"PG"; }

  // The settings of a direct connection to the test's database.
  services::TConexionLibre Settings() const {
    services::TConexionLibre s;
    if (pg_) {
      const QUrl owner(pg_->Owner());
      const QString host =
          QUrlQuery(owner).queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
      s.DriverName = QStringLiteral("PG");
      s.Params << QStringLiteral("Server=") + (host.isEmpty() ? owner.host() : host)
               << QStringLiteral("Database=") + owner.path().mid(1)
               << QStringLiteral("User_Name=") + owner.userName();
    } else {
      s.DriverName = QStringLiteral("SQLITE");
      s.Params << QStringLiteral("Database=") + home_.file("zdblocal/zentia.db")
               << QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000");
    }
    return s;
  }

  // A new direct connection to the test's database, opened.
  std::unique_ptr<data::SDatabase> Connect() const {
    auto db = std::make_unique<data::SDatabase>();
    const services::TConexionLibre s = Settings();
    db->SetDriverName(s.DriverName);
    db->SetParams(s.Params);
    db->Open();
    return db;
  }

  // The test's own connection, for setting up rows and looking at them.
  data::SDatabase& Db() {
    if (!db_) db_ = Connect();
    return *db_;
  }
  // Runs a statement without parameters as it stands (also schema changes).
  void Exec(const QString& sql) {
    QSqlQuery q(Db().Database());
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  }
  // The first value of the first row of `sql` (Null when there is no row).
  QVariant Scalar(const QString& sql) {
    data::SQuery q;
    q.SetConnection(&Db());
    q.SetSQLText(sql);
    q.Open();
    return q.Eof() ? QVariant::fromValue(nullptr) : q.Fields(0)->Value();
  }

  testsupport::TempHome home_;

 private:
  void Migrate(std::unique_ptr<server::SqlDialect> dialect) {
    const QString name = QStringLiteral("services-schema");
    {
      server::Executor executor(dialect->Open(name), *dialect);
      server::MigrateSchema(executor);
      for (const QString& statement : dialect->ServerObjects()) executor.Exec(statement);
      executor.Database().close();
    }
    QSqlDatabase::removeDatabase(name);
  }

  std::unique_ptr<servertest::PgDatabase> pg_;
  std::unique_ptr<data::SDatabase> db_;
};

}  // namespace servicestest
