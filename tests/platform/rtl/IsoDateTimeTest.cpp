/*
 * Checks the conversion of date-time values to ISO text and back. A parameterized test decodes
 * each text through the UTF-16 and the Latin-1 overload, which have to agree, and encodes an
 * accepted value again to compare it with the expected text. Two further tests check that written
 * texts sort in time order and that values outside the range are refused with an exception.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <limits>
#include <ostream>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IsoDateTime.h"

namespace {

using rtl::DecodeIsoDateTime;
using rtl::EncodeDateTime;
using rtl::EncodeIsoDateTime;

// A text and what it reads as: `written` is the text the value is written back as, null
// when the text is refused.
struct IsoCase {
  // Becomes part of the test name, so it has to be unique in the table and made of letters, digits
  // and underscores.
  const char* name;
  const char* text;
  rtl::TDateTime value;
  const char* written;
};
std::ostream& operator<<(std::ostream& os, const IsoCase& c) { return os << c.name; }

// Preset in both outputs before decoding. It is not zero, so a decoder that cleared its output on
// refusal would fail the check.
constexpr rtl::TDateTime kUntouched = 123.0;

rtl::TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return EncodeDateTime(y, mo, d, h, mi, s, ms);
}

class IsoTexts : public ::testing::TestWithParam<IsoCase> {};

// SQLite keeps dates as this text, so it decides what a typed date literal matches and how
// rows sort: a written form reads back to the same value and is written the same again;
// hand-written values come in a few more shapes; anything else must not turn into a date.
TEST_P(IsoTexts, ReadAndWrittenBack) {
  const IsoCase& c = GetParam();
  const QByteArray bytes(c.text);
  rtl::TDateTime wide = kUntouched, narrow = kUntouched;
  const bool okWide = DecodeIsoDateTime(QString::fromUtf8(bytes), wide);
  // The Latin-1 view holds the raw UTF-8 bytes, so a full-width digit is one character for the
  // first overload and three for this one; both have to refuse it.
  const bool okNarrow = DecodeIsoDateTime(QLatin1StringView(bytes), narrow);
  EXPECT_EQ(okWide, okNarrow);
  if (!c.written) {
    EXPECT_FALSE(okWide);
    EXPECT_EQ(wide.Days(), kUntouched.Days());
    EXPECT_EQ(narrow.Days(), kUntouched.Days());
    return;
  }
  // Stops here when the text was refused, since the values below would still be the preset ones.
  ASSERT_TRUE(okWide);
  // The day numbers are compared exactly, with no tolerance, so decoding has to reach the very
  // value that EncodeDateTime or EncodeTime gives.
  EXPECT_EQ(wide.Days(), c.value.Days());
  EXPECT_EQ(narrow.Days(), c.value.Days());
  EXPECT_EQ(EncodeIsoDateTime(wide), QString::fromUtf8(c.written));
}

INSTANTIATE_TEST_SUITE_P(
    Iso, IsoTexts,
    ::testing::Values(
        // The forms written.
        IsoCase{"midnight", "2026-12-22", At(2026, 12, 22), "2026-12-22"},
        IsoCase{"seconds", "2026-12-22 10:15:00", At(2026, 12, 22, 10, 15), "2026-12-22 10:15:00"},
        IsoCase{"milliseconds", "2026-12-22 10:15:00.250", At(2026, 12, 22, 10, 15, 0, 250),
                "2026-12-22 10:15:00.250"},
        IsoCase{"one_ms_before_midnight", "2026-12-31 23:59:59.999",
                At(2026, 12, 31, 23, 59, 59, 999), "2026-12-31 23:59:59.999"},
        IsoCase{"before_1899", "1850-03-01 06:00:00", At(1850, 3, 1, 6), "1850-03-01 06:00:00"},
        IsoCase{"year_one", "0001-01-01", At(1, 1, 1), "0001-01-01"},
        IsoCase{"last_moment", "9999-12-31 23:59:59.999", At(9999, 12, 31, 23, 59, 59, 999),
                "9999-12-31 23:59:59.999"},
        IsoCase{"leap_day", "2024-02-29", At(2024, 2, 29), "2024-02-29"},
        // Further forms read.
        IsoCase{"t_separator", "2026-12-22T10:15:00", At(2026, 12, 22, 10, 15),
                "2026-12-22 10:15:00"},
        IsoCase{"no_seconds", "2026-12-22 10:15", At(2026, 12, 22, 10, 15), "2026-12-22 10:15:00"},
        IsoCase{"tenths", "2026-12-22 10:15:00.5", At(2026, 12, 22, 10, 15, 0, 500),
                "2026-12-22 10:15:00.500"},
        IsoCase{"microseconds_dropped", "2026-12-22 10:15:00.250999",
                At(2026, 12, 22, 10, 15, 0, 250), "2026-12-22 10:15:00.250"},
        IsoCase{"nine_fraction_digits", "2026-12-22 23:59:59.999999999",
                At(2026, 12, 22, 23, 59, 59, 999), "2026-12-22 23:59:59.999"},
        IsoCase{"zero_time", "2026-12-22 00:00:00.000", At(2026, 12, 22), "2026-12-22"},
        IsoCase{"time_only", "10:15:30", rtl::EncodeTime(10, 15, 30, 0), "1899-12-30 10:15:30"},
        IsoCase{"blanks_around", " 2026-12-22\t", At(2026, 12, 22), "2026-12-22"},
        // Refused.
        IsoCase{"day_month_year", "22/12/2026", 0, nullptr},
        IsoCase{"slashes", "2026/12/22", 0, nullptr},
        IsoCase{"one_digit_parts", "2026-1-5", 0, nullptr},
        IsoCase{"impossible_day", "2026-02-30", 0, nullptr},
        IsoCase{"not_a_leap_year", "2025-02-29", 0, nullptr},
        IsoCase{"month_13", "2026-13-01", 0, nullptr},
        IsoCase{"month_0", "2026-00-10", 0, nullptr},
        IsoCase{"day_0", "2026-01-00", 0, nullptr},
        IsoCase{"year_0", "0000-12-31", 0, nullptr},
        IsoCase{"five_digit_year", "10000-01-01", 0, nullptr},
        IsoCase{"negative_year", "-2026-01-01", 0, nullptr},
        IsoCase{"hour_24", "2026-12-22 24:00", 0, nullptr},
        IsoCase{"minute_60", "10:60", 0, nullptr},
        IsoCase{"leap_second", "2026-12-31 23:59:60", 0, nullptr},
        IsoCase{"trailing_text", "2026-12-22 x", 0, nullptr},
        IsoCase{"trailing_letter", "2026-12-22X", 0, nullptr},
        IsoCase{"lower_case_t", "2026-12-22t10:15", 0, nullptr},
        IsoCase{"two_blanks", "2026-12-22  10:15", 0, nullptr},
        IsoCase{"utc_mark", "2026-12-22T10:15:00Z", 0, nullptr},
        IsoCase{"time_zone", "2026-12-22T10:15:00+01:00", 0, nullptr},
        IsoCase{"point_without_digits", "2026-12-22 10:15:00.", 0, nullptr},
        IsoCase{"ten_fraction_digits", "2026-12-22 10:15:00.1234567890", 0, nullptr},
        IsoCase{"comma_fraction", "10:15:00,5", 0, nullptr},
        IsoCase{"fraction_without_seconds", "10:15.5", 0, nullptr},
        IsoCase{"wide_digits", "２０２６-12-22", 0, nullptr},
        IsoCase{"date_cut_short", "2026-12-2", 0, nullptr},
        IsoCase{"time_cut_short", "2026-12-22 10:1", 0, nullptr},
        IsoCase{"blanks", "   ", 0, nullptr},
        IsoCase{"empty", "", 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Text order is time order, so ORDER BY and BETWEEN on the stored text are right.
TEST(Iso, TextOrderIsTimeOrder) {
  // "2026-01-09" is a prefix of "2026-01-09 00:00:01" and so sorts first, and the two-digit parts
  // put "2026-01-10" before "2026-10-01".
  const rtl::TDateTime values[] = {At(2026, 1, 9), At(2026, 1, 9, 0, 0, 1),
                                   At(2026, 1, 9, 0, 0, 1, 5), At(2026, 1, 10), At(2026, 10, 1)};
  for (size_t i = 1; i < std::size(values); ++i) {
    // QString compares by code unit, not by locale, which matches a bytewise order for this ASCII
    // text.
    EXPECT_LT(EncodeIsoDateTime(values[i - 1]), EncodeIsoDateTime(values[i])) << i;
  }
}

TEST(Iso, ValuesOutsideTheYearsOneTo9999AreRefused) {
  // Day 0 is 1899-12-30, so -693594 is the day before 0001-01-01 and 2958466 is 10000-01-01, one
  // step past each end. NaN compares false with either bound, so a range check has to be written
  // to catch it.
  for (const double days :
       {1e12, -1e12, -693594.0, 2958466.0, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(EncodeIsoDateTime(days), rtl::EConvertError) << days;
  }
}

}  // namespace
