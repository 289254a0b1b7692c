#pragma once
// Numbers read from and written to text with the runtime's rules.
//   Integers: blanks before the number (not after it), an optional sign, then decimal
//             digits or a hexadecimal number after "$" or "0x". Hexadecimal numbers take
//             the type's full bit width, as the runtime reads them ("$FFFFFFFF" is -1).
//   Floats:   blanks before and after, an optional sign, digits with DecimalSeparator as
//             the only decimal point, an optional exponent E[+|-]digits; no thousands
//             separators.
// The StrTo forms raise EConvertError, the Try forms return false (result untouched), the
// Def forms return the default.

#include <QString>
#include <QtGlobal>
#include <type_traits>

#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"

namespace rtl {

// Decimal text of an integer.
QString IntToStr(qint64 value);
// Any other integer type, through the 64-bit form.
template <typename T>
requires std::is_integral_v<T> &&(!std::is_same_v<T, qint64>)QString IntToStr(T value) {
  return IntToStr(static_cast<qint64>(value));
}

// The integer in `text`; EConvertError "'text' no es un valor entero válido" if it is none
// or out of range.
int StrToInt(const QString& text);
// Reads an integer into `result`; false if `text` is none or out of range.
bool TryStrToInt(const QString& text, int& result);
// The integer in `text`, or `defaultValue`.
int StrToIntDef(const QString& text, int defaultValue);

// The same for 64-bit integers.
qint64 StrToInt64(const QString& text);
bool TryStrToInt64(const QString& text, qint64& result);
qint64 StrToInt64Def(const QString& text, qint64 defaultValue);

// The number in `text` under the process-wide settings; EConvertError
// "'text' no es un valor de punto flotante válido" if it is none or out of range.
Extended StrToFloat(const QString& text);
Extended StrToFloat(const QString& text, const TFormatSettings& settings);
// Reads a number into `result`; false if `text` is none or out of range.
bool TryStrToFloat(const QString& text, Extended& result);
bool TryStrToFloat(const QString& text, Extended& result, const TFormatSettings& settings);
// Reads a number into a double (false also when it is beyond the double's range).
bool TryStrToFloat(const QString& text, double& result);
bool TryStrToFloat(const QString& text, double& result, const TFormatSettings& settings);
// The number in `text`, or `defaultValue`.
Extended StrToFloatDef(const QString& text, Extended defaultValue);
Extended StrToFloatDef(const QString& text, Extended defaultValue, const TFormatSettings& settings);

}  // namespace rtl
