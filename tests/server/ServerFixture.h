#pragma once
// A real server over a temporary SQLite file holding the demo data, with helpers to log in,
// open providers, call methods and look at the database through a connection of the test's
// own. With ZENTIA_TEST_ENGINE=pg the same tests run on a PostgreSQL database of their own in
// the cluster named by ZENTIA_TEST_PG (service role) and ZENTIA_TEST_PG_OWNER (tables' owner).

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <memory>

#include "protocol/Messages.h"
#include "server/AppServer.h"
#include "tests/server/PgDatabase.h"
#include "tests/server/Printers.h"
#include "tests/support/TempHome.h"

namespace servertest {

inline const QString kPassword = QStringLiteral("clave-de-prueba");
inline const QString kProgram = QStringLiteral("ZZaRadid");

inline QVariant Null() { return QVariant::fromValue(nullptr); }

class ServerTest : public ::testing::Test {
 protected:
  // Whether this fixture's tests run on PostgreSQL.
  virtual bool UsePostgres() const { return PostgresRun(); }
  // Whether the server fills the demo data itself; otherwise, on PostgreSQL, the database is
  // a copy of the demo template (the same rows, made once).
  virtual bool FillsDemoData() const { return false; }

  void SetUp() override {
    if (UsePostgres()) {
      if (qEnvironmentVariable("ZENTIA_TEST_PG").isEmpty()) {
        GTEST_SKIP() << "ZENTIA_TEST_PG is not set";
      }
      pg_ = std::make_unique<PgDatabase>(FillsDemoData() ? QString() : kPassword);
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
  // `sqlite` on SQLite, `pg` on PostgreSQL: for what the engines spell their own way.
  QString ByEngine(const char* sqlite, const char* pg) const {
    return QString::fromUtf8(OnPostgres() ? pg : sqlite);
  }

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
  // Every value of the first row of `sql`, joined with "/": one text to compare before and
  // after.
  QString Values(const QString& sql) {
    QSqlQuery q(Check());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    QStringList values;
    if (q.next()) {
      for (int i = 0; i < q.record().count(); ++i) values.append(q.value(i).toString());
    }
    return values.join(u'/');
  }
  // The columns of `table` in their order, upper-case, as the database holds them.
  QStringList TableColumns(const QString& table) {
    QSqlQuery q(Check());
    if (OnPostgres()) {
      q.prepare(QStringLiteral(
          "SELECT UPPER(column_name) FROM information_schema.columns WHERE table_schema = "
          "'public' AND table_name = LOWER(?) ORDER BY ordinal_position"));
      q.addBindValue(table);
      EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    } else {
      EXPECT_TRUE(q.exec(QStringLiteral("SELECT UPPER(name) FROM pragma_table_info('%1')")
                             .arg(QString(table).replace(u'\'', QStringLiteral("''")))));
    }
    QStringList names;
    while (q.next()) names.append(q.value(0).toString());
    return names;
  }
  // The tables the database holds.
  qint64 TableCount() {
    return Count(ByEngine("FROM sqlite_master WHERE type = 'table'",
                          "FROM information_schema.tables WHERE table_schema = 'public'"));
  }

  testsupport::TempHome home_;
  std::unique_ptr<PgDatabase> pg_;
  std::unique_ptr<server::AppServer> server_;
  inline static const QString kCheck = QStringLiteral("server-test-check");
};

}  // namespace servertest
