/*
 * Turns typed dates and times into TDateTime values, following the field order, separators and
 * markers of a TFormatSettings. The public functions differ only in how they report failure: by
 * exception, by a false return or by a default value. They go through ParseDate, ParseTime or
 * ParseDateTime, which skip outer blanks and demand that the whole text is used. Those drive
 * ScanDate and ScanTime, which share one Scanner and its position, so a time is read from where
 * the date stopped.
 */
#include "platform/rtl/DateConversions.h"

#include <utility>

#include "platform/rtl/Exceptions.h"

namespace rtl {

namespace {

enum class DateOrder { kDMY, kMDY, kYMD };

// The order of the fields in a short date pattern: whichever of d, m and y comes first.
DateOrder DateOrderOf(const QString& pattern) {
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i].toLower();
    // Quoted text in a pattern is literal, so its letters must not count as fields: 'del' mm/dd
    // gives month first. An unclosed quote ends the search with the default order.
    if (c == u'\'' || c == u'"') {
      const qsizetype end = pattern.indexOf(pattern[i], i + 1);
      if (end < 0) break;
      i = end;
    } else if (c == u'd') {
      return DateOrder::kDMY;
    } else if (c == u'm') {
      return DateOrder::kMDY;
    } else if (c == u'y') {
      return DateOrder::kYMD;
    }
  }
  return DateOrder::kDMY;
}

// Reads a text left to right.
class Scanner {
 public:
  // Only a reference is kept, so the text must outlive the scanner.
  explicit Scanner(const QString& text) : text_(text) {}

  qsizetype Pos() const { return pos_; }
  void Rewind(qsizetype pos) { pos_ = pos; }
  bool AtEnd() const { return pos_ >= text_.size(); }

  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_].isSpace()) ++pos_;
  }

  // One to `maxDigits` decimal digits; `digits` tells how many there were.
  bool Number(int maxDigits, int& value, int& digits) {
    value = 0;
    digits = 0;
    while (pos_ < text_.size() && text_[pos_] >= u'0' && text_[pos_] <= u'9') {
      // One digit too many fails the whole number instead of leaving the rest for the next field.
      // The limit also keeps the value far from overflow, as callers ask for four digits at most.
      if (digits == maxDigits) return false;
      value = value * 10 + (text_[pos_].unicode() - u'0');
      ++digits;
      ++pos_;
    }
    return digits > 0;
  }

  bool Char(QChar c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // Consumes `token` (any case) if the text continues with it.
  bool Token(const QString& token) {
    if (token.isEmpty()) return false;
    if (QStringView(text_).mid(pos_, token.size()).compare(token, Qt::CaseInsensitive) != 0) {
      return false;
    }
    pos_ += token.size();
    return true;
  }

 private:
  const QString& text_;
  qsizetype pos_ = 0;
};

int CurrentYear() {
  int year, month, day;
  DecodeDate(Date(), year, month, day);
  return year;
}

// A year written with one or two digits: the one within the settings' window around now
// (from window years before now up to 99 years after that); with no window, this century.
int ExpandYear(int year, const TFormatSettings& settings) {
  const int current = CurrentYear();
  if (settings.TwoDigitYearCenturyWindow <= 0) return current / 100 * 100 + year;
  // With a window of 50 in 2025 the pivot is 1975: 80 gives 1980 and stays, while 30 gives 1930,
  // which lies before the pivot and moves to 2030.
  const int pivot = current - settings.TwoDigitYearCenturyWindow;
  int result = pivot / 100 * 100 + year;
  if (result < pivot) result += 100;
  return result;
}

