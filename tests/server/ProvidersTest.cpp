/*
 * Opens providers by name through the server fixture and checks the columns, types, rows and
 * refusals that come back, on SQLite and on PostgreSQL. Two parameterised suites, one for answers
 * and one for refusals, take their cases from tables; single tests cover what needs values looked
 * up or rows inserted first. A test sends a request with Open, unpacks a successful answer with
 * Rows, and compares it with constants or with what Scalar, Count and Check read from the same
 * tables. Refusals are judged on the bare Response, because they carry no rows to unpack.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "platform/rtl/DateTime.h"
#include "tests/server/ServerFixture.h"

namespace {

using namespace servertest;
using protocol::FieldType;
using protocol::Param;

// One open of a fixed provider and the answer expected from it. A case with rows 0 must leave
// column null, since the cell check reads row 0.
struct FixedCase {
  const char* name;
  const char* provider;
  // May be empty: the provider then has to choose its own default, as in the case that falls back
  // to the session's user.
  QList<Param> params;
  QStringList columns;
  int rows;
  const char* column;  // a column of the first row to check, or null
  QVariant value;
};
// GoogleTest prints a failing parameter with this operator. The suite passes no name generator, so
// the test's own name ends in a bare index, and without this text the struct would be dumped as
// bytes.
std::ostream& operator<<(std::ostream& os, const FixedCase& c) { return os << c.name; }

// The body of each TEST_P runs once per case, on a newly constructed fixture.
class FixedProviders : public ServerTest, public ::testing::WithParamInterface<FixedCase> {};

// Each fixed provider answers the columns and rows its caller binds its fields to.
TEST_P(FixedProviders, AnswerWhatTheirCallersRead) {
  const FixedCase& c = GetParam();
  // The statement is a decoy. If a fixed provider ran it, the answer would be one unrelated
  // column, and the comparison of names below would fail.
  const protocol::RowSet rows = Rows(
      Open(Token(), QString::fromUtf8(c.provider), QStringLiteral("SELECT 'ignored'"), c.params));
  // Compared as an ordered list, so a missing, extra or moved column fails the case.
  QStringList names;
  for (const protocol::Column& column : rows.columns) names.append(column.name);
  EXPECT_EQ(names, c.columns);
  // Has to stop the test on a mismatch: with fewer rows than promised, row 0 below might not
  // exist.
  ASSERT_EQ(rows.rows.size(), c.rows);
  if (!c.column) return;
  // indexOf gives -1 for a name that is not among the columns, and the next line stops before that
  // is used as an index.
  const int index = int(names.indexOf(QString::fromUtf8(c.column)));
  ASSERT_GE(index, 0);
  // A copy, because a text is trimmed before the comparison; numbers are left as they came.
  QVariant value = rows.rows[0][index];
  // A fixed text comes back padded to its size where the engine pads it.
  if (value.typeId() == QMetaType::QString) value = value.toString().trimmed();
  // QVariant compares numbers of different types by value, so qint64(0) also matches a 32-bit 0.
  // These cases check the value and leave the column's numeric type open.
  EXPECT_EQ(value, c.value) << value.toString().toStdString();
}

// Some cases fix a rule beyond plain content. Concept 999 gives no rows but still its three
// columns. A group without rows gives one row holding 0, not an empty answer. "dtspgnuempr" in
// small letters must reach the same provider as "DtsPGnUempr", and without PST_COD_USUA that
// provider answers four companies starting at 0, against two starting at 1 for the named user.
INSTANTIATE_TEST_SUITE_P(
    Providers, FixedProviders,
    ::testing::Values(FixedCase{"concept",
                                "DtsPNmConce",
                                {{"P_COD_EMPR", FieldType::SmallInt, 1},
                                 {"P_COD_CONC", FieldType::SmallInt, 101}},
                                {"COD_EMPR", "COD_CONC", "NOM_CONC"},
                                1,
                                "NOM_CONC",
                                QStringLiteral("PRESTAMO DE VIVIENDA")},
                      FixedCase{"concept_of_other_company_missing",
                                "DtsPNmConce",
                                {{"P_COD_EMPR", FieldType::SmallInt, 1},
                                 {"P_COD_CONC", FieldType::SmallInt, 999}},
                                {"COD_EMPR", "COD_CONC", "NOM_CONC"},
                                0,
                                nullptr,
                                {}},
                      FixedCase{"company_name",
                                "DtsPEmpresa",
                                {{"P_COD_EMPR", FieldType::SmallInt, 2}},
                                {"COD_EMPR", "INI_EMPR", "NOM_EMPR"},
                                1,
                                "INI_EMPR",
                                QStringLiteral("TRANSVAL")},
                      FixedCase{
                          "company_record",
                          "DtsGnEmpre",
                          {{"PSM_COD_EMPR", FieldType::SmallInt, 3}},
                          {"COD_EMPR", "INI_EMPR", "NOM_EMPR", "BMP_REPO", "NIT_EMPR", "PAI_EMPR"},
                          1,
                          "NIT_EMPR",
                          802014569.0},
                      FixedCase{"empty_group_sequence_is_zero",
                                "DtsPMaxSecConc",
                                {{"P_COD_EMPR", FieldType::SmallInt, 1},
                                 {"P_COD_EMPL", FieldType::Float, 1.0},
                                 {"P_NRO_CONT", FieldType::String, QStringLiteral("NINGUNO")},
                                 {"P_COD_CONC", FieldType::SmallInt, 101}},
                                {"SEC_CONC"},
                                1,
                                "SEC_CONC",
                                qint64(0)},
                      FixedCase{"user_companies_default_to_session_user",
                                "DtsPGnUempr",
                                {},
                                {"COD_USUA", "COD_EMPR", "INI_EMPR", "NOM_EMPR"},
                                4,
                                "COD_EMPR",
                                qint64(0)},
                      FixedCase{"user_companies_of_named_user",
                                "dtspgnuempr",
                                {{"PST_COD_USUA", FieldType::String, QStringLiteral("mlopez")}},
                                {"COD_USUA", "COD_EMPR", "INI_EMPR", "NOM_EMPR"},
                                2,
                                "COD_EMPR",
                                qint64(1)}));

// The lookup fills NRO_CONT from the first row: the first contract must come first.
TEST_F(ServerTest, EmployeeLookupListsContractsInOrder) {
  // Takes the employee from the data instead of a fixed code. HAVING COUNT(*) = 2 is what entitles
  // the test to expect exactly two rows further down.
  const QVariant employee = Scalar(
      "SELECT COD_EMPL FROM NM_CONTR WHERE COD_EMPR = 1 GROUP BY COD_EMPL HAVING COUNT(*) = 2 "
      "LIMIT 1");
  // Without an employee holding two contracts there would be no order to test.
  ASSERT_TRUE(employee.isValid());
  const protocol::RowSet rows = Rows(
      Open(Token(), "DtsPEmpleado", QString(),
           {{"P_COD_EMPR", FieldType::SmallInt, 1}, {"P_COD_EMPL", FieldType::Float, employee}}));
  ASSERT_EQ(rows.rows.size(), 2);
  // Compares the whole column: name, type and size together.
  EXPECT_EQ(rows.columns[0], (protocol::Column{"NRO_CONT", FieldType::FixedChar, 12}));
  // Strictly less, so the same contract listed twice fails as well as a reversed pair. QString
  // orders by character code, not by the database's collation.
  EXPECT_LT(rows.rows[0][0].toString(), rows.rows[1][0].toString());
  EXPECT_FALSE(rows.rows[0][1].toString().isEmpty());
}

// The sequence lookup reads the group's highest number, its own row included.
TEST_F(ServerTest, SequenceLookupGivesGroupMaximum) {
  // Reads the expected maximum from the table itself. HAVING COUNT(*) > 1 picks a group of several
  // rows, since with a single row any choice of row would look like the maximum.
  QSqlQuery q(Check());
  ASSERT_TRUE(
      q.exec("SELECT COD_EMPL, NRO_CONT, COD_CONC, MAX(SEC_CONC) FROM NM_DESDO WHERE COD_EMPR = 2"
             " GROUP BY COD_EMPL, NRO_CONT, COD_CONC HAVING COUNT(*) > 1 LIMIT 1"));
  // Moves to the first record; q.value gives nothing usable before this succeeds.
  ASSERT_TRUE(q.next());
  // The indexes follow the select list above: 0 employee, 1 contract, 2 concept, 3 maximum. Two
  // blanks are added to the contract number on purpose, because trailing padding must not keep the
  // group from being found.
  const protocol::RowSet rows =
      Rows(Open(Token(), "DtsPMaxSecConc", QString(),
                {{"P_COD_EMPR", FieldType::SmallInt, 2},
                 {"P_COD_EMPL", FieldType::Float, q.value(0)},
                 {"P_NRO_CONT", FieldType::String, q.value(1).toString() + "  "},
                 {"P_COD_CONC", FieldType::SmallInt, q.value(2)}}));
  ASSERT_EQ(rows.rows.size(), 1);
  // The type needs its own check, as toLongLong below would convert a float or a numeric text just
  // as well.
  EXPECT_EQ(rows.columns[0].type, FieldType::Integer);
  EXPECT_EQ(rows.rows[0][0].toLongLong(), q.value(3).toLongLong());
}

// The error report reads a log's rows, of every program unless one is named.
TEST_F(ServerTest, ErrorLogProviderReadsOneLog) {
  QSqlQuery q(Check());
  // Three rows go into log 77 of company 1, two for ZZaRadid and one for ZOtro. Reading the whole
  // log must give 3 and reading one program 2, so a filter that is ignored or always applied shows
  // up.
  for (const char* program : {"ZZaRadid", "ZZaRadid", "ZOtro"}) {
    // RMT_ERRO is absent from the column list, which leaves its value to the database.
    q.prepare(
        "INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA,"
        " COD_PROG, FEC_PROC, RMT_THRD, TXT_ERRO) VALUES ('JPEREZ', '2026-12-22', 'A', 1, 77,"
        " 'JPEREZ', ?, '2026-12-22', 1, 'error')");
    q.addBindValue(QString::fromLatin1(program));
    ASSERT_TRUE(q.exec());
  }
  // Shared by both opens below, so they differ only in the program parameter.
  const QList<Param> log = {{"PSM_COD_EMPR", FieldType::SmallInt, 1},
                            {"PIN_RMT_LOGP", FieldType::Integer, 77}};
  const QString token = Token();
  EXPECT_EQ(Rows(Open(token, "DtsPGnDloge", QString(), log)).rows.size(), 3);
  // The program is sent as "zzaradid" while the rows hold "ZZaRadid": the match must disregard
  // case.
  const protocol::RowSet one =
      Rows(Open(token, "DtsPGnDloge", QString(),
                log + QList<Param>{{"PST_COD_PROG", FieldType::String, "zzaradid"}}));
  ASSERT_EQ(one.rows.size(), 2);
  // Index 8 is RMT_ERRO in the provider's answer. The two rows were inserted with equal values, so
  // they can be told apart only by a number given to each.
  EXPECT_NE(one.rows[0][8], one.rows[1][8]) << "RMT_ERRO numbered by the database";
}

// Free statements over the schema's tables come back typed: dates as dates (also through
// an alias), fixed texts with their size; expressions by their values.
TEST_F(ServerTest, FreeStatementColumnsAreTyped) {
  // Written in small letters, although the expected names are in capitals. The date is selected as
  // fecha, so its type has to be traced back to the column behind the alias.
  const protocol::RowSet rows = Rows(
      Open(Token(), "DtsPTemporal",
           "select d.fec_proc as fecha, d.act_hora, d.nro_cont, d.num_cuot, d.sec_conc, e.nom_empr,"
           " count(*) as n from nm_desdo d, gn_empre e where e.cod_empr = d.cod_empr group by "
           "1,2,3,4,5,6"
           " order by 1 limit 3"));
  ASSERT_EQ(rows.rows.size(), 3);
  // Only the fixed texts carry a size, 12 and 80; the other columns report 0.
  const QList<protocol::Column> expected = {{"FECHA", FieldType::DateTime, 0},
                                            {"ACT_HORA", FieldType::DateTime, 0},
                                            {"NRO_CONT", FieldType::FixedChar, 12},
                                            {"NUM_CUOT", FieldType::Float, 0},
                                            {"SEC_CONC", FieldType::Integer, 0},
                                            {"NOM_EMPR", FieldType::FixedChar, 80},
                                            // COUNT is a 64-bit integer on PostgreSQL.
                                            {"N",
                                             OnPostgres() ? FieldType::LargeInt : FieldType::Integer,
                                             0}};
  EXPECT_EQ(rows.columns, expected);
  // The date type is not one of Qt's built-in types, so it has no constant like QMetaType::Double
  // and its id is asked for at run time.
  const int dateId = QMetaType::fromType<rtl::TDateTime>().id();
  EXPECT_EQ(rows.rows[0][0].typeId(), dateId);
  EXPECT_EQ(rows.rows[0][1].typeId(), dateId);
  EXPECT_EQ(rows.rows[0][3].typeId(), QMetaType::Double);
  // Equal dates are allowed: the rows are grouped by six columns, so neighbouring groups can share
  // a day.
  EXPECT_LE(rows.rows[0][0].value<rtl::TDateTime>().Days(),
            rows.rows[1][0].value<rtl::TDateTime>().Days());
}

// A date parameter matches the stored text: a day's rows are found by a date range.
TEST_F(ServerTest, DateParametersMatchStoredDates) {
  // The range includes its start and excludes its end, which covers the whole of March whatever
  // time of day is stored. Here the bounds are literals; the open below sends them as parameters
  // and must count the same rows.
  const qint64 expected =
      Count("FROM NM_DESDO WHERE FEC_PROC >= '2026-03-01' AND FEC_PROC < '2026-04-01'");
  // If no row lay in the range, parameters that match nothing would pass unnoticed.
  ASSERT_GT(expected, 0);
  // One name is sent as "PDT_DESDE", the other as ":pdt_hasta". Both must fill their markers, so
  // neither a leading colon nor the case of a name may matter.
  const protocol::RowSet rows = Rows(Open(
      Token(), "DtspZaRadid",
      "SELECT COUNT(*) AS N FROM NM_DESDO WHERE FEC_PROC >= :PDT_DESDE AND FEC_PROC < :PDT_HASTA",
      {{"PDT_DESDE", FieldType::DateTime, QVariant::fromValue(rtl::EncodeDate(2026, 3, 1))},
       {":pdt_hasta", FieldType::DateTime, QVariant::fromValue(rtl::EncodeDate(2026, 4, 1))}}));
  // A COUNT without GROUP BY yields exactly one row, so row 0 exists.
  EXPECT_EQ(rows.rows[0][0].toLongLong(), expected);
}

// A case whose two engines agree leaves out pgMessage, which aggregate initialisation then sets to
// null. errorClass is compared whole, the message only by its beginning.
struct RefusedCase {
  const char* name;
  const char* provider;
  const char* statement;
  QList<Param> params;
  const char* errorClass;
  const char* message;    // start of the message
  const char* pgMessage;  // start of the message on PostgreSQL, when it differs
};
std::ostream& operator<<(std::ostream& os, const RefusedCase& c) { return os << c.name; }

class RefusedOpens : public ServerTest, public ::testing::WithParamInterface<RefusedCase> {};

// Refused statements fail with a Spanish message, change nothing, and the server goes on.
TEST_P(RefusedOpens, FailAndChangeNothing) {
  const RefusedCase& c = GetParam();
  // One token serves both the refused open and the open at the end, so the last check shows that
  // it still works after the refusal.
  const QString token = Token();
  // Must be counted before the open: two of the cases carry a DELETE on this very table.
  const qint64 deductions = Count("FROM NM_DESDO");
  const protocol::Response r =
      Open(token, QString::fromUtf8(c.provider), QString::fromUtf8(c.statement), c.params);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorClass, QString::fromUtf8(c.errorClass));
  // Only the start is compared, because the engine's own words may follow. The inner choice
  // replaces a null pgMessage by the common text before ByEngine picks one.
  EXPECT_TRUE(r.error.startsWith(ByEngine(c.message, c.pgMessage ? c.pgMessage : c.message)))
      << r.error.toStdString();
  EXPECT_EQ(Count("FROM NM_DESDO"), deductions);
  EXPECT_EQ(Count("FROM GN_EMPRE"), 4);
  // otra.db is the file that the attach_file case names.
  EXPECT_FALSE(QFile::exists(home_.file("otra.db")));
  // A failed statement left in an open transaction would make PostgreSQL reject this query, so it
  // also shows that the refusal was cleaned up.
  EXPECT_EQ(Rows(Open(token, "DtsPTemporal", "SELECT COUNT(*) AS N FROM GN_EMPRE")).rows[0][0],
            qint64(4));
}

// Bad parameters raise EConvertError, every other refusal here EDatabaseError. 70000 does not fit
// a 16-bit SmallInt; cut to 16 bits it would become 4464, another company code, so it has to be
// refused. The "?" case matters because an unfilled marker reads as NULL on SQLite: "? IS NULL"
// would then be true and the query would count every deduction instead of failing.
INSTANTIATE_TEST_SUITE_P(
    Providers, RefusedOpens,
    ::testing::Values(RefusedCase{"second_statement",
                                  "DtsPTemporal",
                                  "SELECT 1; DELETE FROM NM_DESDO",
                                  {},
                                  "EDatabaseError",
                                  "Solo se admite una sentencia"},
                      RefusedCase{"writing_statement",
                                  "DtspZaRadid",
                                  "DELETE FROM NM_DESDO",
                                  {},
                                  "EDatabaseError",
                                  "Error de la base de datos: Solo se permiten consultas",
                                  "El proveedor DtspZaRadid solo ejecuta consultas"},
                      RefusedCase{"unknown_table",
                                  "DtsPTemporal",
                                  "SELECT * FROM NO_EXISTE",
                                  {},
                                  "EDatabaseError",
                                  "Error de la base de datos: no such table",
                                  "Error de la base de datos: ERROR:  relation \"no_existe\" does "
                                  "not exist"},
                      RefusedCase{"unknown_provider",
                                  "DtsPNoExiste",
                                  "SELECT 1",
                                  {},
                                  "EDatabaseError",
                                  "El proveedor 'DtsPNoExiste' no existe."},
                      RefusedCase{"attach_file",
                                  "DtsPTemporal",
                                  "ATTACH DATABASE 'otra.db' AS otra",
                                  {},
                                  "EDatabaseError",
                                  "Error de la base de datos"},
                      RefusedCase{"transaction_control",
                                  "DtsPTemporal",
                                  "COMMIT",
                                  {},
                                  "EDatabaseError",
                                  "Error de la base de datos"},
                      RefusedCase{"pragma",
                                  "DtsPTemporal",
                                  "PRAGMA writable_schema",
                                  {},
                                  "EDatabaseError",
                                  "Error de la base de datos"},
                      RefusedCase{"empty_statement",
                                  "DtsPTemporal",
                                  "  ",
                                  {},
                                  "EDatabaseError",
                                  "La sentencia está vacía."},
                      RefusedCase{"wrong_parameter_type",
                                  "DtsPNmConce",
                                  "",
                                  {{"P_COD_EMPR", FieldType::SmallInt, 1},
                                   {"P_COD_CONC", FieldType::SmallInt, "abc"}},
                                  "EConvertError",
                                  "Parámetro P_COD_CONC: 'abc' no es un valor entero válido"},
                      RefusedCase{"engine_marker_no_name_fills",
                                  "DtsPTemporal",
                                  "SELECT COUNT(*) AS N FROM NM_DESDO WHERE ? IS NULL",
                                  {},
                                  "EDatabaseError",
                                  "La sentencia tiene marcadores de parámetro que no son :NOMBRE"},
                      RefusedCase{"parameter_out_of_range",
                                  "DtsPEmpresa",
                                  "",
                                  {{"P_COD_EMPR", FieldType::SmallInt, 70000}},
                                  "EConvertError",
                                  "Parámetro P_COD_EMPR"}));

// Free statements never see the stored password hashes: SQLite reads them as NULL,
// PostgreSQL's guard refuses the statement.
TEST_F(ServerTest, PasswordHashesStayHidden) {
  // The statement names CLA_USUA outright, and the two engines may answer differently: a refusal
  // on one, an answer with that column blanked on the other.
  const protocol::Response r =
      Open(Token(), "DtsPTemporal", "SELECT COD_USUA, CLA_USUA FROM GN_USUAR");
  if (OnPostgres()) {
    EXPECT_FALSE(r.ok);
    // The message must name the column, so a failure for some unrelated reason does not pass.
    EXPECT_TRUE(r.error.contains("CLA_USUA")) << r.error.toStdString();
  } else {
    const protocol::RowSet rows = Rows(r);
    ASSERT_EQ(rows.rows.size(), 4);
    // Tests the variant's type, since an empty text would also look blank but would not be NULL.
    for (const QVariantList& row : rows.rows) EXPECT_EQ(row[1].typeId(), QMetaType::Nullptr);
  }
  // Shows that a hash really is stored, so the NULLs above come from hiding it and not from an
  // empty column.
  EXPECT_TRUE(Scalar("SELECT CLA_USUA FROM GN_USUAR WHERE COD_USUA = 'JPEREZ'")
                  .toString()
                  .startsWith("$argon2id$"));
}

}  // namespace
