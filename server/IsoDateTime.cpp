/*
 * Converts between rtl::TDateTime and ISO-style text: a date, a time, or both separated by a space
 * or a T. Decoding is one template shared by the UTF-16 and Latin-1 overloads; it checks digits
 * and separators at fixed positions and leaves the ranges of months, hours and the like to the rtl
 * encoders. Malformed text yields false, whereas encoding throws for a value it cannot write.
 */
#include "server/IsoDateTime.h"

#include <cmath>

#include "platform/rtl/Exceptions.h"

namespace server {

namespace {

// Reads exactly `count` digits at `pos`; false when they are not all digits.
template <typename View>
bool Digits(View s, qsizetype pos, int count, int& value) {
  // Tested before any character is read, so callers may probe positions past the end of a short
  // text.
  if (pos + count > s.size()) return false;
  value = 0;
  for (int k = 0; k < count; ++k) {
    const char16_t c = s[pos + k].unicode();
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  return true;
}

template <typename View>
bool Is(View s, qsizetype pos, char16_t c) {
  return pos < s.size() && s[pos].unicode() == c;
}

void Put(QString& out, int value, int width) {
  // Width must not exceed 8, and digits beyond it are dropped from the left: 12345 at width 4
  // gives 2345. Callers keep values within their width.
  char16_t buffer[8];
  for (int k = width - 1; k >= 0; --k) {
    buffer[k] = char16_t(u'0' + value % 10);
    value /= 10;
  }
  out.append(reinterpret_cast<const QChar*>(buffer), width);
}

// Reads "HH:MM[:SS[.f...]]" at `pos` to the end of `s`.
template <typename View>
bool ReadTime(View s, qsizetype pos, rtl::TDateTime& time) {
  int hour, minute, second = 0, msec = 0;
  if (!Digits(s, pos, 2, hour) || !Is(s, pos + 2, u':') || !Digits(s, pos + 3, 2, minute)) {
    return false;
  }
  qsizetype i = pos + 5;
  if (i < s.size()) {
    if (!Is(s, i, u':') || !Digits(s, i + 1, 2, second)) return false;
    i += 3;
    if (i < s.size()) {
      // A point needs at least one digit after it, so "10:20:30." is refused.
      if (!Is(s, i, u'.') || i + 1 >= s.size()) return false;
      // Up to the millisecond; further digits are rounded away.
      double fraction = 0, scale = 0.1;
      for (qsizetype k = i + 1; k < s.size(); ++k) {
        const char16_t c = s[k].unicode();
        if (c < u'0' || c > u'9') return false;
        fraction += (c - u'0') * scale;
        scale /= 10;
      }
      msec = int(std::lround(fraction * 1000));
      // A fraction such as .9996 rounds to 1000, which is no valid millisecond; it is held at 999
      // instead of carrying into the seconds.
      if (msec == 1000) msec = 999;
    }
  }
  return rtl::TryEncodeTime(hour, minute, second, msec, time);
}

template <typename View>
bool Decode(View text, rtl::TDateTime& result) {
  const View s = text.trimmed();
  int year, month, day;
  // A colon at index 2 marks a time without a date, since a date has a year digit there.
  if (Is(s, 2, u':')) {
    rtl::TDateTime time;
    if (!ReadTime(s, 0, time)) return false;
    // Assigned only on success here and below; when decoding fails, the caller's value is
    // untouched.
    result = time;
    return true;
  }
  if (!Digits(s, 0, 4, year) || !Is(s, 4, u'-') || !Digits(s, 5, 2, month) || !Is(s, 7, u'-') ||
      !Digits(s, 8, 2, day)) {
    return false;
  }
  rtl::TDateTime date;
  if (!rtl::TryEncodeDate(year, month, day, date)) return false;
  if (s.size() == 10) {
    result = date;
    return true;
  }
  if (!Is(s, 10, u' ') && !Is(s, 10, u'T')) return false;
  rtl::TDateTime time;
  if (!ReadTime(s, 11, time)) return false;
  int hour, minute, second, msec;
  rtl::DecodeTime(time, hour, minute, second, msec);
  result = rtl::EncodeDateTime(year, month, day, hour, minute, second, msec);
  return true;
}

}  // namespace

QString EncodeIsoDateTime(rtl::TDateTime value) {
  int year, month, day, hour, minute, second, msec;
  rtl::DecodeDateTime(value, year, month, day, hour, minute, second, msec);
  // Put writes the year in four digits, hence the range 1 to 9999. The finite test also turns away
  // NaN and infinities.
  if (year < 1 || year > 9999 || !std::isfinite(value.Days())) {
    throw rtl::EConvertError(
        QStringLiteral("Fecha fuera del rango admitido: %1").arg(value.Days()));
  }
  QString out;
  out.reserve(23);
  Put(out, year, 4);
  out.append(u'-');
  Put(out, month, 2);
  out.append(u'-');
  Put(out, day, 2);
  // Midnight is written as the date alone, which Decode reads back as the same value. The result
  // is therefore 10 characters long, 19 with a time, or 23 with milliseconds.
  if (hour == 0 && minute == 0 && second == 0 && msec == 0) return out;
  out.append(u' ');
  Put(out, hour, 2);
  out.append(u':');
  Put(out, minute, 2);
  out.append(u':');
  Put(out, second, 2);
  if (msec != 0) {
    out.append(u'.');
    Put(out, msec, 3);
  }
  return out;
}

bool DecodeIsoDateTime(QStringView text, rtl::TDateTime& result) { return Decode(text, result); }

bool DecodeIsoDateTime(QLatin1StringView text, rtl::TDateTime& result) {
  return Decode(text, result);
}

}  // namespace server
