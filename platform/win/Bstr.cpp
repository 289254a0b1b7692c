/*
 * Allocates, measures and frees length-prefixed UTF-16 strings and converts them to and from
 * QString. The pointer handed out lies just past a 4-byte prefix inside a malloc block, and
 * prefixOf steps back to the start of that block for reading the length and for freeing.
 */
#include "platform/win/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace win {

namespace {
constexpr std::size_t kPrefix = sizeof(std::uint32_t);

std::uint32_t* prefixOf(const char16_t* value) {
  return reinterpret_cast<std::uint32_t*>(const_cast<char*>(reinterpret_cast<const char*>(value)) -
                                          kPrefix);
}
}  // namespace

// The largest length accepted is 2147483644: its 4294967288 bytes plus the prefix and the NUL come
// to 4294967294, still within 32 bits.
BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length) {
  // The byte length must fit the 32-bit prefix.
  if (length > (std::numeric_limits<std::uint32_t>::max() - kPrefix) / sizeof(char16_t) - 1)
    throw std::bad_alloc();
  const std::size_t bytes = std::size_t(length) * sizeof(char16_t);
  auto* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(char16_t)));
  if (!block) throw std::bad_alloc();
  const auto byteLength = static_cast<std::uint32_t>(bytes);
  std::memcpy(block, &byteLength, kPrefix);
  auto* chars = reinterpret_cast<char16_t*>(block + kPrefix);
  if (text)
    std::memcpy(chars, text, bytes);
  else
    std::memset(chars, 0, bytes);
  chars[length] = u'\0';
  return chars;
}

BSTR SysAllocString(const char16_t* text) {
  if (!text) return nullptr;
  std::uint32_t length = 0;
  while (text[length] != u'\0') ++length;
  return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR value) {
  // The block starts at the prefix, so that address, not `value`, goes to free().
  if (value) std::free(prefixOf(value));
}

std::uint32_t SysStringByteLen(const char16_t* value) {
  if (!value) return 0;
  std::uint32_t bytes;
  std::memcpy(&bytes, prefixOf(value), kPrefix);
  return bytes;
}

std::uint32_t SysStringLen(const char16_t* value) {
  return SysStringByteLen(value) / sizeof(char16_t);
}

QString BstrToQString(const char16_t* value) {
  if (!value) return {};
  // The length comes from the prefix, so NULs inside the text are kept.
  return QString(reinterpret_cast<const QChar*>(value), qsizetype(SysStringLen(value)));
}

BSTR QStringToBstr(const QString& text) {
  // Empty text gives a non-null BSTR of length 0.
  return SysAllocStringLen(reinterpret_cast<const char16_t*>(text.utf16()),
                           static_cast<std::uint32_t>(text.size()));
}

}  // namespace win
