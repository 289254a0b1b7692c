// Writes through the SQLite company scope: a group write changes every row of the user's
// companies it names, none of another company, and leaves nothing of the scope's own open on
// the connection (its statements, kept for the rows of one statement, are finalized with it,
// so the server's connections still close); run as a set (server/SqliteSetWrite.h) it does
// exactly what the views' triggers do.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/rtl/Exceptions.h"
#include "server/Executor.h"
#include "server/Rights.h"
#include "server/SqliteDialect.h"
#include "server/SqliteSetWrite.h"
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

// The same statement run as a set through EjecutarSQL and through the company views'
// triggers (the statement prepared and run under the client guard, as every statement was
// before) on a copy of the database taken just before: the same rows, values, count and
// error.
struct PathCase {
  const char* name;
  const char* statement;
  bool asSet;  // whether the statement runs as a set (otherwise it is left to the triggers)
  QVariantList values = {};  // of its parameters, in order
};
std::ostream& operator<<(std::ostream& os, const PathCase& c) { return os << c.name; }

class SetAndTriggerPaths : public SqliteScopeWrites, public ::testing::WithParamInterface<PathCase> {
 protected:
  void SetUp() override {
    SqliteScopeWrites::SetUp();
    QSqlQuery q(Check());
    for (int company : {1, 2, 3}) {
      for (int n = 1; n <= 2; ++n) {
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO GN_DLOGE (COD_EMPR, RMT_LOGP, COD_USUA, "
                                          "COD_PROG, RMT_THRD, TXT_ERRO) VALUES (%1, %2, "
                                          "'MLOPEZ', 'ZZaRadid', 1, 'error %2')")
                               .arg(company)
                               .arg(n * 10 + company)))
            << q.lastError().text().toStdString();
      }
    }
  }
  // Every row of the company tables written below, each value with its type, in key order.
  static QString Contents(QSqlDatabase db) {
    QStringList all;
    for (const char* sql :
         {"SELECT group_concat(v, '|') FROM (SELECT quote(COD_EMPR) || quote(COD_EMPL) || "
          "quote(NRO_CONT) || quote(COD_CONC) || quote(SEC_CONC) || quote(FEC_PROC) || "
          "quote(NUM_CUOT) AS v FROM main.NM_DESDO ORDER BY COD_EMPR, COD_EMPL, NRO_CONT, "
          "COD_CONC, SEC_CONC)",
          "SELECT group_concat(v, '|') FROM (SELECT quote(COD_EMPR) || quote(RMT_LOGP) || "
          "quote(TXT_ERRO) || quote(RMT_THRD) AS v FROM main.GN_DLOGE ORDER BY RMT_ERRO)"}) {
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << q.lastError().text().toStdString();
      all << (q.next() ? q.value(0).toString() : QString());
    }
    return all.join(u'#');
  }
};

