#pragma once
// Numbers written as text the way the runtime writes them: the "0"-pattern language of
// FormatFloat, the general format of FloatToStr and the fixed formats of FloatToStrF.
//
// FormatFloat patterns:
//   0          digit, always written            #   digit, written only when significant
//   .          decimal point (the first one; DecimalSeparator; later ones are ignored)
//   ,          in the integer part: thousands grouping with ThousandSeparator
//   E+ E- e+ e-  followed by up to four 0: scientific notation; E+ always writes the
//              exponent's sign, E- only a minus; the zeros are the exponent's minimum digits
//   '...' "..."  text copied without the quotes
//   ;          separates the positive, negative and zero sections
// Any other character is copied as it is. Values are rounded half away from zero on their
// decimal form of 15 significant digits, so binary noise does not decide a rounding.
// Infinities and NaN are written "INF", "-INF" and "NAN".

#include <QString>

#include "platform/rtl/FormatSettings.h"

namespace rtl {

// The amounts' type: x86-64's 80-bit extended precision.
using Extended = long double;

enum class FloatFormat {
  ffGeneral,  // shortest text of `precision` significant digits, fixed or scientific
  ffFixed,    // -ddd.ddd with `digits` decimals
  ffNumber,   // as ffFixed, with thousands separators
};
using enum FloatFormat;

// `value` written with the pattern `format` under the process-wide settings. An empty
// pattern (or an empty positive section) gives FloatToStr's text.
QString FormatFloat(const QString& format, Extended value);
// `value` written with the pattern `format` under `settings`.
QString FormatFloat(const QString& format, Extended value, const TFormatSettings& settings);

// General format with 15 significant digits: no grouping, no trailing zeros, scientific
// ("1.5E20", "1E-5") when the decimal exponent is 15 or more or below -4.
QString FloatToStr(Extended value);
QString FloatToStr(Extended value, const TFormatSettings& settings);

// `value` in `format`. ffGeneral: `precision` significant digits (1 to 18), scientific as
// in FloatToStr with at least `digits` exponent digits (0 to 4). ffFixed and ffNumber:
// `digits` decimals (0 to 18) of a value rounded to `precision` significant digits;
// general format when the integer part has more than `precision` digits.
QString FloatToStrF(Extended value, FloatFormat format, int precision, int digits);
QString FloatToStrF(Extended value, FloatFormat format, int precision, int digits,
                    const TFormatSettings& settings);

}  // namespace rtl
