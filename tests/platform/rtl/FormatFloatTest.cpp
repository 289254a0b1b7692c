/*
 * Checks the text that rtl::FormatFloat, FloatToStr and FloatToStrF give for a number. Each table
 * test loops over rows of input and expected text, puts the printed row in the trace so that a
 * failure names its case, and compares the result as a std::string. Rows pick their separators
 * through an enum that SettingsFor turns into fixture settings. The last test writes to the
 * process-wide settings instead and calls the overloads that take none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/FormatSettingsFixtures.h"

namespace {

using rtl::Extended;

using testsupport::CommaSettings;
using testsupport::DotSettings;

enum class Separators { Dot, Comma };

rtl::TFormatSettings SettingsFor(Separators separators) {
  return separators == Separators::Dot ? DotSettings() : CommaSettings();
}

// Gives a sample number instead of a word, so a trace shows both separators at once.
const char* Name(Separators separators) {
  return separators == Separators::Dot ? "1,234.5" : "1.234,5";
}

struct PatternRow {
  const char* format;
  Extended value;
  const char* expected;
  Separators separators = Separators::Dot;
};

// PrintToString finds this by argument-dependent lookup, so it has to stay in the namespace of the
// row type. The value prints with the stream's six digits, 1234567.891 as 1.23457e+06, while the
// comparison uses it in full.
std::ostream& operator<<(std::ostream& os, const PatternRow& row) {
  return os << "FormatFloat(\"" << row.format << "\", " << static_cast<double>(row.value)
            << ") under " << Name(row.separators) << " -> \"" << row.expected << "\"";
}

const Extended kInf = std::numeric_limits<Extended>::infinity();
const Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

// Every pattern feature the reports and exports use, with the runtime's results.
TEST(FormatFloat, Patterns) {
  // The second section serves negatives and brings its own sign, so -1234 gives "(1,234.00)"; when
  // that section is empty, the first one is used with a minus. The section is chosen on the
  // rounded value: -0.001 at two decimals is zero and gives "cero". Rounding also comes before
  // grouping, so 999.995 gains a digit and a comma. In "00.0E+0" two integer digits are kept,
  // which makes 1234 into 12.34 times ten squared and then "12.3E+2".
  const PatternRow rows[] = {
      {"0", 1234, "1234"},
      {"0", -1234, "-1234"},
      {"0", 0.5, "1"},
      {"0", -0.5, "-1"},
      {"0", 2.5, "3"},  // half away from zero, not to even
      {"0", 0, "0"},
      {"0.00", 1234, "1234.00"},
      {"0.00", 0.5, "0.50"},
      {"#.##", 1234, "1234"},
      {"#.##", 0.5, ".5"},
      {"#.##", 0, ""},
      {"#,##0.00", 1234, "1,234.00"},
      {"#,##0.00", -1234, "-1,234.00"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00;(#,##0.00)", -1234, "(1,234.00)"},
      {"#,##0.00;(#,##0.00)", 0.5, "0.50"},
      {"#,##0.00;;Zero", 0, "Zero"},
      {"#,##0.00;;Zero", -1234, "-1,234.00"},
      {"0.000E+00", 1234, "1.234E+03"},
      {"0.000E+00", -1234, "-1.234E+03"},
      {"0.000E+00", 0.5, "5.000E-01"},
      {"0.000E+00", 0, "0.000E+00"},
      {"#.###E-0", 1234, "1.234E3"},
      {"#.###E-0", 0.5, "5E-1"},
      {"#.###E-0", 0, "0E0"},
      {"00#", 7, "007"},
      {"00#", 42, "042"},
      {"00#", 1234, "1234"},
      {"#,###.##", 1234.5, "1,234.5"},
      {"#,###.##", 0.25, ".25"},
      {"$#,##0", 1234, "$1,234"},
      {"$#,##0", -1234, "-$1,234"},
      {"0 'pesos'", 12, "12 pesos"},
      {"0 \"pesos\"", -12, "-12 pesos"},
      // Rounding on the 15-digit decimal form, not on the binary noise.
      {"0.00", 2.675, "2.68"},
      {"0.00", 1.005, "1.01"},
      {"#,##0.00", 999.995, "1,000.00"},
      {"0.000E+00", 9.9996, "1.000E+01"},
      // Values that round to zero are zero, never "-0".
      {"0.00", -0.001, "0.00"},
      {"#,##0.00;(#,##0.00)", -0.001, "0.00"},
      {"0.00;(0.00);'cero'", -0.001, "cero"},
      {"0.00;(0.00);'cero'", 0.001, "cero"},
      // Grouping over many digits; the commas' place and count do not matter.
      {"#,##0", 1234567890123.0, "1,234,567,890,123"},
      {"#,##0.00", -9876543210.5, "-9,876,543,210.50"},
      {"0,", 1234567, "1,234,567"},
      {"#,,#0", 1234, "1,234"},
      {"#,##0", 999, "999"},
      // Integer digits beyond the placeholders go before the first one (or the point).
      {".00", 12.5, "12.50"},
      {".00", 0.5, ".50"},
      {"0.0#", 1.5, "1.5"},
      {"0.0#", 1.25, "1.25"},
      {"0.0#", 1, "1.0"},
      {"0.00.0", 1.5, "1.500"},  // later points are ignored
      // E- writes only the minus; E+ always the sign; the zeros are minimum digits.
      {"0.00E-00", 0.000123, "1.23E-04"},
      {"0.00E-00", 12300, "1.23E04"},
      {"0.00e+0000", 0.000123, "1.23e-0004"},
      {"00.0E+0", 1234, "12.3E+2"},
      {"0.00E+00", 1e20, "1.00E+20"},
      // Quoted semicolons do not split sections.
      {"0 'a;b';(0) \"c;d\"", 5, "5 a;b"},
      {"0 'a;b';(0) \"c;d\"", -5, "(5) c;d"},
      {"'E+0' 0", 5, "E+0 5"},
      // General format: an empty pattern, or more than 18 integer digits.
      {"", 12.5, "12.5"},
      {"#,##0.00", 1e20, "1E20"},
      {"0.00", kInf, "INF"},
      {"0.00", -kInf, "-INF"},
      {"0.00", kNaN, "NAN"},
      // The settings' separators.
      {"#,##0.00", 1234567.891, "1.234.567,89", Separators::Comma},
      {"#,##0.00;(#,##0.00)", -1234.5, "(1.234,50)", Separators::Comma},
      {"0.000E+00", 1234, "1,234E+03", Separators::Comma},
      {"#.##", 0.5, ",5", Separators::Comma},
      {"", 12.5, "12,5", Separators::Comma},
  };
  for (const PatternRow& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row));
    // EXPECT lets the loop go on after a mismatch, so one run reports each failing row.
    EXPECT_EQ(
        rtl::FormatFloat(QString::fromUtf8(row.format), row.value, SettingsFor(row.separators))
            .toStdString(),
        row.expected);
  }
}

// One value with its text under both settings; the two differ in the decimal separator alone, as
// this format does not group: 1234567.891 gives "1234567,891".
struct GeneralRow {
  Extended value;
  const char* dot;
  const char* comma;
};

std::ostream& operator<<(std::ostream& os, const GeneralRow& row) {
  return os << "FloatToStr(" << static_cast<double>(row.value) << ") -> \"" << row.dot << "\" / \""
            << row.comma << "\"";
}

// Fifteen significant digits are kept: 0.1 + 0.2 is 0.30000000000000004 as a double and gives
// "0.3". Fifteen integer digits still print plainly, a sixteenth brings the exponent form, so 1e15
// gives "1E15". On the small side 0.0001 is plain and 0.00001 is "1E-5". A negative zero loses its
// sign.
TEST(FloatToStr, GeneralFormat) {
  const GeneralRow rows[] = {
      {12.5, "12.5", "12,5"},
      {0.1 + 0.2, "0.3", "0,3"},
      {1e20, "1E20", "1E20"},
      {1.5e-5, "1.5E-5", "1,5E-5"},
      {-0.0, "0", "0"},
      {0, "0", "0"},
      {-2.5, "-2.5", "-2,5"},
      {123456789012345.0, "123456789012345", "123456789012345"},
      {1e15, "1E15", "1E15"},
      {-1.25e300, "-1.25E300", "-1,25E300"},
      {0.0001, "0.0001", "0,0001"},
      {0.00001, "1E-5", "1E-5"},
      {1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
      {2.0 / 3.0, "0.666666666666667", "0,666666666666667"},
      {1234567.891, "1234567.891", "1234567,891"},
      {kInf, "INF", "INF"},
      {kNaN, "NAN", "NAN"},
  };
  for (const GeneralRow& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row));
    EXPECT_EQ(rtl::FloatToStr(row.value, DotSettings()).toStdString(), row.dot);
    EXPECT_EQ(rtl::FloatToStr(row.value, CommaSettings()).toStdString(), row.comma);
  }
}

// precision is the number of significant digits. digits is the number of decimals in ffFixed and
// ffNumber, but in ffGeneral the least number of exponent digits: 1e-7 with 3 gives "1E-007".
struct FormatRow {
  Extended value;
  rtl::FloatFormat format;
  int precision;
  int digits;
  const char* expected;
  Separators separators = Separators::Dot;
};

std::ostream& operator<<(std::ostream& os, const FormatRow& row) {
  return os << "FloatToStrF(" << static_cast<double>(row.value) << ", format "
            << static_cast<int>(row.format) << ", " << row.precision << ", " << row.digits
            << ") under " << Name(row.separators) << " -> \"" << row.expected << "\"";
}

TEST(FloatToStrF, Formats) {
  using enum rtl::FloatFormat;
  // Rounding to the precision turns 1234.5678 at 4 into 1235, and the two decimals are then filled
  // with zeros. 12345678 has eight integer digits, more than its precision of 4, so ffFixed gives
  // way to the exponent form.
  const FormatRow rows[] = {
      {1234.5678, ffFixed, 15, 2, "1234.57"},
      {1234.5678, ffFixed, 4, 2, "1235.00"},  // precision rounds first
      {1234.5678, ffNumber, 15, 2, "1,234.57"},
      {1234.5678, ffNumber, 15, 2, "1.234,57", Separators::Comma},
      {-1234567.0, ffNumber, 15, 0, "-1,234,567"},
      {0.5, ffFixed, 15, 0, "1"},
      {0.004, ffFixed, 15, 2, "0.00"},
      {-0.001, ffFixed, 15, 2, "0.00"},
      {-12.345, ffFixed, 15, 1, "-12.3"},
      {12345678.0, ffFixed, 4, 2, "1.235E7"},  // too many integer digits: general
      {1234.5, ffGeneral, 3, 0, "1.23E3"},
      {1234.5, ffGeneral, 15, 0, "1234.5"},
      {2.5, ffGeneral, 1, 0, "3"},
      {1e20, ffGeneral, 15, 2, "1E20"},
      {1e-7, ffGeneral, 15, 3, "1E-007"},
      {0.1, ffGeneral, 18, 0, "0.100000000000000006"},  // the double's own digits
      {kInf, ffFixed, 15, 2, "INF"},
  };
  for (const FormatRow& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row));
    EXPECT_EQ(rtl::FloatToStrF(row.value, row.format, row.precision, row.digits,
                               SettingsFor(row.separators))
                  .toStdString(),
              row.expected);
  }
}

// The overloads without settings follow the process-wide settings as they are now.
class FormatFloatProcessSettings : public ::testing::Test {
 protected:
  // Lives as long as the fixture: it is made before the test body changes the shared settings and
  // destroyed after it, also when a check fails.
  testsupport::ScopedFormatSettings restore_;
};

TEST_F(FormatFloatProcessSettings, PlainOverloadsReadTheCurrentSettings) {
  // FormatSettings() gives access to the shared settings, so these writes reach the calls below.
  // Both separators are set because "1.234,50" needs both.
  rtl::FormatSettings().DecimalSeparator = u',';
  rtl::FormatSettings().ThousandSeparator = u'.';
  EXPECT_EQ(rtl::FormatFloat(QStringLiteral("#,##0.00"), 1234.5).toStdString(), "1.234,50");
  EXPECT_EQ(rtl::FloatToStr(12.5).toStdString(), "12,5");
  EXPECT_EQ(rtl::FloatToStrF(1234.5, rtl::ffNumber, 15, 1).toStdString(), "1.234,5");
}

}  // namespace
