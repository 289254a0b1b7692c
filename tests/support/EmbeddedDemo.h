#pragma once
// The embedded application server over a temporary ZENTIA_HOME with the demo data, shared by a
// whole suite, and connections logged in to it the way the maintenance window logs in.

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "platform/data/SDCOMConnection.h"
#include "tests/support/TempHome.h"

namespace testsupport {

// The password every demo user gets in the tests.
inline const char* const kDemoPassword = "clave-de-prueba";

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
  static void SetUpTestSuite() {
    qputenv("ZENTIA_DEMO_DATA", "1");
    qputenv("ZENTIA_DEMO_PASSWORD", kDemoPassword);
    home_ = new TempHome;
  }
  static void TearDownTestSuite() {
    delete home_;
    home_ = nullptr;
    qunsetenv("ZENTIA_DEMO_DATA");
    qunsetenv("ZENTIA_DEMO_PASSWORD");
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
  // The embedded server's database file.
  static QString DatabaseFile() { return home_->file("zdblocal/zentia.db"); }

  inline static TempHome* home_ = nullptr;
};

}  // namespace testsupport
