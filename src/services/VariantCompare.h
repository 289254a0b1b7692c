#pragma once
// Variant comparison with the runtime's ordering: numbers (booleans included) and dates
// compare by value, a number or date with text by the text read as a number, texts by
// their characters. Unassigned and Null are not ordered against anything.

#include <QVariant>
#include <optional>

namespace services {

// -1, 0 or 1 as `a` is below, equal to or above `b`; none when either is Unassigned or
// Null. A text compared with a number that it does not read as raises
// rtl::EVariantTypeCastError.
std::optional<int> VarCompare(const QVariant& a, const QVariant& b);

// True when both hold a value and VarCompare finds them equal; a text that does not read
// as the other's number is simply unequal.
bool VarSameValue(const QVariant& a, const QVariant& b);

}  // namespace services
