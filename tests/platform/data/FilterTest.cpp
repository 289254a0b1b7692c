/*
 * Tests row filtering at two levels. The dataset tests give a five-row MemoryDataSet a filter
 * text, switch filtering on and check which rows remain, or which error a bad text raises and that
 * the earlier filter survives it. The expression tests call FilterExpression::Parse directly and
 * evaluate the result with Matches, which takes field values from a callback, so very long texts
 * and 64-bit limits need no dataset.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/data/DataSet.h"
#include "platform/data/FilterExpression.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/data/MemoryDataSet.h"

namespace {

using namespace data;
using datatest::MemoryDataSet;

struct FilterCase {
  // The generator lambda at the end of the suite turns this into the test's name suffix, so it
  // must be unique there and hold only letters, digits or underscores.
  const char* name;
  const char* filter;
  // Bit flags, with 0 for the defaults: text compares case-sensitively and a trailing star in an
  // equality matches a prefix. So 'P*' keeps rows 1 and 5 but not the lower-case perales in row 2;
  // under foNoPartialCompare the star is an ordinary character and no row matches.
  TFilterOptions options;
  std::vector<int> cods;  // rows that pass, by COD
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name << ": " << c.filter; }

class Filters : public ::testing::TestWithParam<FilterCase> {};

// A row stays only when the expression is true, not when it is unknown. Row 4 has no name, so
// NOMBRE = 'perales' is unknown there, NOT leaves it unknown, and the expected rows are 1, 3 and
// 5.
TEST_P(Filters, LeaveTheRowsThatPass) {
  const FilterCase& c = GetParam();
  MemoryDataSet ds(5);
  ds.Open();
  ds.SetFilterOptions(c.options);
  ds.SetFilter(c.filter);
  ds.SetFiltered(true);
  std::vector<int> cods;
  for (ds.First(); !ds.Eof(); ds.Next()) cods.push_back(ds.FieldByName("COD")->AsInteger());
  EXPECT_EQ(cods, c.cods);
  EXPECT_EQ(ds.RecordCount(), int(c.cods.size()));
}

// Rows: 1 Pérez 10.5 | 2 perales 20 | 3 Gómez (no date) -3.25 | 4 (no name) 0 | 5 PEÑA 100
INSTANTIATE_TEST_SUITE_P(
    Expressions, Filters,
    ::testing::Values(
        FilterCase{"Greater", "cod > 2", 0, {3, 4, 5}},
        FilterCase{"EqualsText", "NOMBRE = 'perales'", 0, {2}},
        FilterCase{"EqualsTextCaseInsensitive", "NOMBRE = 'PERALES'", foCaseInsensitive, {2}},
        FilterCase{"NotEqualLeavesNullsOut", "NOMBRE <> 'perales'", 0, {1, 3, 5}},
        FilterCase{"StarIsAPrefix", "NOMBRE = 'P*'", 0, {1, 5}},
        FilterCase{"StarLiteralWithoutPartialCompare", "NOMBRE = 'P*'", foNoPartialCompare, {}},
        FilterCase{"AndOrParentheses", "(COD = 1 OR COD = 5) AND VALOR > 50", 0, {5}},
        FilterCase{"Not", "NOT (COD <= 3)", 0, {4, 5}},
        FilterCase{"NotOfUnknownStaysOut", "NOT (NOMBRE = 'perales')", 0, {1, 3, 5}},
        FilterCase{"IsNull", "NOMBRE IS NULL", 0, {4}},
        FilterCase{"IsNotNull", "FECHA IS NOT NULL", 0, {1, 2, 4, 5}},
        FilterCase{"NegativeNumbers", "VALOR < -1", 0, {3}},
        FilterCase{"FieldAgainstField", "VALOR > COD", 0, {1, 2, 5}},
        FilterCase{"Arithmetic", "VALOR * 2 >= 40", 0, {2, 5}},
        FilterCase{"Like", "NOMBRE LIKE '%e%'", 0, {1, 2, 3}},
        FilterCase{"LikeCaseInsensitive", "NOMBRE LIKE 'pe%'", foCaseInsensitive, {2, 5}},
        FilterCase{"In", "COD IN (2, 4, 9)", 0, {2, 4}},
        FilterCase{"Upper", "UPPER(NOMBRE) = 'PERALES'", 0, {2}},
        FilterCase{"DateLiteralInShortFormat", "FECHA >= '10/12/2025'", 0, {2, 4, 5}},
        FilterCase{"DateLiteralIso", "FECHA > '2025-12-10'", 0, {4, 5}},
        FilterCase{"DateLiteralIsoWithMilliseconds", "FECHA = '2025-12-09 12:00:00.000'", 0, {1}},
        FilterCase{"DateLiteralIsoWithT", "FECHA < '2025-12-12T06:00:01'", 0, {1, 2, 4}},
        FilterCase{"ImpossibleIsoDateIsUnknown", "FECHA <> '2025-02-30'", 0, {}},
        FilterCase{"QuotedQuote", "NOMBRE = 'O''Hara'", 0, {}},
        FilterCase{"BracketedName", "[COD] = 3", 0, {3}},
        FilterCase{"EmptyFilterPassesAll", "  ", 0, {1, 2, 3, 4, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Filter, BadTextIsRefusedAndTheOldFilterStays) {
  MemoryDataSet ds(5);
  ds.Open();
  ds.SetFilter("COD > 3");
  ds.SetFiltered(true);
  try {
    // The right operand is missing, so SetFilter has to throw; the checks after the catch then
    // prove that the old text and its two visible rows, 4 and 5, are unchanged.
    ds.SetFilter("COD > ");
    FAIL() << "no error";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_TRUE(e.Message().startsWith("QryPrueba: Error en la expresión del filtro: "))
        << e.Message().toStdString();
  }
  EXPECT_EQ(ds.Filter(), "COD > 3");
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_THROW(ds.SetFilter("NO_EXISTE = 1"), rtl::EDatabaseError);
}

TEST(Filter, OnFilterRecordSeesTheCandidateRowInFilterState) {
  MemoryDataSet ds(5);
  ds.Open();
  bool filterState = true;
  ds.SetOnFilterRecord([&](TDataSet& d, bool& accept) {
    // Accumulated with &&, so a single call in another state leaves it false for good.
    filterState = filterState && d.State() == dsFilter;
    accept = d.FieldByName("COD")->AsInteger() % 2 == 1;
  });
  ds.SetFilter("COD > 1");
  ds.SetFiltered(true);
  EXPECT_EQ(ds.RecordCount(), 2) << "3 and 5: both the expression and the handler";
  EXPECT_TRUE(filterState);
  EXPECT_EQ(ds.State(), dsBrowse);
}

TEST(Filter, APostedRowThatNoLongerPassesLeavesTheView) {
  MemoryDataSet ds(5);
  ds.Open();
  ds.SetFilter("VALOR > 0");
  ds.SetFiltered(true);
  // Rows 1, 2 and 5 have a positive VALOR. The cursor is on row 1, so the edit below changes 10.5
  // to -1 and pushes the current row itself out of the view.
  ASSERT_EQ(ds.RecordCount(), 3);
  ds.Edit();
  ds.FieldByName("VALOR")->SetAsFloat(-1);
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), 2);
  // With its row gone, the cursor must land on the next one that passes.
  EXPECT_EQ(ds.FieldByName("COD")->AsInteger(), 2);
  // Switching the filter off shows all five again, so the edited row was hidden, not deleted.
  ds.SetFiltered(false);
  EXPECT_EQ(ds.RecordCount(), 5);
}

// Filters longer or deeper than any typed by hand. Nesting (parentheses, NOT, unary minus,
// function calls) is refused past FilterExpression::kMaxNesting levels; a chain at one level
// has no limit and is evaluated without recursion. Each text is `prefix`, `head` `count`
// times, `middle`, `tail` `count` times, `suffix`.
enum class Outcome { Passes, Fails, Refused };

struct LongCase {
  const char* name;
  const char* prefix;
  const char* head;
  int count;
  const char* middle;
  const char* tail;
  const char* suffix;
  Outcome outcome;
};

void PrintTo(const LongCase& c, std::ostream* os) { *os << c.name; }

// With head "(", count 2, middle "1 = 1" and tail ")" this yields ((1 = 1)). An empty tail repeats
// only the left side: head "1 + " twice before "1 = 3" yields 1 + 1 + 1 = 3.
QString LongText(const LongCase& c) {
  return QString::fromUtf8(c.prefix) + QString::fromUtf8(c.head).repeated(c.count) +
         QString::fromUtf8(c.middle) + QString::fromUtf8(c.tail).repeated(c.count) +
         QString::fromUtf8(c.suffix);
}

class LongFilters : public ::testing::TestWithParam<LongCase> {};

TEST_P(LongFilters, AreReadOrRefusedWithoutRunningDeep) {
  const LongCase& c = GetParam();
  const QString text = LongText(c);
  std::unique_ptr<FilterExpression> e;
  try {
    e = FilterExpression::Parse(text);
  } catch (const FilterSyntaxError& error) {
    // A refusal is right only if the case expected one, and the message must name the nesting
    // limit, so a different syntax error in a mistyped case is caught.
    EXPECT_EQ(c.outcome, Outcome::Refused) << error.what();
    EXPECT_TRUE(error.Message().startsWith(
        QStringLiteral("la expresión anida más de %1 niveles").arg(FilterExpression::kMaxNesting)))
        << error.what();
    return;
  }
  ASSERT_NE(c.outcome, Outcome::Refused);
  // Every field reads as 1 whatever its index, so COD = 1 holds and COD = 2 does not.
  const auto cod = [](int) { return QVariant(1); };
  EXPECT_EQ(e->Matches(cod, {}), c.outcome == Outcome::Passes);
}

// The counts are written for a limit of 100 and must change with kMaxNesting. One repeated unit
// can add several levels: "(NOT -" adds three, so 34 of them make 102. At the limit parity decides
// the result: 99 NOTs turn a true comparison false, while 100 minus signs cancel out. In the AND,
// OR and IN chains the deciding term comes last, so evaluation has to reach the end.
INSTANTIATE_TEST_SUITE_P(
    Depth, LongFilters,
    ::testing::Values(
        LongCase{"Parentheses20000", "", "(", 20000, "1 = 1", ")", "", Outcome::Refused},
        LongCase{"ParenthesesAtTheLimit", "", "(", 100, "1 = 1", ")", "", Outcome::Passes},
        LongCase{"ParenthesesPastTheLimit", "", "(", 101, "1 = 1", ")", "", Outcome::Refused},
        LongCase{"Nots50000", "", "NOT ", 50000, "1 = 1", "", "", Outcome::Refused},
        LongCase{"NotsAtTheLimit", "", "NOT ", 99, "1 = 1", "", "", Outcome::Fails},
        LongCase{"UnaryMinuses100000", "", "-", 100000, "1 = 1", "", "", Outcome::Refused},
        LongCase{"UnaryMinusesAtTheLimit", "", "-", 100, "1 = 1", "", "", Outcome::Passes},
        LongCase{"Functions20000", "", "UPPER(", 20000, "'a'", ")", " = 'A'", Outcome::Refused},
        LongCase{"MixedPastTheLimit", "", "(NOT -", 34, "1", ")", "", Outcome::Refused},
        LongCase{"Sum200000", "", "1 + ", 199999, "1 = 200000", "", "", Outcome::Passes},
        LongCase{"Product100000", "", "1 * ", 100000, "1 = 1", "", "", Outcome::Passes},
        LongCase{"Ands100000", "", "COD = 1 AND ", 100000, "COD = 2", "", "", Outcome::Fails},
        LongCase{"Ors100000", "", "COD = 2 OR ", 100000, "COD = 1", "", "", Outcome::Passes},
        LongCase{"TextJoin100000", "", "'abcdefghij' + ", 100000, "'x' LIKE 'abc%x'", "", "",
                 Outcome::Passes},
        LongCase{"InList100000", "COD IN (", "2, ", 100000, "1)", "", "", Outcome::Passes},
        LongCase{"DeepInsideALongChain", "", "COD = 2 OR ", 1000, "((((COD = 1))))", "", "",
                 Outcome::Passes}),
    [](const auto& info) { return std::string(info.param.name); });

// Every cut of a filter reads or is refused with FilterSyntaxError, never anything else.
TEST(Filter, EveryPrefixIsReadOrRefused) {
  const QString full = QStringLiteral(
      "NOT (UPPER([NOM EMPL]) LIKE 'P%' OR COD IN (1, -2.5e3, NULL)) AND FECHA >= '2025-12-10' "
      "AND (VALOR * -(2 + COD) / 3 <> 'x''y' OR VALOR IS NOT NULL) AND NOMBRE NOT LIKE \"a\"");
  // The upper bound is inclusive, so both the empty text and the complete filter are parsed.
  // Another exception type would escape the catch and fail the test.
  for (qsizetype n = 0; n <= full.size(); ++n) {
    try {
      FilterExpression::Parse(full.left(n));
    } catch (const FilterSyntaxError&) {
    }
  }
  // Each field is listed once, in order of first appearance and without brackets: COD and VALOR
  // occur twice in the text, and the function name UPPER is left out.
  EXPECT_EQ(FilterExpression::Parse(full)->FieldNames(),
            QStringList({"NOM EMPL", "COD", "FECHA", "VALOR", "NOMBRE"}));
}

TEST(Filter, TooDeepATextIsRefusedInSpanishAndTheOldFilterStays) {
  MemoryDataSet ds(5);
  ds.Open();
  ds.SetFilter("COD > 3");
  ds.SetFiltered(true);
  try {
    // The first 100 parentheses are accepted and the next is refused, which is why the message
    // gives position 101, counted from 1.
    ds.SetFilter(QString("(").repeated(20000) + "COD = 1" + QString(")").repeated(20000));
    FAIL() << "no error";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_EQ(e.Message(),
              "QryPrueba: Error en la expresión del filtro: la expresión anida más de 100 "
              "niveles de paréntesis, NOT, signos o funciones en la posición 101")
        << e.Message().toStdString();
  }
  EXPECT_EQ(ds.Filter(), "COD > 3");
  EXPECT_EQ(ds.RecordCount(), 2);
}

// A filter built from a list the clerk picked: hundreds of ORs.
TEST(Filter, HundredsOfOrsFilterTheDataset) {
  MemoryDataSet ds(5);
  ds.Open();
  QStringList terms;
  // These 500 terms match none of the rows, whose codes run from 1 to 5, so only the two terms
  // added next can let rows 2 and 5 through.
  for (int cod = 100; cod < 600; ++cod) terms << QStringLiteral("COD = %1").arg(cod);
  terms << "COD = 2" << "NOMBRE = 'PEÑA'";
  ds.SetFilter(terms.join(" OR "));
  ds.SetFiltered(true);
  std::vector<int> cods;
  for (ds.First(); !ds.Eof(); ds.Next()) cods.push_back(ds.FieldByName("COD")->AsInteger());
  EXPECT_EQ(cods, (std::vector<int>{2, 5}));
}

// Integer arithmetic is exact in the 64-bit range, gives the nearest double past it, and never
// wraps. MAX and MIN are the 64-bit limits, BIG is 2^53 + 1, U the largest unsigned 64-bit
// value and D the double 1e300.
struct ArithmeticCase {
  const char* name;
  const char* filter;
  bool passes;
};

void PrintTo(const ArithmeticCase& c, std::ostream* os) { *os << c.name << ": " << c.filter; }

class Arithmetic : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(Arithmetic, IsExactAndChecked) {
  const ArithmeticCase& c = GetParam();
  const auto e = FilterExpression::Parse(QString::fromUtf8(c.filter));
  const QStringList names = e->FieldNames();
  // Matches asks for a field by its position in FieldNames, so the index is turned back into a
  // name here.
  const auto value = [&](int i) -> QVariant {
    const QString& n = names[i];
    if (n == "MAX") return std::numeric_limits<qint64>::max();
    if (n == "MIN") return std::numeric_limits<qint64>::min();
    // As a double this would round to 9007199254740992, so a detour through floating point would
    // change the result.
    if (n == "BIG") return qint64(9007199254740993);
    if (n == "U") return std::numeric_limits<quint64>::max();
    if (n == "D") return 1e300;
    return QVariant();
  };
  EXPECT_EQ(e->Matches(value, {}), c.passes);
}

// Several cases turn on how doubles round. 9223372036854775807.0 becomes 2^63, one above MAX, so
// the comparison must not convert MAX to a double first. MIN - 4096 can be held exactly, whereas
// MIN - 1 would round back to MIN and the less-than would fail. In 'a' + 1 + 2 the left sum is
// already text, so 2 is appended and not added to 1.
INSTANTIATE_TEST_SUITE_P(
    Integers, Arithmetic,
    ::testing::Values(
        ArithmeticCase{"LiteralsAbove2To53", "9007199254740993 > 9007199254740992", true},
        ArithmeticCase{"SumAbove2To53", "9007199254740992 + 1 = 9007199254740993", true},
        ArithmeticCase{"FieldPlusZero", "BIG + 0 <> 9007199254740992", true},
        ArithmeticCase{"ProductAbove2To53", "3 * 3002399751580331 = 9007199254740993", true},
        ArithmeticCase{"WholeQuotientStaysExact", "BIG / 1 = 9007199254740993", true},
        ArithmeticCase{"OtherQuotientIsReal", "7 / 2 = 3.5", true},
        ArithmeticCase{"IntegerBesideDouble", "9007199254740993 > 9007199254740992.0", true},
        ArithmeticCase{"MaxBelowTwoTo63", "MAX < 9223372036854775807.0", true},
        ArithmeticCase{"TextNumberExact", "'9007199254740993' = 9007199254740992", false},
        ArithmeticCase{"NegatedMin", "-MIN > 0", true},
        ArithmeticCase{"NegatedMinIsTwoTo63", "-MIN = 9223372036854775808", true},
        ArithmeticCase{"MinOverMinusOne", "MIN / -1 > MAX", true},
        ArithmeticCase{"MinRemainderFree", "MIN / 2 = -4611686018427387904", true},
        ArithmeticCase{"SumPastMax", "MAX + 1 > MAX", true},
        ArithmeticCase{"TwiceMax", "MAX + MAX > 0", true},
        ArithmeticCase{"DifferencePastMin", "MIN - 4096 < MIN", true},
        ArithmeticCase{"ProductPastMax", "MAX * 2 > MAX", true},
        ArithmeticCase{"MinTimesMinusOne", "MIN * -1 > 0", true},
        ArithmeticCase{"UnsignedAboveMax", "U > MAX", true},
        ArithmeticCase{"DoublePastEveryInteger", "D * D > MAX", true},
        ArithmeticCase{"IntegerByZeroIsNull", "(1 / 0) IS NULL", true},
        ArithmeticCase{"DoubleByZeroIsNull", "(D / 0.0) IS NULL", true},
        ArithmeticCase{"DoubleMinus", "- -5 = 5", true},
        ArithmeticCase{"ConcatenationLeftToRight", "'a' + 1 + 2 = 'a12'", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
