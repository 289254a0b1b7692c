#pragma once
// Date-times as ISO-8601 text, the way they are stored in SQLite: the time is left out at
// midnight and the milliseconds when they are zero ("2026-12-22", "2026-12-22 10:15:00",
// "2026-12-22 10:15:00.250"), so text order is time order.

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include "platform/rtl/DateTime.h"

namespace server {

// The text of `value`, to the millisecond; rtl::EConvertError for a value outside the
// years 1 to 9999.
QString EncodeIsoDateTime(rtl::TDateTime value);

// Reads "YYYY-MM-DD", optionally followed by " " or "T" and "HH:MM", "HH:MM:SS" or
// "HH:MM:SS.fff"; or a time alone (day zero). False, `result` untouched, for anything else.
bool DecodeIsoDateTime(QStringView text, rtl::TDateTime& result);
// The same over 8-bit text, as the engine hands it out.
bool DecodeIsoDateTime(QLatin1StringView text, rtl::TDateTime& result);

}  // namespace server
