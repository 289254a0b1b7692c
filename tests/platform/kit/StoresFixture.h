#pragma once
// The embedded server with the demo data for the tests of the kit's server-backed
// components: connections logged in as any demo user, and the test's own look at the
// database file. Each test starts with the stores empty.

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>

#include "platform/data/SDCOMConnection.h"
#include "tests/support/EmbeddedDemo.h"

namespace storestest {

inline const char* const kProgram = "ZZaRadid";

class StoresTest : public testsupport::EmbeddedDemoSuite {
 protected:
  static void TearDownTestSuite() {
    if (QSqlDatabase::contains(kDirect)) {
      QSqlDatabase::database(kDirect).close();
      QSqlDatabase::removeDatabase(kDirect);
    }
    EmbeddedDemoSuite::TearDownTestSuite();
  }
  void SetUp() override {
    Connect().reset();  // creates the database on first use
    for (const char* table : {"GN_NOTAS", "GN_ADJUN", "GN_LOGDS", "GN_IDIOM"})
      Exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
  }

  // A connection to the embedded server logged in as `user` (a type "C" login) for the
  // program.
  static std::unique_ptr<data::SDCOMConnection> Connect(const QString& user = "JPEREZ",
                                                        int company = 1) {
    return EmbeddedDemoSuite::Connect(As(user, company));
  }
  // Logs `c` in (again) as `user`.
  static void Login(data::SDCOMConnection& c, const QString& user = "JPEREZ", int company = 1) {
    EmbeddedDemoSuite::Login(c, As(user, company));
  }
  static testsupport::DemoLogin As(const QString& user, int company) {
    return {.user = user, .userType = "C", .company = company, .program = kProgram};
  }

  // Runs `statement` with `values` on the test's own connection to the database file.
  static QSqlQuery Exec(const QString& statement, const QVariantList& values = {}) {
    if (!QSqlDatabase::contains(kDirect)) {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kDirect);
      db.setDatabaseName(DatabaseFile());
      EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    QSqlQuery q(QSqlDatabase::database(kDirect));
    EXPECT_TRUE(q.prepare(statement)) << q.lastError().text().toStdString();
    for (const QVariant& v : values) q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << statement.toStdString() << ": " << q.lastError().text().toStdString();
    return q;
  }
  // The first value of `statement`.
  static QVariant Scalar(const QString& statement, const QVariantList& values = {}) {
    QSqlQuery q = Exec(statement, values);
    return q.next() ? q.value(0) : QVariant();
  }

  inline static const QString kDirect = QStringLiteral("kit-stores-direct");
};

}  // namespace storestest
