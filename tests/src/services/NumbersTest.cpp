/*
 * Pins down how the number services round amounts and turn them into text, mostly through tables
 * of cases run by one parameterized test each. The rounding functions differ in how they treat
 * halves and negative amounts, so results cannot be carried over from one to another. Formatting
 * and reading text depend on the process-wide rtl::FormatSettings(). Tests that change it first
 * create a ScopedFormatSettings, and the assignment has to come before the call under test.
 */
#include <gtest/gtest.h>

#include <QVariant>
#include <QVariantList>
#include <ostream>
#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "src/services/NumberFormatting.h"
#include "src/services/NumberRounding.h"
#include "tests/support/FormatSettingsFixtures.h"

namespace {

using namespace services;
using rtl::Extended;

// ---- rounding ----

struct ValueCase {
  const char* name;
  Extended amount;
  qint32 unit;
  // The type also admits values outside its named modes; two rows use 7 and -1 that way.
  TTipoRedondeo mode;
  Extended expected;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class RoundingToAUnit : public ::testing::TestWithParam<ValueCase> {};

// For a positive amount the quotient by the unit is rounded and multiplied back: 1234 / 100 is
// 12.34, which gives 1200 in normal mode and 1300 upwards.
TEST_P(RoundingToAUnit, KeepsExactMultiplesAndNegativeAmounts) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(RedondearValor(c.amount, c.unit, c.mode), c.expected);
}

// 1250 becomes 1300 in normal mode, where rounding to even would give 1200. Negative amounts come
// back unchanged in the three modes, even though -1250 is no multiple of 100. A mode outside the
// known ones also returns the amount as it came: 1250 stays 1250. With 1234567.89 and a unit of
// 1000 the quotient 1234.56789 goes up to 1235, hence 1235000.
INSTANTIATE_TEST_SUITE_P(
    Rows, RoundingToAUnit,
    ::testing::Values(ValueCase{"normal_down", 1234, 100, trNormal, 1200},
                      ValueCase{"up", 1234, 100, trPorArriba, 1300},
                      ValueCase{"down", 1234, 100, trPorAbajo, 1200},
                      ValueCase{"normal_half_up", 1250, 100, trNormal, 1300},
                      ValueCase{"up_keeps_an_exact_multiple", 1200, 100, trPorArriba, 1200},
                      ValueCase{"negative_normal", -1250, 100, trNormal, -1250},
                      ValueCase{"negative_up", -1250, 100, trPorArriba, -1250},
                      ValueCase{"negative_down", -1250, 100, trPorAbajo, -1250},
                      ValueCase{"thousands", 1234567.89L, 1000, trPorArriba, 1235000},
                      ValueCase{"unknown_mode_keeps_the_amount", 1250, 100, TTipoRedondeo(7),
                                1250},
                      ValueCase{"negative_mode_keeps_the_amount", 1275, 100, TTipoRedondeo(-1),
                                1275}),
    [](const auto& info) { return std::string(info.param.name); });

// A number over zero and zero over zero are different floating-point errors, and each has its own
// exception class. The plain TEST can share the name because the parameterized suite is registered
// as Rows/RoundingToAUnit.
TEST(RoundingToAUnit, AZeroUnitFailsAsAFloatingPointDivision) {
  EXPECT_THROW(RedondearValor(1234, 0, trNormal), rtl::EZeroDivide);
  EXPECT_THROW(RedondearValor(0, 0, trNormal), rtl::EInvalidOp);
}

struct PowerCase {
  const char* name;
  Extended number;
  // The exponent of ten: 2 rounds to hundreds, 0 to whole units and -2 to cents.
  qint16 power;
  Extended expected;
};

void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.name; }

class RoundingToAPowerOfTen : public ::testing::TestWithParam<PowerCase> {};

TEST_P(RoundingToAPowerOfTen, RoundsHalvesUpAndTruncatesNegatives) {
  const PowerCase& c = GetParam();
  EXPECT_EQ(RedondearFloat(c.number, c.power), c.expected);
}

