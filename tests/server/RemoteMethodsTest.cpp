/*
 * Calls the server's remote methods by name and checks the result, the arguments handed back and
 * the effect on the tables. A test sends its case with Call; where an answer is expected, Called
 * unwraps it, and the outputs are read from args at the positions where placeholders were sent.
 * Failure takes two forms: EjecutarSQL and DiviPol answer normally with result 1 and a text in
 * their last argument, while a refused company or an unknown method gives a Response that is not
 * ok. The statement tests take a fingerprint of NM_DESDO before the call and compare it
 * afterwards.
 */
#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "server/CommaText.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/TestClock.h"

namespace {

using namespace servertest;

// Condenses NM_DESDO into one row: number of rows, two sums, rows marked 'M' and the latest
// ACT_HORA. It reacts to changes in those columns and in the row count, so a case that writes
// other columns needs a check query of its own.
const QString kFingerprint = QStringLiteral(
    "SELECT COUNT(*), SUM(SEC_CONC), SUM(NUM_CUOT), SUM(CASE WHEN ACT_ESTA = 'M' THEN 1 ELSE 0"
    " END), MAX(ACT_HORA) FROM NM_DESDO");

// Seconds and milliseconds are zero, so At(2026, 12, 22, 10, 15) corresponds to the stored text
// '2026-12-22 10:15:00'.
QVariant At(int y, int m, int d, int h, int n) {
  return QVariant::fromValue(rtl::EncodeDateTime(y, m, d, h, n, 0, 0));
}

// One call of EjecutarSQL. A case with result 1 must set error, because the test reads it then;
// expected counts only when check is set.
struct SqlCase {
  const char* name;
  // Values stand in the order in which the parameter names first appear in the statement, and a
  // name used again takes no further value.
  QVariantList input;  // statement, values...
  int result;
  const char* check;  // a query whose value shows the effect; null: NM_DESDO unchanged
  QVariant expected;
  const char* error;    // part of the error text for result 1
  const char* pgError;  // the same on PostgreSQL, when the engine's text differs
};
std::ostream& operator<<(std::ostream& os, const SqlCase& c) { return os << c.name; }

class ExecuteSql : public ServerTest, public ::testing::WithParamInterface<SqlCase> {};

// EjecutarSQL runs one statement in a transaction: its effect entirely, or on failure
// result 1, the engine's text and no change at all.
TEST_P(ExecuteSql, RunsOneStatementOrNothing) {
  const SqlCase& c = GetParam();
  const QString token = Token();
  // Taken before the call, for the cases that must leave the table as it was.
  const QString before = Values(kFingerprint);
  // The statement and its values travel together as one array in the first argument. The other two
  // are placeholders: args[1] returns the number of rows affected, args[2] the error text.
  const protocol::CallResponse r =
      Called(Call(token, "EjecutarSQL", {c.input, QVariant(), QString()}));
  // Guards the reads of args[2] below.
  ASSERT_EQ(r.args.size(), 3);
  EXPECT_EQ(r.result.toInt(), c.result) << r.args[2].toString().toStdString();
  if (c.result == 1) {
    // Searches inside the text, because the engine's words may be wrapped in the server's own.
    EXPECT_TRUE(r.args[2].toString().contains(ByEngine(c.error, c.pgError ? c.pgError : c.error)))
        << r.args[2].toString().toStdString();
  } else {
    EXPECT_TRUE(r.args[2].toString().isEmpty());
  }
  // A refused statement may have a check as well: new_user is aimed at GN_USUAR, which the
  // fingerprint of NM_DESDO does not cover.
  if (c.check) {
    EXPECT_EQ(Scalar(QString::fromUtf8(c.check)), c.expected);
  } else {
    EXPECT_EQ(Values(kFingerprint), before);
  }
  // The server keeps serving.
  EXPECT_TRUE(Open(token, "DtsPTemporal", "SELECT 1 AS UNO").ok);
}

// Cases worth knowing before a change: DELETE without FROM must be accepted. The text with a null
// character, if cut there, would update all rows of company 2, though its full condition matches
// none. repeated_parameter lowers every value above 30 to 30, so the maximum becomes 30.
// constraint_fails_midway gives all rows of company 1 the same SEC_CONC; rows written before the
// first collision must be undone. wrong_value_kind sends a single value that is itself an array.
INSTANTIATE_TEST_SUITE_P(
    Methods, ExecuteSql,
    ::testing::Values(
        SqlCase{"group_delete_without_from",
                {" DELETE \nNM_DESDO WHERE COD_EMPR = 3"},
                0,
                "SELECT COUNT(*) FROM NM_DESDO WHERE COD_EMPR = 3",
                qint64(0),
                nullptr},
        SqlCase{"statement_cut_by_a_null_character",
                {QStringLiteral("UPDATE NM_DESDO SET NUM_CUOT = 5 WHERE COD_EMPR = 2\0 AND "
                                "COD_EMPR = 999")},
                1,
                nullptr,
                {},
                "La sentencia contiene un carácter nulo."},
        SqlCase{"group_delete_keeps_other_companies",
                {"DELETE NM_DESDO WHERE COD_EMPR = 3"},
                0,
                "SELECT COUNT(DISTINCT COD_EMPR) FROM NM_DESDO",
                qint64(2),
                nullptr},
        SqlCase{"group_update_audit_parameters",
                {"Update NM_DESDO set  NUM_CUOT = 10, ACT_USUA = :PST_COD_USUA, ACT_HORA = "
                 ":PDT_ACT_HORA,"
                 " ACT_ESTA = :PST_ACT_ESTA WHERE COD_EMPR = 2",
                 QStringLiteral("MLOPEZ"), At(2026, 12, 22, 10, 15), QStringLiteral("M")},
                0,
                "SELECT COUNT(*) FROM NM_DESDO WHERE COD_EMPR = 2 AND (ACT_USUA <> 'MLOPEZ' OR"
                " ACT_HORA <> '2026-12-22 10:15:00' OR ACT_ESTA <> 'M' OR NUM_CUOT <> 10)",
                qint64(0),
                nullptr},
        SqlCase{"repeated_parameter_takes_one_value",
                {"UPDATE NM_DESDO SET NUM_CUOT = :N WHERE COD_EMPR = 1 AND NUM_CUOT > :N", 30},
                0,
                "SELECT MAX(NUM_CUOT) FROM NM_DESDO WHERE COD_EMPR = 1",
                30.0,
                nullptr},
        SqlCase{"parameter_only_tested_for_null",
                {"UPDATE NM_DESDO SET NUM_CUOT = 31 WHERE COD_EMPR = 1 AND (:P_CONC IS NULL OR"
                 " COD_CONC = :P_CONC)",
                 Null()},
                0,
                "SELECT COUNT(*) FROM NM_DESDO WHERE COD_EMPR = 1 AND NUM_CUOT <> 31",
                qint64(0),
                nullptr},
        SqlCase{"log_delete_with_trimmed_codes",
                {" DELETE FROM GN_DLOGE  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = "
                 ":PIN_RMT_LOGP)"
                 "    AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND"
                 " (UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(:PST_COD_PROG))) ",
                 1, 5, QStringLiteral("JPEREZ"), QStringLiteral("ZZARADID")},
                0,
                "SELECT COUNT(*) FROM GN_DLOGE",
                qint64(0),
                nullptr},
        SqlCase{"unknown_column",
                {"UPDATE NM_DESDO SET NO_COLUMNA = 1"},
                1,
                nullptr,
                {},
                "no such column: NO_COLUMNA",
                "column \"no_columna\" of relation \"nm_desdo\" does not exist"},
        SqlCase{"constraint_fails_midway",
                {"UPDATE NM_DESDO SET SEC_CONC = 1 WHERE COD_EMPR = 1"},
                1,
                nullptr,
                {},
                "UNIQUE constraint failed",
                "duplicate key value violates unique constraint"},
        SqlCase{"second_statement",
                {"DELETE FROM NM_DESDO WHERE COD_EMPR = 1; DELETE FROM NM_DESDO"},
                1,
                nullptr,
                {},
                "Solo se admite una sentencia"},
        SqlCase{"too_few_values",
                {"DELETE FROM NM_DESDO WHERE COD_EMPR = :A AND COD_CONC = :B", 1},
                1,
                nullptr,
                {},
                "tiene 2 parámetro(s) y se recibieron 1"},
        SqlCase{"wrong_value_kind",
                {"DELETE FROM NM_DESDO WHERE COD_EMPR = :A", QVariantList{1, 2}},
                1,
                nullptr,
                {},
                "arreglo"},
        SqlCase{"drop_table",
                {"DROP TABLE NM_DESDO"},
                1,
                nullptr,
                {},
                "Solo se permiten sentencias DELETE, UPDATE o INSERT"},
        SqlCase{"new_user",
                {"INSERT INTO GN_USUAR (COD_USUA) VALUES ('INTRUSO')"},
                1,
                "SELECT COUNT(*) FROM GN_USUAR",
                qint64(4),
                "La tabla GN_USUAR no se modifica desde los programas cliente."},
        SqlCase{"no_statement", {}, 1, nullptr, {}, "No se recibió la sentencia"}));

// The markers of a statement against the values sent with it, on the engine's own count.
struct MarkerCase {
  const char* name;
  // Pasted unchanged behind the fixed start of the update, so it may hold comments, quotes and
  // line breaks.
  const char* condition;  // what follows "WHERE" in an update of NM_DESDO that changes nothing
  QVariantList values;
  const char* sqlite;  // part of the refusal on SQLite; null: it runs for company 2's rows
  // Null means here too that the statement runs. The engines can disagree: "COD_EMPR = ?1" runs on
  // SQLite and is a syntax error on PostgreSQL.
  const char* pg;      // the same on PostgreSQL
};
std::ostream& operator<<(std::ostream& os, const MarkerCase& c) { return os << c.name; }

class ExecuteSqlMarkers : public ServerTest, public ::testing::WithParamInterface<MarkerCase> {};

// Every parameter slot the engine counts takes exactly one value: a statement whose markers
// and values disagree is refused and runs nowhere, never with a marker read as NULL.
TEST_P(ExecuteSqlMarkers, EveryMarkerTakesOneValue) {
  const MarkerCase& c = GetParam();
  const QString token = Token();
  const QString before = Values(kFingerprint);
  // NUM_CUOT is set to itself, so matching rows are counted as updated while their values stay.
  // That lets the fingerprint be compared after success as well as after refusal. The case's
  // values are appended behind the statement in the same list.
  const QVariantList input =
      QVariantList{QStringLiteral("UPDATE NM_DESDO SET NUM_CUOT = NUM_CUOT WHERE ") +
                   QString::fromUtf8(c.condition)} +
      c.values;
  const protocol::CallResponse r =
      Called(Call(token, "EjecutarSQL", {input, QVariant(), QString()}));
  ASSERT_EQ(r.args.size(), 3);
  // From here on a null text stands for success on the engine in use.
  const char* refusal = OnPostgres() ? c.pg : c.sqlite;
  if (refusal) {
    EXPECT_EQ(r.result.toInt(), 1);
    EXPECT_TRUE(r.args[2].toString().contains(QString::fromUtf8(refusal)))
        << r.args[2].toString().toStdString();
  } else {
    EXPECT_EQ(r.result.toInt(), 0) << r.args[2].toString().toStdString();
    // Shows that the value reached its marker: were it read as NULL, "COD_EMPR = NULL" would match
    // no row and the count would be 0.
    EXPECT_EQ(r.args[1].toLongLong(),
              Scalar("SELECT COUNT(*) FROM NM_DESDO WHERE COD_EMPR = 2").toLongLong());
  }
  // Holds in both branches, as even the accepted update writes back the same numbers.
  EXPECT_EQ(Values(kFingerprint), before);
}

// The engines count slots differently. On SQLite the highest number decides: "?3" makes three
// slots, so two values are one short. "$2000000000" is merely a name there and takes one value,
// but on PostgreSQL it is a position beyond 65535. In comment_before_numbered_markers PostgreSQL
// lets "?" and "$1" share the first value, 2, and gives "$2" the 7; SQLite counts three separate
// markers and refuses two values. Dollar quoting, E'' texts and array slices are PostgreSQL
// syntax, hence their refusals on SQLite.
INSTANTIATE_TEST_SUITE_P(
    Methods, ExecuteSqlMarkers,
    ::testing::Values(
        MarkerCase{"named", "COD_EMPR = :E", {2}, nullptr, nullptr},
        MarkerCase{"named_twice_one_value", "COD_EMPR = :E AND :E IS NOT NULL", {2}, nullptr,
                   nullptr},
        MarkerCase{"named_without_value", "COD_EMPR = :E", {},
                   "tiene 1 parámetro(s) y se recibieron 0 valor(es).",
                   "tiene 1 parámetro(s) y se recibieron 0 valor(es)."},
        MarkerCase{"question_mark_without_value", "COD_EMPR = 1 AND ? IS NULL", {},
                   "La sentencia tiene 1 parámetro(s) y se recibieron 0 valor(es).",
                   "La sentencia tiene 1 parámetro(s) y se recibieron 0 valor(es)."},
        MarkerCase{"question_mark", "COD_EMPR = ?", {2}, nullptr, nullptr},
        MarkerCase{"numbered_without_value", "COD_EMPR = 1 AND ?1 IS NULL", {},
                   "tiene 1 parámetro(s) y se recibieron 0 valor(es).",
                   "tiene 1 parámetro(s) y se recibieron 0 valor(es)."},
        MarkerCase{"numbered", "COD_EMPR = ?1", {2}, nullptr, "syntax error"},
        MarkerCase{"numbered_past_the_values", "COD_EMPR = ?3", {Null(), Null(), 2}, nullptr,
                   "tiene 1 parámetro(s) y se recibieron 3 valor(es)."},
        MarkerCase{"numbered_one_value_short", "COD_EMPR = ?3", {Null(), 2},
                   "tiene 3 parámetro(s) y se recibieron 2 valor(es).",
                   "tiene 1 parámetro(s) y se recibieron 2 valor(es)."},
        MarkerCase{"at_name_without_value", "COD_EMPR = 1 AND @E IS NULL", {},
                   "tiene 1 parámetro(s) y se recibieron 0 valor(es).", "does not exist"},
        MarkerCase{"at_name_twice", "COD_EMPR = @E AND @E IS NOT NULL", {2}, nullptr,
                   "tiene 0 parámetro(s) y se recibieron 1 valor(es)."},
        MarkerCase{"dollar_name", "COD_EMPR = $E", {2}, nullptr,
                   "tiene 0 parámetro(s) y se recibieron 1 valor(es)."},
        MarkerCase{"dollar_number_without_value", "COD_EMPR = 1 AND $1::INTEGER IS NULL", {},
                   "tiene 1 parámetro(s) y se recibieron 0 valor(es).",
                   "tiene 1 parámetro(s) y se recibieron 0 valor(es)."},
        MarkerCase{"dollar_number", "COD_EMPR = $1", {2}, nullptr, nullptr},
        MarkerCase{"dollar_number_past_the_engines_limit", "COD_EMPR = $2000000000", {2},
                   nullptr, "La sentencia tiene más de 65535 parámetros."},
        MarkerCase{"dollar_number_past_64_bits", "COD_EMPR = $99999999999999999999", {2},
                   nullptr, "La sentencia tiene más de 65535 parámetros."},
        MarkerCase{"named_and_question_mark_one_value", "COD_EMPR = :E AND ? IS NULL", {2},
                   "tiene 2 parámetro(s) y se recibieron 1 valor(es).",
                   "tiene 2 parámetro(s) y se recibieron 1 valor(es)."},
        MarkerCase{"named_and_question_mark", "COD_EMPR = :E AND ? IS NULL", {2, Null()}, nullptr,
                   nullptr},
        // Texts and comments keep what looks like a marker as it is, and take no value.
        MarkerCase{"comment_holding_a_name", "/* nota:B */ COD_EMPR = :E", {2}, nullptr, nullptr},
        MarkerCase{"comment_holding_a_quote", "COD_EMPR = 2 -- it's\n AND COD_EMPR = :E", {2},
                   nullptr, nullptr},
        MarkerCase{"comment_before_numbered_markers",
                   "/* ? */ COD_EMPR = CAST(? AS INTEGER) AND CAST($1 AS TEXT) = '2' AND "
                   "CAST($2 AS INTEGER) = 7",
                   {2, 7}, "tiene 3 parámetro(s) y se recibieron 2 valor(es).", nullptr},
        MarkerCase{"dollar_text_holding_markers", "COD_EMPR = 2 AND $$a:b ? 'c$$ = 'a:b ? ''c'",
                   {}, "sin cerrar", nullptr},
        MarkerCase{"escape_text_holding_a_name", "COD_EMPR = 2 AND E'it\\'s :b' = 'it''s :b'", {},
                   "sin cerrar", nullptr},
        MarkerCase{"slice_colon", "COD_EMPR = 2 AND (ARRAY[1, 2, 3])[1:2] = ARRAY[1, 2]", {},
                   "syntax error", nullptr}));

// names is compared only when result is 0, so failing cases leave it empty.
struct DiviCase {
  const char* name;
  // A plain variant instead of a list, so that a case can send something that is no array at all.
  QVariant codes;
  int result;
  QStringList names;
};
std::ostream& operator<<(std::ostream& os, const DiviCase& c) { return os << c.name; }

class DivisionNames : public ServerTest, public ::testing::WithParamInterface<DiviCase> {};

// Codes go in as the first argument; the names come back in the second and an error text in the
// third.
TEST_P(DivisionNames, ComeBackPerCode) {
  const DiviCase& c = GetParam();
  const protocol::CallResponse r =
      Called(Call(Token(), "DiviPol", {c.codes, QVariantList(), QString()}));
  ASSERT_EQ(r.args.size(), 3);
  EXPECT_EQ(r.result.toInt(), c.result);
  // Every failure must bring some text, whose wording is left open. The names are not examined
  // then.
  if (c.result != 0) {
    EXPECT_FALSE(r.args[2].toString().isEmpty());
    return;
  }
  // Compared in order and length, so there must be exactly one name for each code sent.
  QStringList names;
  for (const QVariant& v : r.args[1].toList()) names.append(v.toString());
  EXPECT_EQ(names, c.names);
}

// Each code is looked up below the ones before it: 5 is ANTIOQUIA under 170, and 266 is ENVIGADO
// under both. An unknown code is no failure but yields "NO EXISTE" with result 0. A zero below the
// country gives an empty name, whereas a null in the country's place counts as zero and gives "NO
// DEFINIDO". An empty array, a text that is no number and a bare 170 outside an array all fail
// with 1.
INSTANTIATE_TEST_SUITE_P(
    Methods, DivisionNames,
    ::testing::Values(
        DiviCase{
            "municipality", QVariantList{170, 5, 266}, 0, {"COLOMBIA", "ANTIOQUIA", "ENVIGADO"}},
        DiviCase{"locality",
                 QVariantList{170, 11, 1, 2},
                 0,
                 {"COLOMBIA", "BOGOTA D.C.", "BOGOTA D.C.", "CHAPINERO"}},
        DiviCase{"unknown_department", QVariantList{170, 99}, 0, {"COLOMBIA", "NO EXISTE"}},
        DiviCase{
            "zero_below_country", QVariantList{170, 5, 0, 0}, 0, {"COLOMBIA", "ANTIOQUIA", "", ""}},
        DiviCase{"null_code_is_zero", QVariantList{Null()}, 0, {"NO DEFINIDO"}},
        DiviCase{"not_a_number", QVariantList{"x"}, 1, {}},
        DiviCase{"no_codes", QVariantList{}, 1, {}},
        DiviCase{"not_an_array", QVariant(170), 1, {}}));

struct PathCase {
  const char* name;
  const char* user;
  // Five entries, matching the five programs listed in the test; an empty one means that nothing
  // is offered for that program.
  QStringList items;
};
std::ostream& operator<<(std::ostream& os, const PathCase& c) { return os << c.name; }

class ProgramPaths : public ServerTest, public ::testing::WithParamInterface<PathCase> {};

// One item per listed program, in order: the module when the user may browse the program.
TEST_P(ProgramPaths, FollowTheUsersRights) {
  const PathCase& c = GetParam();
  // The order here fixes the order of items in the cases below, so a program added or moved means
  // editing every case.
  const QString list = "\"ZZaRadid\",\"ZNmEmple\",\"ZNmContr\",\"ZNmConce\",\"ZNoExiste\"";
  // The user appears in the token and again in two of the arguments, so the same name must be used
  // throughout. The list travels inside an array of one element, and the fifth argument is the
  // placeholder for the answer.
  const protocol::CallResponse r =
      Called(Call(Token(QString::fromUtf8(c.user)), "BuscarPathProgramaArreglo",
                  {QVariantList{list}, QString::fromUtf8(c.user) + " x 1C", QStringLiteral("C"),
                   QString::fromUtf8(c.user), QVariant()}));
  ASSERT_EQ(r.args.size(), 5);
  const QVariantList result = r.args[4].toList();
  // The answer mirrors the input: one text for the one list sent. This also guards result[0].
  ASSERT_EQ(result.size(), 1);
  // Compares the split items and not the raw text, so quoting may vary, while blank items still
  // count and keep their places.
  EXPECT_EQ(server::FromCommaText(result[0].toString()), c.items)
      << result[0].toString().toStdString();
}

// The same list gives different items by user. MLOPEZ gets blanks for ZNmContr and ZNmConce, which
// the other two users may open. ZNmConce comes back as its own name and not as a module file, and
// ZNoExiste stays blank for everybody. A module need not resemble its program's name, as ZZaRadid
// and libRIrAziri.so show.
INSTANTIATE_TEST_SUITE_P(
    Methods, ProgramPaths,
    ::testing::Values(
        PathCase{"configured", "MLOPEZ", {"libRIrAziri.so", "libRNmEmple.so", "", "", ""}},
        PathCase{"director",
                 "JPEREZ",
                 {"libRIrAziri.so", "libRNmEmple.so", "libRNmContr.so", "ZNmConce", ""}},
        PathCase{"auditor",
                 "AUDITOR",
                 {"libRIrAziri.so", "libRNmEmple.so", "libRNmContr.so", "ZNmConce", ""}}));

// The server's clock is the runtime's clock seam.
TEST_F(ServerTest, ServerDateFollowsTheClock) {
  // The half second is deliberate: a server that rounded its time to whole seconds would fail the
  // exact comparison below.
  const rtl::TDateTime fixed = rtl::EncodeDateTime(2026, 12, 22, 9, 30, 15, 500);
  // Must be in place before the call and stay alive during it. It has to be a named variable,
  // because an unnamed temporary would be destroyed at the end of its own statement.
  testsupport::ScopedClock clock(std::make_shared<testsupport::FixedClock>(fixed));
  const protocol::CallResponse r = Called(Call(Token(), "BuscarFechaServidor", {}));
  // Checked first, because value() on a variant of an unrelated type returns a default date, and
  // the next line would then report a misleading difference.
  ASSERT_EQ(r.result.typeId(), QMetaType::fromType<rtl::TDateTime>().id());
  EXPECT_EQ(r.result.value<rtl::TDateTime>().Days(), fixed.Days());
}

// company is a variant so that texts, floats and a truth value can be sent as they are, without a
// conversion in the test hiding the case.
struct CompanyCase {
  const char* name;
  const char* user;
  QVariant company;
  bool ok;
};
std::ostream& operator<<(std::ostream& os, const CompanyCase& c) { return os << c.name; }

class AssignCompany : public ServerTest, public ::testing::WithParamInterface<CompanyCase> {};

// A company the user may not work in, or a value that is no company code (one a plain
// conversion would wrap or round into another company), is refused.
TEST_P(AssignCompany, OnlyTheUsersCompanies) {
  const CompanyCase& c = GetParam();
  // Uses the bare Response, since a refusal is one of the expected outcomes here and shows as ok
  // being false.
  const protocol::Response r =
      Call(Token(QString::fromUtf8(c.user)), "AsignaEmpresa", {QVariantList{c.company}});
  EXPECT_EQ(r.ok, c.ok) << r.error.toStdString();
}

// 4294967298 is 2^32 + 2: cut to 32 bits it becomes 2, a company MLOPEZ may use, so only a range
// check refuses it. 1.5 would likewise turn into 1 or 2, and true into 1. 1e300 exceeds every
// integer type, and casting it to one is undefined in C++. What does stand for a whole number is
// accepted in other forms too, such as " 2 " with blanks and 2.0. Zero means no company and is
// allowed.
INSTANTIATE_TEST_SUITE_P(Methods, AssignCompany,
                         ::testing::Values(CompanyCase{"own_company", "MLOPEZ", 2, true},
                                           CompanyCase{"no_company", "MLOPEZ", 0, true},
                                           CompanyCase{"other_company", "MLOPEZ", 3, false},
                                           CompanyCase{"not_a_number", "JPEREZ", "x", false},
                                           CompanyCase{"own_company_as_text", "MLOPEZ", " 2 ", true},
                                           CompanyCase{"own_company_as_a_float", "MLOPEZ", 2.0, true},
                                           CompanyCase{"fraction", "MLOPEZ", 1.5, false},
                                           CompanyCase{"wraps_into_own_company", "MLOPEZ",
                                                       qint64(4294967298LL), false},
                                           CompanyCase{"huge_float", "MLOPEZ", 1e300, false},
                                           CompanyCase{"truth_value", "JPEREZ", true, false}));

// The message is compared in full, so rewording it on the server means changing it here.
struct UnknownCase {
  const char* name;
  const char* method;
  const char* message;
};
std::ostream& operator<<(std::ostream& os, const UnknownCase& c) { return os << c.name; }

class UnknownMethods : public ServerTest, public ::testing::WithParamInterface<UnknownCase> {};

// Besides the refusal itself, this checks with the last call that the same token can still reach a
// method that exists.
TEST_P(UnknownMethods, AreRefusedWithAMessage) {
  const UnknownCase& c = GetParam();
  const QString token = Token();
  const protocol::Response r = Call(token, QString::fromUtf8(c.method), {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorClass, "EDatabaseError");
  EXPECT_EQ(r.error, QString::fromUtf8(c.message));
  EXPECT_TRUE(Call(token, "BuscarFechaServidor", {}).ok);
}

// ProgramLogin is a name the server recognises but takes only as a login request, so it gets a
// message of its own instead of "no existe".
INSTANTIATE_TEST_SUITE_P(
    Methods, UnknownMethods,
    ::testing::Values(
        UnknownCase{"unknown", "BorrarTodo", "El método remoto 'BorrarTodo' no existe."},
        UnknownCase{"login_as_call", "ProgramLogin",
                    "ProgramLogin se envía como solicitud de inicio de sesión, no como "
                    "método remoto."}));

}  // namespace

namespace {

using namespace servertest;

// The error log appends lines with CHR(13) || CHR(10), as the other engines spell it.
TEST_F(ServerTest, LogAppendWithChrWorks) {
  // Plants the log's first line directly in the table, so that the call has exactly one row to
  // append to.
  QSqlQuery q(Check());
  ASSERT_TRUE(
      q.exec("INSERT INTO GN_DLOGE (COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, RMT_THRD, TXT_ERRO)"
             " VALUES (1, 4, 'JPEREZ', 'ZZaRadid', 2, '<b>1:</b>  uno')"));
  // The new text comes first among the values because its marker appears first, in SET, ahead of
  // those in WHERE. The program is sent as "ZZARADID" and still finds the stored "ZZaRadid", as
  // the condition puts the column in capitals. SQLite's built-in function is spelled CHAR, so CHR
  // works there only if the server provides for it.
  const protocol::CallResponse r = Called(
      Call(Token(), "EjecutarSQL",
           {QVariantList{
                " UPDATE GN_DLOGE SET  TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO "
                " WHERE COD_EMPR = :PSM_COD_EMPR    AND RMT_LOGP = :PIN_RMT_LOGP "
                "   AND UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA) "
                "   AND UPPER(RTRIM(COD_PROG)) = UPPER(:PST_COD_PROG) "
                "   AND RMT_THRD = :PIN_RMT_THRD ",
                "<b>2:</b>  dos", 1, 4, "JPEREZ", "ZZARADID", 2},
            QVariant(), QString()}));
  // Stops on failure and prints the engine's text, as the stored log would then say nothing
  // useful.
  ASSERT_EQ(r.result.toInt(), 0) << r.args[2].toString().toStdString();
  EXPECT_EQ(r.args[1].toLongLong(), 1);
  // The old line must be kept, followed by carriage return and line feed in that order, then the
  // new one.
  EXPECT_EQ(Scalar("SELECT TXT_ERRO FROM GN_DLOGE WHERE RMT_LOGP = 4").toString(),
            "<b>1:</b>  uno\r\n<b>2:</b>  dos");
}

}  // namespace
