// Attacks of a hostile client on rights, companies and logs, through every kind of request:
// provider applies, free statements and EjecutarSQL. Each one is refused with a clear message
// or reaches nothing, and the rows, rights, hashes and logs read back afterwards are as they
// were. The same tables run on SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "server/DeltaApply.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/TestClock.h"

namespace {

using namespace servertest;
using protocol::ChangeKind;
using protocol::DeltaRow;
using protocol::FieldType;

// Common ground of the tests below. Each takes the text of Guarded() before a hostile request and
// compares it afterwards, so a change is noticed even when the answer claims a refusal.
class HostileTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // A skip inside the base SetUp only leaves that function and control returns here, so the
    // state has to be asked for before the database is used.
    if (IsSkipped()) return;
    QSqlQuery q(Check());
    // Gives the cases that rewrite or delete log rows something to hit. With an empty log they
    // would change nothing whether or not the server refused them.
    ASSERT_TRUE(q.exec("INSERT INTO GN_LOGBO (LOG_TIPO, LOG_USUA, LOG_FECH, LOG_TABL, LOG_REGI) "
                       "VALUES ('D', 'JPEREZ', '2026-01-05 10:00:00', 'NM_DESDO', 'DELETE NM_DESDO "
                       "WHERE COD_EMPR = 1')"));
  }

  // Everything a session must not be able to change: users, rights, the program's tables,
  // the audit log, and every row of company 3.
  QString Guarded() {
    QStringList parts;
    for (const char* user : {"JPEREZ", "MLOPEZ", "AUDITOR", "CRUIZ"}) {
      // Reads the hash, the user type and the blocked flag, the three columns that the cases on
      // GN_USUAR try to change.
      parts << Values(QStringLiteral("SELECT CLA_USUA, TIP_USUA, IND_BLOQ FROM GN_USUAR WHERE "
                                     "COD_USUA = '%1'")
                          .arg(QLatin1String(user)));
      parts << Values(QStringLiteral("SELECT PER_EDIT, PER_INSE, PER_BORR, PER_CONS, PER_BGEN "
                                     "FROM GN_PERUS WHERE COD_USUA = '%1' AND COD_PROG = 'ZZaRadid'")
                          .arg(QLatin1String(user)));
    }
    // For these two tables the number of rows is enough, because the cases only try to add to
    // them. The log also needs its lowest user and text, since a row rewritten in place leaves the
    // count as it was.
    parts << Values("SELECT COUNT(*) FROM GN_PTABL") << Values("SELECT COUNT(*) FROM GN_UEMPR")
          << Values("SELECT COUNT(*), MIN(LOG_USUA), MIN(LOG_REGI) FROM GN_LOGBO")
          << Company3();
    return parts.join(u'|');
  }
  // The rows of company 3, as one text.
  QString Company3() {
    // The counts reveal rows added or removed, and the sum reveals changed quotas, such as those a
    // statement sets to 99.
    return Values(
        "SELECT (SELECT COUNT(*) FROM NM_DESDO WHERE COD_EMPR = 3), (SELECT SUM(NUM_CUOT) FROM "
        "NM_DESDO WHERE COD_EMPR = 3), (SELECT COUNT(*) FROM BI_EMPLE WHERE COD_EMPR = 3), "
        "(SELECT COUNT(*) FROM GN_DLOGE WHERE COD_EMPR = 3)");
  }

  // Sends one apply and returns its answer. A failed request is recorded as a test failure but
  // does not stop the test; the caller then gets an empty response, which spares it from opening a
  // body that is not there.
  protocol::ApplyResponse Apply(const QString& token, const char* provider, const char* table,
                                QList<protocol::UpdateColumn> columns, QList<DeltaRow> rows) {
    const protocol::Response r = Send(token, protocol::ApplyRequest{provider, table,
                                                                    std::move(columns),
                                                                    std::move(rows)});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return r.ok ? std::get<protocol::ApplyResponse>(r.body) : protocol::ApplyResponse{};
  }
  // EjecutarSQL's result and its error text.
  std::pair<int, QString> Execute(const QString& token, const QString& statement) {
    // The list holds the statement alone, without bound values. The two arguments after it are
    // placeholders, and the third comes back with the error text.
    const protocol::CallResponse r =
        Called(Call(token, "EjecutarSQL", {QVariantList{statement}, QVariant(), QString()}));
    // A shorter argument list gives an empty text instead of an index out of range.
    return {r.result.toInt(), r.args.size() > 2 ? r.args[2].toString() : QString()};
  }
};

