#pragma once
// Wire values turned into what an engine binds for a column type. Every dialect uses these,
// so a value converts the same way on every engine; only the form of a date-time and of a
// typed NULL stays with the engine. Each raises rtl::EConvertError naming the value and
// what it is not.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include "platform/rtl/DateTime.h"
#include "protocol/FieldType.h"

namespace server {

[[noreturn]] void NotA(const QVariant& value, const char* what);
bool IsDate(const QVariant& value);
// Whether a wire value holds nothing: unassigned, the database NULL or a null Qt value.
bool IsNullValue(const QVariant& value);

// An integer within [low, high]; booleans are 1/0, whole floats and integer texts convert.
// An invalid QVariant (NULL) for empty text.
QVariant IntegerValue(const QVariant& value, qint64 low, qint64 high);
// An integer within the range of `type` (SmallInt, Integer or LargeInt).
QVariant IntegerValue(const QVariant& value, protocol::FieldType type);
// A double; texts read with "." or ","; a date gives its day count. NULL for empty text.
QVariant FloatValue(const QVariant& value);
// The date-time of a date, a day count, or an ISO or short-date text; false for empty text
// (NULL).
bool DateTimeOf(const QVariant& value, rtl::TDateTime& date);
// Text; a date as ISO-8601, booleans "1"/"0", numbers in full precision.
QVariant TextValue(const QVariant& value);

// A boolean: the texts S, T, TRUE, 1 and N, F, FALSE, 0 (any case), numbers by being
// non-zero. An invalid QVariant (NULL) for empty text.
QVariant BooleanValue(const QVariant& value);
// Refuses a list (an array) as the value of a parameter: it binds to no column.
void RefuseList(const QVariant& value);

// Runs one of the server's own statements on `db`; rtl::EDatabaseError with the engine's
// text when it fails.
void ExecOrFail(QSqlDatabase& db, const QString& statement);

}  // namespace server
