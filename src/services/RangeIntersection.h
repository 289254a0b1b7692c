#pragma once
// The intersection of two ranges of numbers, dates or texts.

#include <QVariant>
#include <array>

namespace services {

// A range: element 0 its lower end, element 1 its upper end.
using TArrayVar = std::array<QVariant, 2>;

// The common part of [pVrRango1Izq, pVrRango1Der] and [pVrRango2Izq, pVrRango2Der]: the
// greater left end and the smaller right end, when the first is not above the second (touching
// ranges share one point); otherwise, and when any end is Unassigned or Null, two Nulls.
// The ends compare by the variants' own ordering (VarCompare).
TArrayVar IntersecRangNum(const QVariant& pVrRango1Izq, const QVariant& pVrRango1Der,
                          const QVariant& pVrRango2Izq, const QVariant& pVrRango2Der);

}  // namespace services