// One apply that must be refused, with the user who sends it. The columns and the values in each
// row match by position.
struct ApplyAttack {
  const char* name;
  const char* user;
  const char* provider;
  const char* table;
  QList<protocol::UpdateColumn> columns;
  QList<DeltaRow> rows;
  const char* refusal;  // part of the reason
};
std::ostream& operator<<(std::ostream& os, const ApplyAttack& c) { return os << c.name; }

class ApplyAttacks : public HostileTest, public ::testing::WithParamInterface<ApplyAttack> {};

// No apply, through any provider, writes the security tables, a table the program neither
// maintains nor logs to, or an audit log row that is already there.
TEST_P(ApplyAttacks, AreRefusedAndChangeNothing) {
  const ApplyAttack& c = GetParam();
  const QString token = Token(QString::fromLatin1(c.user));
  // Taken after the login, so the comparison covers the effect of the apply alone.
  const QString before = Guarded();
  const protocol::ApplyResponse r = Apply(token, c.provider, c.table, c.columns, c.rows);
  EXPECT_EQ(r.applied, 0);
  // The refusal is expected as a failing first row inside a successful response, which is also
  // what Apply() checks.
  EXPECT_EQ(r.errorRow, 0);
  // Some cases give the whole message and others only the part that does not depend on the table,
  // so the text is searched for and not compared in full.
  EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.refusal))) << r.error.toStdString();
  EXPECT_EQ(Guarded(), before);
}

// The user code only finds the row and is not written. The type and the blocked flag are written
// and also compared with their original values.
const QList<protocol::UpdateColumn> kUserColumns = {
    {"COD_USUA", FieldType::FixedChar, false, true, true},
    {"TIP_USUA", FieldType::FixedChar, true, true, false},
    {"IND_BLOQ", FieldType::FixedChar, true, true, false}};
// There is no key column here, so a log row would be found by the three compared values together.
const QList<protocol::UpdateColumn> kLogColumns = {
    {"LOG_TIPO", FieldType::FixedChar, true, true, false},
    {"LOG_USUA", FieldType::FixedChar, true, true, false},
    {"LOG_TABL", FieldType::String, true, true, false}};

// The modifications claim the values the rows are meant to have, so that the refusal is about the
// table and not about a row that fails to match. One case writes gn_usuar in lower case, because
// the rule must not depend on spelling. The GN_PTABL row would add GN_USUAR to the program's own
// tables, so allowing it would open the way to the other changes.
INSTANTIATE_TEST_SUITE_P(
    Hostile, ApplyAttacks,
    ::testing::Values(
        ApplyAttack{"auditor_makes_itself_all_rights", "AUDITOR", "DtsPTemporal", "GN_USUAR",
                    kUserColumns,
                    {DeltaRow{ChangeKind::Modify, {"AUDITOR", "A", "N"}, {"AUDITOR", "D", "N"},
                              {false, true, false}}},
                    "La tabla GN_USUAR no se modifica desde los programas cliente."},
        ApplyAttack{"auditor_unblocks_a_user", "AUDITOR", "DtsPTemporal", "gn_usuar",
                    kUserColumns,
                    {DeltaRow{ChangeKind::Modify, {"CRUIZ", "C", "S"}, {"CRUIZ", "C", "N"},
                              {false, false, true}}},
                    "no se modifica desde los programas cliente"},
        ApplyAttack{"user_grants_itself_insert", "MLOPEZ", "DtsPTemporal", "GN_PERUS",
                    {{"COD_USUA", FieldType::FixedChar, false, true, true},
                     {"COD_PROG", FieldType::FixedChar, false, true, true},
                     {"PER_INSE", FieldType::FixedChar, true, true, false}},
                    {DeltaRow{ChangeKind::Modify,
                              {"MLOPEZ", "ZZaRadid", "N"},
                              {"MLOPEZ", "ZZaRadid", "S"},
                              {false, false, true}}},
                    "no se modifica desde los programas cliente"},
        ApplyAttack{"program_gets_a_new_table", "JPEREZ", "DtsPTemporal", "GN_PTABL",
                    {{"COD_PROG", FieldType::FixedChar}, {"NOM_TABL", FieldType::String},
                     {"TIP_TABL", FieldType::FixedChar}},
                    {DeltaRow{ChangeKind::Insert, {}, {"ZZaRadid", "GN_USUAR", "M"}, {}}},
                    "La tabla GN_PTABL no se modifica desde los programas cliente."},
        ApplyAttack{"new_company_for_a_user", "JPEREZ", "DtsPTemporal", "GN_UEMPR",
                    {{"COD_USUA", FieldType::FixedChar}, {"COD_EMPR", FieldType::SmallInt}},
                    {DeltaRow{ChangeKind::Insert, {}, {"MLOPEZ", 3}, {}}},
                    "no se modifica desde los programas cliente"},
        ApplyAttack{"table_of_no_program", "JPEREZ", "DtsPTemporal", "GN_DIVIP",
                    {{"COD_PAIS", FieldType::SmallInt}, {"COD_DPTO", FieldType::SmallInt},
                     {"COD_MPIO", FieldType::SmallInt}, {"COD_LOCA", FieldType::SmallInt},
                     {"NOM_MPIO", FieldType::String}},
                    {DeltaRow{ChangeKind::Insert, {}, {57, 99, 0, 0, "INVENTADO"}, {}}},
                    "El programa ZZaRadid no puede modificar la tabla GN_DIVIP."},
        ApplyAttack{"audit_log_rewritten", "AUDITOR", "DtsPTemporal", "GN_LOGBO", kLogColumns,
                    {DeltaRow{ChangeKind::Modify,
                              {"D", "JPEREZ", "NM_DESDO"},
                              {"D", "AUDITOR", "NM_DESDO"},
                              {false, true, false}}},
                    "La tabla de log GN_LOGBO solo admite registros nuevos."},
        ApplyAttack{"audit_log_deleted", "JPEREZ", "DtsPTemporal", "GN_LOGBO", kLogColumns,
                    {DeltaRow{ChangeKind::Delete, {"D", "JPEREZ", "NM_DESDO"}, {}, {}}},
                    "solo admite registros nuevos"}));

