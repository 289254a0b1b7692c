/*
 * Sends edited rows to the server as ApplyRequests and checks that a delta is written whole or
 * leaves the table as it was. Rows are first read through a provider, a scenario turns them into
 * changes and may alter the database over a second connection, and the answer is then compared
 * with what the table holds. A bad row comes back as an index and a text inside a successful
 * response, while a request that names a wrong table, column or provider fails as a whole. The
 * last tests cover password hashes and log rows written through DtsPTemporal.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/DateTime.h"
#include "server/DeltaApply.h"
#include "tests/support/TestClock.h"
#include "tests/server/ServerFixture.h"

namespace {

using namespace servertest;
using protocol::ChangeKind;
using protocol::DeltaRow;
using protocol::FieldType;
using protocol::UpdateColumn;

// The deduction window's flags: audit columns only written, the key written and in the
// row key, the other data columns written and compared.
const QList<UpdateColumn> kColumns = {
    {"ACT_USUA", FieldType::FixedChar, true, false, false},
    {"ACT_HORA", FieldType::DateTime, true, false, false},
    {"ACT_ESTA", FieldType::FixedChar, true, false, false},
    {"COD_EMPR", FieldType::SmallInt, true, true, true},
    {"COD_EMPL", FieldType::Float, true, true, true},
    {"NRO_CONT", FieldType::FixedChar, true, true, true},
    {"COD_CONC", FieldType::SmallInt, true, true, true},
    {"SEC_CONC", FieldType::Integer, true, true, false},
    {"FEC_PROC", FieldType::DateTime, true, true, false},
    {"NUM_CUOT", FieldType::Float, true, true, false},
};
// The columns stand in the same order as in kColumns, because the values of a DeltaRow are matched
// to columns by position. The ORDER BY makes read[0] the same row on each run.
const QString kSelect = QStringLiteral(
    "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NRO_CONT, COD_CONC, SEC_CONC, "
    "FEC_PROC,"
    " NUM_CUOT FROM NM_DESDO WHERE COD_EMPR = 1 ORDER BY COD_EMPL, NRO_CONT, COD_CONC, SEC_CONC");
// Positions in kSelect, counted from 0. NRO_CONT and COD_CONC have no name here and appear below
// as plain 5 and 6.
enum { kUser = 0, kTime = 1, kState = 2, kEmployee = 4, kSequence = 7, kDate = 8, kQuotas = 9 };

// The time parts default to zero, so Date(2026, 12, 22) is midnight of that day.
QVariant Date(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
  return QVariant::fromValue(rtl::EncodeDateTime(y, m, d, h, n, s, ms));
}

// Builds a change of one column. The original keeps the values as read, which the server compares
// with the stored row, while current and changed differ only at the given position:
// Modify(read[0], kQuotas, 17.0) sets current[9] to 17 and marks changed[9] alone.
DeltaRow Modify(const QVariantList& original, int column, const QVariant& value) {
  DeltaRow row{ChangeKind::Modify, original, original, QList<bool>(original.size(), false)};
  row.current[column] = value;
  row.changed[column] = true;
  return row;
}

// The rows as read, the test's own connection (someone else), and the request to send.
using Scenario =
    std::function<QList<DeltaRow>(const QList<QVariantList>& read, QSqlDatabase other)>;

// One delta with its expected outcome. The rows come from a function because they depend on values
// that are known only after the table has been read.
struct ApplyCase {
  const char* name;
  Scenario rows;
  int errorRow;       // -1: applied
  const char* error;  // for a failure
  const char* check;  // a query over NM_DESDO ...
  QVariant expected;  // ... and its value afterwards
  // Negative when rows go away, as in the delete case with -1. It is compared only when the delta
  // was applied.
  int added = 0;      // rows NM_DESDO gains
  // On PostgreSQL, where the engine's text or the stored form differs:
  const char* pgError = nullptr;
  // Takes the place of check on PostgreSQL and is compared with pgExpected, so the two have to be
  // set together. When it is null, check and expected serve both engines.
  const char* pgCheck = nullptr;
  QVariant pgExpected = {};
};
std::ostream& operator<<(std::ostream& os, const ApplyCase& c) { return os << c.name; }

class Applies : public ServerTest, public ::testing::WithParamInterface<ApplyCase> {};

// A delta is applied whole in one transaction, or not at all; a row someone else changed
// since it was read is never overwritten.
TEST_P(Applies, AllOrNothing) {
  const ApplyCase& c = GetParam();
  const QString token = Token();
  const QList<QVariantList> read = Rows(Open(token, "DtspZaRadid", kSelect)).rows;
  // The scenarios index up to read[2], so fewer than three rows would read past the end of the
  // list.
  ASSERT_GE(read.size(), 3);
  // The sums show an edit or an exchange of rows that leaves the row count unchanged.
  const QString fingerprint =
      QStringLiteral("SELECT COUNT(*), SUM(NUM_CUOT), SUM(SEC_CONC) FROM NM_DESDO");
  // Runs before the fingerprint is taken, because a scenario may change or delete rows over the
  // other connection. Taken earlier, the fingerprint would blame that change on the refused delta.
  const QList<DeltaRow> rows = c.rows(read, Check());
  const QString before = Values(fingerprint);
  const qint64 count = Count("FROM NM_DESDO");
  const protocol::Response r =
      Send(token, protocol::ApplyRequest{"DtspZaRadid", "NM_DESDO", kColumns, rows});
  // A row that cannot be applied does not fail the request. ok stays true, and the row's index and
  // reason come in the ApplyResponse.
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  const auto& answer = std::get<protocol::ApplyResponse>(r.body);
  EXPECT_EQ(answer.errorRow, c.errorRow) << answer.error.toStdString();
  if (c.errorRow >= 0) {
    // Rows ahead of the failing one do not count as applied, since they are undone with it.
    EXPECT_EQ(answer.applied, 0);
    // Only the beginning is compared, because the engines add details of their own, such as the
    // constraint's name. Without a pgError the same text is expected on both engines.
    EXPECT_TRUE(answer.error.startsWith(ByEngine(c.error, c.pgError ? c.pgError : c.error)))
        << answer.error.toStdString();
    EXPECT_EQ(Values(fingerprint), before) << "nothing half applied";
  } else {
    // On success each delta row counts as applied, so two changes to the same record count as 2.
    EXPECT_EQ(answer.applied, rows.size());
    EXPECT_EQ(Count("FROM NM_DESDO"), count + c.added);
  }
  if (OnPostgres() && c.pgCheck) {
    EXPECT_EQ(Scalar(QString::fromUtf8(c.pgCheck)), c.pgExpected);
  } else if (c.check) {
    EXPECT_EQ(Scalar(QString::fromUtf8(c.check)), c.expected);
  }
}

// Uses the same order as kSelect, so the single row it returns is the one the scenarios know as
// read[0], provided the delta leaves the key alone.
const char* const kFirst =
    "SELECT NUM_CUOT FROM NM_DESDO WHERE COD_EMPR = 1 ORDER BY COD_EMPL, NRO_CONT, COD_CONC, "
    "SEC_CONC LIMIT 1";

INSTANTIATE_TEST_SUITE_P(
    Apply, Applies,
    ::testing::Values(
        ApplyCase{"insert",
                  [](const QList<QVariantList>& read, QSqlDatabase) {
                    QVariantList row = read[0];
                    // The rest of the key is copied from an existing row, so the new sequence
                    // number is what keeps the insert from being a duplicate.
                    row[kSequence] = 999;
                    row[kDate] = Date(2026, 12, 22);
                    // The quarter of a second has to survive storage: SQLite is expected to hold
                    // 10:15:00.250 here, but only the bare date for the midnight value in
                    // FEC_PROC.
                    row[kTime] = Date(2026, 12, 22, 10, 15, 0, 250);
                    // An insert has no original values and no changed flags; the whole row travels
                    // as current.
                    return QList<DeltaRow>{{ChangeKind::Insert, {}, row, {}}};
                  },
                  -1, nullptr,
                  "SELECT FEC_PROC || ' ' || ACT_HORA FROM NM_DESDO WHERE SEC_CONC = 999",
                  QStringLiteral("2026-12-22 2026-12-22 10:15:00.250"), 1, nullptr,
                  "SELECT TO_CHAR(FEC_PROC, 'YYYY-MM-DD HH24:MI:SS.MS') || ' ' ||"
                  " TO_CHAR(ACT_HORA, 'YYYY-MM-DD HH24:MI:SS.MS') FROM NM_DESDO WHERE SEC_CONC = 999",
                  QStringLiteral("2026-12-22 00:00:00.000 2026-12-22 10:15:00.250")},
        ApplyCase{"modify",
                  [](const QList<QVariantList>& read, QSqlDatabase) {
                    return QList<DeltaRow>{Modify(read[0], kQuotas, 17.0)};
                  },
                  -1, nullptr, kFirst, 17.0},
        ApplyCase{"modify_twice_with_stored_time",
                  [](const QList<QVariantList>& read, QSqlDatabase) {
                    // The second change carries the first one's values as read: the
                    // stored time must compare equal to what was read.
                    DeltaRow first = Modify(read[0], kTime, Date(2026, 12, 22, 10, 15, 1, 7));
                    // Starts from first.current, so its original describes the row as the first
                    // change leaves it. The two therefore depend on being applied in list order.
                    DeltaRow second = Modify(first.current, kQuotas, 5.0);
                    return QList<DeltaRow>{first, second};
                  },
                  -1, nullptr, kFirst, 5.0},
        ApplyCase{"delete",
                  [](const QList<QVariantList>& read, QSqlDatabase) {
                    // A delete sends only the original values, which serve to find the row.
                    return QList<DeltaRow>{{ChangeKind::Delete, read[0], {}, {}}};
                  },
                  -1,
                  nullptr,
                  nullptr,
                  {},
                  -1},
        ApplyCase{"null_original_compares_with_is_null",
                  [](const QList<QVariantList>& read, QSqlDatabase other) {
                    QSqlQuery q(other);
                    // Empties the date in all rows of this employee in company 1, read[0] among
                    // them. The 'f' format with 0 decimals writes the code as plain digits, where
                    // the default format would turn 12345678 into 1.23457e+07.
                    q.exec(
                        "UPDATE NM_DESDO SET FEC_PROC = NULL WHERE COD_EMPR = 1 AND COD_EMPL = " +
                        QString::number(read[0][kEmployee].toDouble(), 'f', 0));
                    QVariantList original = read[0];
                    // Makes the original agree with what is now stored. In SQL a comparison with =
                    // NULL matches nothing, so the row is found only if the server writes IS NULL
                    // for this column.
                    original[kDate] = Null();
                    return QList<DeltaRow>{Modify(original, kQuotas, 21.0)};
                  },
                  -1, nullptr, kFirst, 21.0},
        ApplyCase{"changed_by_someone_else",
                  [](const QList<QVariantList>& read, QSqlDatabase other) {
                    QSqlQuery q(other);
                    // NUM_CUOT is one of the compared columns, so after this update the value in
                    // read[0] no longer matches the stored one and the change must be refused.
                    q.exec(QStringLiteral("UPDATE NM_DESDO SET NUM_CUOT = NUM_CUOT + 1 WHERE ") +
                           "COD_EMPR = 1 AND COD_EMPL = " +
                           QString::number(read[0][kEmployee].toDouble(), 'f', 0));
                    return QList<DeltaRow>{Modify(read[0], kQuotas, 40.0)};
                  },
                  0,
                  server::kRowChangedMessage,
                  nullptr,
                  {}},
        ApplyCase{
            "deleted_by_someone_else_after_good_rows",
            [](const QList<QVariantList>& read, QSqlDatabase other) {
              QSqlQuery q(other);
              // Names the complete key, so exactly the row behind read[2] disappears and the first
              // two stay editable.
              q.exec(QStringLiteral("DELETE FROM NM_DESDO WHERE COD_EMPR = 1 AND SEC_CONC = ") +
                     read[2][kSequence].toString() + " AND COD_EMPL = " +
                     QString::number(read[2][kEmployee].toDouble(), 'f', 0) + " AND NRO_CONT = '" +
                     read[2][5].toString() + "' AND COD_CONC = " + read[2][6].toString());
              // The first two changes are good and the third finds no row. Rows are counted from
              // 0, so the error is at 2, and both edits to 33 must be gone afterwards.
              return QList<DeltaRow>{Modify(read[0], kQuotas, 33.0),
                                     Modify(read[1], kQuotas, 33.0),
                                     {ChangeKind::Delete, read[2], {}, {}}};
            },
            2,
            server::kRowChangedMessage,
            nullptr,
            {}},
        ApplyCase{"duplicate_key_insert",
                  [](const QList<QVariantList>& read, QSqlDatabase) {
                    // The insert repeats the key of read[1] and fails as row 1, by which time the
                    // change of read[0] has already been made and must be undone.
                    return QList<DeltaRow>{Modify(read[0], kQuotas, 2.0),
                                           {ChangeKind::Insert, {}, read[1], {}}};
                  },
                  1,
                  "Error de la base de datos: UNIQUE constraint failed",
                  nullptr,
                  {},
                  0,
                  "Error de la base de datos: ERROR:  duplicate key value violates unique "
                  "constraint"},
        ApplyCase{"text_longer_than_column",
                  [](const QList<QVariantList>& read, QSqlDatabase) {
                    QVariantList row = read[0];
                    row[kSequence] = 998;
                    // This text has 24 characters and the column takes 12. SQLite does not enforce
                    // declared lengths, so the server has to check them itself.
                    row[5] = QStringLiteral("CONTRATO-DEMASIADO-LARGO");
                    return QList<DeltaRow>{{ChangeKind::Insert, {}, row, {}}};
                  },
                  0,
                  "El valor de la columna NRO_CONT excede su tamaño de 12 caracteres.",
                  nullptr,
                  {}},
        ApplyCase{"value_of_wrong_type",
                  [](const QList<QVariantList>& read, QSqlDatabase) {
                    // SQLite would accept a text in a numeric column, so the refusal has to come
                    // from the server's conversion to the declared Float.
                    return QList<DeltaRow>{Modify(read[0], kQuotas, QStringLiteral("muchas"))};
                  },
                  0,
                  "'muchas' no es un valor de punto flotante válido",
                  nullptr,
                  {}},
        ApplyCase{"row_missing_values",
                  [](const QList<QVariantList>& read, QSqlDatabase) {
                    // Sends three values for ten columns. The message counts records from 1 while
                    // errorRow counts from 0, so record 1 is row 0.
                    return QList<DeltaRow>{{ChangeKind::Delete, read[0].mid(0, 3), {}, {}}};
                  },
                  0,
                  "El registro 1 no trae un valor por cada columna.",
                  nullptr,
                  {}}));

// One delete that must be refused, either as a bad row or as a bad request.
struct RefusalCase {
  const char* name;
  const char* provider;
  const char* table;
  QList<UpdateColumn> columns;  // each takes the first row's value of the same name
  bool rowLevel;                // refused as a failing row rather than a failing request
  const char* message;
};
std::ostream& operator<<(std::ostream& os, const RefusalCase& c) { return os << c.name; }

class ApplyRefusals : public ServerTest, public ::testing::WithParamInterface<RefusalCase> {};

// Names in an apply come from the catalogue and the provider's own table; a condition that
// would touch several rows is refused.
TEST_P(ApplyRefusals, ChangeNothing) {
  const RefusalCase& c = GetParam();
  const QString token = Token();
  const protocol::RowSet read = Rows(Open(token, "DtspZaRadid", kSelect));
  QVariantList values;
  // Lines up one value for each column sent, looked up by name because the cases list only a few
  // columns. A name that was not read gets 1 as a filler, so the refusal is about the name and not
  // about a missing value.
  for (const UpdateColumn& column : c.columns) {
    int index = -1;
    for (int i = 0; i < read.columns.size(); ++i) {
      if (read.columns[i].name == column.name) index = i;
    }
    values.append(index >= 0 ? read.rows[0][index] : QVariant(1));
  }
  const qint64 before = Count("FROM NM_DESDO");
  // A delete is used because a refusal that failed to hold would show in the row count.
  const protocol::Response r =
      Send(token, protocol::ApplyRequest{QString::fromUtf8(c.provider),
                                         QString::fromUtf8(c.table),
                                         c.columns,
                                         {DeltaRow{ChangeKind::Delete, values, {}, {}}}});
  // A row-level refusal leaves ok true and reports row 0. A request-level one has no
  // ApplyResponse, only an error class and a message that is compared in full.
  if (c.rowLevel) {
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const auto& answer = std::get<protocol::ApplyResponse>(r.body);
    EXPECT_EQ(answer.errorRow, 0);
    EXPECT_TRUE(answer.error.startsWith(QString::fromUtf8(c.message)))
        << answer.error.toStdString();
  } else {
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorClass, "EDatabaseError");
    EXPECT_EQ(r.error, QString::fromUtf8(c.message));
  }
  EXPECT_EQ(Count("FROM NM_DESDO"), before);
}

// With the company as the only condition, a delete would match each row of that company. The cases
// refused for their provider or table reuse this list, since their columns do not matter.
const QList<UpdateColumn> kCompanyOnly = {{"COD_EMPR", FieldType::SmallInt, true, true, false}};

// Two of the cases put SQL text where a name belongs. Names cannot be bound as parameters, so the
// server must find them in the catalogue before they enter a statement.
INSTANTIATE_TEST_SUITE_P(
    Apply, ApplyRefusals,
    ::testing::Values(
        RefusalCase{"condition_matches_many", "DtspZaRadid", "NM_DESDO", kCompanyOnly, true,
                    "La condición del registro identifica"},
        RefusalCase{"unknown_column",
                    "DtspZaRadid",
                    "NM_DESDO",
                    {{"COD_EMPR", FieldType::SmallInt, true, true, true},
                     {"X\" = 1 OR 1=1 --", FieldType::String, true, true, false}},
                    false,
                    "La columna 'X\" = 1 OR 1=1 --' no existe en la tabla NM_DESDO."},
        RefusalCase{"unknown_table", "DtsPTemporal", "NM_DESDO; DROP TABLE GN_EMPRE", kCompanyOnly,
                    false, "La tabla 'NM_DESDO; DROP TABLE GN_EMPRE' no existe."},
        RefusalCase{"table_of_another_provider", "DtspZaRadid", "GN_EMPRE", kCompanyOnly, false,
                    "El proveedor DtspZaRadid solo actualiza la tabla NM_DESDO, no GN_EMPRE."},
        RefusalCase{"read_only_provider", "DtsPEmpleado", "BI_EMPLE", kCompanyOnly, false,
                    "El proveedor DtsPEmpleado es de solo lectura: no admite cambios."},
        RefusalCase{"unknown_provider", "DtsPOtro", "NM_DESDO", kCompanyOnly, false,
                    "El proveedor 'DtsPOtro' no existe."}));

// The free-statement provider may write any table, but never the password hashes.
TEST_F(ServerTest, ApplyCannotWritePasswordHashes) {
  const QString token = Token();
  const QString hash = Scalar("SELECT CLA_USUA FROM GN_USUAR WHERE COD_USUA = 'MLOPEZ'").toString();
  // The hash column is written but not compared, so the null original cannot cause the refusal by
  // failing to match the stored hash.
  const protocol::Response r =
      Send(token,
           protocol::ApplyRequest{
               "DtsPTemporal",
               "GN_USUAR",
               {{"COD_USUA", FieldType::FixedChar, false, true, true},
                {"CLA_USUA", FieldType::String, true, false, false}},
               {DeltaRow{ChangeKind::Modify, {"MLOPEZ", Null()}, {"MLOPEZ", "x"}, {false, true}}}});
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(std::get<protocol::ApplyResponse>(r.body).errorRow, 0);
  EXPECT_EQ(Scalar("SELECT CLA_USUA FROM GN_USUAR WHERE COD_USUA = 'MLOPEZ'").toString(), hash);
}

// The group-operation log is written through the free-statement provider; the server signs
// each row with the session's user and its own clock, whatever the client sent.
TEST_F(ServerTest, ApplyWritesLogRowsThroughTemporal) {
  // Set before the request is sent, so the time the server writes is known and can be compared
  // exactly.
  testsupport::ScopedClock clock(
      std::make_shared<testsupport::FixedClock>(rtl::EncodeDateTime(2026, 12, 22, 11, 0, 0, 0)));
  const QString token = Token();
  // The table is named in lower case and the row still has to reach GN_LOGBO. The client's MLOPEZ
  // and its date in 2020 are there to be replaced.
  const protocol::Response r = Send(
      token, protocol::ApplyRequest{"DtsPTemporal",
                                    "gn_logbo",
                                    {{"LOG_TIPO", FieldType::String},
                                     {"LOG_USUA", FieldType::String},
                                     {"LOG_FECH", FieldType::DateTime},
                                     {"LOG_TABL", FieldType::String},
                                     {"LOG_REGI", FieldType::Memo}},
                                    {DeltaRow{ChangeKind::Insert,
                                              {},
                                              {"D", "MLOPEZ", Date(2020, 1, 1, 8, 0), "NM_DESDO",
                                               " DELETE \nNM_DESDO WHERE COD_EMPR = 3"},
                                              {}}}});
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(std::get<protocol::ApplyResponse>(r.body).applied, 1);
  // User and time are the server's, while the statement text must come back untouched, including
  // its leading blank and its line break.
  EXPECT_EQ(Scalar("SELECT LOG_USUA || '|' || LOG_FECH || '|' || LOG_REGI FROM GN_LOGBO").toString(),
            "JPEREZ|2026-12-22 11:00:00| DELETE \nNM_DESDO WHERE COD_EMPR = 3");
}

}  // namespace
