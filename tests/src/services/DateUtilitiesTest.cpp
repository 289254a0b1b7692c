/*
 * Pins down the results of the date and time services, mostly through tables whose rows each give
 * one input and its expected output. Dates are built with At and compared through Text, so a
 * failure shows readable values. The rows fix the edge rules: clamping at month ends, the
 * commercial calendar of 30-day months, carries and borrows in times, and which bad inputs throw
 * and which give a neutral result. The stopwatch test instead runs on a clock it sets by hand, so
 * its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "src/services/DateUtilities.h"
#include "tests/support/TestClock.h"

namespace {

using namespace services;
using rtl::TDateTime;

struct Ymd {
  int y, m, d;
};

// Midnight unless a time is given, so an expected value built without an hour also checks that the
// time was dropped.
TDateTime At(Ymd d, int hour = 0, int minute = 0) {
  return rtl::EncodeDateTime(d.y, d.m, d.d, hour, minute, 0, 0);
}

// Prints down to the millisecond, so a stray time of day left in a result makes the comparison
// fail even when the date is right.
std::string Text(TDateTime value) {
  return rtl::ToQDateTime(value).toString("yyyy-MM-dd HH:mm:ss.zzz").toStdString();
}

// ---- adding to dates ----

struct AddCase {
  const char* name;
  qint16 quantity;
  char unit;
  Ymd from;
  int hour;  // time of day of the start, in hours
  // Asks for one day more: 28 February 2024 plus 1 day is the 29th, and with the adjustment 1
  // March.
  bool adjust;
  // The value 0 is the null character, not the digit, so it tests false and selects the plain
  // function.
  char calendar;  // 0: SumaAFecha; else SumaAFechaComerc with this calendar letter
  Ymd expected;
  int expectedHour;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the type;
// failures then show the case name instead of raw bytes.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

class AddingToDates : public ::testing::TestWithParam<AddCase> {};

// Months and years return midnight, while days and weeks carry the start's hour over: 10 March
// 10:00 plus one month is 10 April 00:00, but plus two weeks it is 24 March 10:00.
TEST_P(AddingToDates, ClampToTheMonthAndKeepTheTimeOnlyForDaysAndWeeks) {
  const AddCase& c = GetParam();
  const TDateTime from = At(c.from, c.hour);
  const TDateTime got =
      c.calendar ? SumaAFechaComerc(c.quantity, QChar(c.unit), from, c.adjust, QChar(c.calendar))
                 : SumaAFecha(c.quantity, QChar(c.unit), from, c.adjust);
  EXPECT_EQ(Text(got), Text(At(c.expected, c.expectedHour)));
}

// A day too large for the target month is clamped: 31 May 2023 plus 13 months lands in June 2024
// and becomes the 30th. The commercial calendar gives the 31st no day of its own, so 30 days from
// 1 January reach 1 February instead of 31 January, and adding 0 days to 31 January also gives 1
// February. Only a capital C selects it, and it changes days, not months. The case names become
// test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, AddingToDates,
    ::testing::Values(
        AddCase{"month_from_31_january_leap", 1, 'M', {2024, 1, 31}, 0, false, 0, {2024, 2, 29}, 0},
        AddCase{"month_from_31_january", 1, 'M', {2023, 1, 31}, 0, false, 0, {2023, 2, 28}, 0},
        AddCase{"month_back_over_new_year", -1, 'M', {2024, 1, 15}, 0, false, 0, {2023, 12, 15}, 0},
        AddCase{
            "thirteen_months_carry_a_year", 13, 'm', {2023, 5, 31}, 0, false, 0, {2024, 6, 30}, 0},
        AddCase{"year_from_29_february", 1, 'A', {2024, 2, 29}, 0, false, 0, {2025, 2, 28}, 0},
        AddCase{"year_letter_y_keeps_31_december",
                1,
                'y',
                {2023, 12, 31},
                0,
                false,
                0,
                {2024, 12, 31},
                0},
        AddCase{"months_drop_the_time", 1, 'M', {2024, 3, 10}, 10, false, 0, {2024, 4, 10}, 0},
        AddCase{"two_weeks_keep_the_time", 2, 'S', {2024, 3, 10}, 10, false, 0, {2024, 3, 24}, 10},
        AddCase{"days_with_one_day_adjustment", 1, 'd', {2024, 2, 28}, 6, true, 0, {2024, 3, 1}, 6},
        AddCase{"negative_days", -1, 'D', {2024, 3, 1}, 0, false, 0, {2024, 2, 29}, 0},
        AddCase{"february_2100_has_28_days", 1, 'M', {2100, 1, 31}, 0, false, 0, {2100, 2, 28}, 0},
        AddCase{
            "before_1899_keeps_the_time", 1, 'D', {1899, 12, 29}, 6, false, 0, {1899, 12, 30}, 6},
        AddCase{"commercial_days_count_each_31st",
                30,
                'D',
                {2024, 1, 1},
                0,
                false,
                'C',
                {2024, 2, 1},
                0},
        AddCase{
            "commercial_days_from_the_31st", 0, 'D', {2024, 1, 31}, 0, false, 'C', {2024, 2, 1}, 0},
        AddCase{"actual_calendar_days_are_plain",
                30,
                'D',
                {2024, 1, 1},
                0,
                false,
                'A',
                {2024, 1, 31},
                0},
        AddCase{"lower_case_c_is_not_commercial",
                30,
                'D',
                {2024, 1, 1},
                0,
                false,
                'c',
                {2024, 1, 31},
                0},
        AddCase{
            "commercial_months_as_actual", 1, 'M', {2024, 1, 31}, 0, false, 'C', {2024, 2, 29}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Both functions must report the same text, which names SumaAFecha even when the call went through
// SumaAFechaComerc.
TEST(AddingToDates, AnUnknownUnitFailsWithItsMessage) {
  for (const bool commercial : {false, true}) {
    try {
      commercial ? SumaAFechaComerc(1, 'X', At({2024, 1, 1}), false, 'C')
                 : SumaAFecha(1, 'X', At({2024, 1, 1}), false);
      // Reached only when nothing was thrown; without it, a call that accepted the unit would pass
      // unnoticed.
      ADD_FAILURE() << "unit X accepted";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), "Unidad de Tiempo inválida para la función SumaAFecha");
    }
  }
}

// ---- building dates ----

struct EncodeCase {
  const char* name;
  qint16 year, month, day;
  // Year 0 works as a marker here and is never passed to At.
  Ymd expected;  // year 0: the platform's date error
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class EncodingDates : public ::testing::TestWithParam<EncodeCase> {};

// Months outside 1 to 12 roll into neighbouring years, and only then is the day clamped to the
// length of the month reached.
TEST_P(EncodingDates, BringTheMonthIntoRangeAndClampTheDay) {
  const EncodeCase& c = GetParam();
  if (c.expected.y == 0) {
    EXPECT_THROW(EncodeDateC(c.year, c.month, c.day), rtl::EConvertError);
  } else {
    EXPECT_EQ(Text(EncodeDateC(c.year, c.month, c.day)), Text(At(c.expected)));
  }
}

// Month 0 of 2024 is December 2023, so month -12 lies twelve months before that, in December 2022.
// Month 14 of 2023 is February 2024, where day 31 becomes 29. Clamping covers days up to 31 only:
// 31 April turns into the 30th, but day 0 and day 32 throw in March, which has 31 days.
INSTANTIATE_TEST_SUITE_P(
    Rows, EncodingDates,
    ::testing::Values(EncodeCase{"month_0_is_last_december", 2024, 0, 15, {2023, 12, 15}},
                      EncodeCase{"month_minus_12", 2024, -12, 15, {2022, 12, 15}},
                      EncodeCase{"month_14_clamps_february", 2023, 14, 31, {2024, 2, 29}},
                      EncodeCase{"april_31", 2024, 4, 31, {2024, 4, 30}},
                      EncodeCase{"july_31_stays", 2024, 7, 31, {2024, 7, 31}},
                      EncodeCase{"day_0_fails", 2024, 3, 0, {0, 0, 0}},
                      EncodeCase{"day_32_fails", 2024, 3, 32, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct MonthEdgeCase {
  const char* name;
  // A plain function pointer, so one test body serves all four month and year edge functions.
  TDateTime (*edge)(TDateTime);
  Ymd date;
  Ymd expected;
};

void PrintTo(const MonthEdgeCase& c, std::ostream* os) { *os << c.name; }

class MonthEdges : public ::testing::TestWithParam<MonthEdgeCase> {};

// The input is set at 15:00 and the expected value at midnight, so an edge function that kept the
// time would fail.
TEST_P(MonthEdges, AreDatesWithoutTime) {
  const MonthEdgeCase& c = GetParam();
  EXPECT_EQ(Text(c.edge(At(c.date, 15))), Text(At(c.expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MonthEdges,
    ::testing::Values(
        MonthEdgeCase{"last_of_leap_february", UltimoDiaDelMes, {2024, 2, 10}, {2024, 2, 29}},
        MonthEdgeCase{"last_of_december", UltimoDiaDelMes, {2023, 12, 31}, {2023, 12, 31}},
        MonthEdgeCase{"last_of_april", UltimoDiaDelMes, {2024, 4, 1}, {2024, 4, 30}},
        MonthEdgeCase{"first_of_month", PrimerDiaDelMes, {2024, 4, 17}, {2024, 4, 1}},
        MonthEdgeCase{"first_of_year", EneroPrimero, {2024, 4, 17}, {2024, 1, 1}},
        MonthEdgeCase{"last_of_year", DiciembreUltimo, {2024, 4, 17}, {2024, 12, 31}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateParts, AreTheCalendarFields) {
  // At 23:00 the day count is close to the next whole number, so rounding it instead of cutting it
  // would give day 8.
  const TDateTime d = At({2024, 9, 7}, 23);
  EXPECT_EQ(Year(d), 2024);
  EXPECT_EQ(Month(d), 9);
  EXPECT_EQ(Day(d), 7);
}

struct LeapCase {
  quint16 year;
  bool leap;
};

void PrintTo(const LeapCase& c, std::ostream* os) { *os << c.year; }

class LeapYears : public ::testing::TestWithParam<LeapCase> {};

// 1900 and 2100 are expected to be leap here because they divide by four. The month arithmetic
// follows a different rule: one month after 31 January 2100 is 28 February, so the two must not be
// swapped for each other.
TEST_P(LeapYears, AreEveryFourthYearWithoutTheCenturyRule) {
  EXPECT_EQ(EsBisiesto(GetParam().year), GetParam().leap);
}

INSTANTIATE_TEST_SUITE_P(Rows, LeapYears,
                         ::testing::Values(LeapCase{2000, true}, LeapCase{2024, true},
                                           LeapCase{2100, true}, LeapCase{1900, true},
                                           LeapCase{2023, false}),
                         [](const auto& info) { return std::to_string(info.param.year); });

// ---- days between dates ----

struct SpanCase {
  const char* name;
  // Chooses DiasEntreConsol over DiasEntre; the two can differ for the same dates.
  bool consolidated;
  const char* calendar;
  Ymd from;
  int fromHour;
  Ymd to;
  int toHour;
  int expected;
};

void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }

class DaysBetween : public ::testing::TestWithParam<SpanCase> {};

// Both end days count, so 1 to 31 January is 31 actual days. The commercial count takes months as
// 30 days: 15 January to 14 March is 2 * 30 + 14 - 15 + 1 = 60.
TEST_P(DaysBetween, CountBothEndsInTheirCalendar) {
  const SpanCase& c = GetParam();
  const TDateTime from = At(c.from, c.fromHour), to = At(c.to, c.toHour);
  EXPECT_EQ(
      c.consolidated ? DiasEntreConsol(from, to, c.calendar) : DiasEntre(from, to, c.calendar),
      c.expected);
}

// The century row is 100 * 365 days plus 25 leap days plus 1, or 36526. DiasEntre gives 31 in
// either direction, whereas the consolidated rows depend on the order: they fit adding 1 to the
// signed difference before cutting the fraction, so half a day forward gives 1 and half a day back
// gives 0. A calendar of "c" or an empty one yields 0, not an error. From February 2023 to
// February 2024 the two functions differ, 360 against 362.
INSTANTIATE_TEST_SUITE_P(
    Rows, DaysBetween,
    ::testing::Values(
        SpanCase{"commercial_january", false, "C", {2024, 1, 1}, 0, {2024, 1, 31}, 0, 30},
        SpanCase{"commercial_february", false, "C", {2023, 2, 1}, 0, {2023, 2, 28}, 0, 30},
        SpanCase{"commercial_two_months", false, "C", {2024, 1, 15}, 0, {2024, 3, 14}, 0, 60},
        SpanCase{"commercial_year", false, "Comercial", {2024, 1, 1}, 0, {2024, 12, 31}, 0, 360},
        SpanCase{
            "commercial_from_end_of_february", false, "C", {2023, 2, 28}, 0, {2023, 3, 31}, 0, 33},
        SpanCase{
            "commercial_february_to_february", false, "C", {2023, 2, 28}, 0, {2024, 2, 28}, 0, 360},
        SpanCase{"actual_january", false, "A", {2024, 1, 1}, 0, {2024, 1, 31}, 0, 31},
        SpanCase{"actual_in_reverse", false, "A", {2024, 1, 31}, 0, {2024, 1, 1}, 0, 31},
        SpanCase{"actual_ignores_a_partial_day", false, "A", {2024, 1, 1}, 18, {2024, 1, 2}, 6, 1},
        SpanCase{"actual_a_century", false, "A", {1950, 1, 1}, 0, {2050, 1, 1}, 0, 36526},
        SpanCase{"lower_case_calendar", false, "c", {2024, 1, 1}, 0, {2024, 1, 31}, 0, 0},
        SpanCase{"empty_calendar", false, "", {2024, 1, 1}, 0, {2024, 1, 31}, 0, 0},
        SpanCase{"consolidated_actual_counts_the_hours",
                 true,
                 "A",
                 {2024, 1, 1},
                 18,
                 {2024, 1, 2},
                 6,
                 1},
        SpanCase{
            "consolidated_actual_short_interval", true, "A", {2024, 1, 2}, 6, {2024, 1, 1}, 18, 0},
        SpanCase{
            "consolidated_commercial_start_31", true, "C", {2024, 1, 31}, 0, {2024, 2, 29}, 0, 31},
        SpanCase{"commercial_start_31", false, "C", {2024, 1, 31}, 0, {2024, 2, 29}, 0, 31},
        SpanCase{"consolidated_february_to_february",
                 true,
                 "C",
                 {2023, 2, 28},
                 0,
                 {2024, 2, 28},
                 0,
                 362}),
    [](const auto& info) { return std::string(info.param.name); });

struct CommercialDayCase {
  const char* name;
  // Chooses the rule for the first day of a period, which leaves the end of February alone, over
  // the rule for its last day.
  bool periodStart;
  quint16 year, month, day;
  quint16 expected;
};

void PrintTo(const CommercialDayCase& c, std::ostream* os) { *os << c.name; }

class CommercialDays : public ::testing::TestWithParam<CommercialDayCase> {};

// The adjusted day comes back twice, as the result and in the caller's own variable, so the
// arguments must be modifiable variables and both values are checked.
TEST_P(CommercialDays, MoveTheMonthsLastDayTo30) {
  const CommercialDayCase& c = GetParam();
  quint16 y = c.year, m = c.month, d = c.day;
  const quint16 got =
      c.periodStart ? ValidarLimFecCalComInic(y, m, d) : ValidarLimFecCalCom(y, m, d);
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(d, c.expected);
}

// As a period end, the last day of February becomes 30, but 28 February in a leap year is not the
// last day and stays. As a start, 28 February stays 28, which explains the 33 days expected above
// from 28 February to 31 March 2023: 30 + 30 - 28 + 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommercialDays,
    ::testing::Values(CommercialDayCase{"end_31", false, 2024, 1, 31, 30},
                      CommercialDayCase{"end_30_of_31_month", false, 2024, 1, 30, 30},
                      CommercialDayCase{"end_30_day_month", false, 2024, 4, 30, 30},
                      CommercialDayCase{"end_leap_february", false, 2024, 2, 29, 30},
                      CommercialDayCase{"end_28_leap_february", false, 2024, 2, 28, 28},
                      CommercialDayCase{"end_february", false, 2023, 2, 28, 30},
                      CommercialDayCase{"start_31", true, 2024, 1, 31, 30},
                      CommercialDayCase{"start_february", true, 2023, 2, 28, 28}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- times ----

struct TimeCase {
  const char* name;
  qint16 quantity;
  // The letters differ in meaning from those for dates: M is minutes and S is seconds here, but
  // months and weeks in SumaAFecha.
  char unit;
  int h, m, s, ms;
  int eh, em, es, ems;  // eh -1: the platform's time error
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

class AddingToTimes : public ::testing::TestWithParam<TimeCase> {};

TEST_P(AddingToTimes, CarryIntoTheLargerFieldsWithinOneDay) {
  const TimeCase& c = GetParam();
  // The input carries a date while the expected value is a bare time, so the function must also
  // drop the date.
  const TDateTime time = At({2024, 5, 6}).Days() + rtl::EncodeTime(c.h, c.m, c.s, c.ms).Days();
  if (c.eh < 0) {
    EXPECT_THROW(SumaATiempo(c.quantity, QChar(c.unit), time), rtl::EConvertError);
  } else {
    EXPECT_EQ(Text(SumaATiempo(c.quantity, QChar(c.unit), time)),
              Text(rtl::EncodeTime(c.eh, c.em, c.es, c.ems)));
  }
}

// From 10:45, 90 minutes make 135 minutes past ten, which carry two hours and leave 12:15. Results
// must stay inside the day: reaching 24:00:00 exactly already throws, as does going below zero.
// Unlike SumaAFecha, an unknown unit returns the time unchanged.
INSTANTIATE_TEST_SUITE_P(
    Rows, AddingToTimes,
    ::testing::Values(TimeCase{"ninety_minutes", 90, 'M', 10, 45, 0, 0, 12, 15, 0, 0},
                      TimeCase{"thirty_seconds_past_midnight", 30, 'S', 23, 59, 45, 0, -1, 0, 0, 0},
                      TimeCase{"up_to_midnight", 15, 's', 23, 59, 45, 0, -1, 0, 0, 0},
                      TimeCase{"hours_lower_case", 2, 'h', 8, 30, 0, 0, 10, 30, 0, 0},
                      TimeCase{"milliseconds_carry", 1500, 'L', 0, 0, 59, 0, 0, 1, 0, 500},
                      TimeCase{"unknown_unit_adds_nothing", 5, 'X', 7, 1, 2, 3, 7, 1, 2, 3},
                      TimeCase{"negative_minutes_borrow", -30, 'M', 10, 10, 0, 0, 9, 40, 0, 0},
                      TimeCase{"below_zero_fails", -30, 'M', 0, 10, 0, 0, -1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ElapsedCase {
  const char* name;
  double seconds;
  const char* expected;
};

void PrintTo(const ElapsedCase& c, std::ostream* os) { *os << c.name; }

class ElapsedTime : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedTime, ReadsDaysHoursMinutesAndSeconds) {
  const ElapsedCase& c = GetParam();
  const TDateTime start = At({2024, 5, 6}, 8, 30);
  // Day counts are fractions of a day, hence the division by the 86400 seconds in one.
  const TDateTime end = start.Days() + c.seconds / 86400.0;
  EXPECT_EQ(TimeEllapsed(start, end), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ElapsedTime,
    ::testing::Values(ElapsedCase{"ninety_and_a_half_seconds", 90.5, "0D:0H:1M:30S."},
                      ElapsedCase{"a_day_and_more", 86400 + 2 * 3600 + 5 * 60 + 9.5,
                                  "1D:2H:5M:9S."},
                      ElapsedCase{"exactly_ten_seconds", 10, "0D:0H:0M:10S."},
                      ElapsedCase{"negative_interval", -90.5, "0D:0H:-1M:-30S."},
                      ElapsedCase{"negative_days", -(86400 + 3600.0), "-1D:-1H:0M:0S."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- stopwatches ----

TEST(Stopwatches, MeasureFromTheirOwnStartOnTheClockSeam) {
  auto clock = std::make_shared<testsupport::FixedClock>(At({2024, 5, 6}, 8));
  testsupport::ScopedClock scoped(clock);
  EXPECT_EQ(Text(Cronometro(1, 'I')), Text(At({2024, 5, 6}, 8)));
  clock->Set(At({2024, 5, 6}, 9));
  IniciarCronometro(5);
  clock->Set(At({2024, 5, 6}, 12));
  // The difference of two fractional day counts is rarely exact, so it is rounded to whole
  // milliseconds before comparing.
  EXPECT_EQ(std::llround(GetTiempoCronometro(1).Days() * rtl::MSecsPerDay), 4 * 3600000);
  EXPECT_EQ(std::llround(Cronometro(5, 'R').Days() * rtl::MSecsPerDay), 3 * 3600000);
  try {
    Cronometro(1, 'X');
    ADD_FAILURE() << "action X accepted";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Accion inválida para la función Cronometro");
  }
  // These are the numbers just outside the range 1 to 5.
  for (const quint8 number : {quint8(0), quint8(6)}) {
    EXPECT_THROW(Cronometro(number, 'I'), rtl::Exception) << int(number);
  }
}

// ---- names and texts ----

struct MonthNameCase {
  const char* name;
  qint16 month;
  char kind;
  const char* expected;
};

void PrintTo(const MonthNameCase& c, std::ostream* os) { *os << c.name; }

class MonthNames : public ::testing::TestWithParam<MonthNameCase> {};

// Every kind other than capital C falls back to the three-letter form, lower-case c included.
// Months 0 and 13 give an empty text instead of an error.
TEST_P(MonthNames, AreFullOnlyForCapitalC) {
  const MonthNameCase& c = GetParam();
  EXPECT_EQ(NombreMes(c.month, QChar(c.kind)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, MonthNames,
                         ::testing::Values(MonthNameCase{"september_full", 9, 'C', "SEPTIEMBRE"},
                                           MonthNameCase{"september_lower_c", 9, 'c', "SEP"},
                                           MonthNameCase{"january_short", 1, 'X', "ENE"},
                                           MonthNameCase{"december_full", 12, 'C', "DICIEMBRE"},
                                           MonthNameCase{"month_13", 13, 'C', ""},
                                           MonthNameCase{"month_0", 0, 'C', ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// MM stands for the month in either case, and minutes are written NN, so 14:07 on 5 March tells
// the two apart.
TEST(DateTexts, PatternsReadTheSameInAnyLetterCase) {
  const TDateTime d = At({2024, 3, 5}, 14, 7);
  EXPECT_EQ(FormatearFecha(d, "DD/MM/YYYY"), "05/03/2024");
  EXPECT_EQ(FormatearFecha(d, "dd/mm/yyyy"), "05/03/2024");
  EXPECT_EQ(FormatearFecha(d, "YYYY-MM-DD HH:NN"), "2024-03-05 14:07");
}

struct DateTestCase {
  const char* name;
  QVariant value;
  bool expected;
};

void PrintTo(const DateTestCase& c, std::ostream* os) { *os << c.name; }

class DateTest : public ::testing::TestWithParam<DateTestCase> {};

// Checks only whether a conversion is possible, so a bare number such as 45000 counts as a date
// because it is a valid day count.
TEST_P(DateTest, IsWhetherTheVariantConverts) {
  EXPECT_EQ(EsFecha(GetParam().value), GetParam().expected);
}

// Text is read day first, since 31/12/2024 has no month 31, and it must name a real day, so
// 31/02/2024 is refused. Null and unassigned are not interchangeable: null is no date, while
// unassigned converts and gives true.
INSTANTIATE_TEST_SUITE_P(
    Rows, DateTest,
    ::testing::Values(DateTestCase{"date_time", QVariant::fromValue(TDateTime(45000.5)), true},
                      DateTestCase{"qdate", QVariant(QDate(2024, 1, 2)), true},
                      DateTestCase{"date_text", QVariant(QString("31/12/2024")), true},
                      DateTestCase{"day_count", QVariant(45000), true},
                      DateTestCase{"letters", QVariant(QString("mañana")), false},
                      DateTestCase{"impossible_date_text", QVariant(QString("31/02/2024")), false},
                      DateTestCase{"null", rtl::Null(), false},
                      DateTestCase{"unassigned", rtl::Unassigned(), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
