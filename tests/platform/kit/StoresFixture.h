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
#include "tests/support/TempHome.h"

namespace storestest {

inline const char* const kStoresPassword = "clave-de-prueba";
inline const char* const kProgram = "ZZaRadid";

class StoresTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qputenv("ZENTIA_DEMO_DATA", "1");
    qputenv("ZENTIA_DEMO_PASSWORD", kStoresPassword);
    home_ = new testsupport::TempHome;
  }
  static void TearDownTestSuite() {
    if (QSqlDatabase::contains(kDirect)) {
      QSqlDatabase::database(kDirect).close();
      QSqlDatabase::removeDatabase(kDirect);
    }
    delete home_;
    home_ = nullptr;
    qunsetenv("ZENTIA_DEMO_DATA");
    qunsetenv("ZENTIA_DEMO_PASSWORD");
  }
  void SetUp() override {
    Connect().reset();  // creates the database on first use
    for (const char* table : {"GN_NOTAS", "GN_ADJUN", "GN_LOGDS", "GN_IDIOM"})
      Exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
  }

  // A connection to the embedded server logged in as `user` for the program.
  static std::unique_ptr<data::SDCOMConnection> Connect(const QString& user = "JPEREZ",
                                                        int company = 1) {
    auto c = std::make_unique<data::SDCOMConnection>();
    c->setObjectName("DCOMCnction");
    c->SetClassID("{9321A83D-1511-4EE9-98CB-00707943553F}");
    Login(*c, user, company);
    return c;
  }
  // Logs `c` in (again) as `user`.
  static void Login(data::SDCOMConnection& c, const QString& user = "JPEREZ", int company = 1) {
    QVariantList args{QVariantList{QString(), user, QString(kStoresPassword), QString("C"), company,
                                   QString(kProgram), QString("127.0.0.1"), QString("DCOM")},
                      QVariantList{}, QString()};
    const QVariant result = c.Call("ProgramLogin", args);
    EXPECT_NE(result.toInt(), 1) << args[2].toString().toStdString();
  }

  // Runs `statement` with `values` on the test's own connection to the database file.
  static QSqlQuery Exec(const QString& statement, const QVariantList& values = {}) {
    if (!QSqlDatabase::contains(kDirect)) {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kDirect);
      db.setDatabaseName(home_->file("zdblocal/zentia.db"));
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

  static testsupport::TempHome* home_;
  inline static const QString kDirect = QStringLiteral("kit-stores-direct");
};

inline testsupport::TempHome* StoresTest::home_ = nullptr;

}  // namespace storestest
