/*
 * Checks the rights a user holds in one program, from the stored letters to the writes they
 * permit. Two suites call the decoding and statement-parsing functions directly, with no server.
 * The others go through a server session: RightsServerTest stores nine letters, logs the user in,
 * sends a call or a delta, and then reads the database through the test's own connection to see
 * whether anything changed. The order matters, because the login reads the rights, so letters or a
 * block flag changed after it would not reach the token under test.
 */
#include "server/Rights.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "tests/server/RightsFixture.h"
#include "tests/server/ServerFixture.h"

namespace {

using namespace servertest;
using protocol::ChangeKind;
using protocol::DeltaRow;
using protocol::FieldType;
using protocol::UpdateColumn;

// One row of the decoding table. A null `type` makes the test skip the user type and decode
// `stored` as plain letters, which is how malformed texts are tried.
struct DecodeCase {
  const char* name;
  const char* type;
  const char* stored;
  const char* nine;  // the rights expected, as letters
};
// GoogleTest prints a failing parameter through this operator, found because it sits in the same
// namespace as the type. The suites are instantiated without a name generator, so this text is
// what identifies a case beyond its index.
std::ostream& operator<<(std::ostream& os, const DecodeCase& c) { return os << c.name; }

// Turns decoded rights back into nine letters so that one string comparison covers all of them.
// The order of the list must stay the order of the stored columns that SetProgramRights fills:
// edit, insert, delete, browse, print, then the four group rights. Swapping two entries would make
// the expected texts refer to the wrong rights.
QString Letters(const server::Rights& r) {
  QString s;
  for (bool on : {r.edit, r.insert, r.remove, r.query, r.print, r.groupUpdateRecord,
                  r.groupUpdateGeneral, r.groupDeleteRecord, r.groupDeleteGeneral})
    s += on ? u'S' : u'N';
  return s;
}

class DecodedRights : public ::testing::TestWithParam<DecodeCase> {};

// The rights follow the user type the way the login's rights text does; a text that is not
// nine S/N letters grants nothing.
TEST_P(DecodedRights, FollowTheUserType) {
  const DecodeCase& c = GetParam();
  // With a type the full decoding runs, for example "D" with "NNNNNSNNS" gives "SSSSSSNNS": the
  // five row rights are granted whatever is stored, while the four group letters "SNNS" are kept.
  // Without a type only the letters count.
  const server::Rights r =
      c.type ? server::DecodeRights(QString::fromLatin1(c.type), QString::fromLatin1(c.stored))
             : server::RightsFromLetters(QString::fromLatin1(c.stored));
  EXPECT_EQ(Letters(r), QString::fromLatin1(c.nine));
}

// The refused texts each break one rule: eight letters instead of nine, or nine with a single X at
// the end. One bad letter voids the eight good ones before it. Lower case is accepted, so
// "sNsNsNsNs" reads the same as "SNSNSNSNS".
INSTANTIATE_TEST_SUITE_P(
    Rights, DecodedRights,
    ::testing::Values(DecodeCase{"developer_all_record_rights", "D", "NNNNNSNNS", "SSSSSSNNS"},
                      DecodeCase{"auditor_only_query_and_print", "A", "SSSSSSSSS", "NNNSSNNNN"},
                      DecodeCase{"common_user_stored_letters", "C", "SNSSSSNNS", "SNSSSSNNS"},
                      DecodeCase{"unknown_type_nothing", "X", "SSSSSSSSS", "NNNNNNNNN"},
                      DecodeCase{"short_text_nothing", nullptr, "SSSSSSSS", "NNNNNNNNN"},
                      DecodeCase{"foreign_letter_nothing", nullptr, "SSSSSSSSX", "NNNNNNNNN"},
                      DecodeCase{"lower_case_letters", nullptr, "sNsNsNsNs", "SNSNSNSNS"}));

// A statement with the verb and table expected from its head. Both are empty when the statement
// does not start as a DELETE, UPDATE or INSERT; the verb alone is filled when the table cannot be
// told, as in DELETE FROM main.NM_DESDO. `engine` comes last with a default so that a case names
// it only when the syntax depends on the engine.
struct HeadCase {
  const char* name;
  const char* statement;
  const char* verb;
  const char* table;
  rtl::SqlEngine engine = rtl::SqlEngine::Sqlite;
};
std::ostream& operator<<(std::ostream& os, const HeadCase& c) { return os << c.name; }

class StatementHeads : public ::testing::TestWithParam<HeadCase> {};

// The table of a write is read from the statement head; anything unclear leaves it empty.
TEST_P(StatementHeads, NameTheTable) {
  const HeadCase& c = GetParam();
  const server::StatementTarget t =
      server::ParseStatementTarget(QString::fromUtf8(c.statement), c.engine);
  EXPECT_EQ(t.verb, QString::fromLatin1(c.verb));
  EXPECT_EQ(t.table, QString::fromLatin1(c.table));
}

// Names are expected in upper case even when quoted, so "nm_desdo" in double quotes or backticks
// matches NM_DESDO. A doubled quote inside a quoted name stands for one quote, giving A"B. In the
// Postgres case \0075 is the escape for the letter u, so gn_\0075suar becomes GN_USUAR. A
// qualified name, a USING clause or an OR REPLACE form keeps the verb but yields no table.
INSTANTIATE_TEST_SUITE_P(
    Rights, StatementHeads,
    ::testing::Values(
        HeadCase{"delete_without_from", " delete\nnm_desdo where COD_EMPR = 1", "DELETE",
                 "NM_DESDO"},
        HeadCase{"delete_from", "DELETE FROM GN_LOGBO", "DELETE", "GN_LOGBO"},
        HeadCase{"delete_quoted", "DELETE FROM \"nm_desdo\" WHERE 1 = 1", "DELETE", "NM_DESDO"},
        HeadCase{"delete_after_comments", "-- x\n/* y */ DELETE /*z*/ FROM NM_DESDO", "DELETE",
                 "NM_DESDO"},
        HeadCase{"delete_qualified", "DELETE FROM main.NM_DESDO", "DELETE", ""},
        HeadCase{"delete_with_using", "DELETE FROM NM_DESDO USING GN_USUAR", "DELETE", ""},
        HeadCase{"update_set", "Update GN_DLOGE set TXT_ERRO = ''", "UPDATE", "GN_DLOGE"},
        HeadCase{"update_or_replace", "UPDATE OR REPLACE NM_DESDO SET A = 1", "UPDATE", ""},
        HeadCase{"update_quoted_with_quote", "UPDATE \"A\"\"B\" SET X = 1", "UPDATE", "A\"B"},
        HeadCase{"insert_into_columns", "INSERT INTO GN_LOGBO(LOG_TIPO) VALUES ('B')", "INSERT",
                 "GN_LOGBO"},
        HeadCase{"insert_into_values", "insert into gn_cormt values (1, 'X', 2)", "INSERT",
                 "GN_CORMT"},
        HeadCase{"insert_or_replace", "INSERT OR REPLACE INTO NM_DESDO VALUES (1)", "INSERT", ""},
        HeadCase{"unterminated_quote", "DELETE FROM \"NM_DESDO", "DELETE", ""},
        HeadCase{"select", "SELECT * FROM NM_DESDO", "", ""},
        HeadCase{"with_delete", "WITH X AS (SELECT 1) DELETE FROM NM_DESDO", "", ""},
        HeadCase{"replace", "REPLACE INTO NM_DESDO VALUES (1)", "", ""},
        HeadCase{"final_semicolon", "DELETE FROM NM_DESDO;", "DELETE", "NM_DESDO"},
        HeadCase{"backtick_name", "DELETE FROM `nm_desdo` WHERE 1 = 1", "DELETE", "NM_DESDO"},
        HeadCase{"unicode_name", "UPDATE U&\"gn_\\0075suar\" SET X = 1", "UPDATE", "GN_USUAR",
                 rtl::SqlEngine::Postgres}));

// Rights of a common user set through the test's own connection before logging in.
class RightsServerTest : public ServerTest {
 protected:
  // Stores the letters first and logs in second; the reverse order would give a token with the
  // rights the user had before. The user needs exactly one row for kProgram, otherwise the
  // fixture's row count check fails.
  QString TokenWith(const char* letters, const QString& user = QStringLiteral("MLOPEZ")) {
    SetProgramRights(Check(), user, kProgram, letters);
    return Token(user);
  }
  // What the statements could change, as one text.
  QString Fingerprint() {
    // Row counts reveal inserts and deletes, the sum of NUM_CUOT reveals updates, and the table
    // count reveals CREATE and DROP. COALESCE turns the null sum of an emptied table into 0. A
    // change that leaves all of these figures equal goes unseen, so a new case that is expected to
    // run must move at least one of them.
    return Values(
               "SELECT (SELECT COUNT(*) FROM NM_DESDO), (SELECT COALESCE(SUM(NUM_CUOT), 0) FROM "
               "NM_DESDO), (SELECT COUNT(*) FROM GN_LOGBO), (SELECT COUNT(*) FROM GN_DLOGE), "
               "(SELECT COUNT(*) FROM GN_USUAR)") +
           u'/' + QString::number(TableCount());
  }
};

// One statement run with one set of letters. A null `refusal` means that it must run and leave a
// different fingerprint.
struct SqlRightCase {
  const char* name;
  const char* letters;
  const char* statement;
  const char* refusal;  // part of the reason, or null when the statement runs
};
std::ostream& operator<<(std::ostream& os, const SqlRightCase& c) { return os << c.name; }

class ExecuteSqlRights : public RightsServerTest,
                         public ::testing::WithParamInterface<SqlRightCase> {};

// EjecutarSQL runs one DELETE, UPDATE or INSERT on the program's tables with the matching
// right; a refusal is result 1 with the reason and changes nothing.
TEST_P(ExecuteSqlRights, NeedTheMatchingRight) {
  const SqlRightCase& c = GetParam();
  const QString token = TokenWith(c.letters);
  // Taken after the login, so that whatever the login itself writes is not counted as an effect of
  // the statement.
  const QString before = Fingerprint();
  const protocol::CallResponse r = Called(Call(
      token, "EjecutarSQL", {QVariantList{QString::fromUtf8(c.statement)}, QVariant(), QString()}));
  // Stops the test here if the answer has another shape, since the next line indexes the third
  // argument, where the reason comes back.
  ASSERT_EQ(r.args.size(), 3);
  const QString error = r.args[2].toString();
  if (c.refusal) {
    EXPECT_EQ(r.result.toInt(), 1);
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
    EXPECT_EQ(Fingerprint(), before);
  } else {
    EXPECT_EQ(r.result.toInt(), 0) << error.toStdString();
    EXPECT_NE(Fingerprint(), before) << "the statement ran";
  }
}

// Raises both the row count and the NUM_CUOT sum of NM_DESDO, so the fingerprint changes when it
// runs.
const char* const kInsertDeduction =
    "INSERT INTO NM_DESDO (COD_EMPR, COD_EMPL, NRO_CONT, COD_CONC, SEC_CONC, NUM_CUOT)"
    " VALUES (1, 999, 'X', 1, 99, 1)";
const char* const kInsertLog =
    "INSERT INTO GN_DLOGE (COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, RMT_THRD, TXT_ERRO) VALUES "
    "(1, 4, 'MLOPEZ', 'ZZaRadid', 2, 'x')";

// The "missing" cases grant every letter except the ones under test, and the allowed cases grant a
// single letter, which shows that exactly that right decides. For group deletes and updates either
// of the two letters is enough: "NNNNNNNSN" and "NNNNNNNNS" both let the DELETE run. Inserts into
// GN_DLOGE pass with nine N, while the other refusals hold even with nine S, because they depend
// on the statement or the table and not on the letters.
INSTANTIATE_TEST_SUITE_P(
    Rights, ExecuteSqlRights,
    ::testing::Values(
        SqlRightCase{"group_delete_missing", "SSSSSSSNN", "DELETE FROM NM_DESDO WHERE COD_EMPR = 1",
                     "no tiene permiso para borrar en grupo"},
        SqlRightCase{"group_delete_by_record", "NNNNNNNSN", "DELETE NM_DESDO WHERE COD_EMPR = 1",
                     nullptr},
        SqlRightCase{"group_delete_general", "NNNNNNNNS", "delete from nm_desdo where COD_EMPR = 1",
                     nullptr},
        SqlRightCase{"group_update_missing", "SSSSSNNSS",
                     "UPDATE NM_DESDO SET NUM_CUOT = 77 WHERE COD_EMPR = 1",
                     "no tiene permiso para actualizar en grupo"},
        SqlRightCase{"group_update_by_record", "NNNNNSNNN",
                     "UPDATE NM_DESDO SET NUM_CUOT = 77 WHERE COD_EMPR = 1", nullptr},
        SqlRightCase{"group_update_general", "NNNNNNSNN",
                     "UPDATE NM_DESDO SET NUM_CUOT = 77 WHERE COD_EMPR = 1", nullptr},
        SqlRightCase{"insert_missing", "SNSSSSSSS", kInsertDeduction,
                     "no tiene permiso para insertar"},
        SqlRightCase{"insert_allowed", "NSNNNNNNN", kInsertDeduction, nullptr},
        SqlRightCase{"log_insert_without_rights", "NNNNNNNNN", kInsertLog, nullptr},
        SqlRightCase{"log_insert_final_semicolon", "NNNNNNNNN",
                     "INSERT INTO GN_DLOGE (COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, RMT_THRD) "
                     "VALUES (1, 5, 'MLOPEZ', 'ZZaRadid', 1);  -- fin",
                     nullptr},
        SqlRightCase{"audit_log_not_through_sql", "SSSSSSSSS",
                     "INSERT INTO GN_LOGBO (LOG_TIPO) VALUES ('B')",
                     "se escribe solo con registros nuevos que el servidor firma"},
        SqlRightCase{"log_table_lower_case", "NNNNNNNNN",
                     "insert into gn_dloge (COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, RMT_THRD, "
                     "TXT_ERRO) values (1, 4, 'MLOPEZ', 'ZZaRadid', 2, 'x')",
                     nullptr},
        SqlRightCase{"select_refused", "SSSSSSSSS", "SELECT * FROM NM_DESDO",
                     "Solo se permiten sentencias DELETE, UPDATE o INSERT"},
        SqlRightCase{"pragma_refused", "SSSSSSSSS", "PRAGMA writable_schema = 1",
                     "Solo se permiten sentencias DELETE, UPDATE o INSERT"},
        SqlRightCase{"create_refused", "SSSSSSSSS", "CREATE TABLE X (A INTEGER)",
                     "Solo se permiten sentencias DELETE, UPDATE o INSERT"},
        SqlRightCase{"drop_refused", "SSSSSSSSS", "DROP TABLE GN_LOGBO",
                     "Solo se permiten sentencias DELETE, UPDATE o INSERT"},
        SqlRightCase{"stacked_ddl_refused", "SSSSSSSSS",
                     "DELETE FROM GN_LOGBO WHERE 1 = 0; DROP TABLE NM_DESDO",
                     "Solo se admite una sentencia"},
        SqlRightCase{"stacked_writes_refused", "SSSSSSSSS",
                     "INSERT INTO GN_LOGBO (LOG_TIPO) VALUES ('B'); DELETE FROM GN_USUAR",
                     "Solo se admite una sentencia"},
        SqlRightCase{"other_table_refused", "SSSSSSSSS", "DELETE FROM GN_USUAR",
                     "La tabla GN_USUAR no se modifica desde los programas cliente."},
        SqlRightCase{"unlisted_table_refused", "SSSSSSSSS", "DELETE FROM GN_DIVIP",
                     "no puede modificar la tabla GN_DIVIP"},
        SqlRightCase{"qualified_table_refused", "SSSSSSSSS", "DELETE FROM main.NM_DESDO",
                     "No se pudo determinar la tabla"},
        SqlRightCase{"upsert_form_refused", "SSSSSSSSS",
                     "INSERT OR REPLACE INTO GN_USUAR (COD_USUA) VALUES ('X')",
                     "No se pudo determinar la tabla"},
        SqlRightCase{"cte_refused", "SSSSSSSSS",
                     "WITH X AS (SELECT 1) DELETE FROM NM_DESDO WHERE COD_EMPR = 1",
                     "Solo se permiten sentencias DELETE, UPDATE o INSERT"}));

// The columns of a deduction row as the window sends them.
const QList<UpdateColumn> kColumns = {
    {"COD_EMPR", FieldType::SmallInt, true, true, true},
    {"COD_EMPL", FieldType::Float, true, true, true},
    {"NRO_CONT", FieldType::FixedChar, true, true, true},
    {"COD_CONC", FieldType::SmallInt, true, true, true},
    {"SEC_CONC", FieldType::Integer, true, true, true},
    {"NUM_CUOT", FieldType::Float, true, true, false},
};

// One change sent through the provider. `writeCompany` is ignored for a delete, which has only the
// row as read; for an insert `readCompany` still has to name a company with at least one deduction
// row, because the test reads one in every case.
struct ApplyCase {
  const char* name;
  const char* user;
  const char* letters;
  ChangeKind kind;
  int readCompany;      // company of the row read for a modify or delete
  int writeCompany;     // company written by an insert or modify
  const char* refusal;  // part of the reason, or null when the row is written
};
std::ostream& operator<<(std::ostream& os, const ApplyCase& c) { return os << c.name; }

class ApplyRights : public RightsServerTest, public ::testing::WithParamInterface<ApplyCase> {};

// Provider writes to the maintained table need the insert, edit or delete right of the
// change, and rows of a company the user works in; a refused apply changes nothing.
TEST_P(ApplyRights, NeedTheRightAndTheCompany) {
  const ApplyCase& c = GetParam();
  {
    // CRUIZ works in company 1 only; unblocked here so it can log in.
    QSqlQuery q(Check());
    // Has to come before the login below, which a blocked user could not complete.
    ASSERT_TRUE(q.exec("UPDATE GN_USUAR SET IND_BLOQ = 'N' WHERE COD_USUA = 'CRUIZ'"));
  }
  const QString token = TokenWith(c.letters, QString::fromLatin1(c.user));
  QVariantList read;
  {
    // The block ends this SELECT, still positioned on its first row, before the server writes to
    // the same table.
    QSqlQuery q(Check());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COD_EMPR, COD_EMPL, NRO_CONT, COD_CONC, SEC_CONC, "
                                      "NUM_CUOT FROM NM_DESDO WHERE COD_EMPR = %1 LIMIT 1")
                           .arg(c.readCompany)));
    ASSERT_TRUE(q.next());
    // The SELECT lists its columns in the order of kColumns, and the delta carries values by
    // position, so index 0 is the company and index 5 is NUM_CUOT. Reordering either list means
    // changing the indexes below.
    for (int i = 0; i < 6; ++i) read.append(q.value(i));
    // Stores the company as an int, the same type the row gets when writeCompany replaces it.
    read[0] = q.value(0).toInt();
  }
  DeltaRow row;
  row.kind = c.kind;
  if (c.kind == ChangeKind::Insert) {
    row.current = {c.writeCompany, 998.0, "NUEVO", 1, 1, 3.0};
  } else {
    // Modify and delete both carry the row as it was read; only a modify adds new values.
    row.original = read;
    if (c.kind == ChangeKind::Modify) {
      row.current = read;
      row.current[0] = c.writeCompany;
      row.current[5] = 55.0;
      // One flag per column, in column order. NUM_CUOT is always marked; the company only when it
      // really moves, so reading from 1 and writing 2 gives true, false, false, false, false,
      // true, and staying in company 1 marks the last column alone.
      row.changed = {c.writeCompany != c.readCompany, false, false, false, false, true};
    }
  }
  const QString before = Fingerprint();
  const protocol::Response r =
      Send(token, protocol::ApplyRequest{"DtspZaRadid", "NM_DESDO", kColumns, {row}});
  // A refused row still answers with ok; the refusal is in the body, as no rows applied, the index
  // of the failing row and the reason. The delta has one row, so that index is 0.
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  const protocol::ApplyResponse answer = std::get<protocol::ApplyResponse>(r.body);
  if (c.refusal) {
    EXPECT_EQ(answer.applied, 0);
    EXPECT_EQ(answer.errorRow, 0);
    EXPECT_TRUE(answer.error.contains(QString::fromUtf8(c.refusal))) << answer.error.toStdString();
    EXPECT_EQ(Fingerprint(), before);
  } else {
    EXPECT_EQ(answer.applied, 1) << answer.error.toStdString();
    EXPECT_NE(Fingerprint(), before);
  }
}