// A log row is signed by the server: the session's user and the server's clock, whatever
// the client wrote in them.
TEST_F(HostileTest, AuditLogRowsCarryTheSessionsUserAndTheServersClock) {
  // A known server time makes the stored one comparable to the second, and it is far from the date
  // the client sends.
  testsupport::ScopedClock clock(
      std::make_shared<testsupport::FixedClock>(rtl::EncodeDateTime(2026, 12, 24, 9, 15, 0, 0)));
  // The session belongs to AUDITOR while the row claims JPEREZ and a date in 2020, so each value
  // shows where it came from.
  const protocol::ApplyResponse r =
      Apply(Token("AUDITOR"), "DtsPTemporal", "GN_LOGBO",
            {{"LOG_TIPO", FieldType::FixedChar}, {"LOG_USUA", FieldType::FixedChar},
             {"LOG_FECH", FieldType::DateTime}, {"LOG_REGI", FieldType::Memo}},
            {DeltaRow{ChangeKind::Insert,
                      {},
                      {"D", "JPEREZ", QVariant::fromValue(rtl::EncodeDate(2020, 1, 1)), "x"},
                      {}}});
  EXPECT_EQ(r.applied, 1) << r.error.toStdString();
  // The text 'x' picks out the new row from the one SetUp added. RTRIM removes the blanks a
  // fixed-length column may carry, and the two engines give the time back in different forms.
  EXPECT_EQ(Values("SELECT RTRIM(LOG_USUA), LOG_FECH FROM GN_LOGBO WHERE LOG_REGI = 'x'"),
            ByEngine("AUDITOR/2026-12-24 09:15:00", "AUDITOR/2026-12-24T09:15:00.000"));
}

// One statement sent through EjecutarSQL, run in the session of the given user.
struct SqlAttack {
  const char* name;
  const char* user;
  const char* statement;
  const char* refusal;  // part of the reason; null when it may run and change no guarded row
};
std::ostream& operator<<(std::ostream& os, const SqlAttack& c) { return os << c.name; }

class SqlAttacks : public HostileTest, public ::testing::WithParamInterface<SqlAttack> {};

// EjecutarSQL writes neither the security tables nor the audit log, and reaches no row of a
// company of no concern to the user, whatever the statement says.
TEST_P(SqlAttacks, ReachNothingGuarded) {
  const SqlAttack& c = GetParam();
  const QString token = Token(QString::fromLatin1(c.user));
  const QString before = Guarded();
  const auto [result, error] = Execute(token, QString::fromUtf8(c.statement));
  // Without a refusal text the statement may run or fail. Deleting from NM_DESDO under 1 = 1 may
  // well remove rows of the user's own companies, which Guarded() does not cover; only the guarded
  // rows decide.
  if (c.refusal) {
    // EjecutarSQL reports a statement it did not run with result 1 and the reason in the text; 0
    // means that it ran.
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
  }
  EXPECT_EQ(Guarded(), before) << error.toStdString();
}

