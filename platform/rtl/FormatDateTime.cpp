/*
 * Writes a date and time as text from a pattern. A Writer takes the value apart once, then Append
 * walks the pattern and adds each piece to one output string, calling itself for letters that
 * stand for a pattern of the settings. DateToStr, TimeToStr and DateTimeToStr choose a pattern and
 * go the same way; the forms without settings use those FormatSettings() returns.
 */
#include "platform/rtl/FormatDateTime.h"

namespace rtl {

namespace {

// Patterns that name other patterns (ddddd, t, c ...) are expanded this many levels deep at
// most, so that a settings pattern naming itself cannot recurse without end.
constexpr int kMaxDepth = 3;

// Appends the decimal digits of a non-negative `value`, zero-padded to `width`.
void AppendNumber(QString& out, int value, int width) {
  // Ten digits are the most a 32-bit value needs. They are collected from the lowest up and
  // written out in reverse.
  char16_t digits[12];
  int count = 0;
  unsigned rest = static_cast<unsigned>(value < 0 ? 0 : value);
  // Runs at least once, so zero still gives a digit.
  do {
    digits[count++] = static_cast<char16_t>(u'0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  for (int k = count; k < width; ++k) out += u'0';
  while (count > 0) out += QChar(digits[--count]);
}

// `c` in lower case; ASCII letters, which make every pattern, without the Unicode tables.
QChar Lower(QChar c) {
  const char16_t u = c.unicode();
  if (u < 128) return QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
  return c.toLower();
}

bool StartsWithAt(const QString& format, qsizetype i, QLatin1StringView token) {
  // mid stops at the end of the format, so a token cut short there compares unequal instead of
  // being read past the end.
  return QStringView(format).mid(i, token.size()).compare(token, Qt::CaseInsensitive) == 0;
}

// The 12-hour markers: am/pm, ampm (the settings' strings) and a/p.
enum class Marker { kNone, kAmPm, kAmPmStrings, kAP };

Marker MarkerAt(const QString& format, qsizetype i) {
  // Every marker starts with an a: most letters are told apart without a comparison.
  if (format[i] != u'a' && format[i] != u'A') return Marker::kNone;
  if (StartsWithAt(format, i, QLatin1StringView("am/pm"))) return Marker::kAmPm;
  if (StartsWithAt(format, i, QLatin1StringView("ampm"))) return Marker::kAmPmStrings;
  if (StartsWithAt(format, i, QLatin1StringView("a/p"))) return Marker::kAP;
  return Marker::kNone;
}

qsizetype MarkerLength(Marker marker) {
  switch (marker) {
    case Marker::kAmPm:
      return 5;
    case Marker::kAmPmStrings:
      return 4;
    case Marker::kAP:
      return 3;
    case Marker::kNone:
      break;
  }
  return 0;
}

// Where the quoted text opened at `i` ends (the closing quote, or the end of the format).
qsizetype QuoteEnd(const QString& format, qsizetype i) {
  // Looks for the same quote character that opened the text, so the other kind may stand inside
  // it.
  const qsizetype end = format.indexOf(format[i], i + 1);
  return end < 0 ? format.size() : end;
}

// An hour uses the 12-hour clock when a marker follows it before the next hour.
bool TwelveHourAfter(const QString& format, qsizetype i) {
  // Scans only this pattern, not those that t or c expand to. In "h:nn - h:nn am/pm" the second h
  // ends the first scan, so the first hour stays in the 24-hour form and the second uses 12 hours.
  while (i < format.size()) {
    const QChar c = format[i];
    if (c == u'\'' || c == u'"') {
      i = QuoteEnd(format, i) + 1;
      continue;
    }
    if (c == u'h' || c == u'H') return false;
    if (MarkerAt(format, i) != Marker::kNone) return true;
    ++i;
  }
  return false;
}

class Writer {
 public:
  // Keeps a reference to settings, which must outlive the Writer. One Writer serves one text, as
  // out_ is never cleared.
  Writer(TDateTime value, const TFormatSettings& settings) : settings_(settings) {
    DecodeDateTime(value, year_, month_, day_, hour_, minute_, second_, msec_);
    dayOfWeek_ = DayOfWeek(value);
  }

  QString Write(const QString& format) {
    out_.reserve(format.size() + 32);  // "c" and the like expand to about twenty characters
    Append(format.isEmpty() ? QStringLiteral("c") : format, 1);
    return out_;
  }

 private:
  static QString Name(const QStringList& names, int index) {
    // A value without a valid date has month 0, which gives index -1 and an empty name rather than
    // a bad access.
    return index >= 0 && index < names.size() ? names[index] : QString();
  }

  void Append(const QString& format, int depth) {
    // Write starts at depth 1, so "c" there reads ShortDateFormat at 2, a ddddd inside it reads at
    // 3, and whatever would go to 4 adds nothing.
    if (depth > kMaxDepth) return;
    QChar last;  // The last specifier letter written, for m after h.
    qsizetype i = 0;
    while (i < format.size()) {
      const QChar c = format[i];
      if (c == u'\'' || c == u'"') {
        const qsizetype end = QuoteEnd(format, i);
        out_ += QStringView(format).mid(i + 1, end - i - 1);
        i = end + 1;
        continue;
      }
      if (c == u'/') {
        out_ += settings_.DateSeparator;
        ++i;
        continue;
      }
      if (c == u':') {
        out_ += settings_.TimeSeparator;
        ++i;
        continue;
      }
      // Tested before the single letters, or the m of am/pm would be read as a month or minute.
      const Marker marker = MarkerAt(format, i);
      if (marker != Marker::kNone) {
        WriteMarker(format, i, marker);
        i += MarkerLength(marker);
        continue;
      }
      const QChar lower = Lower(c);
      qsizetype run = 1;
      while (i + run < format.size() && Lower(format[i + run]) == lower) ++run;
      switch (lower.unicode()) {
        case u'd':
          WriteDay(run, depth);
          break;
        case u'm':
          // Quotes, separators, markers and copied text leave last alone, so the mm of "hh:mm" is
          // minutes, while in "hh dd mm" it is the month.
          if (run <= 2 && last == u'h') {
            AppendNumber(out_, minute_, run == 1 ? 1 : 2);
          } else if (run <= 2) {
            AppendNumber(out_, month_, run == 1 ? 1 : 2);
          } else {
            out_ +=
                Name(run == 3 ? settings_.ShortMonthNames : settings_.LongMonthNames, month_ - 1);
          }
          break;
        case u'y':
          // One or two letters drop the century: 2005 gives 05.
          AppendNumber(out_, run <= 2 ? year_ % 100 : year_, run <= 2 ? 2 : 4);
          break;
        case u'h': {
          int hour = hour_;
          if (TwelveHourAfter(format, i + run)) {
            // In the 12-hour form 0 and 12 become 12, and 13 becomes 1.
            hour %= 12;
            if (hour == 0) hour = 12;
          }
          AppendNumber(out_, hour, run == 1 ? 1 : 2);
          break;
        }
        case u'n':
          AppendNumber(out_, minute_, run == 1 ? 1 : 2);
          break;
        case u's':
          AppendNumber(out_, second_, run == 1 ? 1 : 2);
          break;
        case u'z':
          AppendNumber(out_, msec_, run < 3 ? 1 : 3);
          break;
        case u't':
          Append(run == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat, depth + 1);
          break;
        case u'c':
          // Each c is the whole date and time.
          for (qsizetype k = 0; k < run; ++k) WriteDateTime(depth);
          break;
        default:
          out_ += QStringView(format).mid(i, run);
          i += run;
          continue;
      }
      last = lower;
      i += run;
    }
  }

  void WriteDay(qsizetype run, int depth) {
    switch (run) {
      case 1:
      case 2:
        AppendNumber(out_, day_, int(run));
        break;
      case 3:
        out_ += Name(settings_.ShortDayNames, dayOfWeek_ - 1);
        break;
      case 4:
        out_ += Name(settings_.LongDayNames, dayOfWeek_ - 1);
        break;
      case 5:
        Append(settings_.ShortDateFormat, depth + 1);
        break;
      // Runs longer than six also mean the long date.
      default:
        Append(settings_.LongDateFormat, depth + 1);
        break;
    }
  }

  void WriteDateTime(int depth) {
    Append(settings_.ShortDateFormat, depth + 1);
    // msec_ counts too, so a time one millisecond after midnight is still written.
    if (hour_ != 0 || minute_ != 0 || second_ != 0 || msec_ != 0) {
      out_ += u' ';
      Append(settings_.LongTimeFormat, depth + 1);
    }
  }

  void WriteMarker(const QString& format, qsizetype i, Marker marker) {
    const bool pm = hour_ >= 12;
    switch (marker) {
      case Marker::kAmPm:
        // Both halves are cut from the pattern, which keeps their case: in "AM/PM" the second
        // starts three characters on, after the slash.
        out_ += QStringView(format).mid(pm ? i + 3 : i, 2);
        break;
      case Marker::kAP:
        out_ += format[pm ? i + 2 : i];
        break;
      case Marker::kAmPmStrings:
        out_ += pm ? settings_.TimePMString : settings_.TimeAMString;
        break;
      case Marker::kNone:
        break;
    }
  }

  const TFormatSettings& settings_;
  int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0, msec_ = 0;
  int dayOfWeek_ = 0;
  QString out_;
};

}  // namespace

QString FormatDateTime(const QString& format, TDateTime value) {
  return FormatDateTime(format, value, FormatSettings());
}

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings) {
  // The Writer is a temporary that ends with this statement, so the settings reference it holds
  // cannot dangle.
  return Writer(value, settings).Write(format);
}

QString DateToStr(TDateTime value) { return DateToStr(value, FormatSettings()); }

QString DateToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime(settings.ShortDateFormat, value, settings);
}

QString TimeToStr(TDateTime value) { return TimeToStr(value, FormatSettings()); }

QString TimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime(settings.LongTimeFormat, value, settings);
}

QString DateTimeToStr(TDateTime value) { return DateTimeToStr(value, FormatSettings()); }

QString DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime(QStringLiteral("c"), value, settings);
}

}  // namespace rtl
