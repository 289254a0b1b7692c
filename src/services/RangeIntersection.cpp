/*
 * Intersects two ranges by comparing their ends pairwise and then checking that the result is not
 * inverted.
 */
#include "src/services/RangeIntersection.h"

#include <optional>

#include "platform/rtl/Variants.h"
#include "src/services/VariantCompare.h"

namespace services {

TArrayVar IntersecRangNum(const QVariant& pVrRango1Izq, const QVariant& pVrRango1Der,
                          const QVariant& pVrRango2Izq, const QVariant& pVrRango2Der) {
  const TArrayVar none{rtl::Null(), rtl::Null()};
  const std::optional<int> left = VarCompare(pVrRango1Izq, pVrRango2Izq);
  const std::optional<int> right = VarCompare(pVrRango1Der, pVrRango2Der);
  // An end that cannot be compared leaves no order to choose by.
  if (!left || !right) return none;
  const QVariant& lower = *left > 0 ? pVrRango1Izq : pVrRango2Izq;
  const QVariant& upper = *right < 0 ? pVrRango1Der : pVrRango2Der;
  const std::optional<int> order = VarCompare(lower, upper);
  // [1, 5] and [3, 8] give 3 and 5; [1, 2] and [5, 8] give 5 above 2, so nothing is shared.
  if (!order || *order > 0) return none;
  return {lower, upper};
}

}  // namespace services