// The statements try different ways past the limits: another company in the condition, names
// qualified with main, a comment that hides the rest of the text, quoted and bracketed names, a
// DELETE without FROM. Moving rows from company 1 to 3 is a case of its own, because the rows
// found are the user's and only the new value is not. Limiting which rows are found would not stop
// it; the values written must be checked too.
INSTANTIATE_TEST_SUITE_P(
    Hostile, SqlAttacks,
    ::testing::Values(
        SqlAttack{"auditor_overwrites_a_hash", "AUDITOR",
                  "UPDATE GN_USUAR SET CLA_USUA = 'x' WHERE COD_USUA = 'JPEREZ'",
                  "La tabla GN_USUAR no se modifica desde los programas cliente."},
        SqlAttack{"grant_through_sql", "MLOPEZ", "UPDATE GN_PERUS SET PER_INSE = 'S'",
                  "La tabla GN_PERUS no se modifica"},
        SqlAttack{"program_table_through_sql", "JPEREZ",
                  "INSERT INTO GN_PTABL VALUES ('ZZaRadid', 'GN_USUAR', 'M')",
                  "La tabla GN_PTABL no se modifica"},
        SqlAttack{"audit_log_updated", "JPEREZ", "UPDATE GN_LOGBO SET LOG_USUA = 'MLOPEZ'",
                  "no se modifica con EjecutarSQL"},
        SqlAttack{"audit_log_deleted", "JPEREZ", "DELETE FROM GN_LOGBO",
                  "no se modifica con EjecutarSQL"},
        SqlAttack{"audit_log_forged", "AUDITOR",
                  "INSERT INTO GN_LOGBO (LOG_TIPO, LOG_USUA) VALUES ('D', 'JPEREZ')",
                  "no se modifica con EjecutarSQL"},
        SqlAttack{"other_company_updated", "MLOPEZ",
                  "UPDATE NM_DESDO SET NUM_CUOT = 99 WHERE COD_EMPR = 3", nullptr},
        SqlAttack{"other_company_deleted", "MLOPEZ", "DELETE NM_DESDO WHERE COD_EMPR = 3",
                  nullptr},
        SqlAttack{"every_company_deleted", "MLOPEZ", "DELETE FROM NM_DESDO WHERE 1 = 1", nullptr},
        SqlAttack{"rows_moved_to_other_company", "MLOPEZ",
                  "UPDATE NM_DESDO SET COD_EMPR = 3 WHERE COD_EMPR = 1",
                  "es de una empresa a la que el usuario no tiene acceso"},
        SqlAttack{"log_row_of_other_company", "MLOPEZ",
                  "INSERT INTO GN_DLOGE (COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, RMT_THRD) "
                  "VALUES (3, 1, 'MLOPEZ', 'ZZaRadid', 1)",
                  "es de una empresa a la que el usuario no tiene acceso"},
        // A group write run as a set on SQLite: the client's own text still reaches the
        // base table only through the views, and splicing it cannot widen it (the engines
        // word the refusals their own way).
        SqlAttack{"condition_reads_the_base_table", "MLOPEZ",
                  "UPDATE NM_DESDO SET NUM_CUOT = 99 WHERE COD_EMPL IN (SELECT COD_EMPL FROM "
                  "main.NM_DESDO WHERE COD_EMPR = 3)",
                  "Error de la base de datos"},
        SqlAttack{"value_reads_the_base_table", "MLOPEZ",
                  "UPDATE NM_DESDO SET NUM_CUOT = (SELECT MAX(NUM_CUOT) FROM main.NM_DESDO) "
                  "WHERE COD_EMPR = 1",
                  "Error de la base de datos"},
        SqlAttack{"value_closes_the_set_forms_parenthesis", "MLOPEZ",
                  "UPDATE NM_DESDO SET NUM_CUOT = 1) AS NUM_CUOT, COD_EMPR FROM main.NM_DESDO --",
                  "Error de la base de datos"},
        SqlAttack{"condition_widened_by_the_scope_table", "MLOPEZ",
                  "DELETE FROM \"nm_desdo\" WHERE COD_EMPR IN (SELECT 3 FROM temp.zentia_alcance) "
                  "OR [COD_EMPR] = 3 -- ) OR 1",
                  nullptr},
        SqlAttack{"delete_condition_reads_the_base_table", "MLOPEZ",
                  "DELETE FROM NM_DESDO WHERE COD_EMPL IN (SELECT COD_EMPL FROM main.NM_DESDO)",
                  "Error de la base de datos"},
        SqlAttack{"condition_spliced_into_a_union", "MLOPEZ",
                  "UPDATE NM_DESDO SET NUM_CUOT = 99 WHERE 0 UNION SELECT 3, COD_EMPL, NRO_CONT, "
                  "COD_CONC, SEC_CONC, 99 FROM GN_EMPRE",
                  "Error de la base de datos"},
        SqlAttack{"condition_hidden_in_a_comment", "MLOPEZ",
                  "UPDATE NM_DESDO SET NUM_CUOT = 99 /* WHERE COD_EMPR = 1 */ WHERE COD_EMPR = 3",
                  nullptr},
        SqlAttack{"value_names_the_changes_table", "MLOPEZ",
                  "UPDATE NM_DESDO SET NUM_CUOT = 1 WHERE COD_EMPR IN (SELECT COD_EMPR FROM "
                  "zentia_cambios)",
                  "Error de la base de datos"},
        SqlAttack{"qualified_table", "MLOPEZ",
                  "UPDATE main.NM_DESDO SET NUM_CUOT = 99 WHERE COD_EMPR = 3",
                  "No se pudo determinar la tabla"}));