// The MLOPEZ cases vary one right within a single company. The CRUIZ cases hold edit, insert and
// delete, so a refusal there can come only from the company. Both sides of a modify are covered: a
// row read from company 2, and a row of company 1 being moved to company 2.
INSTANTIATE_TEST_SUITE_P(
    Rights, ApplyRights,
    ::testing::Values(
        ApplyCase{"insert_missing", "MLOPEZ", "SNSSSSSSS", ChangeKind::Insert, 1, 1,
                  "no tiene permiso para insertar"},
        ApplyCase{"insert_allowed", "MLOPEZ", "NSNNNNNNN", ChangeKind::Insert, 1, 1, nullptr},
        ApplyCase{"modify_missing", "MLOPEZ", "NSSSSSSSS", ChangeKind::Modify, 1, 1,
                  "no tiene permiso para modificar"},
        ApplyCase{"modify_allowed", "MLOPEZ", "SNNNNNNNN", ChangeKind::Modify, 1, 1, nullptr},
        ApplyCase{"delete_missing", "MLOPEZ", "SSNSSSSSS", ChangeKind::Delete, 1, 1,
                  "no tiene permiso para borrar"},
        ApplyCase{"delete_allowed", "MLOPEZ", "NNSNNNNNN", ChangeKind::Delete, 1, 1, nullptr},
        ApplyCase{"insert_other_company", "CRUIZ", "SSSSSNNNN", ChangeKind::Insert, 1, 2,
                  "no tiene acceso a la empresa"},
        ApplyCase{"modify_row_of_other_company", "CRUIZ", "SSSSSNNNN", ChangeKind::Modify, 2, 2,
                  "no tiene acceso a la empresa"},
        ApplyCase{"move_row_to_other_company", "CRUIZ", "SSSSSNNNN", ChangeKind::Modify, 1, 2,
                  "no tiene acceso a la empresa"},
        ApplyCase{"delete_row_of_other_company", "CRUIZ", "SSSSSNNNN", ChangeKind::Delete, 2, 2,
                  "no tiene acceso a la empresa"},
        ApplyCase{"own_company_written", "CRUIZ", "SSSSSNNNN", ChangeKind::Modify, 1, 1, nullptr}));

