#pragma once
// A real server over a temporary SQLite file holding the demo data, with helpers to log in,
// open providers, call methods and look at the database through a connection of the test's
// own. With ZENTIA_TEST_ENGINE=pg the same tests run on a fresh PostgreSQL database of the
// cluster named by ZENTIA_TEST_PG (service role) and ZENTIA_TEST_PG_OWNER (tables' owner).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>
#include <atomic>
#include <memory>

#include "protocol/Messages.h"
#include "server/AppServer.h"
#include "tests/server/Printers.h"
#include "tests/support/TempHome.h"

namespace servertest {

inline const QString kPassword = QStringLiteral("clave-de-prueba");
inline const QString kProgram = QStringLiteral("ZZaRadid");

inline QVariant Null() { return QVariant::fromValue(nullptr); }

// Whether this run is the PostgreSQL one (ZENTIA_TEST_ENGINE=pg).
inline bool PostgresRun() { return qEnvironmentVariable("ZENTIA_TEST_ENGINE") == "pg"; }

// `url` naming the database `name` instead of its own.
inline QString WithDatabase(const QString& url, const QString& name) {
  QUrl address(url);
  address.setPath(u'/' + name);
  return address.toString();
}

// A PostgreSQL database of its own for one test: created empty, dropped at the end.
class PgDatabase {
 public:
  PgDatabase() {
    static std::atomic<int> next{0};
    name_ = QStringLiteral("zt_%1_%2").arg(QCoreApplication::applicationPid()).arg(next++);
    Admin(QStringLiteral("CREATE DATABASE %1").arg(name_));
  }
  ~PgDatabase() { Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_)); }
  PgDatabase(const PgDatabase&) = delete;
  PgDatabase& operator=(const PgDatabase&) = delete;

  QString Service() const { return WithDatabase(qEnvironmentVariable("ZENTIA_TEST_PG"), name_); }
  QString Owner() const { return WithDatabase(OwnerUrl(), name_); }

  // Points a QPSQL connection at the address `url`.
  static void Configure(QSqlDatabase& db, const QString& url) {
    const QUrl address(url);
    const QString host =
        QUrlQuery(address).queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    db.setHostName(host.isEmpty() ? address.host() : host);
    db.setUserName(address.userName());
    db.setDatabaseName(address.path().mid(1));
  }

 private:
  static QString OwnerUrl() {
    const QString owner = qEnvironmentVariable("ZENTIA_TEST_PG_OWNER");
    return owner.isEmpty() ? qEnvironmentVariable("ZENTIA_TEST_PG") : owner;
  }
  void Admin(const QString& statement) {
    const QString connection = QStringLiteral("pg-admin-") + name_;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
      Configure(db, OwnerUrl());
      ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
      db.close();
    }
    QSqlDatabase::removeDatabase(connection);
  }

  QString name_;
};

class ServerTest : public ::testing::Test {
 protected:
  // Whether this fixture's tests run on PostgreSQL.
  virtual bool UsePostgres() const { return PostgresRun(); }

  void SetUp() override {
    if (UsePostgres()) {
      if (qEnvironmentVariable("ZENTIA_TEST_PG").isEmpty()) {
        GTEST_SKIP() << "ZENTIA_TEST_PG is not set";
      }
      pg_ = std::make_unique<PgDatabase>();
    }
    server_ = std::make_unique<server::AppServer>(Options());
  }
  void TearDown() override {
    server_.reset();
    if (QSqlDatabase::contains(kCheck)) {
      QSqlDatabase::database(kCheck).close();
      QSqlDatabase::removeDatabase(kCheck);
    }
    pg_.reset();
  }

  // The options of the test's server: the demo data on this run's engine.
  server::ServerOptions Options() const {
    server::ServerOptions options;
    if (pg_) {
      options.database = pg_->Service();
      options.ownerDatabase = pg_->Owner();
    } else {
      options.database = QStringLiteral("sqlite:") + DatabasePath();
    }
    options.demoData = true;
    options.demoPassword = kPassword;
    return options;
  }
  bool OnPostgres() const { return pg_ != nullptr; }

  QString DatabasePath() const { return home_.file(QStringLiteral("zdblocal/zentia.db")); }

  protocol::Response Send(const QString& token, protocol::RequestBody body) {
    return server_->Handle(protocol::Request{token, std::move(body)});
  }

  // Logs in and returns the login answer.
  protocol::LoginResponse LoginAs(const QString& user, const QString& password = kPassword,
                                  int company = 1, const QString& program = kProgram) {
    const protocol::Response r = Send(
        QString(),
        protocol::LoginRequest{{QStringLiteral("ctx"), user, password, QStringLiteral("C"), company,
                                program, QStringLiteral("10.0.0.5"), QStringLiteral("DCOM")}});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return std::get<protocol::LoginResponse>(r.body);
  }
  QString Token(const QString& user = QStringLiteral("JPEREZ")) {
    const protocol::LoginResponse login = LoginAs(user);
    EXPECT_FALSE(login.token.isEmpty()) << login.error.toStdString();
    return login.token;
  }

  protocol::Response Open(const QString& token, const QString& provider, const QString& text,
                          QList<protocol::Param> params = {}) {
    return Send(token, protocol::OpenRequest{provider, text, std::move(params)});
  }
  protocol::RowSet Rows(const protocol::Response& r) {
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    if (!r.ok) return {};
    return std::get<protocol::OpenResponse>(r.body).data;
  }
  protocol::Response Call(const QString& token, const QString& method, QVariantList args) {
    return Send(token, protocol::CallRequest{method, std::move(args)});
  }
  protocol::CallResponse Called(const protocol::Response& r) {
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    if (!r.ok) return {};
    return std::get<protocol::CallResponse>(r.body);
  }

  // The test's own connection to the database (on PostgreSQL as the tables' owner).
  QSqlDatabase Check() {
    if (!QSqlDatabase::contains(kCheck)) {
      QSqlDatabase db;
      if (pg_) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kCheck);
        PgDatabase::Configure(db, pg_->Owner());
      } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kCheck);
        db.setDatabaseName(DatabasePath());
      }
      EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    return QSqlDatabase::database(kCheck);
  }
  // The first value of `sql` read through the test's own connection.
  QVariant Scalar(const QString& sql) {
    QSqlQuery q(Check());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    return q.next() ? q.value(0) : QVariant();
  }
  qint64 Count(const QString& sqlFromWhere) {
    return Scalar(QStringLiteral("SELECT COUNT(*) ") + sqlFromWhere).toLongLong();
  }

  testsupport::TempHome home_;
  std::unique_ptr<PgDatabase> pg_;
  std::unique_ptr<server::AppServer> server_;
  inline static const QString kCheck = QStringLiteral("server-test-check");
};

}  // namespace servertest