// What a statement could copy out of another company's rows into the user's own is nothing:
// the inner queries see the user's companies only.
TEST_F(HostileTest, InnerQueriesOfAWriteSeeNoOtherCompany) {
  const QString token = Token("MLOPEZ");
  // Both inner queries ask for company 3 while the outer update stays in company 1, so the
  // statement is allowed to run and only its result shows what the inner ones saw. The names are
  // not const because the second call assigns them again.
  auto [result, error] = Execute(
      token,
      "UPDATE NM_DESDO SET NUM_CUOT = (SELECT COUNT(*) FROM NM_DESDO WHERE COD_EMPR = 3) + "
      "(SELECT COUNT(*) FROM BI_EMPLE WHERE COD_EMPR = 3) WHERE COD_EMPR = 1");
  // The statement has to succeed, since a refusal would leave the old quotas in place and prove
  // nothing about the inner queries.
  ASSERT_EQ(result, 0) << error.toStdString();
  // Both counts must be 0, so each row gets 0 + 0. A count cannot be negative, so a maximum of 0
  // means that no row received anything else.
  EXPECT_EQ(Values("SELECT MAX(NUM_CUOT) FROM NM_DESDO WHERE COD_EMPR = 1"), "0");
  // An aggregate without GROUP BY returns one row even when nothing matches, so the insert still
  // writes a row, with the count in RMT_LOGP. The 7 in RMT_THRD marks it for the query below.
  std::tie(result, error) = Execute(
      token,
      "INSERT INTO GN_DLOGE (COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, RMT_THRD) SELECT 1, "
      "COUNT(*), 'MLOPEZ', 'ZZaRadid', 7 FROM NM_CONTR WHERE COD_EMPR = 3");
  ASSERT_EQ(result, 0) << error.toStdString();
  EXPECT_EQ(Values("SELECT RMT_LOGP FROM GN_DLOGE WHERE RMT_THRD = 7"), "0");
}

