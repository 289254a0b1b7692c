#pragma once
// Variants over QVariant, with the runtime's two empty states kept apart: Unassigned (an
// invalid QVariant, a variable never given a value) and Null (a QVariant holding
// std::nullptr_t, a database NULL). Arrays are QVariantLists; dates are rtl::TDateTime
// (QDate and QDateTime are read as dates too). Conversions follow the runtime: Unassigned
// reads as 0, false or ""; Null raises EVariantTypeCastError
// "No se puede convertir una variante de tipo (Null) en tipo (Double)" (and the like);
// True is -1 as a number; text is read with the format settings.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <initializer_list>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"

namespace rtl {

// The variant of a variable never assigned.
QVariant Unassigned();
// The database NULL.
QVariant Null();

// True for Unassigned only.
bool VarIsEmpty(const QVariant& value);
// True for Null only.
bool VarIsNull(const QVariant& value);
// True when the variant holds nothing (Unassigned).
bool VarIsClear(const QVariant& value);
// True for Unassigned and for Null.
bool VarIsEmptyOrNull(const QVariant& value);

// True for an array (a QVariantList).
bool VarIsArray(const QVariant& value);
// An array of `values`; its bounds are 0 and count - 1.
QVariant VarArrayOf(const QVariantList& values);
// The array's lowest index (0) and highest (count - 1); EVariantError
// "La variante no es una matriz" for a variant that is not an array.
int VarArrayLowBound(const QVariant& value);
int VarArrayHighBound(const QVariant& value);

// True for text.
bool VarIsStr(const QVariant& value);
// True for integers, floating-point numbers and booleans (dates are not numbers).
bool VarIsNumeric(const QVariant& value);
// True when the variant holds `type` (an invalid QMetaType for Unassigned).
bool VarIsType(const QVariant& value, QMetaType type);
// True when the variant holds one of `types`.
bool VarIsType(const QVariant& value, std::initializer_list<QMetaType> types);
// The runtime's name of the variant's type ("Empty", "Null", "Integer", "Double",
// "String", "Date", "Boolean", "Array Variant", ...), as conversion errors show it.
QString VarTypeAsText(const QVariant& value);

// The variant as text: "" for Unassigned and Null, numbers as FloatToStr and IntToStr write
// them, booleans "True" or "False", dates by DateTimeToStr. EVariantTypeCastError for an
// array or a value with no text form.
QString VarToStr(const QVariant& value);
QString VarToStr(const QVariant& value, const TFormatSettings& settings);
// As VarToStr, but `defaultValue` for Null.
QString VarToStrDef(const QVariant& value, const QString& defaultValue);
QString VarToStrDef(const QVariant& value, const QString& defaultValue,
                    const TFormatSettings& settings);

// The variant as a number. Text must be a number (StrToFloat); dates give their day count.
// EVariantError on overflow (a value beyond the double's range for VarToDouble).
double VarToDouble(const QVariant& value);
double VarToDouble(const QVariant& value, const TFormatSettings& settings);
Extended VarToExtended(const QVariant& value);
Extended VarToExtended(const QVariant& value, const TFormatSettings& settings);
// The variant as an integer: fractions round half to even, as the runtime's Round does;
// text is an integer (StrToInt) or a number. EVariantError beyond the integer's range.
int VarToInt(const QVariant& value);
int VarToInt(const QVariant& value, const TFormatSettings& settings);
// The variant as a boolean: numbers are true unless zero; text is "True" or "False" in any
// case, or a number.
bool VarToBool(const QVariant& value);
bool VarToBool(const QVariant& value, const TFormatSettings& settings);
// The variant as a date: numbers are day counts; text is read by StrToDateTime.
TDateTime VarToDateTime(const QVariant& value);
TDateTime VarToDateTime(const QVariant& value, const TFormatSettings& settings);

}  // namespace rtl
