/*
 * Pins the SQL text and flags produced for each database engine. The first suite checks how a
 * driver name maps to an Engine, and the other two rely on that mapping: they pass a driver name
 * through EngineOf and compare what the builder returns with the expected text. Whole strings are
 * compared, so even a changed blank in a statement fails. Append and Insert assemble the expected
 * log statements from shared pieces, leaving each case to supply only what differs by engine.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>
#include <string>

#include "src/services/EngineStatements.h"

namespace {

using namespace services;

struct EngineCase {
  const char* driver;
  Engine engine;
};

// GoogleTest picks this overload up by argument-dependent lookup; without it a failing case would
// be shown as a dump of raw bytes.
void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.driver; }

class DriverNames : public ::testing::TestWithParam<EngineCase> {};

TEST_P(DriverNames, NameTheirEngineInAnyLetterCase) {
  EXPECT_EQ(EngineOf(GetParam().driver), GetParam().engine);
}

// Besides letter case, blanks around the name are ignored, and an unknown or empty name gives
// Engine::Other rather than an error.
INSTANTIATE_TEST_SUITE_P(
    Drivers, DriverNames,
    ::testing::Values(EngineCase{"MSSQL", Engine::MSSQL}, EngineCase{"mssql", Engine::MSSQL},
                      EngineCase{" ORA ", Engine::ORA}, EngineCase{"ora", Engine::ORA},
                      EngineCase{"PG", Engine::PG}, EngineCase{"Sqlite", Engine::SQLITE},
                      EngineCase{"DB2", Engine::Other}, EngineCase{"", Engine::Other}),
    [](const auto& info) {
      std::string name = info.param.driver;
      // GoogleTest accepts only letters, digits and underscores in a case name. The cast matters
      // because isalnum is undefined for negative char values.
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      // The index keeps names unique after the replacement: " ORA " is case 2 and becomes
      // "_ORA__2". Only one case may have an empty driver, since "empty" gets no index.
      return name.empty() ? std::string("empty") : name + "_" + std::to_string(info.index);
    });

// One engine's text of one construct, line by line.
struct StatementCase {
  const char* name;
  const char* driver;
  // A plain function pointer lets one test body check session, append and insert builders alike.
  QStringList (*build)(Engine);
  QStringList expected;
};

void PrintTo(const StatementCase& c, std::ostream* os) { *os << c.name; }

class EngineForms : public ::testing::TestWithParam<StatementCase> {};

TEST_P(EngineForms, AreWrittenLineByLine) {
  const StatementCase& c = GetParam();
  EXPECT_EQ(c.build(EngineOf(c.driver)), c.expected);
}

// These five conditions pick the row to append to. The two code columns are right-trimmed and
// compared in upper case, so blank padding in the table does not prevent a match; the parameters
// are only upper-cased.
const QStringList kKeyLines = {
    " WHERE COD_EMPR = :PSM_COD_EMPR ", "   AND RMT_LOGP = :PIN_RMT_LOGP ",
    "   AND UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA) ",
    "   AND UPPER(RTRIM(COD_PROG)) = UPPER(:PST_COD_PROG) ", "   AND RMT_THRD = :PIN_RMT_THRD "};

// Gives seven lines: the UPDATE, the engine's own SET line and the five key lines.
QStringList Append(const char* set) {
  return QStringList{" UPDATE GN_DLOGE SET ", set} + kKeyLines;
}

// With `number` the list gains RMT_ERRO and its parameter, twelve lines instead of ten. Both
// conditions must stay in step, or the columns and values no longer pair up.
QStringList Insert(bool number) {
  QStringList lines = {" INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, ",
                       "                       COD_EMPR, RMT_LOGP, COD_USUA, ",
                       "                       COD_PROG, FEC_PROC, ",
                       "                       RMT_THRD, TXT_ERRO  "};
  if (number) lines << ", RMT_ERRO ";
  lines << ") "
        << " VALUES (:PST_ACT_USUA, :PDT_ACT_HORA, :PST_ACT_ESTA, "
        << "         :PSM_COD_EMPR, :PIN_RMT_LOGP, :PST_COD_USUA, "
        << "         :PST_COD_PROG, :PDT_FEC_PROC, "
        << "         :PIN_RMT_THRD, :PST_TXT_ERRO  ";
  if (number) lines << ", :PIN_RMT_ERRO ";
  lines << ") ";
  return lines;
}

// In SQL Server a + between strings is capped in length unless an operand is a MAX type, hence the
// cast before appending.
const char* const kCharAppend =
    " TXT_ERRO = CAST(TXT_ERRO AS NVARCHAR(MAX)) + CHAR(13) + CHAR(10) + :PST_TXT_ERRO ";
// Also the form expected for Engine::Other. SQLite names the function CHAR, so its case spells out
// its own line.
const char* const kConcatAppend = " TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO ";

INSTANTIATE_TEST_SUITE_P(
    Statements, EngineForms,
    ::testing::Values(
        StatementCase{
            "SessionMSSQL", "MSSQL", SessionStatements, {"SET NOCOUNT OFF", "SET DATEFORMAT dmy"}},
        StatementCase{"SessionLowerCaseMSSQL",
                      "mssql",
                      SessionStatements,
                      {"SET NOCOUNT OFF", "SET DATEFORMAT dmy"}},
        StatementCase{"SessionORA",
                      "ORA",
                      SessionStatements,
                      {"ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"}},
        StatementCase{"SessionPG", "PG", SessionStatements, {"SET DateStyle = 'ISO, DMY'"}},
        StatementCase{"SessionSQLITE", "SQLITE", SessionStatements, {}},
        StatementCase{"SessionOther", "DB2", SessionStatements, {}},
        StatementCase{"AppendMSSQL", "MSSQL", LogAppendStatement, Append(kCharAppend)},
        StatementCase{"AppendLowerCaseMSSQL", "mssql", LogAppendStatement, Append(kCharAppend)},
        StatementCase{"AppendORA", "ORA", LogAppendStatement, Append(kConcatAppend)},
        StatementCase{"AppendPG", "PG", LogAppendStatement, Append(kConcatAppend)},
        StatementCase{"AppendOther", "DB2", LogAppendStatement, Append(kConcatAppend)},
        StatementCase{"AppendSQLITE", "SQLITE", LogAppendStatement,
                      Append(" TXT_ERRO = TXT_ERRO || CHAR(13)||CHAR(10) || :PST_TXT_ERRO ")},
        StatementCase{"InsertMSSQL", "MSSQL", LogInsertStatement, Insert(false)},
        StatementCase{"InsertORA", "ORA", LogInsertStatement, Insert(true)},
        StatementCase{"InsertPG", "PG", LogInsertStatement, Insert(false)},
        StatementCase{"InsertSQLITE", "SQLITE", LogInsertStatement, Insert(false)},
        StatementCase{"InsertOther", "DB2", LogInsertStatement, Insert(false)}),
    [](const auto& info) { return std::string(info.param.name); });

// How each engine keeps two counter requests apart.
struct CounterCase {
  const char* driver;
  // Empty unless the engine needs its own statement to open the transaction.
  const char* begin;
  QStringList lock;
  const char* readTail;  // what follows the suite's read
  // True only for PG: FOR UPDATE locks rows that exist, so two requests for a counter without a
  // row can both try to insert it.
  bool retryInsert;
};

void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.driver; }

class CounterLocks : public ::testing::TestWithParam<CounterCase> {};

TEST_P(CounterLocks, KeepTheSuitesReadAndAddTheEnginesLock) {
  const CounterCase& c = GetParam();
  const CounterStatements s = CounterStatementsFor(EngineOf(c.driver));
  EXPECT_EQ(s.begin, c.begin);
  EXPECT_EQ(s.lock, c.lock);
  // The tail is joined directly to the blank that ends the common text, so PG reads "... FOR
  // UPDATE" and the others end in that blank.
  EXPECT_EQ(s.read,
            QString(" SELECT RMT_MAXI  FROM GN_CORMT  WHERE (COD_EMPR = :P_COD_EMPR) AND  (UPPER "
                    "(NOM_TABL) = UPPER (:P_NOM_TABL)) ") +
                c.readTail);
  EXPECT_EQ(s.retryInsert, c.retryInsert);
}

// MSSQL and ORA take an exclusive lock that lasts until the transaction ends. SQLITE needs no lock
// statement because BEGIN IMMEDIATE already claims the write lock.
INSTANTIATE_TEST_SUITE_P(
    Engines, CounterLocks,
    ::testing::Values(
        CounterCase{"MSSQL",
                    "",
                    {"EXEC sp_getapplock @Resource = 'GN_CORMT', @LockMode = 'Exclusive', "
                     "@LockOwner = 'Transaction'"},
                    "",
                    false},
        CounterCase{"ORA", "", {"LOCK TABLE GN_CORMT IN EXCLUSIVE MODE"}, "", false},
        CounterCase{"PG", "", {}, "FOR UPDATE", true},
        CounterCase{"SQLITE", "BEGIN IMMEDIATE", {}, "", false}),
    [](const auto& info) { return std::string(info.param.driver); });

}  // namespace
