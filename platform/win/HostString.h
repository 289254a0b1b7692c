#pragma once
// The host menu's string: a reference-counted UTF-16 block, handed over as a pointer to
// its first character.
//
// Layout before the characters (offsets in bytes from the character pointer):
//   -12  16-bit code page (1200, UTF-16)
//   -10  16-bit element size (2)
//    -8  32-bit reference count
//    -4  32-bit character count
// The characters end in a NUL that the count does not include. A null pointer is the
// empty string.

#include <QString>
#include <cstdint>

namespace win {

// Read-only view over a host string; it never changes the reference count.
class HostStringView {
 public:
  HostStringView() = default;
  explicit HostStringView(const char16_t* chars) : chars_(chars) {}

  // The character pointer as given (may be null).
  const char16_t* data() const { return chars_; }
  // Characters in the string, from the count at -4 (0 for null or a broken negative count).
  std::int32_t length() const;
  // The reference count at -8 (0 for null; -1 marks a constant that is never freed).
  std::int32_t refCount() const;
  // The element size at -10 (0 for null).
  std::uint16_t elementSize() const;
  // The code page at -12 (0 for null).
  std::uint16_t codePage() const;
  // The characters as a QString (empty for null).
  QString toQString() const;

 private:
  const char16_t* chars_ = nullptr;
};

// Owns one host string block laid out from a QString, reference count 1. The host
// program builds these to call the module; tests use them to build inputs.
class HostString {
 public:
  // A null string (data() is null).
  HostString() = default;
  explicit HostString(const QString& text);
  ~HostString();
  HostString(const HostString&) = delete;
  HostString& operator=(const HostString&) = delete;
  HostString(HostString&& other) noexcept;
  HostString& operator=(HostString&& other) noexcept;

  // Pointer to the first character, as the host hands it over (null for a null string).
  const char16_t* data() const { return chars_; }
  // A view over this block.
  HostStringView view() const { return HostStringView(chars_); }
  // The characters as a QString.
  QString toQString() const { return view().toQString(); }

 private:
  char16_t* chars_ = nullptr;
};

}  // namespace win
