/*
 * Loads the module's shared object once for the suite, looks up its getters by name and checks
 * them in pairs taken from a table. The BSTR getter must fill the caller's variable with a
 * separate string that the caller frees, while the W getter must hand out one unchanging address.
 * Both forms have to give the same text, so the BSTR result serves as the reference for the W
 * result.
 */
#include <gtest/gtest.h>

#include "platform/win/Bstr.h"

#include <dlfcn.h>

#include <QRegularExpression>
#include <QString>

namespace {

// The getters are called through the shared object exactly as the host calls them.
class ModuleExports : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    handle_ = dlopen(ZENTIA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  // EXPECT is used because ASSERT needs a void function; a missing symbol therefore comes back as
  // null, and the caller must check it before calling.
  template <typename F>
  static F Symbol(const char* name) {
    void* p = dlsym(handle_, name);
    EXPECT_NE(p, nullptr) << name;
    return reinterpret_cast<F>(p);
  }
  // Static because gtest builds a new fixture object for each test while the library is loaded
  // once.
  static inline void* handle_ = nullptr;
};

using BstrGetter = void (*)(char16_t**);
using ConstGetter = void (*)(const char16_t**);

struct GetterCase {
  const char* bstrName;
  const char* constName;
  QString expected;  // empty: any 16 lower-case hex digits (the build's token)
};

void PrintTo(const GetterCase& c, std::ostream* os) { *os << c.bstrName; }

class ServerGetters : public ModuleExports, public ::testing::WithParamInterface<GetterCase> {};

TEST_P(ServerGetters, BstrFormGivesAFreshCopyAndWFormOneConstantAddress) {
  const auto& c = GetParam();
  auto bstrGetter = Symbol<BstrGetter>(c.bstrName);
  auto constGetter = Symbol<ConstGetter>(c.constName);
  ASSERT_TRUE(bstrGetter && constGetter);

  char16_t* first = nullptr;
  bstrGetter(&first);
  char16_t* kept = first;  // the caller may keep its own copy ...
  char16_t* second = win::SysAllocString(u"previo");
  bstrGetter(&second);  // ... and an old value in the variable is released
  ASSERT_NE(first, nullptr);
  // Both strings are still allocated here, so different addresses prove separate copies; after a
  // free the allocator could hand out the same address again.
  EXPECT_NE(kept, second);
  const QString text = win::BstrToQString(first);
  EXPECT_EQ(win::BstrToQString(second), text);
  EXPECT_EQ(win::SysStringLen(first), std::uint32_t(text.size()));
  if (c.expected.isEmpty())
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{16}$").match(text).hasMatch()) << text.toStdString();
  else
    EXPECT_EQ(text, c.expected);
  win::SysFreeString(first);
  win::SysFreeString(second);

  const char16_t* a = nullptr;
  const char16_t* b = nullptr;
  constGetter(&a);
  constGetter(&b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(QString::fromUtf16(a), text);
}

INSTANTIATE_TEST_SUITE_P(Table, ServerGetters,
                         ::testing::Values(GetterCase{"getServerGuidNet", "getServerGuidNetW",
                                                      "{15BD37EC-2242-4FEE-BCEE-1E31C1982496}"},
                                           GetterCase{"getServerNameNet", "getServerNameNetW",
                                                      "ZZaRadidBD.ZZaRadid"},
                                           GetterCase{"getServerPublicT", "getServerPublicTW", ""}),
                         [](const auto& info) { return std::string(info.param.bstrName); });

}  // namespace
