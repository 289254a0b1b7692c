#pragma once
// Rounding rules for payroll amounts: to a power of ten, to a multiple of an integer unit
// (normal, up or down) and to cents by the RedondearVenez rule. Amounts are extended
// precision (rtl::Extended); the steps that the rules keep in double or single precision do
// so here too, and the results follow that precision.

#include <QtGlobal>

#include "platform/rtl/FormatFloat.h"

namespace services {

// A fixed underlying type: a mode is a number from the caller (a setting, a column), and a
// value outside the three must be representable so that RedondearValor can leave it alone.
enum TTipoRedondeo : int {
  trNormal = 0,     // halves and above up, the rest down
  trPorArriba = 1,  // any fraction up
  trPorAbajo = 2,   // any fraction dropped
};

// The number rounded to a multiple of 10^pSmPotenciaDiez (that power in single precision):
// halves up for positive numbers; negative numbers are truncated towards zero.
rtl::Extended RedondearFloat(rtl::Extended pExNumero, qint16 pSmPotenciaDiez);

// The amount rounded to a multiple of `pNumeroDeRedondeo` by `pTipoRedondeo` (the quotient
// kept in double precision). Exact multiples and negative amounts stay as they are, and so
// does the quotient for a mode outside the three. A unit of 0 raises rtl::EZeroDivide
// (rtl::EInvalidOp for an amount of 0 too).
rtl::Extended RedondearValor(rtl::Extended pNumeroARedondear, qint32 pNumeroDeRedondeo,
                             TTipoRedondeo pTipoRedondeo);

// The amount rounded to cents: a positive amount's cent is raised when the part below it,
// read to one digit with halves to even, is 5 or more, and dropped otherwise; negative
// amounts are rounded to the nearest cent with halves away from zero.
rtl::Extended RedondearVenez(rtl::Extended pExNumero);

}  // namespace services