bool ScanDate(Scanner& in, const TFormatSettings& settings, double& result) {
  const DateOrder order = DateOrderOf(settings.ShortDateFormat);
  const QChar separator = settings.DateSeparator;
  // Days and months have at most two digits, years four.
  const int firstDigits = order == DateOrder::kYMD ? 4 : 2;
  int n1, n2, n3 = 0, d1, d2, d3 = 0;
  if (!in.Number(firstDigits, n1, d1) || !in.Char(separator) || !in.Number(2, n2, d2)) {
    return false;
  }
  // A second separator commits the text to a year, so 12/05/ with nothing after it is refused.
  const bool withYear = in.Char(separator);
  if (withYear && !in.Number(order == DateOrder::kYMD ? 2 : 4, n3, d3)) return false;

  int year, month, day, yearDigits = 4;
  // Without a year the two numbers keep their relative order, so year-first patterns read them as
  // month and day, like month-first ones. The current year is already complete, and yearDigits
  // stays at 4 to keep it from being expanded.
  if (!withYear) {
    year = CurrentYear();
    month = order == DateOrder::kDMY ? n2 : n1;
    day = order == DateOrder::kDMY ? n1 : n2;
  } else {
    switch (order) {
      case DateOrder::kDMY:
        day = n1, month = n2, year = n3, yearDigits = d3;
        break;
      case DateOrder::kMDY:
        month = n1, day = n2, year = n3, yearDigits = d3;
        break;
      case DateOrder::kYMD:
        year = n1, month = n2, day = n3, yearDigits = d1;
        break;
    }
  }
  // The count of digits decides, not the value: 24 is expanded, but 0024 is taken as written.
  if (yearDigits <= 2) year = ExpandYear(year, settings);
  TDateTime date;
  if (!TryEncodeDate(year, month, day, date)) return false;
  result = date;
  return true;
}

bool ScanTime(Scanner& in, const TFormatSettings& settings, double& result) {
  int hour, minute = 0, second = 0, msec = 0, digits;
  if (!in.Number(2, hour, digits)) return false;
  if (in.Char(settings.TimeSeparator)) {
    if (!in.Number(2, minute, digits)) return false;
    if (in.Char(settings.TimeSeparator)) {
      if (!in.Number(2, second, digits)) return false;
      if (in.Char(u'.') || in.Char(settings.DecimalSeparator)) {
        // A fraction of the second: .5 is 500 milliseconds.
        if (!in.Number(3, msec, digits)) return false;
        // Leading zeros count as digits: .05 has two, so 5 is multiplied once and gives 50
        // milliseconds.
        for (; digits < 3; ++digits) msec *= 10;
      }
    }
  }

  // The longest marker that follows wins, so that a short settings string cannot hide "AM".
  const qsizetype beforeMarker = in.Pos();
  in.SkipBlanks();
  const qsizetype markerStart = in.Pos();
  const std::pair<QString, int> markers[] = {{settings.TimeAMString, 0},
                                             {settings.TimePMString, 12},
                                             {QStringLiteral("AM"), 0},
                                             {QStringLiteral("PM"), 12}};
  int offset = -1;  // 0 for a morning marker, 12 for an afternoon one.
  qsizetype markerEnd = markerStart;
  // Every marker is tried from the same start. If the settings hold just A, the text 8 AM matches
  // A first and then the longer AM, which leaves no stray M to fail the end check.
  for (const auto& [marker, hours] : markers) {
    in.Rewind(markerStart);
    if (in.Token(marker) && in.Pos() > markerEnd) {
      markerEnd = in.Pos();
      offset = hours;
    }
  }
  // With no marker the blanks are given back too, and the caller skips them itself.
  in.Rewind(offset >= 0 ? markerEnd : beforeMarker);
  if (offset >= 0) {
    if (hour < 1 || hour > 12) return false;
    // The remainder turns 12 into 0 before the offset is added: 12 AM is hour 0, 12 PM is 12 and 1
    // PM is 13.
    hour = hour % 12 + offset;
  }
  TDateTime time;
  if (!TryEncodeTime(hour, minute, second, msec, time)) return false;
  result = time;
  return true;
}

bool ParseDate(const QString& text, const TFormatSettings& settings, double& result) {
  Scanner in(text);
  in.SkipBlanks();
  if (!ScanDate(in, settings, result)) return false;
  in.SkipBlanks();
  return in.AtEnd();
}

bool ParseTime(const QString& text, const TFormatSettings& settings, double& result) {
  Scanner in(text);
  in.SkipBlanks();
  if (!ScanTime(in, settings, result)) return false;
  in.SkipBlanks();
  return in.AtEnd();
}

