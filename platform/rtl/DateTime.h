#pragma once
// TDateTime: a count of days since 1899-12-30 whose fraction is the time of day.
// Negative values count days before that date; their fraction is still the time of day
// (-1.25 is 1899-12-29 06:00). The clock is a seam: tests install a fixed or stepped one.

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QTime>
#include <cstdint>
#include <memory>

namespace rtl {

class TDateTime {
 public:
  constexpr TDateTime() = default;
  constexpr TDateTime(double days) : days_(days) {}    // NOLINT: dates are numbers
  constexpr operator double() const { return days_; }  // NOLINT
  constexpr double Days() const { return days_; }

 private:
  double days_ = 0.0;
};

// Milliseconds in a day, and the day number of 0001-01-01.
inline constexpr double MSecsPerDay = 86400000.0;
inline constexpr int DateDelta = 693594;

// Encoding raises EConvertError for an impossible date or time; the Try forms return false.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
// The date part (midnight) and the time part (fraction only).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
// Adds months, keeping the day or, in a shorter month, taking its last day.
TDateTime IncMonth(TDateTime value, int months = 1);

// Conversions to and from Qt's types, to the millisecond.
QDateTime ToQDateTime(TDateTime value);
QDate ToQDate(TDateTime value);
TDateTime FromQDateTime(const QDateTime& value);
TDateTime FromQDate(const QDate& value);

// The clock seam.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TDateTime Now() const = 0;
};
// Installs the clock every Now/Date/Time reads; null restores the system clock.
void SetClock(std::shared_ptr<const Clock> clock);
TDateTime Now();
TDateTime Date();
TDateTime Time();

}  // namespace rtl

Q_DECLARE_METATYPE(rtl::TDateTime)
