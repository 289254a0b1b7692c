#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "platform/win/Bstr.h"

namespace {

std::uint32_t prefixOf(const char16_t* value) {
  std::uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const char*>(value) - 4, 4);
  return bytes;
}

struct BstrRow {
  const char* name;
  QString text;
};
void PrintTo(const BstrRow& row, std::ostream* os) { *os << row.name; }

class BstrLayout : public testing::TestWithParam<BstrRow> {};

// The host reads the length from the 4 bytes before the characters (in bytes, not
// characters) and may rely on the NUL after them; both must hold for every text,
// including embedded NULs and characters outside the BMP.
TEST_P(BstrLayout, PrefixCountsBytesAndNulFollows) {
  const QString& text = GetParam().text;
  win::BSTR value = win::QStringToBstr(text);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(prefixOf(value), std::uint32_t(text.size() * 2));
  EXPECT_EQ(win::SysStringByteLen(value), std::uint32_t(text.size() * 2));
  EXPECT_EQ(win::SysStringLen(value), std::uint32_t(text.size()));
  EXPECT_EQ(value[text.size()], u'\0');
  EXPECT_EQ(win::BstrToQString(value), text);
  win::SysFreeString(value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BstrLayout,
    testing::Values(BstrRow{"Empty", QString()}, BstrRow{"Ascii", QStringLiteral("Nómina 2024")},
                    BstrRow{"EmbeddedNul", QString::fromUtf16(u"a\0b\0", 4)},
                    BstrRow{"Surrogates", QString::fromUtf16(u"x\U0001F600y")}),
    [](const auto& info) { return std::string(info.param.name); });

// A null BSTR is the empty string everywhere, never a crash.
TEST(Bstr, NullIsEmpty) {
  EXPECT_EQ(win::SysStringLen(nullptr), 0u);
  EXPECT_EQ(win::SysStringByteLen(nullptr), 0u);
  EXPECT_TRUE(win::BstrToQString(nullptr).isEmpty());
  EXPECT_EQ(win::SysAllocString(nullptr), nullptr);
  win::SysFreeString(nullptr);
}

// SysAllocStringLen takes the count as given: NULs inside are characters, and a null
// source gives zeroed characters; SysAllocString stops at the first NUL.
TEST(Bstr, AllocatorsKeepTheGivenCount) {
  const char16_t source[] = u"ab\0cd";
  win::BSTR withNuls = win::SysAllocStringLen(source, 5);
  EXPECT_EQ(win::SysStringLen(withNuls), 5u);
  EXPECT_EQ(win::BstrToQString(withNuls), QString::fromUtf16(u"ab\0cd", 5));
  EXPECT_EQ(withNuls[5], u'\0');

  win::BSTR zeroed = win::SysAllocStringLen(nullptr, 3);
  EXPECT_EQ(win::SysStringLen(zeroed), 3u);
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(zeroed[i], u'\0') << i;

  win::BSTR upToNul = win::SysAllocString(source);
  EXPECT_EQ(win::SysStringLen(upToNul), 2u);
  EXPECT_EQ(win::BstrToQString(upToNul), QStringLiteral("ab"));

  for (win::BSTR value : {withNuls, zeroed, upToNul}) win::SysFreeString(value);
}

}  // namespace