bool ParseDateTime(const QString& text, const TFormatSettings& settings, double& result) {
  Scanner in(text);
  in.SkipBlanks();
  // The time stays 0 when only a date is given, which means midnight. When no date can be read,
  // the text is parsed again from its beginning as a time, so 8:30 is accepted.
  double date = 0, time = 0;
  // A time alone is that time on day zero.
  if (!ScanDate(in, settings, date)) return ParseTime(text, settings, result);
  in.SkipBlanks();
  if (!in.AtEnd()) {
    // A blank sets the time apart: the date's last number takes every digit that follows.
    if (!ScanTime(in, settings, time)) return false;
    in.SkipBlanks();
    if (!in.AtEnd()) return false;
  }
  if (time >= 1.0) {  // 24:00 is the next midnight.
    date += 1.0;
    time -= 1.0;
  }
  // Before day zero the fraction still counts forward within its day but is stored away from zero:
  // day -2 at 6:00 is -2.25. Adding 0.25 would give -1.75, which is day -1 at 18:00.
  result = date < 0 ? date - time : date + time;
  return true;
}

// Being noreturn matters to the callers: their result is set only when parsing succeeds, and they
// return it right after this call.
[[noreturn]] void Fail(const char* message, const QString& text) {
  throw EConvertError(QString::fromUtf8(message).arg(text));
}

}  // namespace

TDateTime StrToDate(const QString& text) { return StrToDate(text, FormatSettings()); }

TDateTime StrToDate(const QString& text, const TFormatSettings& settings) {
  double result;
  if (!ParseDate(text, settings, result)) Fail("'%1' no es una fecha válida", text);
  return result;
}

bool TryStrToDate(const QString& text, TDateTime& result) {
  return TryStrToDate(text, result, FormatSettings());
}

bool TryStrToDate(const QString& text, TDateTime& result, const TFormatSettings& settings) {
  // ParseDate may store a value and still fail on trailing text, so a local takes it and the
  // caller's result changes only on success.
  double value;
  if (!ParseDate(text, settings, value)) return false;
  result = value;
  return true;
}

TDateTime StrToDateDef(const QString& text, TDateTime defaultValue) {
  return StrToDateDef(text, defaultValue, FormatSettings());
}

TDateTime StrToDateDef(const QString& text, TDateTime defaultValue,
                       const TFormatSettings& settings) {
  double value;
  return ParseDate(text, settings, value) ? TDateTime(value) : defaultValue;
}

TDateTime StrToTime(const QString& text) { return StrToTime(text, FormatSettings()); }

TDateTime StrToTime(const QString& text, const TFormatSettings& settings) {
  double result;
  if (!ParseTime(text, settings, result)) Fail("'%1' no es una hora válida", text);
  return result;
}

bool TryStrToTime(const QString& text, TDateTime& result) {
  return TryStrToTime(text, result, FormatSettings());
}

bool TryStrToTime(const QString& text, TDateTime& result, const TFormatSettings& settings) {
  // A local is used here for the same reason as in TryStrToDate.
  double value;
  if (!ParseTime(text, settings, value)) return false;
  result = value;
  return true;
}

TDateTime StrToDateTime(const QString& text) { return StrToDateTime(text, FormatSettings()); }

TDateTime StrToDateTime(const QString& text, const TFormatSettings& settings) {
  double result;
  if (!ParseDateTime(text, settings, result)) Fail("'%1' no es una fecha y hora válida", text);
  return result;
}

bool TryStrToDateTime(const QString& text, TDateTime& result) {
  return TryStrToDateTime(text, result, FormatSettings());
}

bool TryStrToDateTime(const QString& text, TDateTime& result, const TFormatSettings& settings) {
  double value;
  if (!ParseDateTime(text, settings, value)) return false;
  result = value;
  return true;
}

TDateTime StrToDateTimeDef(const QString& text, TDateTime defaultValue) {
  return StrToDateTimeDef(text, defaultValue, FormatSettings());
}

TDateTime StrToDateTimeDef(const QString& text, TDateTime defaultValue,
                           const TFormatSettings& settings) {
  double value;
  // The default replaces the whole value: a good date followed by an unreadable time does not keep
  // its date.
  return ParseDateTime(text, settings, value) ? TDateTime(value) : defaultValue;
}

}  // namespace rtl
