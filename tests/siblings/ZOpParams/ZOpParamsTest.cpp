#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Bstr.h"
#include "siblings/ZOpParams/ZOpParams.h"
#include "tests/siblings/SiblingLibrary.h"

namespace {

// libZOpParams.so's functions, reached as the module reaches them.
struct Params {
  decltype(&GetParams) get;
  decltype(&SetParams) set;
  decltype(&GetParamsW) getW;
  decltype(&SetParamsW) setW;

  static const Params& Library() {
    static const Params params = [] {
      void* handle = testsupport::OpenSibling(ZOPPARAMS_PATH);
      using testsupport::SiblingSymbol;
      return Params{SiblingSymbol<decltype(&GetParams)>(handle, "GetParams"),
                    SiblingSymbol<decltype(&SetParams)>(handle, "SetParams"),
                    SiblingSymbol<decltype(&GetParamsW)>(handle, "GetParamsW"),
                    SiblingSymbol<decltype(&SetParamsW)>(handle, "SetParamsW")};
    }();
    return params;
  }

  // The value as the module reads it: through GetParams into a variable that already held
  // a BSTR, which the call must release and replace.
  std::u16string Read() const {
    win::BSTR value = win::SysAllocString(u"valor anterior");
    get(&value);
    std::u16string text = value ? std::u16string(value, win::SysStringLen(value)) : u"";
    if (text.empty()) {
      EXPECT_EQ(value, nullptr) << "an empty value is a null BSTR";
    }
    win::SysFreeString(value);
    return text;
  }
  void SetBstr(std::u16string_view text) const {
    win::BSTR value = win::SysAllocStringLen(text.data(), std::uint32_t(text.size()));
    set(value);
    win::SysFreeString(value);  // the library keeps its own copy
  }
};

class ParamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.get && lib.set && lib.getW && lib.setW);
    lib.setW(nullptr);
  }
  void TearDown() override { lib.setW(nullptr); }
  const Params& lib = Params::Library();
};

struct HandOverCase {
  const char* name;
  std::function<void(const Params&)> hand;  // what the menu does before the module starts
  std::u16string expected;                  // what the module reads
};

void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.name; }

class HandOver : public ParamsTest, public ::testing::WithParamInterface<HandOverCase> {};

// The module reads the value, clears it, and a second start without the menu finds nothing.
TEST_P(HandOver, ReadsWhatTheMenuSetAndFindsNothingOnceCleared) {
  const auto& c = GetParam();
  c.hand(lib);
  EXPECT_EQ(lib.Read(), c.expected);
  EXPECT_EQ(lib.Read(), c.expected) << "reading alone does not clear";
  lib.set(nullptr);  // the module's clearing: SetParams with an empty text
  EXPECT_EQ(lib.Read(), u"");
  EXPECT_EQ(lib.getW(nullptr, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HandOver,
    ::testing::Values(
        HandOverCase{"bstr", [](const Params& p) { p.SetBstr(u"MENU;ZZaRadid;ñ"); },
                     u"MENU;ZZaRadid;ñ"},
        HandOverCase{"plain_text", [](const Params& p) { p.setW(u"sesión 42"); }, u"sesión 42"},
        HandOverCase{"bstr_keeps_embedded_nul",
                     [](const Params& p) { p.SetBstr(std::u16string_view(u"a\0b", 3)); },
                     std::u16string(u"a\0b", 3)},
        HandOverCase{"latest_value_wins",
                     [](const Params& p) {
                       p.setW(u"primero");
                       p.SetBstr(u"segundo");
                     },
                     u"segundo"},
        HandOverCase{"empty_bstr_clears",
                     [](const Params& p) {
                       p.setW(u"x");
                       p.SetBstr(u"");
                     },
                     u""},
        HandOverCase{"empty_plain_text_clears",
                     [](const Params& p) {
                       p.SetBstr(u"x");
                       p.setW(u"");
                     },
                     u""},
        HandOverCase{"nothing_set", [](const Params&) {}, u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParamsTest, NullVariableIsIgnored) {
  lib.setW(u"x");
  lib.get(nullptr);
  EXPECT_EQ(lib.Read(), u"x");
}

struct BufferCase {
  const char* name;
  std::size_t capacity;
  std::u16string expected;  // the buffer's contents after the call
};

void PrintTo(const BufferCase& c, std::ostream* os) { *os << c.name; }

class PlainBuffer : public ParamsTest, public ::testing::WithParamInterface<BufferCase> {};

// The plain form never writes past the buffer, always ends it in a NUL, and tells the
// length so the caller can retry.
TEST_P(PlainBuffer, CopiesWhatFitsAndReturnsTheLength) {
  const auto& c = GetParam();
  lib.setW(u"abcdef");
  std::vector<char16_t> buffer(c.capacity + 2, u'#');
  EXPECT_EQ(lib.getW(buffer.data(), c.capacity), 6u);
  if (c.capacity == 0) {
    EXPECT_EQ(buffer[0], u'#');
  } else {
    EXPECT_EQ(std::u16string(buffer.data()), c.expected);
  }
  EXPECT_EQ(buffer[c.capacity], u'#') << "wrote past the buffer";
}

INSTANTIATE_TEST_SUITE_P(Table, PlainBuffer,
                         ::testing::Values(BufferCase{"no_room", 0, u""},
                                           BufferCase{"room_for_the_nul_only", 1, u""},
                                           BufferCase{"one_short", 6, u"abcde"},
                                           BufferCase{"exact", 7, u"abcdef"},
                                           BufferCase{"larger", 20, u"abcdef"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Writers and readers on several threads: every read is one whole value that was written.
TEST_F(ParamsTest, ConcurrentReadsSeeWholeValues) {
  const std::vector<std::u16string> values{u"", u"corto",
                                           std::u16string(300, u'x') + u"fin de un valor largo"};
  std::atomic<bool> torn{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 3000; ++i) {
        const auto& v = values[(i + t) % values.size()];
        if (i % 2)
          lib.SetBstr(v);
        else
          lib.setW(v.c_str());
      }
    });
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 3000; ++i) {
        const std::u16string read = lib.Read();
        if (std::find(values.begin(), values.end(), read) == values.end()) torn = true;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(torn);
}

}  // namespace
