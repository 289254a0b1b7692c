/*
 * Checks three small pure functions with tables of cases: splitting a phrase into words, fitting a
 * text to a length and intersecting two ranges. Each suite passes one row to its function and
 * compares the whole result, so rows do not depend on each other.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <ostream>
#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variants.h"
#include "src/services/RangeIntersection.h"
#include "src/services/TextHelpers.h"

namespace {

using namespace services;

struct WordsCase {
  const char* name;
  const char* phrase;
  QStringList expected;
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.name; }

class Words : public ::testing::TestWithParam<WordsCase> {};

// Only the blank separates words; a tab stays part of the word it touches. A word made up solely
// of control characters counts as empty, so "a \t\r b" gives just a and b.
TEST_P(Words, AreSplitAtBlanksWithoutEmptyOnes) {
  EXPECT_EQ(SepararPalabras(GetParam().phrase), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Words,
    ::testing::Values(WordsCase{"blanks_only", "    ", {}}, WordsCase{"empty", "", {}},
                      WordsCase{
                          "three_blanks_between", "NOMINA   QUINCENAL", {"NOMINA", "QUINCENAL"}},
                      WordsCase{"blanks_around", "  uno dos ", {"uno", "dos"}},
                      WordsCase{"tab_stays_inside_its_word", "a\tb c", {"a\tb", "c"}},
                      WordsCase{"word_of_control_characters_dropped", "a \t\r b", {"a", "b"}},
                      WordsCase{"tab_kept_at_the_end", "fin\t", {"fin\t"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LengthCase {
  const char* name;
  qint16 length;
  const char* text;
  // For truncation 'D' cuts on the right and 'I' on the left: 123 at length 2 gives 12 or 23. For
  // justification 'D' puts the fill in front and 'I' after: at length 5, 00123 or 123 with two
  // blanks.
  char truncation, fill, justification;
  const char* expected;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class FittedLength : public ::testing::TestWithParam<LengthCase> {};

// The letters are case-sensitive, and an unknown one gives an empty text, but only when it is
// needed: a text that already fits comes back unchanged even with 'X'. A negative length gives an
// empty text.
TEST_P(FittedLength, TruncatesOrFillsOnTheChosenSide) {
  const LengthCase& c = GetParam();
  EXPECT_EQ(CorregirLongitud(c.length, c.text, c.truncation, c.fill, c.justification), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FittedLength,
    ::testing::Values(LengthCase{"fill_in_front", 5, "123", 'D', '0', 'D', "00123"},
                      LengthCase{"fill_after", 5, "123", 'D', ' ', 'I', "123  "},
                      LengthCase{"keep_the_last", 2, "123", 'I', '0', 'D', "23"},
                      LengthCase{"keep_the_first", 2, "123", 'D', '0', 'D', "12"},
                      LengthCase{"same_length_unchanged", 3, "123", 'X', '0', 'X', "123"},
                      LengthCase{"lower_case_truncation", 2, "123", 'd', '0', 'D', ""},
                      LengthCase{"lower_case_justification", 5, "123", 'D', '0', 'i', ""},
                      LengthCase{"negative_length", -1, "123", 'D', '0', 'D', ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct RangeCase {
  const char* name;
  QVariant left1, right1, left2, right2;
  QVariant lower, upper;  // Null, Null: no intersection
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class Ranges : public ::testing::TestWithParam<RangeCase> {};

// The result runs from the larger left end to the smaller right end. For 1..2 and 3..4 that would
// be 3..2, so both ends are Null; 1..3 and 3..4 share the single value 3.
TEST_P(Ranges, IntersectByTheVariantsOwnOrder) {
  const RangeCase& c = GetParam();
  const TArrayVar got = IntersecRangNum(c.left1, c.right1, c.left2, c.right2);
  for (int i = 0; i < 2; ++i) {
    const QVariant& want = i == 0 ? c.lower : c.upper;
    // Null is tested by its state, so the check does not rest on how QVariant compares null
    // values.
    if (rtl::VarIsNull(want)) {
      EXPECT_TRUE(rtl::VarIsNull(got[i])) << i;
    } else {
      EXPECT_EQ(got[i], want) << i;
    }
  }
}

const QVariant kNull = rtl::Null();

// In numbers_not_text_order, comparing as text would put 9 above 10 and 100 below 20 and give
// 9..100 instead of 10..20. A single Null end makes both results Null.
INSTANTIATE_TEST_SUITE_P(
    Rows, Ranges,
    ::testing::Values(RangeCase{"overlapping", 1, 5, 3, 9, 3, 5},
                      RangeCase{"disjoint", 1, 2, 3, 4, kNull, kNull},
                      RangeCase{"touching", 1, 3, 3, 4, 3, 3},
                      RangeCase{"inside", 0, 100, 20, 30, 20, 30},
                      RangeCase{"mixed_number_types", 1.5, 10, 2, 7.25, 2, 7.25},
                      RangeCase{"numbers_not_text_order", 9, 100, 10, 20, 10, 20},
                      RangeCase{"texts", QString("A"), QString("M"), QString("F"), QString("Z"),
                                QString("F"), QString("M")},
                      RangeCase{"dates", QDate(2024, 1, 1), QDate(2024, 6, 30), QDate(2024, 3, 1),
                                QDate(2024, 12, 31), QDate(2024, 3, 1), QDate(2024, 6, 30)},
                      RangeCase{"null_end", 1, kNull, 3, 9, kNull, kNull}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
