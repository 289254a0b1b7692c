/*
 * Reads host strings through the fields stored before their characters, and builds such blocks
 * from a QString. HostStringView reads the fields at fixed negative offsets and owns nothing;
 * HostString allocates header, characters and NUL as one block and frees it as one. Moving passes
 * the block on, so one object owns it at a time.
 */
#include "platform/win/HostString.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace win {

namespace {
// The header takes 16 bytes so that the characters start 8-byte aligned; the first four
// are unused.
constexpr std::size_t kHeader = 16;
constexpr std::ptrdiff_t kCodePageAt = -12;
constexpr std::ptrdiff_t kElementSizeAt = -10;
constexpr std::ptrdiff_t kRefCountAt = -8;
constexpr std::ptrdiff_t kLengthAt = -4;
constexpr std::uint16_t kUtf16CodePage = 1200;

template <typename T>
T fieldAt(const char16_t* chars, std::ptrdiff_t offset) {
  // Copying the bytes avoids reading the field through a pointer of an unrelated type.
  T value;
  std::memcpy(&value, reinterpret_cast<const char*>(chars) + offset, sizeof(T));
  return value;
}

template <typename T>
void setFieldAt(char* chars, std::ptrdiff_t offset, T value) {
  std::memcpy(chars + offset, &value, sizeof(T));
}
}  // namespace

std::int32_t HostStringView::length() const {
  if (!chars_) return 0;
  const auto n = fieldAt<std::int32_t>(chars_, kLengthAt);
  // The clamp matters to toQString: QString's constructor takes a negative size to mean text up to
  // a NUL.
  return n < 0 ? 0 : n;
}

std::int32_t HostStringView::refCount() const {
  return chars_ ? fieldAt<std::int32_t>(chars_, kRefCountAt) : 0;
}

std::uint16_t HostStringView::elementSize() const {
  return chars_ ? fieldAt<std::uint16_t>(chars_, kElementSizeAt) : 0;
}

std::uint16_t HostStringView::codePage() const {
  return chars_ ? fieldAt<std::uint16_t>(chars_, kCodePageAt) : 0;
}

QString HostStringView::toQString() const {
  if (!chars_) return {};
  return QString(reinterpret_cast<const QChar*>(chars_), length());
}

HostString::HostString(const QString& text) {
  // The count must fit the signed 32-bit field. As an example of the block size, "abc" takes 16 +
  // 6 + 2 = 24 bytes.
  if (text.size() > std::numeric_limits<std::int32_t>::max() - 1) throw std::bad_alloc();
  const std::size_t bytes = std::size_t(text.size()) * sizeof(char16_t);
  auto* block = static_cast<char*>(std::malloc(kHeader + bytes + sizeof(char16_t)));
  if (!block) throw std::bad_alloc();
  std::memset(block, 0, kHeader);
  char* chars = block + kHeader;
  setFieldAt<std::uint16_t>(chars, kCodePageAt, kUtf16CodePage);
  setFieldAt<std::uint16_t>(chars, kElementSizeAt, sizeof(char16_t));
  setFieldAt<std::int32_t>(chars, kRefCountAt, 1);
  setFieldAt<std::int32_t>(chars, kLengthAt, static_cast<std::int32_t>(text.size()));
  std::memcpy(chars, text.utf16(), bytes);
  chars_ = reinterpret_cast<char16_t*>(chars);
  chars_[text.size()] = u'\0';
}

HostString::~HostString() {
  // The count at -8 is not consulted, so views of this block must not be used afterwards.
  if (chars_) std::free(reinterpret_cast<char*>(chars_) - kHeader);
}

HostString::HostString(HostString&& other) noexcept
    : chars_(std::exchange(other.chars_, nullptr)) {}

HostString& HostString::operator=(HostString&& other) noexcept {
  // Without this test a self-move would hand the block to `old`, leave chars_ null and lose the
  // text. Otherwise `old` frees the previous block on leaving the scope.
  if (this != &other) {
    HostString old(std::move(*this));
    chars_ = std::exchange(other.chars_, nullptr);
  }
  return *this;
}

}  // namespace win
