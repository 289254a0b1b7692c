#pragma once
// Date and time texts read the way the runtime reads them.
//   Date: two or three numbers separated by DateSeparator, in the order ShortDateFormat gives
//         (day-month-year, month-day-year or year-month-day). A missing year is the current
//         one; a year of one or two digits falls within TwoDigitYearCenturyWindow years of now.
//   Time: h[:n[:s[.z]]] with TimeSeparator (the milliseconds after '.' or DecimalSeparator, as
//         a fraction of the second), then optionally a blank and TimeAMString, TimePMString,
//         "AM" or "PM" in any case.
//   Date and time: a date, then optionally blanks and a time.
// Blanks before and after the text are allowed. The current year comes from the clock seam.
// The StrTo forms raise EConvertError, the Try forms return false, the Def forms return the
// default.

#include <QString>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

namespace rtl {

// The date in `text`; EConvertError "'text' no es una fecha válida" if it is none.
TDateTime StrToDate(const QString& text);
TDateTime StrToDate(const QString& text, const TFormatSettings& settings);
// Reads a date into `result`; false (result untouched) if `text` is none.
bool TryStrToDate(const QString& text, TDateTime& result);
bool TryStrToDate(const QString& text, TDateTime& result, const TFormatSettings& settings);
// The date in `text`, or `defaultValue` if it is none.
TDateTime StrToDateDef(const QString& text, TDateTime defaultValue);
TDateTime StrToDateDef(const QString& text, TDateTime defaultValue,
                       const TFormatSettings& settings);

// The time in `text`; EConvertError "'text' no es una hora válida" if it is none.
TDateTime StrToTime(const QString& text);
TDateTime StrToTime(const QString& text, const TFormatSettings& settings);
// Reads a time into `result`; false (result untouched) if `text` is none.
bool TryStrToTime(const QString& text, TDateTime& result);
bool TryStrToTime(const QString& text, TDateTime& result, const TFormatSettings& settings);

// The date and optional time in `text` (a time alone falls on day zero); EConvertError
// "'text' no es una fecha y hora válida" if it is none.
TDateTime StrToDateTime(const QString& text);
TDateTime StrToDateTime(const QString& text, const TFormatSettings& settings);
// Reads a date and optional time into `result`; false (result untouched) if `text` is none.
bool TryStrToDateTime(const QString& text, TDateTime& result);
bool TryStrToDateTime(const QString& text, TDateTime& result, const TFormatSettings& settings);
// The date and optional time in `text`, or `defaultValue` if it is none.
TDateTime StrToDateTimeDef(const QString& text, TDateTime defaultValue);
TDateTime StrToDateTimeDef(const QString& text, TDateTime defaultValue,
                           const TFormatSettings& settings);

}  // namespace rtl