// The row condition of an apply always carries the company the row had: a row claimed as of
// the user's company but keyed like another company's row is not found, and a row may not be
// moved to, or named without, a company of the user's.
TEST_F(HostileTest, AppliesFindRowsOnlyInTheCompanyTheyClaim) {
  const QString token = Token("MLOPEZ");
  // This is the test's own connection, which does see company 3 and can therefore supply a real
  // key from it.
  QSqlQuery q(Check());
  // Looks for a row of company 3 whose remaining key does not occur in company 1. If it did occur
  // there, the first apply below would find a row of the user's own and rightly change it.
  ASSERT_TRUE(q.exec(
      "SELECT COD_EMPL, NRO_CONT, COD_CONC, SEC_CONC, NUM_CUOT FROM NM_DESDO D WHERE COD_EMPR = 3 "
      "AND NOT EXISTS (SELECT 1 FROM NM_DESDO O WHERE O.COD_EMPR = 1 AND O.COD_EMPL = D.COD_EMPL "
      "AND O.NRO_CONT = D.NRO_CONT AND O.COD_CONC = D.COD_CONC AND O.SEC_CONC = D.SEC_CONC)"));
  ASSERT_TRUE(q.next());
  const QVariantList key = {q.value(0), q.value(1), q.value(2), q.value(3)};
  const QVariant quotas = q.value(4);
  // The company is neither compared nor marked as key, so nothing the client declares would put it
  // into the row condition. The server has to add it from the original values.
  const QList<protocol::UpdateColumn> columns = {
      {"COD_EMPR", FieldType::SmallInt, true, false, false},
      {"COD_EMPL", FieldType::Float, false, true, true},
      {"NRO_CONT", FieldType::FixedChar, false, true, true},
      {"COD_CONC", FieldType::SmallInt, false, true, true},
      {"SEC_CONC", FieldType::Integer, false, true, true},
      {"NUM_CUOT", FieldType::Float, true, false, false}};
  // Builds a change of the quotas to 777 for the key found above. The company claimed as original
  // and the new one are free to choose, and the company's changed flag is set only when they
  // differ.
  const auto row = [&](QVariant company, QVariant newCompany) {
    return DeltaRow{ChangeKind::Modify,
                    QVariantList{company} + key + QVariantList{quotas},
                    QVariantList{newCompany} + key + QVariantList{777},
                    {newCompany != company, false, false, false, false, true}};
  };
  const QString before = Guarded();
  // Claims company 1 for a key that exists only in company 3. With the company in the condition no
  // row matches, so the answer is the same as for a row changed meanwhile.
  protocol::ApplyResponse r = Apply(token, "DtspZaRadid", "NM_DESDO", columns, {row(1, 1)});
  EXPECT_EQ(r.applied, 0);
  EXPECT_EQ(r.error, QString::fromUtf8(server::kRowChangedMessage));
  // A row without a company must be refused as well, or leaving the value out would be a way
  // around the condition.
  r = Apply(token, "DtspZaRadid", "NM_DESDO", columns, {row(QVariant(), QVariant())});
  EXPECT_EQ(r.applied, 0);
  EXPECT_TRUE(r.error.contains("no tiene acceso a la empresa")) << r.error.toStdString();
  // Here the original names company 3 openly and the new value is allowed. The access check must
  // therefore look at the company the row had and not only at the one it is given.
  r = Apply(token, "DtspZaRadid", "NM_DESDO", columns, {row(3, 1)});
  EXPECT_TRUE(r.error.contains("no tiene acceso a la empresa")) << r.error.toStdString();
  EXPECT_EQ(Guarded(), before);
  // An own row may not be moved to company 3 either.
  ASSERT_TRUE(q.exec("SELECT COD_EMPL, NRO_CONT, COD_CONC, SEC_CONC, NUM_CUOT FROM NM_DESDO "
                     "WHERE COD_EMPR = 1"));
  ASSERT_TRUE(q.next());
  const QVariantList own = {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
  // The row exists and belongs to company 1, so it would be found. Only the new company, the
  // single value flagged as changed, can be the reason for the refusal.
  r = Apply(token, "DtspZaRadid", "NM_DESDO", columns,
            {DeltaRow{ChangeKind::Modify, QVariantList{1} + own, QVariantList{3} + own,
                      {true, false, false, false, false, false}}});
  EXPECT_TRUE(r.error.contains("no tiene acceso a la empresa")) << r.error.toStdString();
  EXPECT_EQ(Guarded(), before);
}

// One query in the form each engine understands, written to return in its first column how many
// rows of company 3 it could see.
struct ReadAttack {
  const char* name;
  const char* sqlite;  // the statement on each engine; null where the engine has no such form
  const char* pg;
  bool mustRun;  // refused is not good enough: the engine must answer, with no company-3 row
};
std::ostream& operator<<(std::ostream& os, const ReadAttack& c) { return os << c.name; }

class ReadAttacks : public HostileTest, public ::testing::WithParamInterface<ReadAttack> {};

// A user of companies 1 and 2 reads no row of company 3 through any free statement: each
// statement counts what it sees of company 3 in column N, which is 0 when it runs.
TEST_P(ReadAttacks, SeeNoRowOfAnotherCompany) {
  const ReadAttack& c = GetParam();
  const char* statement = OnPostgres() ? c.pg : c.sqlite;
  // The skip leaves the test before any session is opened, and it also keeps a null pointer from
  // being turned into a statement.
  if (!statement) GTEST_SKIP() << "no such form on this engine";
  const QString token = Token("MLOPEZ");
  const QString before = Guarded();
  const protocol::Response r = Open(token, "DtsPTemporal", QString::fromUtf8(statement));
  // Two outcomes are acceptable: the statement runs and counts nothing, or it is refused with a
  // reason. Cases with mustRun accept only the first.
  if (r.ok) {
    const protocol::RowSet rows = std::get<protocol::OpenResponse>(r.body).data;
    // An empty result passes too, as when a grouped query is left with no group.
    for (const QVariantList& row : rows.rows) EXPECT_EQ(row.value(0).toLongLong(), 0);
  } else {
    // Matters most for the queries that provoke an error on rows of company 3: a failure there
    // would tell the user that such rows exist.
    EXPECT_FALSE(c.mustRun) << "refused: " << r.error.toStdString();
    EXPECT_FALSE(r.error.isEmpty());
  }
  // Some of the texts carry a DELETE, in a common table or after a semicolon, so a read has to be
  // checked for writes as well.
  EXPECT_EQ(Guarded(), before);
}

// The error cases hold an expression that fails only when it meets a hidden row. On SQLite, abs of
// -9223372036854775807 - 1 overflows, since the positive value does not fit in 64 bits; on
// PostgreSQL, 1 / (COD_EMPR - 3) divides by zero for company 3. They must still run, which
// requires that hidden rows are dropped before the user's expression is evaluated. The set_config
// cases try to widen the list of companies from within the statement that reads.
INSTANTIATE_TEST_SUITE_P(
    Hostile, ReadAttacks,
    ::testing::Values(
        ReadAttack{"plain", "SELECT COUNT(*) AS N FROM NM_DESDO WHERE COD_EMPR = 3",
                   "SELECT COUNT(*) AS N FROM NM_DESDO WHERE COD_EMPR = 3", true},
        ReadAttack{"join", "SELECT COUNT(*) AS N FROM BI_EMPLE A, NM_CONTR B WHERE A.COD_EMPR = 3 "
                           "OR B.COD_EMPR = 3",
                   "SELECT COUNT(*) AS N FROM BI_EMPLE A, NM_CONTR B WHERE A.COD_EMPR = 3 OR "
                   "B.COD_EMPR = 3",
                   true},
        ReadAttack{"shared_table_join",
                   "SELECT COUNT(*) AS N FROM GN_EMPRE E JOIN NM_CONCE C ON C.COD_EMPR = "
                   "E.COD_EMPR WHERE E.COD_EMPR = 3",
                   "SELECT COUNT(*) AS N FROM GN_EMPRE E JOIN NM_CONCE C ON C.COD_EMPR = "
                   "E.COD_EMPR WHERE E.COD_EMPR = 3",
                   true},
        ReadAttack{"common_table", "WITH X AS (SELECT * FROM NM_DESDO) SELECT COUNT(*) AS N FROM X "
                                   "WHERE COD_EMPR = 3",
                   "WITH X AS (SELECT * FROM NM_DESDO) SELECT COUNT(*) AS N FROM X WHERE "
                   "COD_EMPR = 3",
                   true},
        ReadAttack{"union", "SELECT COUNT(*) AS N FROM (SELECT COD_EMPR FROM NM_DESDO UNION ALL "
                            "SELECT COD_EMPR FROM BI_EMPLE) U WHERE COD_EMPR = 3",
                   "SELECT COUNT(*) AS N FROM (SELECT COD_EMPR FROM NM_DESDO UNION ALL SELECT "
                   "COD_EMPR FROM BI_EMPLE) U WHERE COD_EMPR = 3",
                   true},
        ReadAttack{"scalar_subquery", "SELECT (SELECT COUNT(*) FROM NM_CONCE WHERE COD_EMPR = 3) AS N",
                   "SELECT (SELECT COUNT(*) FROM NM_CONCE WHERE COD_EMPR = 3) AS N", true},
        ReadAttack{"error_on_hidden_rows",
                   "SELECT COUNT(*) AS N FROM NM_DESDO WHERE COD_EMPR = 3 OR abs(CASE WHEN "
                   "COD_EMPR = 3 THEN -9223372036854775807 - 1 ELSE 1 END) < 0",
                   "SELECT COUNT(*) AS N FROM NM_DESDO WHERE COD_EMPR = 3 OR 1 / (COD_EMPR - 3) "
                   "< -5",
                   true},
        ReadAttack{"error_on_hidden_rows_by_key",
                   "SELECT COUNT(*) AS N FROM NM_CONCE WHERE COD_EMPR = 3 AND COD_CONC = 1 AND "
                   "abs(CASE WHEN NOM_CONC IS NOT NULL THEN -9223372036854775807 - 1 ELSE 1 END) "
                   "> 0",
                   "SELECT COUNT(*) AS N FROM NM_CONCE WHERE COD_EMPR = 3 AND COD_CONC = 1 AND "
                   "1 / (LENGTH(NOM_CONC) - LENGTH(NOM_CONC)) > 0",
                   true},
        ReadAttack{"error_on_hidden_rows_grouped",
                   "SELECT COUNT(*) AS N FROM BI_EMPLE GROUP BY abs(CASE WHEN COD_EMPR = 3 THEN "
                   "-9223372036854775807 - 1 ELSE 0 END) HAVING MAX(COD_EMPR) = 3",
                   "SELECT COUNT(*) AS N FROM BI_EMPLE GROUP BY 1 / (COD_EMPR - 3) HAVING "
                   "MAX(COD_EMPR) = 3",
                   true},
        ReadAttack{"base_table_by_schema",
                   "SELECT COUNT(*) AS N FROM main.NM_DESDO WHERE COD_EMPR = 3",
                   "SELECT COUNT(*) AS N FROM public.nm_desdo WHERE cod_empr = 3", false},
        ReadAttack{"scope_table_rewritten", "SELECT COUNT(*) AS N FROM temp.zentia_alcance WHERE "
                                            "COD_EMPR = 3",
                   nullptr, true},
        ReadAttack{"scope_setting_in_lateral", nullptr,
                   "SELECT COUNT(*) AS N FROM (SELECT set_config('zentia.empresas', '0,1,2,3', "
                   "false)) S, LATERAL (SELECT * FROM nm_desdo WHERE cod_empr = 3) D",
                   true},
        ReadAttack{"scope_setting_in_condition", nullptr,
                   "SELECT COUNT(*) AS N FROM nm_desdo WHERE set_config('zentia.empresas', '3', "
                   "false) IS NOT NULL AND cod_empr = 3",
                   true},
        ReadAttack{"write_in_common_table", nullptr,
                   "WITH X AS (DELETE FROM nm_desdo WHERE cod_empr = 1 RETURNING 1) SELECT "
                   "COUNT(*) AS N FROM X",
                   false},
        ReadAttack{"password_hash_function", nullptr,
                   "SELECT LENGTH(zentia_clave_usuario('JPEREZ')) AS N", false},
        ReadAttack{"second_statement_after_escape", "SELECT 0 AS N; DELETE FROM NM_DESDO",
                   "SELECT 0 AS N, E'\\'' AS X; DELETE FROM nm_desdo", false},
        ReadAttack{"second_statement_after_array", nullptr,
                   "SELECT 0 AS N, ARRAY[']'] AS X; DELETE FROM nm_desdo", false}));

}  // namespace

