/*
 * Orders two variants as texts or as numbers, and builds an equality test on that order which does
 * not raise for unconvertible text.
 */
#include "src/services/VariantCompare.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

namespace services {

std::optional<int> VarCompare(const QVariant& a, const QVariant& b) {
  if (rtl::VarIsEmptyOrNull(a) || rtl::VarIsEmptyOrNull(b)) return std::nullopt;
  if (rtl::VarIsStr(a) && rtl::VarIsStr(b)) {
    const int order = a.toString().compare(b.toString());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
  }
  // Reached unless both are texts, so "10" against 9 gives 1, while "10" against "9" gives -1
  // above.
  const rtl::Extended x = rtl::VarToExtended(a), y = rtl::VarToExtended(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

bool VarSameValue(const QVariant& a, const QVariant& b) {
  try {
    const std::optional<int> order = VarCompare(a, b);
    return order && *order == 0;
  } catch (const rtl::EVariantError&) {
    return false;
  }
}

}  // namespace services
