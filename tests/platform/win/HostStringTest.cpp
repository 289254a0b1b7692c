#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>

#include "platform/win/HostString.h"

namespace {

template <typename T>
T at(const char16_t* chars, int offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const char*>(chars) + offset, sizeof(T));
  return value;
}

struct HostRow {
  const char* name;
  QString text;
};
void PrintTo(const HostRow& row, std::ostream* os) { *os << row.name; }

class HostStringLayout : public testing::TestWithParam<HostRow> {};

// The host runtime reads the fields at fixed offsets before the characters: a builder
// that put them anywhere else (or counted bytes instead of characters) breaks the menu.
TEST_P(HostStringLayout, FieldsSitBeforeTheCharacters) {
  const QString& text = GetParam().text;
  const win::HostString owned(text);
  const char16_t* chars = owned.data();
  ASSERT_NE(chars, nullptr);
  EXPECT_EQ(at<std::int32_t>(chars, -4), text.size());
  EXPECT_EQ(at<std::int32_t>(chars, -8), 1);
  EXPECT_EQ(at<std::uint16_t>(chars, -10), 2);
  EXPECT_EQ(at<std::uint16_t>(chars, -12), 1200);
  EXPECT_EQ(chars[text.size()], u'\0');

  const win::HostStringView view(chars);
  EXPECT_EQ(view.length(), text.size());
  EXPECT_EQ(view.refCount(), 1);
  EXPECT_EQ(view.toQString(), text);
}

INSTANTIATE_TEST_SUITE_P(Texts, HostStringLayout,
                         testing::Values(HostRow{"Empty", QString()},
                                         HostRow{"Spanish", QStringLiteral("Año fiscal")},
                                         HostRow{"EmbeddedNul", QString::fromUtf16(u"a\0b", 3)},
                                         HostRow{"Surrogates", QString::fromUtf16(u"\U0001F600")}),
                         [](const auto& info) { return std::string(info.param.name); });

// The view reads a block the host laid out itself (here with a reference count of -1, the
// runtime's mark for a constant, and a count shorter than the NUL-terminated text: the
// count wins). A null pointer is the empty string.
TEST(HostString, ViewReadsForeignBlocksAndNull) {
  alignas(8) unsigned char block[12 + 8] = {};
  const std::uint16_t codePage = 1200, elementSize = 2;
  const std::int32_t refCount = -1, length = 2;
  std::memcpy(block + 0, &codePage, 2);
  std::memcpy(block + 2, &elementSize, 2);
  std::memcpy(block + 4, &refCount, 4);
  std::memcpy(block + 8, &length, 4);
  const char16_t chars[] = u"hoy";
  std::memcpy(block + 12, chars, sizeof chars);
  const win::HostStringView view(reinterpret_cast<const char16_t*>(block + 12));
  EXPECT_EQ(view.refCount(), -1);
  EXPECT_EQ(view.toQString(), QStringLiteral("ho"));

  const win::HostStringView null(nullptr);
  EXPECT_EQ(null.length(), 0);
  EXPECT_EQ(null.refCount(), 0);
  EXPECT_TRUE(null.toQString().isEmpty());
}

// Moving hands the block over; the moved-from builder is a null string (freeing the block
// twice would crash).
TEST(HostString, MoveTransfersTheBlock) {
  win::HostString first(QStringLiteral("uno"));
  const char16_t* chars = first.data();
  win::HostString second(std::move(first));
  EXPECT_EQ(second.data(), chars);
  EXPECT_EQ(first.data(), nullptr);
  win::HostString third(QStringLiteral("tres"));
  third = std::move(second);
  EXPECT_EQ(third.data(), chars);
  EXPECT_EQ(third.toQString(), QStringLiteral("uno"));
}

}  // namespace
