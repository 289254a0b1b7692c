#include "platform/rtl/FormatSettings.h"

#include <QLocale>

namespace rtl {

namespace {

// A one-character separator from the locale, or `fallback` when the locale's is longer.
QChar SingleChar(const QString& text, QChar fallback) {
  return text.size() == 1 ? text.front() : fallback;
}

// Qt's short date pattern (d, M, y letters, quoted text) in the runtime letters. The first
// separator becomes DateSeparator and is written as "/", so that changing the separator
// later changes what the pattern writes.
QString ConvertDatePattern(const QString& qt, QChar& separator) {
  QString result;
  bool haveSeparator = false;
  for (qsizetype i = 0; i < qt.size();) {
    const QChar c = qt[i];
    if (c == u'\'') {
      // Quoted text; '' is a literal quote.
      qsizetype j = i + 1;
      QString text;
      while (j < qt.size()) {
        if (qt[j] == u'\'') {
          if (j + 1 < qt.size() && qt[j + 1] == u'\'') {
            text += u'\'';
            j += 2;
            continue;
          }
          break;
        }
        text += qt[j++];
      }
      const QChar quote = text.contains(u'"') ? u'\'' : u'"';
      if (!text.isEmpty()) result += quote + text + quote;
      i = j + 1;
      continue;
    }
    qsizetype run = 1;
    while (i + run < qt.size() && qt[i + run] == c) ++run;
    if (c == u'd') {
      result += QString(std::min<qsizetype>(run, 4), u'd');
    } else if (c == u'M') {
      result += QString(std::min<qsizetype>(run, 4), u'm');
    } else if (c == u'y') {
      result += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
    } else if (c.isLetter()) {
      result += u'"' + QString(run, c) + u'"';
    } else if (!c.isSpace() && (!haveSeparator || c == separator)) {
      haveSeparator = true;
      separator = c;
      result += QString(run, u'/');
    } else {
      result += QString(run, c);
    }
    i += run;
  }
  return result;
}

// The separator that follows the hours in Qt's time pattern.
QChar TimeSeparatorOf(const QString& qt, QChar fallback) {
  const qsizetype hour = qt.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
  if (hour < 0) return fallback;
  for (qsizetype i = hour; i < qt.size(); ++i) {
    const QChar c = qt[i];
    if (c.isLetter()) continue;
    return c.isSpace() || c == u'\'' ? fallback : c;
  }
  return fallback;
}

}  // namespace

TFormatSettings::TFormatSettings()
    : ShortMonthNames{"ene", "feb", "mar", "abr", "may", "jun",
                      "jul", "ago", "sep", "oct", "nov", "dic"},
      LongMonthNames{"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                     "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"},
      ShortDayNames{"dom", "lun", "mar", "mié", "jue", "vie", "sáb"},
      LongDayNames{"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"} {}

TFormatSettings TFormatSettings::FromSystem() {
  TFormatSettings settings;
  const QLocale locale = QLocale::system();
  if (locale.language() == QLocale::C) return settings;

  settings.DecimalSeparator = SingleChar(locale.decimalPoint(), settings.DecimalSeparator);
  settings.ThousandSeparator = SingleChar(locale.groupSeparator(), settings.ThousandSeparator);
  QChar separator = settings.DateSeparator;
  const QString shortDate = ConvertDatePattern(locale.dateFormat(QLocale::ShortFormat), separator);
  if (!shortDate.isEmpty()) {
    settings.ShortDateFormat = shortDate;
    settings.DateSeparator = separator;
  }
  settings.TimeSeparator =
      TimeSeparatorOf(locale.timeFormat(QLocale::ShortFormat), settings.TimeSeparator);
  for (int month = 1; month <= 12; ++month) {
    settings.ShortMonthNames[month - 1] = locale.monthName(month, QLocale::ShortFormat);
    settings.LongMonthNames[month - 1] = locale.monthName(month, QLocale::LongFormat);
  }
  // Qt counts days from Monday (1) to Sunday (7); the runtime from Sunday.
  for (int day = 0; day < 7; ++day) {
    const int qtDay = day == 0 ? 7 : day;
    settings.ShortDayNames[day] = locale.dayName(qtDay, QLocale::ShortFormat);
    settings.LongDayNames[day] = locale.dayName(qtDay, QLocale::LongFormat);
  }
  return settings;
}

TFormatSettings& FormatSettings() {
  static TFormatSettings settings = TFormatSettings::FromSystem();
  return settings;
}

}  // namespace rtl