TEST_P(SetAndTriggerPaths, ChangeTheSameRows) {
  const PathCase& c = GetParam();
  const QString statement = QString::fromUtf8(c.statement);
  const QString copyPath = home_.file(QStringLiteral("copia.db"));
  QSqlQuery(Check()).exec(QStringLiteral("VACUUM INTO '%1'").arg(copyPath));
  // The triggers' path on the copy, in the scope of MLOPEZ (companies 1 and 2, and 0).
  server::SqliteDialect dialect(copyPath);
  const QString name = QStringLiteral("trigger-path");
  std::pair<qint64, QString> triggers;
  QString triggerContents;
  bool planned = false;
  {
    server::Executor executor(dialect.Open(name), dialect);
    dialect.ScopeCompanies(executor.Database(), executor.Database(), {0, 1, 2});
    const QString target = server::ParseStatementTarget(statement, rtl::SqlEngine::Sqlite).table;
    planned = server::PlanSqliteSetWrite(executor, statement, target).has_value();
    try {
      server::Transaction transaction(executor);
      {
        server::ClientGuard guard(executor, server::ClientAccess{false, target});
        std::unique_ptr<server::SqlStatement> query = executor.Prepare(statement, true);
        executor.Bind(*query, c.values);
        query->Execute();
        triggers.first = query->Affected();
      }
      transaction.Commit();
    } catch (const rtl::Exception& e) {
      triggers = {-1, e.Message()};
    }
    triggerContents = Contents(executor.Database());
    executor.Database().close();
  }
  QSqlDatabase::removeDatabase(name);
  EXPECT_EQ(planned, c.asSet);

  const QString token = Token("MLOPEZ");
  const protocol::CallResponse r =
      Called(Call(token, "EjecutarSQL", {QVariantList{statement} + c.values, QVariant(), QString()}));
  const std::pair<qint64, QString> set =
      r.result.toInt() == 0 ? std::pair<qint64, QString>{r.args[1].toLongLong(), QString()}
                            : std::pair<qint64, QString>{-1, r.args[2].toString()};
  EXPECT_EQ(set, triggers);
  EXPECT_EQ(Contents(Check()), triggerContents);
  if (c.asSet) {
    EXPECT_NE(set.first, 0) << "a case that changes nothing shows little";
  }
  // Nothing of the set form is left for a later statement to see, after an error too.
  const auto [later, laterError] = Execute(
      token, "UPDATE NM_DESDO SET NUM_CUOT = NUM_CUOT WHERE EXISTS (SELECT 1 FROM temp.zentia_cambios)");
  EXPECT_EQ(later, 1);
  EXPECT_TRUE(laterError.contains(QStringLiteral("no such table"))) << laterError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Scope, SetAndTriggerPaths,
    ::testing::Values(
        PathCase{"update_where", "UPDATE NM_DESDO SET NUM_CUOT = NUM_CUOT + 1 WHERE COD_CONC = 105", true},
        PathCase{"update_every_row_of_the_scope", "UPDATE NM_DESDO SET NUM_CUOT = 7, FEC_PROC = '2026-02-01 00:00:00';", true},
        PathCase{"values_from_the_old_row", "UPDATE NM_DESDO SET NUM_CUOT = SEC_CONC, FEC_PROC = NULL WHERE NUM_CUOT > 0", true},
        PathCase{"text_into_a_number_column", "UPDATE NM_DESDO SET NUM_CUOT = '12.50' WHERE COD_EMPR = 1", true},
        PathCase{"real_into_a_text_column", "UPDATE GN_DLOGE SET TXT_ERRO = 1.0 + RMT_LOGP", true},
        PathCase{"comments_and_quoted_names", "UPDATE \"NM_DESDO\" SET /* cuota */ \"NUM_CUOT\" = 3 -- fija\n WHERE (COD_CONC = 105 OR COD_CONC = 106) AND NUM_CUOT IS NOT NULL", true},
        PathCase{"where_with_a_subquery", "UPDATE NM_DESDO SET NUM_CUOT = 1 WHERE COD_EMPL IN (SELECT COD_EMPL FROM NM_DESDO WHERE COD_CONC = 105)", true},
        PathCase{"where_of_another_company", "UPDATE NM_DESDO SET NUM_CUOT = 1 WHERE COD_EMPR = 3 OR COD_CONC = 105", true},
        PathCase{"company_moved_within_the_scope", "UPDATE GN_DLOGE SET COD_EMPR = 2 WHERE COD_EMPR = 1", false},
        PathCase{"company_moved_out_of_the_scope", "UPDATE GN_DLOGE SET COD_EMPR = 3", false},
        PathCase{"not_null_broken", "UPDATE GN_DLOGE SET RMT_LOGP = NULL", true},
        PathCase{"key_column_set_to_null", "UPDATE NM_DESDO SET COD_EMPL = NULL WHERE COD_CONC = 105", false},
        PathCase{"parameters", "UPDATE NM_DESDO SET NUM_CUOT = :CUOTA, FEC_PROC = :FECHA WHERE COD_CONC = :CONC AND NUM_CUOT <> :CUOTA2", true, {12.5, "2026-03-01 00:00:00", 105, -1}},
        PathCase{"parameters_of_a_delete", "DELETE NM_DESDO WHERE COD_CONC = :CONC OR NUM_CUOT = :CUOTA", true, {106, 1}},
        PathCase{"delete_where", "DELETE FROM NM_DESDO WHERE COD_CONC = 105", true},
        PathCase{"delete_without_from", "DELETE NM_DESDO WHERE NUM_CUOT > 1 OR COD_EMPR = 3", true},
        PathCase{"delete_every_row_of_the_scope", "DELETE FROM GN_DLOGE", true},
        PathCase{"value_with_a_subquery", "UPDATE NM_DESDO SET NUM_CUOT = (SELECT COUNT(*) FROM NM_DESDO WHERE NUM_CUOT = 1) WHERE COD_CONC = 105", false},
        PathCase{"key_column_set", "UPDATE NM_DESDO SET SEC_CONC = SEC_CONC + 1000 WHERE COD_CONC = 105", false},
        PathCase{"row_value_set", "UPDATE NM_DESDO SET (NUM_CUOT, FEC_PROC) = (5, NULL)", false},
        PathCase{"update_from", "UPDATE NM_DESDO SET NUM_CUOT = e.COD_EMPL FROM BI_EMPLE e WHERE e.COD_EMPL = NM_DESDO.COD_EMPL", false},
        PathCase{"bracket_and_backtick_names", "UPDATE [NM_DESDO] SET `NUM_CUOT` = [NUM_CUOT] + 2 WHERE [COD_CONC] = 105", true},
        PathCase{"lower_case_case_and_collate", "update nm_desdo set num_cuot = case when cod_empr = 1 then 9 else num_cuot end where cod_conc = '105' collate nocase", true},
        PathCase{"keyword_as_quoted_name_and_trailing_comment", "UPDATE \"NM_DESDO\" SET \"NUM_CUOT\" = +(NUM_CUOT) * 2 WHERE \"COD_CONC\" = 105 AND 'WHERE' <> \"FROM\" -- ) FROM main.NM_DESDO", true},
        PathCase{"errors_of_two_rows_in_row_order", "UPDATE GN_DLOGE SET RMT_LOGP = CASE WHEN COD_EMPR = 1 THEN NULL ELSE RMT_LOGP END, COD_EMPR = CASE WHEN COD_EMPR = 2 THEN 3 ELSE COD_EMPR END", false},
        PathCase{"company_moved_as_text", "UPDATE GN_DLOGE SET COD_EMPR = '2' WHERE COD_EMPR = 1", false},
        PathCase{"error_raised_by_a_value", "UPDATE NM_DESDO SET NUM_CUOT = json('{') WHERE COD_CONC = 105", true},
        PathCase{"constraints_of_two_rows_in_row_order", "UPDATE GN_DLOGE SET RMT_LOGP = CASE WHEN COD_EMPR = 2 THEN NULL ELSE RMT_LOGP END, RMT_THRD = CASE WHEN COD_EMPR = 1 THEN NULL ELSE RMT_THRD END", true},
        PathCase{"returning", "UPDATE NM_DESDO SET NUM_CUOT = 4 WHERE COD_CONC = 105 RETURNING NUM_CUOT", false}));

}  // namespace