// 1250 / 100 is 12.5 and goes up to 13, while -1250 gives -12.5 and ends at -12, towards zero. In
// the last row the single-precision divisor lifts 1234.5 to about 1234.50003, which rounds to
// 1235; multiplied back by the same divisor it falls slightly short of 12.35, so the expected
// value is built in the same way.
INSTANTIATE_TEST_SUITE_P(
    Rows, RoundingToAPowerOfTen,
    ::testing::Values(PowerCase{"half_up", 1250, 2, 1300}, PowerCase{"below_half", 1249, 2, 1200},
                      PowerCase{"negative_truncates", -1250, 2, -1200},
                      PowerCase{"units", 0.5L, 0, 1},
                      // The power is single precision: 0.01 is 0.00999999977648258...
                      PowerCase{"cents_in_single_precision", 12.345L, -2, 1235 * Extended(0.01f)}),
    [](const auto& info) { return std::string(info.param.name); });

struct CentsCase {
  const char* name;
  Extended amount;
  int cents;  // the result in cents
};

void PrintTo(const CentsCase& c, std::ostream* os) { *os << c.name; }

class RoundingToCents : public ::testing::TestWithParam<CentsCase> {};

TEST_P(RoundingToCents, RaisesTheCentFromAboveFourAndAHalfTenths) {
  const CentsCase& c = GetParam();
  // The expected value is divided in Extended, because a double literal such as 12.35 need not
  // equal the Extended result exactly.
  EXPECT_EQ(RedondearVenez(c.amount), Extended(c.cents) / 100);
}

