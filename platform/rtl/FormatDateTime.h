#pragma once
// Date and time texts written with the runtime's pattern letters, case-insensitive:
//   d dd ddd dddd ddddd dddddd   day, day with zero, short and long day name, short and long date
//   m mm mmm mmmm                month (minutes right after an h or hh), short and long month name
//   yy yyyy                      year in two or four digits (1-2 letters two, 3 or more four)
//   h hh n nn s ss z zzz         hour, minute, second, millisecond (zzz three digits)
//   t tt c                       short time, long time, short date and (unless midnight) long time
//   am/pm a/p ampm               12-hour clock; am/pm and a/p in the pattern's letter case,
//                                ampm writes TimeAMString or TimePMString
//   / :                          DateSeparator and TimeSeparator
//   '...' "..."                  text copied without the quotes
// Any other character is copied as it is; an empty pattern means "c".

#include <QString>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

namespace rtl {

// `value` written with `format` under the process-wide settings.
QString FormatDateTime(const QString& format, TDateTime value);
// `value` written with `format` under `settings`.
QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings);

// The date part in ShortDateFormat.
QString DateToStr(TDateTime value);
QString DateToStr(TDateTime value, const TFormatSettings& settings);
// The time part in LongTimeFormat.
QString TimeToStr(TDateTime value);
QString TimeToStr(TDateTime value, const TFormatSettings& settings);
// The date, and the time unless it is midnight (the "c" pattern).
QString DateTimeToStr(TDateTime value);
QString DateTimeToStr(TDateTime value, const TFormatSettings& settings);

}  // namespace rtl
