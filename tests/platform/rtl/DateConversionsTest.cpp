/*
 * Runs text through the rtl parsers for dates, times and date-times against tables of accepted and
 * refused input. A row names a settings variant, which Make builds, and the Parse fixture pins the
 * clock so that a missing or two-digit year has a fixed answer. The test body picks the functions
 * by Kind, then requires the Try, Def and throwing forms to agree on one value or on the refusal.
 * The last test covers the overloads without settings, which read process-wide state that has to
 * be set up before they are called.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "platform/rtl/DateConversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/FormatSettingsFixtures.h"
#include "tests/support/TestClock.h"

namespace {

enum class Kind { kDate, kTime, kDateTime };

// Settings a row reads with: the defaults (dd/mm/yyyy) unless named otherwise.
enum class Settings {
  kDMY,
  kMDY,
  kYMD,
  kDashes,
  kQuotedMDY,
  kDotTime,
  kShortMarkers,
  kWindow0,
  kWindow10
};

rtl::TFormatSettings Make(Settings which) {
  rtl::TFormatSettings s;
  switch (which) {
    case Settings::kDMY:
      break;
    case Settings::kMDY:
      s.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
      break;
    case Settings::kYMD:
      s.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
      break;
    case Settings::kDashes:
      s.ShortDateFormat = QStringLiteral("dd-mm-yyyy");
      s.DateSeparator = u'-';
      break;
    case Settings::kQuotedMDY:
      // The quoted word begins with a d. A search for the field order that looked inside quotes
      // would find the day first, and 12/13/2024 would be refused as month 13 instead of read as
      // 13 December.
      s.ShortDateFormat = QStringLiteral("'día' mm/dd/yyyy");
      break;
    case Settings::kDotTime:
      // The decimal separator moves as well, since a dot can't both divide the fields and open the
      // fraction: 10.30.15,5 is 10:30:15 and 500 ms.
      s.TimeSeparator = u'.';
      s.DecimalSeparator = u',';
      break;
    case Settings::kShortMarkers:
      // These markers are prefixes of am and pm. In "10:30 am" a match on the a alone would leave
      // an m over, so the longer marker has to win.
      s.TimeAMString = QStringLiteral("a");
      s.TimePMString = QStringLiteral("p");
      break;
    case Settings::kWindow0:
      // With 2025 on the clock, 0 puts 99 in 2099. The 10 below starts the hundred years at 2025 -
      // 10 = 2015, so 15 is 2015 and 14 wraps to 2114.
      s.TwoDigitYearCenturyWindow = 0;
      break;
    case Settings::kWindow10:
      s.TwoDigitYearCenturyWindow = 10;
      break;
  }
  return s;
}

struct Stamp {
  int year, month, day, hour, minute, second, msec;
};

struct ParseRow {
  const char* name;
  Kind kind;
  Settings settings;
  const char* text;
  // When false, stamp is left zeroed and the test returns before reading it.
  bool valid;
  Stamp stamp;  // For a time alone, the date fields are those of day zero.
};

std::ostream& operator<<(std::ostream& os, const ParseRow& r) { return os << r.name; }

ParseRow Ok(const char* name, Kind kind, Settings settings, const char* text, Stamp stamp) {
  return {name, kind, settings, text, true, stamp};
}

ParseRow Bad(const char* name, Kind kind, Settings settings, const char* text) {
  return {name, kind, settings, text, false, {}};
}

// Now is 2025-06-15 (not the machine's year), so two-digit years fall in 1975-2074.
class Parse : public testing::TestWithParam<ParseRow> {
 protected:
  testsupport::ScopedClock clock_{
      std::make_shared<testsupport::FixedClock>(rtl::EncodeDateTime(2025, 6, 15, 10, 0, 0, 0))};
};

TEST_P(Parse, ReadsLikeTheRuntime) {
  const ParseRow& row = GetParam();
  const rtl::TFormatSettings settings = Make(row.settings);
  const QString text = QString::fromUtf8(row.text);
  // No row expects this value, so finding it again shows that a failed Try left its output alone
  // and that Def returned its argument.
  const double fallback = -7.5;
  rtl::TDateTime tried = fallback;
  bool ok = false;
  double def = 0;
  const char* message = nullptr;
  // Held back as a lambda because the throwing form runs inside the try block for refused rows and
  // outside it for accepted ones. It captures by reference, so text and settings have to outlive
  // it, as they do here.
  std::function<rtl::TDateTime()> strTo;
  switch (row.kind) {
    case Kind::kDate:
      ok = rtl::TryStrToDate(text, tried, settings);
      def = rtl::StrToDateDef(text, fallback, settings);
      strTo = [&] { return rtl::StrToDate(text, settings); };
      message = "'%1' no es una fecha válida";
      break;
    case Kind::kTime:
      ok = rtl::TryStrToTime(text, tried, settings);
      // No Def form is called for times; def is derived from the Try result so that the checks
      // shared by the three kinds still apply.
      def = ok ? tried.Days() : fallback;
      strTo = [&] { return rtl::StrToTime(text, settings); };
      message = "'%1' no es una hora válida";
      break;
    case Kind::kDateTime:
      ok = rtl::TryStrToDateTime(text, tried, settings);
      def = rtl::StrToDateTimeDef(text, fallback, settings);
      strTo = [&] { return rtl::StrToDateTime(text, settings); };
      message = "'%1' no es una fecha y hora válida";
      break;
  }
  // Has to be fatal: going on after a mismatch would compare a meaningless stamp or let strTo
  // throw out of the test.
  ASSERT_EQ(ok, row.valid);
  if (!row.valid) {
    EXPECT_DOUBLE_EQ(tried, fallback);
    EXPECT_DOUBLE_EQ(def, fallback);
    try {
      strTo();
      ADD_FAILURE() << "no exception";
    } catch (const rtl::EConvertError& e) {
      // The message quotes the text as it was passed, outer blanks included, so the blank row
      // expects three spaces between the quotes.
      EXPECT_EQ(e.Message(), QString::fromUtf8(message).arg(text));
    }
    return;
  }
  const Stamp& s = row.stamp;
  // A time is encoded alone, as a fraction of a day: 10:30 is 0.4375. The other kinds need the
  // date too, because before day zero the fraction is subtracted: 29/12/1899 06:00 is -1.25.
  const double expected =
      row.kind == Kind::kTime
          ? rtl::EncodeTime(s.hour, s.minute, s.second, s.msec).Days()
          : rtl::EncodeDateTime(s.year, s.month, s.day, s.hour, s.minute, s.second, s.msec).Days();
  EXPECT_DOUBLE_EQ(tried, expected);
  EXPECT_DOUBLE_EQ(def, expected);
  EXPECT_DOUBLE_EQ(strTo(), expected);
}

constexpr Kind D = Kind::kDate;
constexpr Kind T = Kind::kTime;
constexpr Kind DT = Kind::kDateTime;
constexpr Stamp Day(int y, int m, int d) { return {y, m, d, 0, 0, 0, 0}; }
constexpr Stamp At(int h, int n, int s = 0, int z = 0) { return {1899, 12, 30, h, n, s, z}; }

// Blanks and tabs may surround a date but not split it. A day takes at most two digits and a year
// at most four; four digits are literal, so 0024 is year 24 while 24 goes through the window. With
// two numbers the year is the missing one, also under yyyy/mm/dd. The names returned by the lambda
// must be unique here and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Dates, Parse,
    testing::Values(
        Ok("dmy", D, Settings::kDMY, "31/01/2024", Day(2024, 1, 31)),
        Ok("dmy_without_zeros", D, Settings::kDMY, "1/2/2024", Day(2024, 2, 1)),
        Ok("blanks_around", D, Settings::kDMY, "  05/06/2024 \t", Day(2024, 6, 5)),
        Ok("missing_year_is_the_clocks", D, Settings::kDMY, "5/6", Day(2025, 6, 5)),
        Ok("two_digit_year", D, Settings::kDMY, "5/6/24", Day(2024, 6, 5)),
        Ok("window_last_year", D, Settings::kDMY, "5/6/74", Day(2074, 6, 5)),
        Ok("window_first_year", D, Settings::kDMY, "5/6/75", Day(1975, 6, 5)),
        Ok("window_99", D, Settings::kDMY, "5/6/99", Day(1999, 6, 5)),
        Ok("one_digit_year", D, Settings::kDMY, "5/6/0", Day(2000, 6, 5)),
        Ok("four_digits_are_literal", D, Settings::kDMY, "5/6/0024", Day(24, 6, 5)),
        Ok("no_window_is_this_century", D, Settings::kWindow0, "5/6/99", Day(2099, 6, 5)),
        Ok("window_10_before_pivot", D, Settings::kWindow10, "5/6/14", Day(2114, 6, 5)),
        Ok("window_10_at_pivot", D, Settings::kWindow10, "5/6/15", Day(2015, 6, 5)),
        Ok("mdy", D, Settings::kMDY, "12/13/2024", Day(2024, 12, 13)),
        Ok("mdy_missing_year", D, Settings::kMDY, "2/1", Day(2025, 2, 1)),
        Ok("ymd", D, Settings::kYMD, "2024/12/13", Day(2024, 12, 13)),
        Ok("ymd_two_digit_year", D, Settings::kYMD, "24/12/13", Day(2024, 12, 13)),
        Ok("ymd_missing_year", D, Settings::kYMD, "12/13", Day(2025, 12, 13)),
        Ok("order_skips_quoted_text", D, Settings::kQuotedMDY, "12/13/2024", Day(2024, 12, 13)),
        Ok("dash_separator", D, Settings::kDashes, "31-01-2024", Day(2024, 1, 31)),
        Bad("slash_under_dash_separator", D, Settings::kDashes, "31/01/2024"),
        Bad("feb_31", D, Settings::kDMY, "31/02/2024"),
        Bad("feb_29_not_leap", D, Settings::kDMY, "29/02/2023"),
        Bad("empty", D, Settings::kDMY, ""), Bad("blank", D, Settings::kDMY, "   "),
        Bad("letters", D, Settings::kDMY, "abc"),
        Bad("month_13_under_dmy", D, Settings::kDMY, "12/13/2024"),
        Bad("day_first_under_mdy", D, Settings::kMDY, "13/12/2024"),
        Bad("digits_only", D, Settings::kDMY, "20240131"),
        Bad("one_number", D, Settings::kDMY, "31"),
        Bad("four_numbers", D, Settings::kDMY, "1/2/2024/5"),
        Bad("trailing_separator", D, Settings::kDMY, "1/2/"),
        Bad("leading_separator", D, Settings::kDMY, "/1/2024"),
        Bad("blank_inside", D, Settings::kDMY, "1 /2/2024"),
        Bad("three_digit_day", D, Settings::kDMY, "031/1/2024"),
        Bad("five_digit_year", D, Settings::kDMY, "1/1/02024"),
        Bad("signed", D, Settings::kDMY, "-1/2/2024"),
        Bad("time_after_date", D, Settings::kDMY, "1/2/2024 10:00")),
    [](const auto& info) { return std::string(info.param.name); });

// With a marker the hour must lie in 1 to 12, so 0:30 am and 13:00 pm are refused; 12 becomes 0
// for am and stays 12 for pm. The fraction is decimal, not a count: .5 is 500 ms and .025 is 25
// ms, with three digits at most.
INSTANTIATE_TEST_SUITE_P(
    Times, Parse,
    testing::Values(
        Ok("hours_minutes", T, Settings::kDMY, "10:30", At(10, 30)),
        Ok("with_seconds", T, Settings::kDMY, " 10:30:15 ", At(10, 30, 15)),
        Ok("hour_only", T, Settings::kDMY, "9", At(9, 0)),
        Ok("fraction_of_a_second", T, Settings::kDMY, "10:30:15.5", At(10, 30, 15, 500)),
        Ok("milliseconds", T, Settings::kDMY, "10:30:15.025", At(10, 30, 15, 25)),
        Ok("pm", T, Settings::kDMY, "10:30 PM", At(22, 30)),
        Ok("pm_lower_without_blank", T, Settings::kDMY, "10:30pm", At(22, 30)),
        Ok("settings_pm_string", T, Settings::kDMY, "10:30 p.m.", At(22, 30)),
        Ok("settings_am_string_any_case", T, Settings::kDMY, "10:30:05 A.M.", At(10, 30, 5)),
        Ok("twelve_am_is_midnight", T, Settings::kDMY, "12:15 am", At(0, 15)),
        Ok("twelve_pm_is_noon", T, Settings::kDMY, "12:15 pm", At(12, 15)),
        Ok("end_of_day", T, Settings::kDMY, "24:00", {1899, 12, 30, 24, 0, 0, 0}),
        Ok("short_marker_pm", T, Settings::kShortMarkers, "10:30 p", At(22, 30)),
        Ok("longer_marker_wins", T, Settings::kShortMarkers, "10:30 am", At(10, 30)),
        Ok("dot_separator", T, Settings::kDotTime, "10.30.15,5", At(10, 30, 15, 500)),
        Bad("hour_25", T, Settings::kDMY, "25:00"), Bad("minute_60", T, Settings::kDMY, "10:60"),
        Bad("second_60", T, Settings::kDMY, "10:30:60"),
        Bad("zero_hour_with_am", T, Settings::kDMY, "0:30 am"),
        Bad("thirteen_with_pm", T, Settings::kDMY, "13:00 pm"), Bad("empty", T, Settings::kDMY, ""),
        Bad("letters", T, Settings::kDMY, "abc"),
        Bad("dangling_separator", T, Settings::kDMY, "10:"),
        Bad("double_separator", T, Settings::kDMY, "10::30"),
        Bad("unknown_marker", T, Settings::kDMY, "10:30 xm"),
        Bad("four_fraction_digits", T, Settings::kDMY, "10:30:15.1234"),
        Bad("blank_inside", T, Settings::kDMY, "10 30"),
        Bad("colon_under_dot_separator", T, Settings::kDotTime, "10:30")),
    [](const auto& info) { return std::string(info.param.name); });

// At least one blank must divide date and time, and either part may stand alone. 24:00 carries
// into the next day before the time is applied: 28/12/1899 24:00 is the 29th, not the 27th that
// subtracting a whole day would give.
INSTANTIATE_TEST_SUITE_P(
    DateTimes, Parse,
    testing::Values(
        Ok("date_and_time", DT, Settings::kDMY, "31/01/2024 10:30", {2024, 1, 31, 10, 30, 0, 0}),
        Ok("date_alone_is_midnight", DT, Settings::kDMY, "31/01/2024", Day(2024, 1, 31)),
        Ok("blanks", DT, Settings::kDMY, "  31/01/2024   10:30:15  ", {2024, 1, 31, 10, 30, 15, 0}),
        Ok("pm", DT, Settings::kDMY, "31/01/2024 10:30 pm", {2024, 1, 31, 22, 30, 0, 0}),
        Ok("mdy", DT, Settings::kMDY, "01/31/24 8:05", {2024, 1, 31, 8, 5, 0, 0}),
        Ok("before_day_zero", DT, Settings::kDMY, "29/12/1899 06:00", {1899, 12, 29, 6, 0, 0, 0}),
        Ok("end_of_day", DT, Settings::kDMY, "31/01/2024 24:00", Day(2024, 2, 1)),
        Ok("end_of_day_before_zero", DT, Settings::kDMY, "28/12/1899 24:00", Day(1899, 12, 29)),
        Bad("no_blank_between", DT, Settings::kDMY, "31/01/202410:30"),
        Bad("bad_time", DT, Settings::kDMY, "31/01/2024 25:00"),
        Ok("time_alone_is_day_zero", DT, Settings::kDMY, "10:30", At(10, 30)),
        Bad("trailing_text", DT, Settings::kDMY, "31/01/2024 10:30 x"),
        Bad("bad_date", DT, Settings::kDMY, "31/02/2024 10:30"),
        Bad("empty", DT, Settings::kDMY, "")),
    [](const auto& info) { return std::string(info.param.name); });

// The forms without settings read with the process-wide set, and the current year comes
// from the clock seam.
TEST(DateConversions, ProcessWideSettingsAndClock) {
  auto clock = std::make_shared<testsupport::FixedClock>(rtl::EncodeDate(2031, 3, 1));
  testsupport::ScopedClock scoped(clock);
  // Comes before the writes through global, because those reach the process-wide set itself and
  // would otherwise carry over to later tests in this process.
  testsupport::ScopedFormatSettings restore;
  rtl::TFormatSettings& global = rtl::FormatSettings();
  global = rtl::TFormatSettings();
  global.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
  // Month first gives 1 February; in the default day-first order the same text would be 2 January.
  EXPECT_DOUBLE_EQ(rtl::StrToDate(QStringLiteral("2/1")), rtl::EncodeDate(2031, 2, 1));
  clock->Set(rtl::EncodeDate(2090, 1, 1));
  // In 2090 the window starts at 2090 - 50 = 2040, so 39 falls in 2139 and 40, in the next check,
  // in 2040. A year remembered from the earlier call in 2031 would give 2039 here.
  EXPECT_DOUBLE_EQ(rtl::StrToDateDef(QStringLiteral("2/1/39"), 0), rtl::EncodeDate(2139, 2, 1));
  EXPECT_DOUBLE_EQ(rtl::StrToDateTime(QStringLiteral("2/1/40 1:00")),
                   rtl::EncodeDateTime(2040, 2, 1, 1, 0, 0, 0));
  rtl::TDateTime time;
  EXPECT_TRUE(rtl::TryStrToTime(QStringLiteral("1:00"), time));
  // 13/1 is 13 January in the default order but month 13 in this one, so the refusal shows that
  // the process-wide pattern was read.
  EXPECT_FALSE(rtl::TryStrToDate(QStringLiteral("13/1"), time));
  EXPECT_FALSE(rtl::TryStrToDateTime(QStringLiteral("13/1"), time));
  EXPECT_DOUBLE_EQ(rtl::StrToDateTimeDef(QStringLiteral("x"), 3.0), 3.0);
  EXPECT_DOUBLE_EQ(rtl::StrToTime(QStringLiteral("6:00")), 0.25);
}

}  // namespace
