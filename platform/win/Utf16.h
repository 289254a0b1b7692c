#pragma once
// Plain NUL-terminated UTF-16 texts at the C boundaries (exported functions, callbacks and
// the siblings' interfaces): a null pointer is the empty text.

#include <QString>

namespace win {

inline QString FromUtf16(const char16_t* text) {
  return text ? QString::fromUtf16(text) : QString();
}

// The characters of `text`, NUL-terminated, valid while `text` lives unchanged.
inline const char16_t* Utf16(const QString& text) {
  return reinterpret_cast<const char16_t*>(text.utf16());
}

}  // namespace win
