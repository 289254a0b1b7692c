/*
 * Checks the server's text handling of SQL and of comma-separated lists, with no server or
 * database: each test passes a string to a function and compares what it returns. The SQL
 * functions also take the engine, because SQLite and PostgreSQL do not quote and comment alike.
 * Parameter and DELETE cases must give the same result under both engines, while a statement case
 * names the one it is read for. The comma texts are checked in both directions.
 */
#include <gtest/gtest.h>

#include "server/CommaText.h"
#include "server/SqlText.h"
#include "tests/platform/rtl/SqlParameterCases.h"
#include "tests/server/Printers.h"

namespace {

using namespace server;

// The names are expected in upper case and once per occurrence, in the order of the text, because
// values are bound by position.
struct ParamCase {
  const char* name;
  const char* sql;
  QStringList names;
};
std::ostream& operator<<(std::ostream& os, const ParamCase& c) { return os << c.name; }

class Parameters : public ::testing::TestWithParam<ParamCase> {};

// A ":" inside a literal, a quoted name or a comment taken for a parameter would shift
// every value bound after it; a cast taken for one would bind a value to nothing.
TEST_P(Parameters, AreFoundInOrderOutsideQuotesAndComments) {
  const ParamCase& c = GetParam();
  // Every text is read under both engines, even the "::" cast, which is PostgreSQL's own: it must
  // not pass for a parameter on either.
  for (rtl::SqlEngine engine : {rtl::SqlEngine::Sqlite, rtl::SqlEngine::Postgres})
    EXPECT_EQ(ParameterNames(QString::fromUtf8(c.sql), engine), c.names);
}

// The server binds the very parameters the client lists, on either engine.
TEST(SqlTextParameters, MatchTheClientsList) {
  // These cases are shared with the tests of the platform code, so a change there also has to hold
  // for the server.
  for (const sqlcases::ParameterCase& c : sqlcases::ParameterCases()) {
    for (rtl::SqlEngine engine : {rtl::SqlEngine::Sqlite, rtl::SqlEngine::Postgres}) {
      // ParameterNames reports every occurrence, but the shared cases list a name once. Repeats
      // are dropped and the first place kept, so P, P becomes P.
      QStringList distinct;
      for (const QString& name : ParameterNames(QString::fromUtf16(c.sql), engine))
        if (!distinct.contains(name, Qt::CaseInsensitive)) distinct << name;
      QStringList expected;
      // ParameterNames returns upper case, so the names of the shared cases are raised to match.
      for (const QString& name : c.names) expected << name.toUpper();
      EXPECT_EQ(distinct, expected) << c.name;
    }
  }
}

// Several cases put a false parameter before the real one, to show that reading goes on properly
// after it. In doubled_quote the '' does not end the literal, so :no is still inside it and only
// :P counts; in line_comment the comment ends at the line break, so the :P on the next line is
// found.
INSTANTIATE_TEST_SUITE_P(
    SqlText, Parameters,
    ::testing::Values(ParamCase{"in_order",
                                "UPDATE T SET A = :pst_a WHERE B = :PSM_B AND C = :P_C",
                                {"PST_A", "PSM_B", "P_C"}},
                      ParamCase{"repeated", "WHERE (:P IS NULL OR X = :P)", {"P", "P"}},
                      ParamCase{"time_in_literal", "WHERE HORA = '10:15' AND X = :P", {"P"}},
                      ParamCase{"doubled_quote", "WHERE N = 'it''s :no' AND X = :P", {"P"}},
                      ParamCase{"quoted_name", "SELECT \"A:B\" FROM T WHERE X = :P", {"P"}},
                      ParamCase{"line_comment", "SELECT 1 -- :NO\nFROM T WHERE X = :P", {"P"}},
                      ParamCase{"block_comment", "SELECT /* :NO */ 1 FROM T WHERE X = :P", {"P"}},
                      ParamCase{"cast", "SELECT X::TEXT FROM T WHERE Y = :P", {"P"}},
                      ParamCase{"no_parameters", "SELECT * FROM NM_DESDO", {}}));

struct StatementCase {
  const char* name;
  const char* sql;
  bool second;
  // Defaults to SQLite, so an entry names an engine only when its syntax is PostgreSQL's.
  rtl::SqlEngine engine = rtl::SqlEngine::Sqlite;
};
std::ostream& operator<<(std::ostream& os, const StatementCase& c) { return os << c.name; }

class Statements : public ::testing::TestWithParam<StatementCase> {};

// A second statement slipped after ";" must be seen; a ";" inside text must not be.
TEST_P(Statements, SecondStatementIsSeen) {
  const StatementCase& c = GetParam();
  EXPECT_EQ(HasSecondStatement(QString::fromUtf8(c.sql), c.engine), c.second);
}

INSTANTIATE_TEST_SUITE_P(
    SqlText, Statements,
    ::testing::Values(StatementCase{"single", "DELETE FROM T WHERE A = 1", false},
                      StatementCase{"final_semicolon", "DELETE FROM T WHERE A = 1 ;  \n", false},
                      StatementCase{"final_semicolon_and_comment", "SELECT 1; -- fin", false},
                      StatementCase{"semicolon_in_literal", "SELECT 'a;b' FROM T", false},
                      StatementCase{"two", "DELETE FROM T; DROP TABLE GN_EMPRE", true},
                      StatementCase{"two_after_comment", "SELECT 1 /* ; */; SELECT 2", true},
                      StatementCase{"escape_string", "SELECT E'\\''; DELETE FROM T", true,
                                    rtl::SqlEngine::Postgres},
                      StatementCase{"dollar_quote", "SELECT $a$ ; $a$", false,
                                    rtl::SqlEngine::Postgres},
                      StatementCase{"nested_comment", "SELECT /* /* */ ; */ 1", false,
                                    rtl::SqlEngine::Postgres},
                      StatementCase{"backtick_name", "SELECT `a;b` FROM T", false}));

// For a text that must be left alone, expected repeats sql unchanged.
struct DeleteCase {
  const char* name;
  const char* sql;
  const char* expected;
};
std::ostream& operator<<(std::ostream& os, const DeleteCase& c) { return os << c.name; }

class DeleteForm : public ::testing::TestWithParam<DeleteCase> {};

// The group delete sends "DELETE table WHERE"; engines want FROM.
TEST_P(DeleteForm, GetsFrom) {
  const DeleteCase& c = GetParam();
  for (rtl::SqlEngine engine : {rtl::SqlEngine::Sqlite, rtl::SqlEngine::Postgres})
    EXPECT_EQ(WithDeleteFrom(QString::fromUtf8(c.sql), engine), QString::fromUtf8(c.expected));
}

// FROM goes right before the table name and the rest stays as it was, blanks, line breaks and
// letter case included: "delete nm_desdo" becomes "delete FROM nm_desdo". A FROM that follows a
// comment must be noticed, or it would be written twice, and DELETED must not be taken for the
// keyword.
INSTANTIATE_TEST_SUITE_P(
    SqlText, DeleteForm,
    ::testing::Values(
        DeleteCase{"without_from", "DELETE NM_DESDO WHERE COD_EMPR = 3",
                   "DELETE FROM NM_DESDO WHERE COD_EMPR = 3"},
        DeleteCase{"lines_and_blanks", " DELETE \nNM_DESDO WHERE X = 1",
                   " DELETE \nFROM NM_DESDO WHERE X = 1"},
        DeleteCase{"lower_case", "delete nm_desdo where x = 1", "delete FROM nm_desdo where x = 1"},
        DeleteCase{"with_from", "DELETE FROM NM_DESDO WHERE X = 1",
                   "DELETE FROM NM_DESDO WHERE X = 1"},
        DeleteCase{"not_a_delete", "SELECT DELETED FROM T", "SELECT DELETED FROM T"},
        DeleteCase{"comment_before_from", "DELETE /*x*/ FROM NM_DESDO WHERE X = 1",
                   "DELETE /*x*/ FROM NM_DESDO WHERE X = 1"}));

struct CommaCase {
  const char* name;
  QStringList items;
  const char* text;
};
std::ostream& operator<<(std::ostream& os, const CommaCase& c) { return os << c.name; }

class CommaTexts : public ::testing::TestWithParam<CommaCase> {};

// Company captions hold blanks and commas; written bare they would split into more items
// than there are company codes.
TEST_P(CommaTexts, RoundTripKeepsItems) {
  const CommaCase& c = GetParam();
  // The exact text is checked besides the round trip, which would also succeed if both functions
  // shared the same wrong format.
  EXPECT_EQ(ToCommaText(c.items), QString::fromUtf8(c.text));
  EXPECT_EQ(FromCommaText(QString::fromUtf8(c.text)), c.items);
}

// Plain codes stay bare. An item with blanks, commas or quotes is wrapped in quotes and its own
// quotes are doubled, so A "B" is written as "A ""B""".
INSTANTIATE_TEST_SUITE_P(SqlText, CommaTexts,
                         ::testing::Values(CommaCase{"codes", {"1", "2", "3"}, "1,2,3"},
                                           CommaCase{
                                               "blanks_and_commas",
                                               {"TEXTILES DEL CARIBE LTDA.", "ANDINA, S.A."},
                                               "\"TEXTILES DEL CARIBE LTDA.\",\"ANDINA, S.A.\""},
                                           CommaCase{"quote", {"A \"B\""}, "\"A \"\"B\"\"\""},
                                           CommaCase{"empty_items", {"", "X", ""}, "\"\",X,\"\""}));

}  // namespace
