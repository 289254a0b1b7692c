/*
 * Checks the rtl calendar arithmetic on a date-time held as one double, with the day number as its
 * whole part and the time of day as its fraction. The tables state calendar fields as a Stamp, and
 * Decoded turns a double back into one, so results can be compared as fields where two doubles may
 * stand for the same millisecond. Encoding, decoding, refusals, weekdays, month steps and Qt
 * conversions are driven by rows. The clock tests at the end replace a process-wide clock and have
 * to leave the system one in place for later tests.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <thread>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestClock.h"

namespace {

struct Stamp {
  int year, month, day, hour, minute, second, msec;
};

std::ostream& operator<<(std::ostream& os, const Stamp& s) {
  return os << s.year << '-' << s.month << '-' << s.day << ' ' << s.hour << ':' << s.minute << ':'
            << s.second << '.' << s.msec;
}

Stamp Decoded(rtl::TDateTime value) {
  Stamp s{};
  rtl::DecodeDateTime(value, s.year, s.month, s.day, s.hour, s.minute, s.second, s.msec);
  return s;
}

// Exact comparison is enough because decoding has already rounded to whole milliseconds.
bool operator==(const Stamp& a, const Stamp& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && a.msec == b.msec;
}

// Day numbers follow the runtime's calendar: 1899-12-30 is day 0, there is no 1900-02-29,
// and before day 0 the fraction still counts forward from midnight.
struct RoundTripRow {
  const char* name;
  Stamp stamp;
  double value;
};

std::ostream& operator<<(std::ostream& os, const RoundTripRow& r) { return os << r.name; }

class EncodeDecode : public testing::TestWithParam<RoundTripRow> {};

TEST_P(EncodeDecode, RoundTrips) {
  const RoundTripRow& row = GetParam();
  const Stamp& s = row.stamp;
  const rtl::TDateTime value =
      rtl::EncodeDateTime(s.year, s.month, s.day, s.hour, s.minute, s.second, s.msec);
  EXPECT_DOUBLE_EQ(value, row.value);
  // Decodes the table's literal rather than the value just encoded, so an error made alike in both
  // directions can't cancel out.
  EXPECT_EQ(Decoded(row.value), s);
  int year, month, day;
  rtl::DecodeDate(row.value, year, month, day);
  // The time must drop out without moving the day: -1.25 decodes to 29 December 1899, which
  // encodes to -1.0.
  EXPECT_DOUBLE_EQ(rtl::EncodeDate(year, month, day), rtl::DateOf(row.value));
}

// Before day zero the double is the day number minus the time: 1800-01-01 18:00 is -36522 - 0.75 =
// -36522.75. The first_day and last_day rows sit on the two ends of the calendar, -693593 and the
// last millisecond of day 2958465.
INSTANTIATE_TEST_SUITE_P(
    Spread, EncodeDecode,
    testing::Values(RoundTripRow{"day_zero", {1899, 12, 30, 0, 0, 0, 0}, 0.0},
                    RoundTripRow{"day_one", {1899, 12, 31, 0, 0, 0, 0}, 1.0},
                    RoundTripRow{"feb_28_1900", {1900, 2, 28, 0, 0, 0, 0}, 60.0},
                    RoundTripRow{"mar_1_1900_no_leap_day", {1900, 3, 1, 0, 0, 0, 0}, 61.0},
                    RoundTripRow{"leap_day_2000", {2000, 2, 29, 0, 0, 0, 0}, 36585.0},
                    RoundTripRow{"mar_1_2100", {2100, 3, 1, 0, 0, 0, 0}, 73110.0},
                    RoundTripRow{"first_day", {1, 1, 1, 0, 0, 0, 0}, -693593.0},
                    RoundTripRow{"last_day",
                                 {9999, 12, 31, 23, 59, 59, 999},
                                 2958465.0 + 86399999.0 / 86400000.0},
                    RoundTripRow{"before_zero_with_time", {1899, 12, 29, 6, 0, 0, 0}, -1.25},
                    RoundTripRow{"1800_evening", {1800, 1, 1, 18, 0, 0, 0}, -36522.75},
                    RoundTripRow{"noon_day_zero", {1899, 12, 30, 12, 0, 0, 0}, 0.5},
                    RoundTripRow{"milliseconds",
                                 {2024, 6, 15, 10, 30, 15, 500},
                                 45458.0 + 0.43767939814814816}),
    [](const auto& info) { return std::string(info.param.name); });

// Values that no encode produces: negative fractions, and times a hair before midnight,
// which must round to the next day rather than to 23:59:59.999 of the same one.
struct DecodeRow {
  const char* name;
  double value;
  Stamp stamp;
};

std::ostream& operator<<(std::ostream& os, const DecodeRow& r) { return os << r.name; }

class Decode : public testing::TestWithParam<DecodeRow> {};

TEST_P(Decode, RoundsToTheMillisecond) {
  const DecodeRow& row = GetParam();
  const Stamp& s = row.stamp;
  EXPECT_EQ(Decoded(row.value), s);
  // DateOf and TimeOf agree with the decoded fields.
  if (s.year != 0) {
    // Year 0 marks a value off the calendar. Encoding its zero fields would raise, so the date
    // check is left out for it.
    EXPECT_DOUBLE_EQ(rtl::DateOf(row.value), rtl::EncodeDate(s.year, s.month, s.day));
  }
  // Also runs for values off the calendar, where the zero stamp asks for a time of 0.0, even from
  // a NaN. A value rounded up to midnight has to give 0.0 too, not 1.0.
  EXPECT_DOUBLE_EQ(rtl::TimeOf(row.value), rtl::EncodeTime(s.hour, s.minute, s.second, s.msec));
}

// Rounding works on the count of milliseconds: 86399999.4 stays at 23:59:59.999, 1000.5 becomes
// 1001, and a count that reaches 86400000 carries into the day. The carry goes forward before day
// zero as well: -1.99999999999 is day -1 at almost 24:00, hence day 0 at midnight.
INSTANTIATE_TEST_SUITE_P(
    Values, Decode,
    testing::Values(
        DecodeRow{"minus_half_is_noon_of_day_zero", -0.5, {1899, 12, 30, 12, 0, 0, 0}},
        DecodeRow{"just_before_midnight", 0.99999999999, {1899, 12, 31, 0, 0, 0, 0}},
        DecodeRow{"just_before_midnight_2024", 45458.999999999, {2024, 6, 16, 0, 0, 0, 0}},
        DecodeRow{"just_before_midnight_before_zero", -1.99999999999, {1899, 12, 30, 0, 0, 0, 0}},
        DecodeRow{"last_millisecond_kept",
                  45458.0 + 86399999.4 / 86400000.0,
                  {2024, 6, 15, 23, 59, 59, 999}},
        DecodeRow{"a_third", 1.0 / 3.0, {1899, 12, 30, 8, 0, 0, 0}},
        DecodeRow{
            "half_millisecond_rounds_up", 45458.0 + 1000.5 / 86400000.0, {2024, 6, 15, 0, 0, 1, 1}},
        DecodeRow{"before_first_day", -693594.0, {0, 0, 0, 0, 0, 0, 0}},
        DecodeRow{"not_a_number", std::numeric_limits<double>::quiet_NaN(), {0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct InvalidRow {
  const char* name;
  Stamp stamp;
  const char* message;
};

std::ostream& operator<<(std::ostream& os, const InvalidRow& r) { return os << r.name; }

class InvalidEncode : public testing::TestWithParam<InvalidRow> {};

// The message has to name the half at fault. That is unambiguous because a row breaks either the
// date or the time and leaves the other half valid.
TEST_P(InvalidEncode, RaisesConvertError) {
  const InvalidRow& row = GetParam();
  const Stamp& s = row.stamp;
  try {
    rtl::EncodeDateTime(s.year, s.month, s.day, s.hour, s.minute, s.second, s.msec);
    FAIL() << "no exception";
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8(row.message));
  }
  rtl::TDateTime untouched = 7.0;
  // Asks the two halves apart to learn which one refuses the row. Below, just that half's throwing
  // form is required to raise, since the valid half wouldn't.
  const bool dateOk = rtl::TryEncodeDate(s.year, s.month, s.day, untouched);
  const bool timeOk = rtl::TryEncodeTime(s.hour, s.minute, s.second, s.msec, untouched);
  EXPECT_FALSE(dateOk && timeOk);
  if (!dateOk) {
    EXPECT_THROW(rtl::EncodeDate(s.year, s.month, s.day), rtl::EConvertError);
  }
  if (!timeOk) {
    EXPECT_THROW(rtl::EncodeTime(s.hour, s.minute, s.second, s.msec), rtl::EConvertError);
  }
}

constexpr const char* kBadDate = "Argumento no válido para codificar fecha";
constexpr const char* kBadTime = "Argumento no válido para codificar hora";

// Parts are checked against their range, not normalised, so 23:60 is refused instead of becoming
// midnight. Hour 24 passes with zeros after it, but one millisecond more is too much. 1900 and
// 2100 have no 29 February, being divisible by 100 and not by 400.
INSTANTIATE_TEST_SUITE_P(
    Values, InvalidEncode,
    testing::Values(InvalidRow{"feb_29_2100", {2100, 2, 29, 0, 0, 0, 0}, kBadDate},
                    InvalidRow{"feb_29_2023", {2023, 2, 29, 0, 0, 0, 0}, kBadDate},
                    InvalidRow{"feb_29_1900", {1900, 2, 29, 0, 0, 0, 0}, kBadDate},
                    InvalidRow{"year_zero", {0, 1, 1, 0, 0, 0, 0}, kBadDate},
                    InvalidRow{"year_10000", {10000, 1, 1, 0, 0, 0, 0}, kBadDate},
                    InvalidRow{"month_13", {2024, 13, 1, 0, 0, 0, 0}, kBadDate},
                    InvalidRow{"month_0", {2024, 0, 1, 0, 0, 0, 0}, kBadDate},
                    InvalidRow{"april_31", {2024, 4, 31, 0, 0, 0, 0}, kBadDate},
                    InvalidRow{"day_0", {2024, 1, 0, 0, 0, 0, 0}, kBadDate},
                    InvalidRow{"hour_24_and_a_millisecond", {2024, 1, 1, 24, 0, 0, 1}, kBadTime},
                    InvalidRow{"hour_25", {2024, 1, 1, 25, 0, 0, 0}, kBadTime},
                    InvalidRow{"minute_60", {2024, 1, 1, 23, 60, 0, 0}, kBadTime},
                    InvalidRow{"second_60", {2024, 1, 1, 0, 0, 60, 0}, kBadTime},
                    InvalidRow{"msec_1000", {2024, 1, 1, 0, 0, 0, 1000}, kBadTime},
                    InvalidRow{"negative_hour", {2024, 1, 1, -1, 0, 0, 0}, kBadTime},
                    InvalidRow{"negative_msec", {2024, 1, 1, 0, 0, 0, -1}, kBadTime}),
    [](const auto& info) { return std::string(info.param.name); });

// 24:00:00.000 is a whole day, also before day zero where the time is subtracted.
TEST(EncodeTime, MidnightAtTheEndOfTheDayIsTheNextDay) {
  EXPECT_DOUBLE_EQ(rtl::EncodeTime(24, 0, 0, 0), 1.0);
  EXPECT_DOUBLE_EQ(rtl::EncodeDateTime(2024, 1, 31, 24, 0, 0, 0), rtl::EncodeDate(2024, 2, 1));
  // 1899-12-28 is day -2. Subtracting the whole day as a time would give -3.0, the 27th; carrying
  // it into the day number first gives -1.0, the 29th.
  EXPECT_DOUBLE_EQ(rtl::EncodeDateTime(1899, 12, 28, 24, 0, 0, 0), -1.0);
}

struct DayOfWeekRow {
  const char* name;
  double value;
  int dayOfWeek;
};

std::ostream& operator<<(std::ostream& os, const DayOfWeekRow& r) { return os << r.name; }

class DayOfWeekTest : public testing::TestWithParam<DayOfWeekRow> {};

TEST_P(DayOfWeekTest, CountsFromSunday) {
  EXPECT_EQ(rtl::DayOfWeek(GetParam().value), GetParam().dayOfWeek);
}

// Sunday is 1 and Saturday 7, counted on the rounded day with its time removed. Before day zero
// the remainder has to stay non-negative: for day -1, (-1 - 1) mod 7 is 5 and the answer 6, where
// the plain C++ remainder is -2.
INSTANTIATE_TEST_SUITE_P(Values, DayOfWeekTest,
                         testing::Values(DayOfWeekRow{"day_zero_saturday", 0.0, 7},
                                         DayOfWeekRow{"day_one_sunday", 1.0, 1},
                                         DayOfWeekRow{"evening_keeps_the_day", 45322.9, 4},
                                         DayOfWeekRow{"before_zero_friday", -1.25, 6},
                                         DayOfWeekRow{"minus_half_still_saturday", -0.5, 7},
                                         DayOfWeekRow{"first_day_monday", -693593.0, 2},
                                         DayOfWeekRow{"last_day_friday", 2958465.0, 6},
                                         DayOfWeekRow{"rounds_into_sunday", 0.99999999999, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CalendarRow {
  int year, month;
  // Depends on the year alone, so it is true in the April and December rows of 2024 as well.
  bool leap;
  int days;
};

std::ostream& operator<<(std::ostream& os, const CalendarRow& r) {
  return os << r.year << '-' << r.month;
}

class Calendar : public testing::TestWithParam<CalendarRow> {};

TEST_P(Calendar, LeapYearsAndMonthLengths) {
  EXPECT_EQ(rtl::IsLeapYear(GetParam().year), GetParam().leap);
  EXPECT_EQ(rtl::DaysInAMonth(GetParam().year, GetParam().month), GetParam().days);
}

// Month 13 has a length of 0 and raises nothing. There is no name function here, so GoogleTest
// numbers the rows.
INSTANTIATE_TEST_SUITE_P(
    Values, Calendar,
    testing::Values(CalendarRow{1900, 2, false, 28}, CalendarRow{2000, 2, true, 29},
                    CalendarRow{2024, 2, true, 29}, CalendarRow{2023, 2, false, 28},
                    CalendarRow{2100, 2, false, 28}, CalendarRow{2024, 4, true, 30},
                    CalendarRow{2024, 12, true, 31}, CalendarRow{2024, 13, true, 0}));

struct IncMonthRow {
  const char* name;
  Stamp from;
  int months;
  Stamp to;
};

std::ostream& operator<<(std::ostream& os, const IncMonthRow& r) { return os << r.name; }

class IncMonthTest : public testing::TestWithParam<IncMonthRow> {};

TEST_P(IncMonthTest, KeepsTheDayOrTakesTheLast) {
  const IncMonthRow& row = GetParam();
  const Stamp& f = row.from;
  const rtl::TDateTime from =
      rtl::EncodeDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second, f.msec);
  EXPECT_EQ(Decoded(rtl::IncMonth(from, row.months)), row.to);
}

// The day is cut to the length of the target month. The time has to be taken off first and put
// back with the right sign: 1899-12-29 06:00 is -1.25, and adding 31 days to that number would
// give 29.75, 28 January at 18:00, instead of 30.25, the 29th at 06:00.
INSTANTIATE_TEST_SUITE_P(
    Values, IncMonthTest,
    testing::Values(
        IncMonthRow{"jan_31_to_leap_feb", {2024, 1, 31, 0, 0, 0, 0}, 1, {2024, 2, 29, 0, 0, 0, 0}},
        IncMonthRow{"jan_31_to_feb", {2023, 1, 31, 0, 0, 0, 0}, 1, {2023, 2, 28, 0, 0, 0, 0}},
        IncMonthRow{"back_from_mar_31", {2024, 3, 31, 0, 0, 0, 0}, -1, {2024, 2, 29, 0, 0, 0, 0}},
        IncMonthRow{"over_the_year", {2024, 12, 15, 0, 0, 0, 0}, 1, {2025, 1, 15, 0, 0, 0, 0}},
        IncMonthRow{
            "back_over_the_year", {2024, 1, 15, 0, 0, 0, 0}, -13, {2022, 12, 15, 0, 0, 0, 0}},
        IncMonthRow{"keeps_the_time", {2024, 1, 31, 10, 30, 0, 0}, 1, {2024, 2, 29, 10, 30, 0, 0}},
        IncMonthRow{"from_before_zero_keeps_the_time",
                    {1899, 12, 29, 6, 0, 0, 0},
                    1,
                    {1900, 1, 29, 6, 0, 0, 0}},
        IncMonthRow{"to_before_zero_keeps_the_time",
                    {1900, 1, 29, 6, 0, 0, 0},
                    -1,
                    {1899, 12, 29, 6, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IncMonth, OutOfTheCalendarRaises) {
  // One month past December 9999 would be year 10000, and one before January of year 1 would be
  // year 0.
  EXPECT_THROW(rtl::IncMonth(rtl::EncodeDate(9999, 12, 1), 1), rtl::EConvertError);
  EXPECT_THROW(rtl::IncMonth(rtl::EncodeDate(1, 1, 31), -1), rtl::EConvertError);
}

struct QtRow {
  const char* name;
  double value;
  QDateTime qt;
};

std::ostream& operator<<(std::ostream& os, const QtRow& r) { return os << r.name; }

class QtConversion : public testing::TestWithParam<QtRow> {};

TEST_P(QtConversion, ToTheMillisecond) {
  const QtRow& row = GetParam();
  EXPECT_EQ(rtl::ToQDateTime(row.value), row.qt);
  EXPECT_EQ(rtl::ToQDate(row.value), row.qt.date());
  // Compared as decoded fields because the doubles may differ: the rounded midnight comes back
  // from Qt as 1.0 while the row holds 0.99999999999.
  EXPECT_EQ(Decoded(rtl::FromQDateTime(row.qt)), Decoded(row.value));
  EXPECT_DOUBLE_EQ(rtl::FromQDate(row.qt.date()), rtl::DateOf(row.value));
}

INSTANTIATE_TEST_SUITE_P(
    Values, QtConversion,
    testing::Values(QtRow{"with_milliseconds", 45458.0 + 0.43767939814814816,
                          QDateTime(QDate(2024, 6, 15), QTime(10, 30, 15, 500))},
                    QtRow{"before_zero", -1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
                    QtRow{"rounds_to_next_midnight", 0.99999999999,
                          QDateTime(QDate(1899, 12, 31), QTime(0, 0))},
                    QtRow{"first_day", -693593.0, QDateTime(QDate(1, 1, 1), QTime(0, 0))},
                    QtRow{"last_millisecond", 2958465.0 + 86399999.0 / 86400000.0,
                          QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999))}),
    [](const auto& info) { return std::string(info.param.name); });

// A null QDateTime (a null field) is day zero; a value off the calendar is a null one.
TEST(QtConversion, NullAndOutOfRange) {
  EXPECT_DOUBLE_EQ(rtl::FromQDateTime(QDateTime()), 0.0);
  EXPECT_DOUBLE_EQ(rtl::FromQDate(QDate()), 0.0);
  EXPECT_FALSE(rtl::ToQDateTime(3e6).isValid());
  EXPECT_FALSE(rtl::ToQDate(std::numeric_limits<double>::infinity()).isValid());
  // This date is valid for Qt but past year 9999. The two directions differ: a double off the
  // calendar becomes an invalid Qt value, while a Qt date off it raises.
  EXPECT_THROW(rtl::FromQDate(QDate(10000, 1, 1)), rtl::EConvertError);
}

TEST(Clock, FixedClockDrivesNowDateAndTime) {
  const double moment = rtl::EncodeDateTime(2024, 6, 15, 10, 30, 0, 0);
  auto clock = std::make_shared<testsupport::FixedClock>(moment);
  {
    testsupport::ScopedClock scoped(clock);
    EXPECT_DOUBLE_EQ(rtl::Now(), moment);
    EXPECT_DOUBLE_EQ(rtl::Date(), rtl::EncodeDate(2024, 6, 15));
    EXPECT_DOUBLE_EQ(rtl::Time(), rtl::EncodeTime(10, 30, 0, 0));
    // Moves the clock that is already installed to -1.25. Date and Time must split it into -1.0
    // and a forward 0.25; cutting off the whole part would leave -0.25 as the time.
    clock->Set(rtl::EncodeDateTime(1899, 12, 29, 6, 0, 0, 0));
    EXPECT_DOUBLE_EQ(rtl::Date(), -1.0);
    EXPECT_DOUBLE_EQ(rtl::Time(), 0.25);
  }
  // Back on the system clock.
  const double system = rtl::FromQDateTime(QDateTime::currentDateTime());
  // The two readings of real time are taken at different moments, so they may lie up to five
  // seconds apart.
  EXPECT_NEAR(rtl::Now(), system, 5.0 / 86400.0);
}

TEST(Clock, SteppedClockAdvancesOnEveryReading) {
  const double start = rtl::EncodeDate(2024, 1, 1);
  const double minute = 1.0 / 1440.0;
  // A reading moves this clock on by one minute, so the order of the calls below fixes their
  // values: the third, made through Time, must see 00:02. An extra call to Now in between would
  // shift it.
  testsupport::ScopedClock scoped(std::make_shared<testsupport::SteppedClock>(start, minute));
  EXPECT_DOUBLE_EQ(rtl::Now(), start);
  EXPECT_DOUBLE_EQ(rtl::Now(), start + minute);
  EXPECT_DOUBLE_EQ(rtl::Time(), rtl::EncodeTime(0, 2, 0, 0));
}

// Installing a clock while another thread reads must neither crash nor hand out a clock
// that is being destroyed.
TEST(Clock, ReadingWhileAnotherThreadInstalls) {
  std::atomic<bool> done = false;
  std::thread reader([&] {
    while (!done) {
      const double now = rtl::Now();
      // The values tell the sources apart: 1.0 and 2.0 belong to the fixed clocks, and the system
      // clock lies past day 40000, which is in 2009. A failure returns from the lambda, so the
      // join below still ends.
      ASSERT_TRUE(now == 1.0 || now == 2.0 || now > 40000.0) << now;
    }
  });
  for (int i = 0; i < 2000; ++i) {
    // The temporary pointer dies with this statement, so the installed one may be the last owner.
    // The next pass can then drop the clock in the middle of a reading, which has to hold a share
    // of its own until it ends.
    rtl::SetClock(std::make_shared<testsupport::FixedClock>(i % 2 ? 1.0 : 2.0));
    if (i % 3 == 0) rtl::SetClock(nullptr);
  }
  // Must come before join, which would otherwise wait for a loop that doesn't end. The flag is
  // atomic because both threads use it.
  done = true;
  reader.join();
  // The last pass, i = 1999, isn't a multiple of 3 and so leaves a clock fixed at 1.0, which later
  // tests would read.
  rtl::SetClock(nullptr);
}

}  // namespace
