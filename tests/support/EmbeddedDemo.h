#pragma once
// The embedded application server with the demo data, on this run's engine, shared by a whole
// suite, and connections logged in to it the way the maintenance window logs in.

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "platform/data/SDCOMConnection.h"
#include "platform/data/Transport.h"
#include "server/AppServer.h"
#include "tests/server/PgDatabase.h"
#include "tests/support/TempHome.h"

namespace testsupport {

// The password every demo user gets in the tests.
inline const char* const kDemoPassword = "clave-de-prueba";

// The demo data of the embedded server of a temporary ZENTIA_HOME, its users with
// `password`: filled into <home>/zdblocal/zentia.db when first used, or in the PostgreSQL
// run (ZENTIA_TEST_ENGINE=pg) a copy of the demo database in the test cluster, served in that
// file's place.
class EmbeddedDemo {
 public:
  explicit EmbeddedDemo(const QString& password = kDemoPassword) {
    qputenv("ZENTIA_DEMO_DATA", "1");
    qputenv("ZENTIA_DEMO_PASSWORD", password.toUtf8());
    if (!servertest::PostgresRun()) return;
    pg_ = std::make_unique<servertest::PgDatabase>(password);
    server::ServerOptions options;
    options.database = pg_->Service();
    options.ownerDatabase = pg_->Owner();
    server_ = std::make_shared<server::AppServer>(options);
    server::ServeEmbedded(data::EmbeddedTransport::LocalDatabasePath(), server_);
  }
  ~EmbeddedDemo() {
    server_.reset();
    pg_.reset();
    qunsetenv("ZENTIA_DEMO_DATA");
    qunsetenv("ZENTIA_DEMO_PASSWORD");
  }
  EmbeddedDemo(const EmbeddedDemo&) = delete;
  EmbeddedDemo& operator=(const EmbeddedDemo&) = delete;

  const TempHome& Home() const { return home_; }
  // The PostgreSQL database of the run; null on SQLite.
  const servertest::PgDatabase* Postgres() const { return pg_.get(); }

 private:
  TempHome home_;
  std::unique_ptr<servertest::PgDatabase> pg_;
  std::shared_ptr<server::AppServer> server_;
};

// A login to the demo data: user, user-type letter, company and program.
struct DemoLogin {
  QString user = QStringLiteral("JPEREZ");
  QString userType = QStringLiteral("D");
  int company = 1;
  QString program = QStringLiteral("ZZaRadid");
};

// Logs `connection` in with `login`; answers the login result (1 is a refusal, whose
// reason is in `*reason` when given).
inline int LoginDemo(data::SDCOMConnection& connection, const DemoLogin& login = {},
                     QString* reason = nullptr) {
  if (connection.objectName().isEmpty()) connection.setObjectName("DCOMCnction");
  connection.SetClassID("{9321A83D-1511-4EE9-98CB-00707943553F}");
  connection.SetProgID("ZZaRadid.ZZaRadidDmr");
  QVariantList args{
      QVariantList{QString(), login.user, QString(kDemoPassword), login.userType, login.company,
                   login.program, QString("127.0.0.1"), QString("DCOM")},
      QVariantList{}, QString()};
  const int result = connection.Call("ProgramLogin", args).toInt();
  if (reason) *reason = args[2].toString();
  return result;
}

// A suite over one embedded server with the demo data in its own ZENTIA_HOME.
class EmbeddedDemoSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { demo_ = new EmbeddedDemo; }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }

  // Logs `connection` in; a refusal fails the test with its reason.
  static void Login(data::SDCOMConnection& connection, const DemoLogin& login = {}) {
    QString reason;
    EXPECT_NE(LoginDemo(connection, login, &reason), 1) << reason.toStdString();
  }
  // A new connection to the embedded server, logged in with `login`.
  static std::unique_ptr<data::SDCOMConnection> Connect(const DemoLogin& login = {}) {
    auto c = std::make_unique<data::SDCOMConnection>();
    Login(*c, login);
    return c;
  }
  static const EmbeddedDemo& Demo() { return *demo_; }
  static const TempHome& Home() { return demo_->Home(); }
  // The embedded server's SQLite file (not used in the PostgreSQL run).
  static QString DatabaseFile() { return demo_->Home().file("zdblocal/zentia.db"); }

 private:
  inline static EmbeddedDemo* demo_ = nullptr;
};

}  // namespace testsupport
