/*
 * Turns calendar dates and clock times into a TDateTime day count and back, to the millisecond.
 * Reading a value goes through Split, which yields a day number and a time of day; the day number
 * is shifted by kUnixDay for the civil arithmetic. Encoding checks its arguments first, and
 * Combine joins the halves where a date and a time meet. The current time comes from one
 * process-wide clock that SetClock may replace, and Date and Time are cut from what Now returns.
 */
#include "platform/rtl/DateTime.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "platform/rtl/Exceptions.h"

namespace rtl {

namespace {

constexpr std::int64_t kMSecsPerDay = 86400000;
// Day numbers of 0001-01-01 and 9999-12-31.
constexpr std::int64_t kFirstDay = -693593;
constexpr std::int64_t kLastDay = 2958465;
// Day number of 1970-01-01; the civil arithmetic below counts from there.
constexpr std::int64_t kUnixDay = 25569;

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Counts years from March, so January and February belong to the year before and the leap day
  // comes last. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 *
  // 146097 + 135080 - 719468 is 0.
  y -= m <= 2 ? 1 : 0;
  // Division truncates toward zero, so a negative year is first moved down by 399 to get the
  // floor; yoe then stays within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil: day 0 gives doe 135080, yoe 369, doy 306 and mp 10, hence 1970-01-01.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// A value taken apart: its calendar day number and the time of day rounded to the
// millisecond. A time that rounds up to 24:00 is midnight of the following day.
struct Parts {
  bool valid = false;
  std::int64_t day = 0;
  std::int64_t msec = 0;
};

Parts Split(double value) {
  Parts parts;
  // Rejects NaN, infinities and huge values before the cast to an integer, which is undefined for
  // a double out of its range; parts stays zero and invalid.
  if (!std::isfinite(value) || std::fabs(value) > 1e9) return parts;
  const double whole = std::trunc(value);
  parts.day = static_cast<std::int64_t>(whole);
  // The distance from the whole part is taken without its sign: -1.25 gives day -1 and 21600000
  // ms, which is 06:00.
  parts.msec = std::llround(std::fabs(value - whole) * MSecsPerDay);
  if (parts.msec >= kMSecsPerDay) {
    parts.msec = 0;
    // Adding one is right on both sides of zero: time runs forward in negative values too, so day
    // -1 rounded up becomes day 0.
    ++parts.day;
  }
  // Checked after the carry, since rounding can push the last day past kLastDay. Day and msec stay
  // filled in even when the day is out of range.
  parts.valid = parts.day >= kFirstDay && parts.day <= kLastDay;
  return parts;
}

// A day number and a time of day as one value: before 1899-12-30 the time is subtracted,
// since the fraction of a negative value still counts forward from midnight.
double Combine(std::int64_t day, std::int64_t msec) {
  // A time of 24:00, which ValidTime accepts, becomes midnight of the next day. The carry must
  // come before the sign test, as it can move day from -1 to 0.
  if (msec >= kMSecsPerDay) {
    day += msec / kMSecsPerDay;
    msec %= kMSecsPerDay;
  }
  const double time = static_cast<double>(msec) / MSecsPerDay;
  return day < 0 ? static_cast<double>(day) - time : static_cast<double>(day) + time;
}

bool ValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInAMonth(year, month);
}

bool ValidTime(int hour, int minute, int second, int msec) {
  if (hour == 24) return minute == 0 && second == 0 && msec == 0;
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
         msec >= 0 && msec < 1000;
}

std::int64_t DayNumber(int year, int month, int day) {
  return DaysFromCivil(year, month, day) + kUnixDay;
}

std::int64_t TimeMSecs(int hour, int minute, int second, int msec) {
  return ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + msec;
}

[[noreturn]] void DateError() {
  throw EConvertError(QStringLiteral("Argumento no válido para codificar fecha"));
}

[[noreturn]] void TimeError() {
  throw EConvertError(QStringLiteral("Argumento no válido para codificar hora"));
}

class SystemClock : public Clock {
 public:
  TDateTime Now() const override { return FromQDateTime(QDateTime::currentDateTime()); }
};

std::atomic<std::shared_ptr<const Clock>>& InstalledClock() {
  static std::atomic<std::shared_ptr<const Clock>> clock;
  return clock;
}

}  // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (!ValidDate(year, month, day)) return false;
  result = static_cast<double>(DayNumber(year, month, day));
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime result;
  if (!TryEncodeDate(year, month, day, result)) DateError();
  return result;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result) {
  if (!ValidTime(hour, minute, second, msec)) return false;
  result = static_cast<double>(TimeMSecs(hour, minute, second, msec)) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  TDateTime result;
  if (!TryEncodeTime(hour, minute, second, msec, result)) TimeError();
  return result;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  if (!ValidDate(year, month, day)) DateError();
  if (!ValidTime(hour, minute, second, msec)) TimeError();
  return Combine(DayNumber(year, month, day), TimeMSecs(hour, minute, second, msec));
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  const Parts parts = Split(value);
  if (!parts.valid) {
    // Year 0 is never a decoded date, so ToQDate uses it to recognise failure.
    year = month = day = 0;
    return;
  }
  CivilFromDays(parts.day - kUnixDay, year, month, day);
}