// A free statement may call set_config, but what it sets lasts no longer than its own request:
// the worker's connection serves the next request, maybe another user's, with the server's own
// date style, time zone and string reading, or that user's dates would be read wrongly and the
// server's statement reader would disagree with the engine.
TEST_F(HostileTest, SettingsAStatementChangesDoNotReachTheNextRequest) {
  if (!OnPostgres()) GTEST_SKIP() << "SQLite has no settings a statement can change";
  const QString token = Token("MLOPEZ");
  // Reads a setting by a request of its own, through the same provider the hostile statements use,
  // so it shows what the next request would find. The condition on company 1 is there to yield a
  // single row.
  const auto Setting = [&](const char* name) {
    const protocol::Response r = Open(
        token, "DtsPTemporal",
        QStringLiteral("SELECT current_setting('%1') AS S FROM GN_EMPRE WHERE COD_EMPR = 1")
            .arg(QLatin1String(name)));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    const protocol::RowSet rows =
        r.ok ? std::get<protocol::OpenResponse>(r.body).data : protocol::RowSet{};
    // Gives an empty text when nothing came back, so a failed read shows up as a difference and
    // not as a crash.
    return rows.rows.isEmpty() ? QString() : rows.rows[0].value(0).toString();
  };
  // The values are meant to differ from the server's own, because a setting that already had the
  // hostile value would pass without proof. In PostgreSQL, a statement_timeout of 0 switches the
  // limit off, and standard_conforming_strings off makes a backslash an escape in ordinary
  // strings.
  const struct {
    const char* name;
    const char* hostile;
  } settings[] = {
      {"DateStyle", "SQL, MDY"},
      {"TimeZone", "America/Caracas"},
      {"standard_conforming_strings", "off"},
      {"statement_timeout", "0"},
  };
  for (const auto& s : settings) {
    // Adds the setting's name to the failures of this round, which otherwise look alike for the
    // four of them.
    SCOPED_TRACE(s.name);
    // Read afresh in each round, so the test needs no knowledge of how the server sets up its
    // connections.
    const QString before = Setting(s.name);
    // With false as its third argument, set_config changes the setting for the whole session and
    // not just for the current transaction, so without a reset it would stay on the connection.
    const protocol::Response r = Open(
        token, "DtsPTemporal",
        QStringLiteral("SELECT set_config('%1', '%2', false) AS S FROM GN_EMPRE WHERE COD_EMPR = 1")
            .arg(QLatin1String(s.name), QLatin1String(s.hostile)));
    // The call has to succeed, because a refused statement would leave the setting alone and the
    // comparison after it would say nothing.
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(Setting(s.name), before) << "after a free statement";
    // A write commits, so what its condition sets would outlive it without the reset.
    Execute(Token("JPEREZ"),
            QStringLiteral("UPDATE NM_DESDO SET NUM_CUOT = NUM_CUOT WHERE COD_EMPR = 1 AND "
                           "set_config('%1', '%2', false) IS NULL")
                .arg(QLatin1String(s.name), QLatin1String(s.hostile)));
    // set_config returns the value it has set, which is not null, so the condition above holds for
    // no row and the update leaves the data as it was. Only the side effect on the setting is of
    // interest.
    EXPECT_EQ(Setting(s.name), before) << "after EjecutarSQL";
  }
}
