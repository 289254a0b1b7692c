#pragma once
// A real server over a temporary SQLite file holding the demo data, with helpers to log in,
// open providers, call methods and look at the file through a connection of the test's own.

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

#include "protocol/Messages.h"
#include "server/AppServer.h"
#include "tests/server/Printers.h"
#include "tests/support/TempHome.h"

namespace servertest {

inline const QString kPassword = QStringLiteral("clave-de-prueba");
inline const QString kProgram = QStringLiteral("ZZaRadid");

inline QVariant Null() { return QVariant::fromValue(nullptr); }

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server::ServerOptions options;
    options.database = QStringLiteral("sqlite:") + DatabasePath();
    options.demoData = true;
    options.demoPassword = kPassword;
    server_ = std::make_unique<server::AppServer>(options);
  }
  void TearDown() override {
    server_.reset();
    if (QSqlDatabase::contains(kCheck)) {
      QSqlDatabase::database(kCheck).close();
      QSqlDatabase::removeDatabase(kCheck);
    }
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

  // The test's own connection to the database file.
  QSqlDatabase Check() {
    if (!QSqlDatabase::contains(kCheck)) {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kCheck);
      db.setDatabaseName(DatabasePath());
      EXPECT_TRUE(db.open());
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
  std::unique_ptr<server::AppServer> server_;
  inline static const QString kCheck = QStringLiteral("server-test-check");
};

}  // namespace servertest
