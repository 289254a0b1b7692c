/*
 * Checks the SQL lexer for two engines and for a neutral reading that has to serve both. Two
 * tables drive it: one compares a compact rendering of the code tokens with an expected string and
 * joins the full token list back into the source, the other checks the decoded value of the first
 * token. A pseudo-random run puts strings of quoting characters through the three readings, and
 * further tests cover uncertain tokens, word search and parameter names.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "platform/rtl/SqlLexer.h"
#include "tests/platform/rtl/SqlParameterCases.h"

namespace {

using rtl::SqlEngine;
using rtl::SqlTokenKind;

// Punctuation stands for itself in the expected strings. The switch has no default, so a compiler
// that warns about unhandled enumerators points here when a kind is added.
const char* Letter(SqlTokenKind kind) {
  switch (kind) {
    case SqlTokenKind::Blank: return "_";
    case SqlTokenKind::Comment: return "C";
    case SqlTokenKind::Word: return "W";
    case SqlTokenKind::QuotedName: return "Q";
    case SqlTokenKind::Text: return "T";
    case SqlTokenKind::Number: return "N";
    case SqlTokenKind::Parameter: return "P";
    case SqlTokenKind::Placeholder: return "H";
    case SqlTokenKind::Operator: return "O";
    case SqlTokenKind::Comma: return ",";
    case SqlTokenKind::Dot: return ".";
    case SqlTokenKind::Semicolon: return ";";
    case SqlTokenKind::OpenParen: return "(";
    case SqlTokenKind::CloseParen: return ")";
    case SqlTokenKind::OpenBracket: return "[";
    case SqlTokenKind::CloseBracket: return "]";
    case SqlTokenKind::Ambiguous: return "A";
    case SqlTokenKind::Other: return "X";
  }
  return "?";
}

// The code tokens as "K:text" separated by blanks; an unclosed one ends in "!", a token
// not at depth 0 starts with its depth.
QString Rendered(QStringView sql, SqlEngine engine) {
  QStringList parts;
  // Blanks and ordinary comments are not code tokens and leave no part, but a comment that the
  // neutral reading cannot settle does: it appears as "A".
  for (const rtl::SqlToken& t : rtl::SqlCodeTokens(sql, engine)) {
    // Tokens are positions in the text, so text() needs the same sql they were made from. A
    // parenthesis carries the depth outside it: "f(a)" gives "W:f (:( 1W:a ):)". Below zero the
    // minus shows, as in "-1W:OR".
    QString part = (t.depth ? QString::number(t.depth) : QString()) + QLatin1String(Letter(t.kind)) +
                   u':' + t.text(sql).toString();
    if (!t.closed) part += u'!';
    parts.append(part);
  }
  return parts.join(u' ');
}

const char* EngineName(SqlEngine e) {
  return e == SqlEngine::Sqlite ? "Sqlite" : e == SqlEngine::Postgres ? "Postgres" : "Neutral";
}

struct TokenRow {
  const char* name;
  SqlEngine engine;
  const char16_t* sql;
  const char16_t* tokens;
};

std::ostream& operator<<(std::ostream& os, const TokenRow& r) { return os << r.name; }

class SqlTokens : public testing::TestWithParam<TokenRow> {};

TEST_P(SqlTokens, ReadAsTheEngineReadsThem) {
  const TokenRow& row = GetParam();
  const QStringView sql(row.sql);
  EXPECT_EQ(Rendered(sql, row.engine), QStringView(row.tokens)) << EngineName(row.engine);
  // The rendering has no blanks or comments, so the full list from SqlTokens is joined too: a
  // character left out or put in two tokens changes the result.
  QString tiled;
  for (const rtl::SqlToken& t : rtl::SqlTokens(sql, row.engine)) tiled += t.text(sql);
  EXPECT_EQ(tiled, sql) << "the tokens tile the text";
}

constexpr auto S = SqlEngine::Sqlite;
constexpr auto G = SqlEngine::Postgres;
constexpr auto U = SqlEngine::Neutral;

// In E'\'' OR 1 Postgres takes the backslash as an escape and ends the text before OR, SQLite has
// a word E and a text that runs to the next lone quote, and the neutral reading marks the piece as
// ambiguous. A colon in a Postgres subscript cuts a slice, but inside ARRAY[...] or a call it
// starts a parameter. A lone carriage return ends a line comment for Postgres and not for SQLite;
// followed by a newline it leaves the neutral reading in no doubt.
INSTANTIATE_TEST_SUITE_P(
    Table, SqlTokens,
    testing::Values(
        // Texts and names common to both engines.
        TokenRow{"Plain", U, u"SELECT a.B, 1.5e3 FROM t;", u"W:SELECT W:a .:. W:B ,:, N:1.5e3 W:FROM W:t ;:;"},
        TokenRow{"DoubledQuote", U, u"x='it''s' OR y", u"W:x O:= T:'it''s' W:OR W:y"},
        TokenRow{"BackslashIsPlainInText", G, u"'a\\' OR 1", u"T:'a\\' W:OR N:1"},
        TokenRow{"QuotedNameDoubles", U, u"\"a\"\"b\" OR", u"Q:\"a\"\"b\" W:OR"},
        TokenRow{"Comments", U, u"a -- b;\n/* c; */ d", u"W:a W:d"},
        TokenRow{"UnclosedText", U, u"a = 'b", u"W:a O:= T:'b!"},
        TokenRow{"Depth", U, u"f(a,(b)) OR c", u"W:f (:( 1W:a 1,:, 1(:( 2W:b 1):) ):) W:OR W:c"},
        TokenRow{"NegativeDepth", U, u"a) OR (b", u"W:a -1):) -1W:OR -1(:( W:b"},
        TokenRow{"Parameters", U, u":P=:_Q::int", u"P::P O:= P::_Q O::: W:int"},
        TokenRow{"HexNumber", U, u"0x1F+.5", u"N:0x1F O:+ N:.5"},
        // SQLite.
        TokenRow{"SqliteBacktickName", S, u"`a``OR` OR", u"Q:`a``OR` W:OR"},
        TokenRow{"SqliteBracketName", S, u"[a']b] OR", u"Q:[a'] W:b X:] W:OR"},
        TokenRow{"SqliteEIsAWord", S, u"E'\\'' OR 1'", u"W:E T:'\\'' OR 1'"},
        TokenRow{"SqliteCommentsDoNotNest", S, u"/* /* */ OR */", u"W:OR O:* O:/"},
        TokenRow{"SqliteOwnMarkers", S, u"? ?2 @a $b #c :1P", u"H:? H:?2 H:@a H:$b H:#c H::1P"},
        TokenRow{"SqliteMarkerSuffixes", S, u"@a(') OR $b::c(x'y) = 1", u"H:@a(') W:OR H:$b::c(x'y) O:= N:1"},
        TokenRow{"SqliteLineCommentEndsAtNewline", S, u"a -- b\r OR c", u"W:a"},
        TokenRow{"SqliteOperators", S, u"a||b<>c->>d", u"W:a O:|| W:b O:<> W:c O:->> W:d"},
        // PostgreSQL.
        TokenRow{"PgEscapeText", G, u"E'\\'' OR 1", u"T:E'\\'' W:OR N:1"},
        TokenRow{"PgEscapeBackslashes", G, u"e'\\\\' OR 1", u"T:e'\\\\' W:OR N:1"},
        TokenRow{"PgDollarQuote", G, u"$x$ a ' $ $x$ OR $$;$$", u"T:$x$ a ' $ $x$ W:OR T:$$;$$"},
        TokenRow{"PgPositionalMarker", G, u"$1 + ?", u"H:$1 O:+ O:?"},
        TokenRow{"PgUnicodeName", G, u"U&\"a\" OR u&'b' UESCAPE '!'", u"Q:U&\"a\" W:OR T:u&'b' UESCAPE '!'"},
        TokenRow{"PgCommentsNest", G, u"/* /* */ OR */ x", u"W:x"},
        TokenRow{"PgBacktickIsAnOperator", G, u"a `OR` b", u"W:a O:` W:OR O:` W:b"},
        TokenRow{"PgSubscriptSlice", G, u"a[b:c] = :P", u"W:a [:[ W:b O:: W:c ]:] O:= P::P"},
        TokenRow{"PgArrayHoldsText", G, u"ARRAY[']'] OR 1", u"W:ARRAY [:[ T:']' ]:] W:OR N:1"},
        TokenRow{"PgArrayHoldsMarkers", G, u"ARRAY[:A,[:B]][:C]",
                 u"W:ARRAY [:[ P::A ,:, [:[ P::B ]:] ]:] [:[ O:: W:C ]:]"},
        TokenRow{"PgSubscriptCallHoldsMarker", G, u"a[f(:P)]", u"W:a [:[ W:f (:( 1P::P ):) ]:]"},
        TokenRow{"PgOperatorRunStopsAtComment", G, u"a<>--x\nb", u"W:a O:<> W:b"},
        TokenRow{"PgColonDigitIsNoMarker", G, u":1P", u"O:: N:1 W:P"},
        TokenRow{"PgLineCommentEndsAtCarriageReturn", G, u"a -- b\r OR c", u"W:a W:OR W:c"},
        TokenRow{"PgEscapeTextGoesOnAfterANewline", G, u"E'a'\n'\\'' OR 1 --'", u"T:E'a'\n'\\'' W:OR N:1"},
        TokenRow{"PgEscapeTextGoesOnAfterAComment", G, u"E'a' -- c\n '\\'' OR 1", u"T:E'a' -- c\n '\\'' W:OR N:1"},
        TokenRow{"PgEscapeTextStopsWithoutANewline", G, u"E'a' '\\'' OR 1'", u"T:E'a' T:'\\'' OR 1'"},
        TokenRow{"PgQuoteIsNoUnicodeEscape", G, u"U&'a' UESCAPE '''' OR 1", u"T:U&'a' W:UESCAPE T:'''' W:OR N:1"},
        // An engine-neutral reading marks where the engines part ways.
        TokenRow{"NeutralBacktick", U, u"`a` OR", u"A:`a` W:OR"},
        TokenRow{"NeutralBracket", U, u"[a:b] OR", u"A:[a:b] W:OR"},
        TokenRow{"NeutralEscapeText", U, u"E'\\'' OR 1", u"A:E'\\'' W:OR N:1"},
        TokenRow{"NeutralUnicode", U, u"U&\"a\"", u"A:U&\"a\""},
        TokenRow{"NeutralDollar", U, u"$a$;$a$ $b $1", u"A:$a$;$a$ A:$b H:$1"},
        TokenRow{"NeutralNestedComment", U, u"/* /* */ OR */ x", u"A:/* /* */ OR */ W:x"},
        TokenRow{"NeutralMarkerChars", U, u"? @a #", u"A:? A:@a A:#"},
        TokenRow{"NeutralColonDigit", U, u":1P", u"H::1P"},
        TokenRow{"NeutralMarkerSuffix", U, u"@a(') OR 1", u"A:@a(') W:OR N:1"},
        TokenRow{"NeutralEscapeTextGoesOn", U, u"E'a'\n'\\'' OR 1", u"A:E'a'\n'\\'' W:OR N:1"},
        TokenRow{"NeutralCarriageReturnInLineComment", U, u"a -- b\r OR c\nd", u"W:a A:-- b\r OR c W:d"},
        TokenRow{"CrLfEndsALineCommentEverywhere", U, u"a -- b\r\nc", u"W:a W:c"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ValueRow {
  const char* name;
  SqlEngine engine;
  const char16_t* sql;
  SqlTokenKind kind;
  const char16_t* value;
};

std::ostream& operator<<(std::ostream& os, const ValueRow& r) { return os << r.name; }

class TokenValues : public testing::TestWithParam<ValueRow> {};

TEST_P(TokenValues, AreUnquotedAndDecoded) {
  const ValueRow& row = GetParam();
  const QList<rtl::SqlToken> tokens = rtl::SqlCodeTokens(row.sql, row.engine);
  ASSERT_FALSE(tokens.isEmpty());
  EXPECT_EQ(tokens[0].kind, row.kind);
  EXPECT_EQ(tokens[0].value, QStringView(row.value));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TokenValues,
    testing::Values(
        ValueRow{"Text", U, u"'it''s'", SqlTokenKind::Text, u"it's"},
        ValueRow{"Name", U, u"\"GN_\"\"X\"", SqlTokenKind::QuotedName, u"GN_\"X"},
        ValueRow{"SqliteBracket", S, u"[GN_USUAR]", SqlTokenKind::QuotedName, u"GN_USUAR"},
        ValueRow{"SqliteBacktick", S, u"`GN``X`", SqlTokenKind::QuotedName, u"GN`X"},
        ValueRow{"PgEscapes", G, u"E'\\'\\n\\x41\\101\\u00d1\\q'", SqlTokenKind::Text, u"'\nAAÑq"},
        ValueRow{"PgUnicodeName", G, u"U&\"\\0047N_USUAR\"", SqlTokenKind::QuotedName, u"GN_USUAR"},
        ValueRow{"PgUnicodeEscapeChar", G, u"U&\"!+000047N!!\" UESCAPE '!'", SqlTokenKind::QuotedName, u"GN!"},
        ValueRow{"PgUnicodeEscapeAfterComments", G, u"U&\"!0047N\" /* x /* y */ */ -- z\n UESCAPE '!'", SqlTokenKind::QuotedName, u"GN"},
        ValueRow{"PgDollarBody", G, u"$t$a'b$t$", SqlTokenKind::Text, u"a'b"},
        ValueRow{"Parameter", U, u":P_Cod", SqlTokenKind::Parameter, u"P_Cod"},
        ValueRow{"Word", U, u"from", SqlTokenKind::Word, u"from"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqlToken, WordsCompareWithoutLetterCase) {
  const QList<rtl::SqlToken> tokens = rtl::SqlCodeTokens(u"Or \"OR\"", SqlEngine::Sqlite);
  ASSERT_EQ(tokens.size(), 2);
  EXPECT_TRUE(tokens[0].IsWord(u"OR"));
  EXPECT_FALSE(tokens[1].IsWord(u"OR")) << "a quoted name is no keyword";
}

TEST(SqlToken, FirstUncertainIsAnAmbiguousOrUnclosedToken) {
  // SQLite reads [c] as a quoted name, so nothing is in doubt; the neutral reading of the same
  // text below cannot tell it from a subscript.
  EXPECT_EQ(rtl::FirstUncertain(rtl::SqlTokens(u"a = 'b' OR [c]", SqlEngine::Sqlite)), nullptr);
  const QString neutral = QStringLiteral("a = 'b' OR [c]");
  // FirstUncertain returns a pointer to a token of the list, so the list is kept in a variable for
  // as long as the pointer is used.
  const QList<rtl::SqlToken> tokens = rtl::SqlTokens(neutral, SqlEngine::Neutral);
  const rtl::SqlToken* uncertain = rtl::FirstUncertain(tokens);
  ASSERT_NE(uncertain, nullptr);
  EXPECT_EQ(uncertain->text(neutral), u"[c]");
  const QList<rtl::SqlToken> open = rtl::SqlTokens(u"a = 'b", SqlEngine::Postgres);
  ASSERT_NE(rtl::FirstUncertain(open), nullptr);
  EXPECT_FALSE(rtl::FirstUncertain(open)->closed);
}

// Texts made of the characters that open and close quotes, comments and markers: whatever
// their order, every engine's tokens tile the text, none is empty, and depths follow the
// parentheses.
TEST(SqlTokens, TileAnyTextOfQuotingCharacters) {
  // E, U and & can begin prefixed quotes, and $ with a, b or 1 can form dollar tags and markers.
  const QString alphabet = QStringLiteral("'\"`[]$eEuU&:;/*-\\ \n\rab1(),.?@#+=");
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  quint32 seed = 12345;
  auto next = [&] {
    // Unsigned arithmetic wraps modulo 2 to the 32nd, which the generator relies on. The result is
    // taken from the upper half because the low bits of such a generator repeat after short
    // cycles; it lies from 0 to 32767.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int n = 0; n < 3000; ++n) {
    QString sql;
    const int length = int(next() % 40);
    for (int i = 0; i < length; ++i) sql += alphabet[int(next() % alphabet.size())];
    for (const SqlEngine engine : {SqlEngine::Neutral, SqlEngine::Sqlite, SqlEngine::Postgres}) {
      qsizetype at = 0;
      int depth = 0;
      for (const rtl::SqlToken& t : rtl::SqlTokens(sql, engine)) {
        // Each token has to start where the one before ended, so a gap or an overlap stops the
        // test at its first token.
        ASSERT_EQ(t.start, at) << sql.toStdString() << " " << EngineName(engine);
        ASSERT_GT(t.length, 0) << sql.toStdString() << " " << EngineName(engine);
        // A closing parenthesis lowers the depth before the check and an opening one raises it
        // after, so both carry the outer depth. The count may go below zero, as in "a)".
        if (t.kind == SqlTokenKind::CloseParen) --depth;
        ASSERT_EQ(t.depth, depth) << sql.toStdString() << " " << EngineName(engine);
        if (t.kind == SqlTokenKind::OpenParen) ++depth;
        at = t.end();
      }
      ASSERT_EQ(at, sql.size()) << sql.toStdString() << " " << EngineName(engine);
    }
  }
}

TEST(SqlWords, AreFoundOutsideParenthesesWithCommentsBetween) {
  const QString sql = QStringLiteral(
      "SELECT 'ORDER BY' FROM (SELECT * FROM T ORDER BY A) X order /* y */ by 1 ORDER BY 2");
  const QList<rtl::SqlToken> code = rtl::SqlCodeTokens(sql, SqlEngine::Neutral);
  // The result is an index into the token list, not a position in the text. The words inside the
  // string and the parentheses are passed over, and the first match is the lower-case pair with a
  // comment between.
  const qsizetype at = rtl::FindSqlWords(code, u"ORDER BY");
  ASSERT_GE(at, 0);
  EXPECT_EQ(code[at].start, sql.indexOf(u"order"));
  // The searched words are split at blanks, so two of them make no difference. Starting at at + 1
  // steps past the first match.
  const qsizetype second = rtl::FindSqlWords(code, u"ORDER  BY", at + 1);
  ASSERT_GE(second, 0);
  EXPECT_EQ(code[second].start, sql.lastIndexOf(u"ORDER"));
  EXPECT_EQ(rtl::FindSqlWords(code, u"ORDER BY", second + 1), -1);
  EXPECT_EQ(rtl::FindSqlWords(code, u"WHERE"), -1);
  // A search without words finds nothing instead of matching at the start.
  EXPECT_EQ(rtl::FindSqlWords(code, u" "), -1);
}

// The client reads parameters without knowing the engine; the server reads them as its
// engine does. Both must find the same names.
class SharedParameters : public testing::TestWithParam<sqlcases::ParameterCase> {};

TEST_P(SharedParameters, AreTheSameOnEveryEngine) {
  // One list of names is expected from the three readings, so a text on which the engines differ
  // has no place in the table: "ARRAY[:A]" holds a parameter for Postgres, but SQLite takes the
  // brackets as a quoted name.
  for (const SqlEngine engine : {SqlEngine::Neutral, SqlEngine::Sqlite, SqlEngine::Postgres})
    EXPECT_EQ(rtl::SqlParameterNames(GetParam().sql, engine), GetParam().names)
        << EngineName(engine);
}

INSTANTIATE_TEST_SUITE_P(Table, SharedParameters, testing::ValuesIn(sqlcases::ParameterCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