struct DocumentCase {
  const char* name;
  const char* letters;
  bool written;
};
std::ostream& operator<<(std::ostream& os, const DocumentCase& c) { return os << c.name; }

class DocumentRights : public RightsServerTest,
                       public ::testing::WithParamInterface<DocumentCase> {};

// Saving a Word combination or a dynamic report needs the print right.
TEST_P(DocumentRights, NeedThePrintRight) {
  const DocumentCase& c = GetParam();
  const QString token = TokenWith(c.letters);
  // GN_CWORD is not part of the fingerprint, so its rows are counted separately.
  const qint64 before = Count("FROM GN_CWORD");
  const protocol::Response r = Send(
      token,
      protocol::ApplyRequest{"DtsPCWord",
                             "GN_CWORD",
                             {{"FOR_CWOR", FieldType::FixedChar, true, true, true},
                              {"RMT_CWOR", FieldType::Integer, true, true, true},
                              {"NOM_CWOR", FieldType::FixedChar, true, true, false}},
                             {DeltaRow{ChangeKind::Insert, {}, {"ZZaRadid", 901, "Carta"}, {}}}});
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  const protocol::ApplyResponse answer = std::get<protocol::ApplyResponse>(r.body);
  EXPECT_EQ(answer.applied, c.written ? 1 : 0) << answer.error.toStdString();
  EXPECT_EQ(Count("FROM GN_CWORD"), before + (c.written ? 1 : 0));
  if (!c.written) {
    EXPECT_TRUE(answer.error.contains("permiso de impresión")) << answer.error.toStdString();
  }
}

