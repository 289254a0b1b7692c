/*
 * Checks the conversions from text to 32-bit integers, 64-bit integers and floating-point numbers,
 * and from integers to text. For each row the table tests call three styles together: the Try
 * form, which returns a flag and leaves its output alone on failure, the Def form, which returns
 * the given default, and the plain form, which throws EConvertError. Further tests check the error
 * messages, the range of the double overload and the overloads that read the process-wide
 * settings.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/FormatSettingsFixtures.h"
#include "platform/rtl/NumberConversions.h"

namespace {

using rtl::Extended;

// Serves both integer tables, so expected is 64 bits wide and the 32-bit test casts it down.
struct IntRow {
  const char* text;
  std::optional<qint64> expected;  // nullopt: not an integer of the type
};

std::ostream& operator<<(std::ostream& os, const IntRow& row) {
  os << "\"" << row.text << "\" -> ";
  return row.expected ? os << *row.expected : os << "fails";
}

// The runtime's integer rule: blanks only before, a sign, decimal or "$"/"0x" hexadecimal.
TEST(StrToInt, Texts) {
  // Hexadecimal fills the bit pattern: "$FFFFFFFF" sets all 32 bits and reads as -1, while the
  // decimal 2147483648 is out of range and "$100000000" needs a 33rd bit. Leading zeros do not
  // count towards the width. The sign stands before the prefix, so "-$10" is -16 and "$-5" fails.
  // A tab is no blank here.
  const IntRow rows[] = {
      {"0", 0},
      {"123", 123},
      {"007", 7},
      {"   42", 42},
      {"-17", -17},
      {"+17", 17},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483648LL},
      {"$FF", 255},
      {"0xff", 255},
      {"0X1a", 26},
      {"-$10", -16},
      {"$7FFFFFFF", 2147483647},
      {"$FFFFFFFF", -1},  // hexadecimal takes the full 32 bits
      {"$00000000000A", 10},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"42 ", std::nullopt},  // trailing blanks are not allowed
      {"\t42", std::nullopt},
      {"- 5", std::nullopt},
      {"+-5", std::nullopt},
      {"-", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"1,000", std::nullopt},
      {"12a", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"$-5", std::nullopt},
      {"$100000000", std::nullopt},
      {"$FG", std::nullopt},
  };
  for (const IntRow& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row));
    const QString text = QString::fromUtf8(row.text);
    // No row expects 12345 or -99, so finding one of them means an untouched output or the
    // default.
    int result = 12345;
    EXPECT_EQ(rtl::TryStrToInt(text, result), row.expected.has_value());
    EXPECT_EQ(rtl::StrToIntDef(text, -99), row.expected ? static_cast<int>(*row.expected) : -99);
    if (row.expected) {
      EXPECT_EQ(result, *row.expected);
      EXPECT_EQ(rtl::StrToInt(text), *row.expected);
    } else {
      EXPECT_EQ(result, 12345);  // untouched
      EXPECT_THROW(rtl::StrToInt(text), rtl::EConvertError);
    }
  }
}

TEST(StrToInt64, Texts) {
  // The wrap follows the width of the result: "$FFFFFFFF" is 4294967295 here and -1 in the 32-bit
  // table. The magnitude of the lowest value is one above the highest, so it cannot be gathered as
  // a positive qint64 and negated afterwards.
  const IntRow rows[] = {
      {"2147483648", 2147483648LL},
      {"-2147483649", -2147483649LL},
      {"9223372036854775807", std::numeric_limits<qint64>::max()},
      {"-9223372036854775808", std::numeric_limits<qint64>::min()},
      {"  $FFFFFFFF", 4294967295LL},
      {"$FFFFFFFFFFFFFFFF", -1},
      {"0x7fffffffffffffff", std::numeric_limits<qint64>::max()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"$10000000000000000", std::nullopt},
      {"12 ", std::nullopt},
      {"", std::nullopt},
  };
  for (const IntRow& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row));
    const QString text = QString::fromUtf8(row.text);
    qint64 result = 12345;
    EXPECT_EQ(rtl::TryStrToInt64(text, result), row.expected.has_value());
    EXPECT_EQ(rtl::StrToInt64Def(text, -99), row.expected.value_or(-99));
    if (row.expected) {
      EXPECT_EQ(result, *row.expected);
      EXPECT_EQ(rtl::StrToInt64(text), *row.expected);
    } else {
      EXPECT_EQ(result, 12345);
      EXPECT_THROW(rtl::StrToInt64(text), rtl::EConvertError);
    }
  }
}

TEST(StrToInt, ErrorNamesTheText) {
  // A try block instead of EXPECT_THROW gives access to the message, which has to quote the text
  // as passed, leading blank included. FAIL() leaves the test when nothing is thrown.
  try {
    rtl::StrToInt(QStringLiteral(" 12x"));
    FAIL() << "no exception";
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message().toStdString(), "' 12x' no es un valor entero válido");
  }
  try {
    rtl::StrToInt64(QStringLiteral("abc"));
    FAIL() << "no exception";
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message().toStdString(), "'abc' no es un valor entero válido");
  }
}

TEST(IntToStr, Decimal) {
  // 2147483648 does not fit an int, so writing -2147483648 directly would have a wider type and
  // could select another overload.
  EXPECT_EQ(rtl::IntToStr(-2147483647 - 1).toStdString(), "-2147483648");
  EXPECT_EQ(rtl::IntToStr(qint64{9000000000}).toStdString(), "9000000000");
}

struct FloatRow {
  const char* text;
  bool commaDecimal;                 // DecimalSeparator ',' and ThousandSeparator '.'
  std::optional<Extended> expected;  // nullopt: not a number
};

std::ostream& operator<<(std::ostream& os, const FloatRow& row) {
  os << "\"" << row.text << "\" with decimal '" << (row.commaDecimal ? ',' : '.') << "' -> ";
  return row.expected ? os << static_cast<double>(*row.expected) : os << "fails";
}

rtl::TFormatSettings Settings(bool commaDecimal) {
  rtl::TFormatSettings settings;
  // Both separators are set, so a row does not depend on their defaults or on the process-wide
  // settings.
  settings.DecimalSeparator = commaDecimal ? u',' : u'.';
  settings.ThousandSeparator = commaDecimal ? u'.' : u',';
  return settings;
}

TEST(StrToFloat, Texts) {
  // Blanks are allowed on both sides here, unlike in the integer texts. The expected values are
  // long double literals: 0.1L differs from 0.1, and 1e400L lies beyond a double's limit near
  // 1.8e308, so the table needs an Extended wider than double. Negative and positive zero compare
  // equal, so the "-0" row shows that the text is accepted, not which sign it keeps.
  const FloatRow rows[] = {
      {"1.5", false, 1.5L},
      {"  1.5  ", false, 1.5L},
      {"-2.25", false, -2.25L},
      {"+3", false, 3.0L},
      {".5", false, 0.5L},
      {"5.", false, 5.0L},
      {"0.1", false, 0.1L},  // read at extended precision, not as a double
      {"1e3", false, 1000.0L},
      {"1E+3", false, 1000.0L},
      {"2.5e-2", false, 2.5e-2L},
      {"1e400", false, 1e400L},
      {"-0", false, -0.0L},
      {"1,5", true, 1.5L},
      {"-1234,5E2", true, -123450.0L},
      {"", false, std::nullopt},
      {"   ", false, std::nullopt},
      {"1.2.3", false, std::nullopt},
      {"1e", false, std::nullopt},
      {"1e+", false, std::nullopt},
      {"e5", false, std::nullopt},
      {".", false, std::nullopt},
      {"-", false, std::nullopt},
      {"abc", false, std::nullopt},
      {"1.5x", false, std::nullopt},
      {"1 5", false, std::nullopt},
      {"1,000.5", false, std::nullopt},  // no thousands separators
      {"1,5", false, std::nullopt},
      {"1.5", true, std::nullopt},  // only the settings' decimal separator
      {"1.000,5", true, std::nullopt},
      {"0x10", false, std::nullopt},
      {"$10", false, std::nullopt},
      {"INF", false, std::nullopt},
      {"NAN", false, std::nullopt},
      {"1e99999", false, std::nullopt},  // beyond the extended range
  };
  for (const FloatRow& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row));
    const QString text = QString::fromUtf8(row.text);
    const rtl::TFormatSettings settings = Settings(row.commaDecimal);
    Extended result = 42;
    EXPECT_EQ(rtl::TryStrToFloat(text, result, settings), row.expected.has_value());
    EXPECT_EQ(rtl::StrToFloatDef(text, -7, settings), row.expected.value_or(-7));
    if (row.expected) {
      // Exact comparison: the parser has to give the same value as the compiler does for the
      // literal.
      EXPECT_EQ(result, *row.expected);
      EXPECT_EQ(rtl::StrToFloat(text, settings), *row.expected);
    } else {
      EXPECT_EQ(result, 42);
      EXPECT_THROW(rtl::StrToFloat(text, settings), rtl::EConvertError);
    }
  }
}

TEST(StrToFloat, ErrorAndDoubleRange) {
  try {
    rtl::StrToFloat(QStringLiteral("1.2.3"), Settings(false));
    FAIL() << "no exception";
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message().toStdString(), "'1.2.3' no es un valor de punto flotante válido");
  }
  // A double cannot hold what an extended can.
  double narrow = 3;
  // The type of the output picks the overload and with it the range: the same "1e400" is read into
  // an Extended in the table above.
  EXPECT_FALSE(rtl::TryStrToFloat(QStringLiteral("1e400"), narrow, Settings(false)));
  EXPECT_EQ(narrow, 3);
  EXPECT_TRUE(rtl::TryStrToFloat(QStringLiteral("0,1"), narrow, Settings(true)));
  EXPECT_EQ(narrow, 0.1);
}

// The plain overloads use the process-wide settings as they are now.
class NumberConversionsProcessSettings : public ::testing::Test {
 protected:
  // Spans the whole test body, during which the shared separator changes twice.
  testsupport::ScopedFormatSettings restore_;
};

TEST_F(NumberConversionsProcessSettings, PlainOverloads) {
  rtl::FormatSettings().DecimalSeparator = u',';
  EXPECT_EQ(rtl::StrToFloat(QStringLiteral("2,5")), 2.5L);
  EXPECT_EQ(rtl::StrToFloatDef(QStringLiteral("2.5"), 9), 9.0L);
  // Changing the separator between calls shows that it is read on each call: "2.5" gave the
  // default a moment ago and now reads as 2.5.
  rtl::FormatSettings().DecimalSeparator = u'.';
  Extended result = 0;
  EXPECT_TRUE(rtl::TryStrToFloat(QStringLiteral("2.5"), result));
  EXPECT_EQ(result, 2.5L);
}

}  // namespace
