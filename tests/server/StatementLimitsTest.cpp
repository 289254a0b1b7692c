// The stop's interrupt reaches a request that is between two statements: a cancel reaches only
// the statement running at that moment.

#include <gtest/gtest.h>

#include <QSqlDatabase>

#include "platform/rtl/Exceptions.h"
#include "server/Executor.h"
#include "server/ServerOptions.h"
#include "server/SqliteDialect.h"
#include "server/StatementLimits.h"
#include "tests/support/TempHome.h"

namespace {

constexpr const char* kStopMessage =
    "La sentencia se canceló porque el servidor de aplicaciones se está deteniendo.";

std::string ErrorOf(server::Executor& executor, const char* statement) {
  try {
    executor.Select(QString::fromUtf8(statement));
  } catch (const rtl::EDatabaseError& e) {
    return e.Message().toStdString();
  }
  return {};
}

TEST(StatementLimits, AStopBetweenTwoStatementsRefusesTheNextOne) {
  testsupport::TempHome home;
  server::SqliteDialect dialect(home.file("limits.db"));
  {
    QSqlDatabase db = dialect.Open("limits-between");
    server::Executor executor(db, dialect);
    server::StatementLimits limits{server::ServerOptions{}};
    server::RequestLimits request(limits, executor.Database());
    EXPECT_EQ(ErrorOf(executor, "SELECT 1 AS N"), "") << "before the stop";
    limits.InterruptAll();  // no statement runs now: the cancel itself reaches nothing
    EXPECT_EQ(ErrorOf(executor, "SELECT 1 AS N"), kStopMessage);
  }
  QSqlDatabase::removeDatabase("limits-between");
}

}  // namespace