// Does not look at parts.valid: a value outside the calendar but within Split's limit still gives
// its time, and one beyond that limit gives zeros.
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
  const Parts parts = Split(value);
  std::int64_t rest = parts.msec;
  msec = static_cast<int>(rest % 1000);
  rest /= 1000;
  second = static_cast<int>(rest % 60);
  rest /= 60;
  minute = static_cast<int>(rest % 60);
  hour = static_cast<int>(rest / 60);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec) {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
}

int DayOfWeek(TDateTime value) {
  const Parts parts = Split(value);
  // Day 0 (1899-12-30) was a Saturday.
  const std::int64_t shifted = (parts.day + 6) % 7;
  // The remainder is negative for days before -6; adding 7 brings it back to 0 to 6. Day -8 gives
  // -2, then 5, and so 6 for Friday.
  return static_cast<int>(shifted < 0 ? shifted + 7 : shifted) + 1;
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

TDateTime DateOf(TDateTime value) {
  const Parts parts = Split(value);
  return parts.valid ? static_cast<double>(parts.day) : std::trunc(value.Days());
}

TDateTime TimeOf(TDateTime value) { return static_cast<double>(Split(value).msec) / MSecsPerDay; }

TDateTime IncMonth(TDateTime value, int months) {
  const Parts parts = Split(value);
  if (!parts.valid) DateError();
  int year, month, day;
  CivilFromDays(parts.day - kUnixDay, year, month, day);
  // Counts months from year 0, so one division settles any change of year: 2024-01-31 plus 1 gives
  // 24289, which is year 2024 and remainder 1, February, where the day drops to 29.
  const std::int64_t total = static_cast<std::int64_t>(year) * 12 + (month - 1) + months;
  std::int64_t newYear = total / 12;
  std::int64_t newMonth = total % 12;
  if (newMonth < 0) {
    newMonth += 12;
    --newYear;
  }
  if (newYear < 1 || newYear > 9999) DateError();
  const int y = static_cast<int>(newYear);
  const int m = static_cast<int>(newMonth) + 1;
  const int d = std::min(day, DaysInAMonth(y, m));
  return Combine(DayNumber(y, m, d), parts.msec);
}

QDateTime ToQDateTime(TDateTime value) {
  const Parts parts = Split(value);
  if (!parts.valid) return QDateTime();
  return QDateTime(ToQDate(value), QTime::fromMSecsSinceStartOfDay(static_cast<int>(parts.msec)));
}

QDate ToQDate(TDateTime value) {
  int year, month, day;
  DecodeDate(value, year, month, day);
  return year == 0 ? QDate() : QDate(year, month, day);
}

TDateTime FromQDateTime(const QDateTime& value) {
  // An invalid QDateTime becomes 0.0, the same value as 1899-12-30 00:00, so callers cannot tell
  // the two apart; a valid one outside years 1 to 9999 raises EConvertError.
  if (!value.isValid()) return 0.0;
  const QDate date = value.date();
  if (!ValidDate(date.year(), date.month(), date.day())) DateError();
  return Combine(DayNumber(date.year(), date.month(), date.day()),
                 value.time().msecsSinceStartOfDay());
}

TDateTime FromQDate(const QDate& value) {
  if (!value.isValid()) return 0.0;
  return EncodeDate(value.year(), value.month(), value.day());
}

void SetClock(std::shared_ptr<const Clock> clock) { InstalledClock().store(std::move(clock)); }

TDateTime Now() {
  // The local shared_ptr keeps the clock alive through the call even if another thread replaces it
  // with SetClock.
  const std::shared_ptr<const Clock> clock = InstalledClock().load();
  if (clock) return clock->Now();
  static const SystemClock system;
  return system.Now();
}

TDateTime Date() { return DateOf(Now()); }

TDateTime Time() { return TimeOf(Now()); }

}  // namespace rtl
