#pragma once
// BSTR: the length-prefixed UTF-16 string the host hands to the module's entry points.
//
// Layout: a 32-bit byte length stands just before the characters, and the characters
// end in a NUL that the length does not count. A BSTR value points at the first
// character; a null BSTR is the empty string.

#include <QString>
#include <cstdint>

namespace win {

using BSTR = char16_t*;

// New BSTR holding the NUL-terminated text (a null pointer gives a null BSTR).
BSTR SysAllocString(const char16_t* text);
// New BSTR of `length` characters copied from `text`; with a null `text` the characters
// are zero. The result always ends in a NUL.
BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length);
// Frees a BSTR made by the two allocators above; a null BSTR is ignored.
void SysFreeString(BSTR value);
// Characters in the BSTR (0 for null), read from the length prefix.
std::uint32_t SysStringLen(const char16_t* value);
// Bytes in the BSTR (0 for null), the length prefix itself.
std::uint32_t SysStringByteLen(const char16_t* value);

// Conversions used at the module boundary.
QString BstrToQString(const char16_t* value);
BSTR QStringToBstr(const QString& text);

}  // namespace win
