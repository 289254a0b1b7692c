// Writes through the SQLite company scope's views: a group write changes every row of the
// user's companies it names, none of another company, and leaves nothing of the scope's own
// open on the connection (its statements, kept for the rows of one statement, are finalized
// with it, so the server's connections still close).

#include <gtest/gtest.h>

#include <QFileInfo>

#include "tests/server/ServerFixture.h"

namespace {

using namespace servertest;

class SqliteScopeWrites : public ServerTest {
 protected:
  bool UsePostgres() const override { return false; }

  std::pair<int, QString> Execute(const QString& token, const QString& statement) {
    const protocol::CallResponse r =
        Called(Call(token, "EjecutarSQL", {QVariantList{statement}, QVariant(), QString()}));
    return {r.result.toInt(), r.args.size() > 2 ? r.args[2].toString() : QString()};
  }
};

TEST_F(SqliteScopeWrites, GroupWritesLeaveTheConnectionFreeToClose) {
  const QString token = Token("MLOPEZ");
  const QString company3 = Values("SELECT COUNT(*), SUM(NUM_CUOT) FROM NM_DESDO WHERE COD_EMPR = 3");
  const qint64 own = Count("FROM NM_DESDO WHERE COD_EMPR = 1");
  ASSERT_GT(own, 1);
  QSqlDatabase::database(kCheck).close();
  for (int round = 1; round <= 2; ++round) {
    const auto [result, error] =
        Execute(token, QStringLiteral("UPDATE NM_DESDO SET NUM_CUOT = %1").arg(round + 40));
    ASSERT_EQ(result, 0) << error.toStdString();
  }
  const auto [result, error] = Execute(token, "DELETE NM_DESDO WHERE NUM_CUOT = 999");
  ASSERT_EQ(result, 0) << error.toStdString();
  server_.reset();
  // The last connection to a WAL database removes the log as it closes: none was left open.
  EXPECT_FALSE(QFileInfo::exists(DatabasePath() + QStringLiteral("-wal")));
  EXPECT_EQ(Count("FROM NM_DESDO WHERE COD_EMPR = 1 AND NUM_CUOT = 42"), own);
  EXPECT_EQ(Values("SELECT COUNT(*), SUM(NUM_CUOT) FROM NM_DESDO WHERE COD_EMPR = 3"), company3);
}

}  // namespace
