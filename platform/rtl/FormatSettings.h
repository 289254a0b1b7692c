#pragma once
// Locale format settings: the separators and patterns that number and date texts are
// written and read with. One process-wide set serves the user-interface thread; code on
// other threads passes its own set to the overloads that take one.

#include <QChar>
#include <QString>
#include <QStringList>

namespace rtl {

struct TFormatSettings {
  QChar DecimalSeparator = u'.';
  QChar ThousandSeparator = u',';
  QChar DateSeparator = u'/';
  QChar TimeSeparator = u':';
  // Date and time patterns in the FormatDateTime letters (d, m, yyyy, h, n, s, z ...).
  QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  QString LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
  QString ShortTimeFormat = QStringLiteral("hh:nn");
  QString LongTimeFormat = QStringLiteral("hh:nn:ss");
  QString TimeAMString = QStringLiteral("a.m.");
  QString TimePMString = QStringLiteral("p.m.");
  // Twelve month names and seven day names, Sunday first.
  QStringList ShortMonthNames;
  QStringList LongMonthNames;
  QStringList ShortDayNames;
  QStringList LongDayNames;
  // Two-digit years fall within this many years before and after the current year.
  int TwoDigitYearCenturyWindow = 50;

  // Spanish names and the separators above.
  TFormatSettings();
  // The settings of the system locale; the Spanish defaults above where the system
  // has none (the C locale).
  static TFormatSettings FromSystem();
};

// The process-wide settings, first taken from the system locale. The application changes
// them (for example the server's short date format after login); nothing refreshes them
// from the system afterwards.
TFormatSettings& FormatSettings();

}  // namespace rtl