// The pair are exact opposites: every right but print is refused, and print alone is enough, even
// though the change is an insert and the insert letter is N.
INSTANTIATE_TEST_SUITE_P(Rights, DocumentRights,
                         ::testing::Values(DocumentCase{"print_missing", "SSSSNSSSS", false},
                                           DocumentCase{"print_only", "NNNNSNNNN", true}));

struct CompanyCase {
  const char* name;
  int company;
  bool assigned;
};
std::ostream& operator<<(std::ostream& os, const CompanyCase& c) { return os << c.name; }

class AssignOneCompany : public RightsServerTest,
                         public ::testing::WithParamInterface<CompanyCase> {};

// A user works only in its own companies.
TEST_P(AssignOneCompany, RefusesAnyOther) {
  const CompanyCase& c = GetParam();
  {
    // CRUIZ is unblocked before the login, as for the provider writes.
    QSqlQuery q(Check());
    ASSERT_TRUE(q.exec("UPDATE GN_USUAR SET IND_BLOQ = 'N' WHERE COD_USUA = 'CRUIZ'"));
  }
  const QString token = TokenWith("SSSSSNNNN", QStringLiteral("CRUIZ"));
  const protocol::Response r = Call(token, "AsignaEmpresa", {QVariantList{c.company}});
  // Here the refusal fails the call itself, unlike EjecutarSQL and the provider writes, which
  // answer ok and carry the reason inside.
  EXPECT_EQ(r.ok, c.assigned) << r.error.toStdString();
  if (!c.assigned) {
    // The text names company 2 literally, so a refused case for another company would need its
    // number taken from the parameter.
    EXPECT_TRUE(r.error.contains("no tiene acceso a la empresa 2")) << r.error.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Rights, AssignOneCompany,
                         ::testing::Values(CompanyCase{"own_company", 1, true},
                                           CompanyCase{"other_company", 2, false}));

}  // namespace
