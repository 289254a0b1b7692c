/*
 * Turns date-times into ISO text and back. Writing splits the value into its parts and pads each
 * to a fixed width, leaving out a zero time or zero milliseconds. Reading uses one template body
 * for UTF-16 and Latin-1 views: it trims the text, branches on a time alone or a date, and checks
 * the parts by position before the caller's result is assigned.
 */
#include "platform/rtl/IsoDateTime.h"

#include "platform/rtl/Exceptions.h"

namespace rtl {

namespace {

// The digits after a time's point that are read; the first three make the milliseconds.
constexpr int kMaxFractionDigits = 9;

// A position past the end reads as NUL, which is neither a digit nor a separator, so short text
// fails the ordinary checks without a length test first.
template <typename View>
char16_t At(View s, qsizetype pos) {
  return pos < s.size() ? char16_t(s[pos].unicode()) : u'\0';
}

// Reads exactly `count` digits at `pos`; false when they are not all there.
template <typename View>
bool Digits(View s, qsizetype pos, int count, int& value) {
  // Overwritten even when the read fails, so callers pass locals. With at most nine digits the sum
  // fits a 32-bit int.
  value = 0;
  for (int k = 0; k < count; ++k) {
    const char16_t c = At(s, pos + k);
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  return true;
}

// Reads "HH:MM[:SS[.f...]]" from `pos` to the end of `s` as milliseconds since midnight.
template <typename View>
bool ReadTime(View s, qsizetype pos, int& msecs) {
  int hour = 0, minute = 0, second = 0, msec = 0;
  if (!Digits(s, pos, 2, hour) || At(s, pos + 2) != u':' || !Digits(s, pos + 3, 2, minute))
    return false;
  qsizetype i = pos + 5;
  if (i < s.size()) {
    if (At(s, i) != u':' || !Digits(s, i + 1, 2, second)) return false;
    i += 3;
    if (i < s.size()) {
      if (At(s, i) != u'.') return false;
      // The whole rest of the text has to be the fraction, so a stray character after the digits
      // makes Digits fail.
      const qsizetype digits = s.size() - (i + 1);
      if (digits < 1 || digits > kMaxFractionDigits) return false;
      int fraction = 0;
      if (!Digits(s, i + 1, int(digits), fraction)) return false;
      // Scales to milliseconds by truncation, not rounding: "5" becomes 500 and "123456" becomes
      // 123.
      for (qsizetype k = digits; k > 3; --k) fraction /= 10;
      for (qsizetype k = digits; k < 3; ++k) fraction *= 10;
      msec = fraction;
    }
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  msecs = ((hour * 60 + minute) * 60 + second) * 1000 + msec;
  return true;
}

template <typename View>
bool Decode(View text, TDateTime& result) {
  const View s = text.trimmed();
  int msecs = 0;
  // A date has a year digit at index 2, so a colon there can only start a time alone.
  if (At(s, 2) == u':') {
    if (!ReadTime(s, 0, msecs)) return false;
    result = msecs / MSecsPerDay;
    return true;
  }
  int year = 0, month = 0, day = 0;
  if (!Digits(s, 0, 4, year) || At(s, 4) != u'-' || !Digits(s, 5, 2, month) || At(s, 7) != u'-' ||
      !Digits(s, 8, 2, day)) {
    return false;
  }
  // Serves only to reject days the calendar lacks; the result is built below from the parts.
  TDateTime date;
  if (!TryEncodeDate(year, month, day, date)) return false;
  if (s.size() > 10) {
    if (At(s, 10) != u' ' && At(s, 10) != u'T') return false;
    if (!ReadTime(s, 11, msecs)) return false;
  }
  // Splits the milliseconds again: 13:45:30.250 is 49530250, giving 13, 825 % 60 = 45, 49530 % 60
  // = 30 and 250. A date alone leaves 0, midnight.
  result = EncodeDateTime(year, month, day, msecs / 3600000, msecs / 60000 % 60, msecs / 1000 % 60,
                          msecs % 1000);
  return true;
}

// Fills from the last digit backwards, padding with zeros. `width` may be at most 4, the buffer's
// size, and higher digits would be dropped.
void Put(QString& out, int value, int width) {
  char16_t buffer[4];
  for (int k = width - 1; k >= 0; --k) {
    buffer[k] = char16_t(u'0' + value % 10);
    value /= 10;
  }
  out.append(reinterpret_cast<const QChar*>(buffer), width);
}

}  // namespace

QString EncodeIsoDateTime(TDateTime value) {
  int year, month, day, hour, minute, second, msec;
  DecodeDateTime(value, year, month, day, hour, minute, second, msec);
  // Checked before writing because Put has room for four year digits.
  if (year < 1 || year > 9999) {
    throw EConvertError(QStringLiteral("Fecha fuera del rango admitido: %1").arg(value.Days()));
  }
  QString out;
  out.reserve(23);
  Put(out, year, 4);
  out.append(u'-');
  Put(out, month, 2);
  out.append(u'-');
  Put(out, day, 2);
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

bool DecodeIsoDateTime(QStringView text, TDateTime& result) { return Decode(text, result); }

bool DecodeIsoDateTime(QLatin1StringView text, TDateTime& result) { return Decode(text, result); }

}  // namespace rtl