// A positive cent goes up earlier than at one half: 12.3446 is 1234.46 cents and gives 1235, while
// 12.3444 is 1234.44 and gives 1234. The double nearest to 1.2345 lies just below it, so it stays
// at 123. Negative amounts follow the ordinary half instead: -12.345 gives -1235, but -12.3449, at
// 1234.49 cents, stays at -1234.
INSTANTIATE_TEST_SUITE_P(Rows, RoundingToCents,
                         ::testing::Values(CentsCase{"above_half_tenth", 12.3446, 1235},
                                           CentsCase{"high_tenth", 12.3449, 1235},
                                           CentsCase{"low_tenth", 12.3444, 1234},
                                           CentsCase{"double_just_above", 1.2346, 124},
                                           CentsCase{"double_just_below", 1.2345, 123},
                                           CentsCase{"carries_into_the_units", 5.999, 600},
                                           CentsCase{"whole_amount", 7, 700},
                                           CentsCase{"negative_half_from_a_double", -12.345, -1235},
                                           CentsCase{"negative_half_extended", -12.345L, -1235},
                                           CentsCase{"negative_below_half", -12.3449, -1234}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- formatting ----

struct FixedCase {
  const char* name;
  Extended number;
  const char* separator;
  // The digits to round to, not a guaranteed width: a fraction of zero is written as a single 0.
  qint16 decimals;
  const char* expected;
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }

class FixedDecimals : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedDecimals, JoinTheIntegerAndTheFractionWithTheSeparator) {
  const FixedCase& c = GetParam();
  EXPECT_EQ(FormatearNumero(c.number, c.separator, c.decimals), c.expected);
}

// The fraction keeps its leading zeros, so 12.05 does not turn into 12.5. Rounding may carry into
// the integer part: 12.999 with two decimals becomes 13 with no fraction and reads "13,0". The
// minus sign follows the rounded value, so -0.999 gives "-1.0" but -0.001 gives "0.0".
INSTANTIATE_TEST_SUITE_P(
    Rows, FixedDecimals,
    ::testing::Values(FixedCase{"comma_two_decimals", 12.5, ",", 2, "12,50"},
                      FixedCase{"leading_zero_decimal", 12.05, ".", 2, "12.05"},
                      FixedCase{"zero_fraction_keeps_one_digit", 12, ".", 2, "12.0"},
                      FixedCase{"empty_separator", 12.7, "", 1, "127"},
                      FixedCase{"rounded_decimals", 3.14159, ".", 3, "3.142"},
                      FixedCase{"small_fraction", 0.07, ".", 3, "0.070"},
                      FixedCase{"fraction_carries_into_the_integer", 12.999, ",", 2, "13,0"},
                      FixedCase{"negative", -12.5, ",", 2, "-12,50"},
                      FixedCase{"negative_carry", -0.999, ".", 2, "-1.0"},
                      FixedCase{"tiny_negative_is_zero", -0.001, ".", 2, "0.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The comma settings are in force on purpose, as a decimal comma would separate two values in an
// SQL statement. No grouping appears either, and a large value such as 1e20 switches to exponent
// form.
TEST(SqlNumbers, UseAPointWhateverTheLocale) {
  testsupport::ScopedFormatSettings restore;
  rtl::FormatSettings() = testsupport::CommaSettings();
  EXPECT_EQ(FStFormatearFlotante(12.5), "12.5");
  EXPECT_EQ(FStFormatearFlotante(-1234567.125L), "-1234567.125");
  EXPECT_EQ(FStFormatearFlotante(1e20L), "1E20");
  EXPECT_EQ(FStFormatearFlotante(0.1), "0.1");
}

// The number is written with the pattern and the text is read back, so the pattern decides the
// rounding: "0" turns 2.5 into 3, away from zero. The loop shows that the result does not depend
// on the decimal separator.
TEST(PatternNumbers, ReadBackAsThePatternRoundsThem) {
  testsupport::ScopedFormatSettings restore;
  for (const auto& settings : {testsupport::DotSettings(), testsupport::CommaSettings()}) {
    rtl::FormatSettings() = settings;
    EXPECT_EQ(FormatearFloat("0.00", 12.345), 12.35L);
    EXPECT_EQ(FormatearFloat("0", 2.5), 3);
    EXPECT_EQ(FormatearFloat("0.0", -0.05), -0.1L);
  }
  // The loop leaves the comma settings in force. Grouping marks and literal text can be written
  // but not read back as a number, so such patterns throw.
  EXPECT_THROW(FormatearFloat("#,##0.00", 1234.5), rtl::EConvertError);
  EXPECT_THROW(FormatearFloat("0 \"pesos\"", 12), rtl::EConvertError);
}

struct NumberTestCase {
  const char* name;
  QVariant value;
  bool comma;  // read under a locale with the decimal comma
  bool expected;
};

void PrintTo(const NumberTestCase& c, std::ostream* os) { *os << c.name; }

class NumberTest : public ::testing::TestWithParam<NumberTestCase> {};

TEST_P(NumberTest, IsWhetherTheVariantReadsAsADouble) {
  const NumberTestCase& c = GetParam();
  testsupport::ScopedFormatSettings restore;
  // Text is judged under the current settings: "12.5" is a number with the decimal point and not
  // with the decimal comma.
  rtl::FormatSettings() = c.comma ? testsupport::CommaSettings() : testsupport::DotSettings();
  EXPECT_EQ(EsNumero(c.value), c.expected);
}

// Null is no number although Unassigned is one, so the two empty states cannot be swapped.
// Booleans and dates count because they convert to a double; an array does not.
INSTANTIATE_TEST_SUITE_P(
    Rows, NumberTest,
    ::testing::Values(
        NumberTestCase{"null", rtl::Null(), false, false},
        NumberTestCase{"unassigned", rtl::Unassigned(), false, true},
        NumberTestCase{"letters", QVariant(QString("12a")), false, false},
        NumberTestCase{"point_text", QVariant(QString("12.5")), false, true},
        NumberTestCase{"comma_text", QVariant(QString("12,5")), true, true},
        NumberTestCase{"point_text_in_comma_locale", QVariant(QString("12.5")), true, false},
        NumberTestCase{"integer", QVariant(7), false, true},
        NumberTestCase{"boolean", QVariant(true), false, true},
        NumberTestCase{"date", QVariant::fromValue(rtl::TDateTime(45000.25)), false, true},
        NumberTestCase{"array", QVariant(QVariantList{1, 2}), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Text that reads as a number is converted first, so "2.5" gives "2.50". Otherwise the default
// goes through the same pattern: "abc" gives "7.00", not "7". A grouping pattern works here,
// unlike in FormatearFloat, because the result stays text.
TEST(PatternWithDefault, WritesTheDefaultForWhatIsNoNumber) {
  testsupport::ScopedFormatSettings restore;
  rtl::FormatSettings() = testsupport::DotSettings();
  EXPECT_EQ(FormatFloatDef("0.00", QVariant(3.14159), 7), "3.14");
  EXPECT_EQ(FormatFloatDef("0.00", QVariant(QString("2.5")), 7), "2.50");
  EXPECT_EQ(FormatFloatDef("0.00", QVariant(QString("abc")), 7), "7.00");
  EXPECT_EQ(FormatFloatDef("#,##0", rtl::Null(), 1234567), "1,234,567");
}

}  // namespace
