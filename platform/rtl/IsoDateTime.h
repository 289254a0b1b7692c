#pragma once
// The one reader and writer of date-times as ISO-8601 text: SQLite stores dates in this form,
// exports write it, a client may send a date parameter as text in it, and filters and loaded
// text columns read it.
//
// Contract
// - Written (EncodeIsoDateTime), to the millisecond:
//     "YYYY-MM-DD"               at midnight
//     "YYYY-MM-DD HH:MM:SS"      when the milliseconds are zero
//     "YYYY-MM-DD HH:MM:SS.fff"  otherwise
//   so the text order of two values is their time order. A value outside the years 1 to
//   9999 (NaN and infinities among them) is refused with rtl::EConvertError.
// - Read (DecodeIsoDateTime):
//     "YYYY-MM-DD", optionally followed by one blank or "T" and a time;
//     a time alone (it falls on day zero, 1899-12-30);
//   a time being "HH:MM", "HH:MM:SS" or "HH:MM:SS.f" with one to nine digits after the point
//   (digits past the millisecond are dropped). Every written form reads back to the same value.
//   Exactly as many digits as shown (four for the year, two for the rest); a real calendar
//   date in the years 1 to 9999; hours 00 to 23, minutes and seconds 00 to 59. Blanks before
//   and after the text are ignored.
// - Refused: anything else, for instance another separator ("2026/12/22"), one-digit parts
//   ("2026-1-5"), "24:00", a leap second, a time zone or "Z", a point without digits, or any
//   text after the form. A refusal returns false and leaves `result` untouched; no text,
//   however long or malformed, does anything else.

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include "platform/rtl/DateTime.h"

namespace rtl {

// The text of `value`; EConvertError for a value outside the years 1 to 9999.
QString EncodeIsoDateTime(TDateTime value);

// Reads `text` into `result`; false (result untouched) when it is none of the forms read.
bool DecodeIsoDateTime(QStringView text, TDateTime& result);
// The same over 8-bit text, as SQLite hands it out (any byte outside ASCII is refused).
bool DecodeIsoDateTime(QLatin1StringView text, TDateTime& result);

}  // namespace rtl
