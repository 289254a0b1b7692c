#include <gtest/gtest.h>

#include <QFileInfo>
#include <ostream>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/win/Registry.h"
#include "tests/support/TempHome.h"

namespace {

// Values written through one TRegistry are read by another (the store is on disk), under
// any spelling of the key.
TEST(Registry, RoundTripThroughTheStore) {
  testsupport::TempHome home;
  {
    win::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(R"(Software\Zentia\Menu)", true));
    reg.WriteString("Usuario", QStringLiteral("María"));
    reg.WriteString("Vacío", "");
    reg.CloseKey();
  }
  EXPECT_TRUE(QFileInfo::exists(home.configPath() + "/zentia/registry.ini"));
  EXPECT_EQ(win::RegistryStorePath(), home.configPath() + "/zentia/registry.ini");
  win::TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(R"(\SOFTWARE\zentia\menu\)", false));
  EXPECT_EQ(reg.ReadString("usuario"), QStringLiteral("María"));
  EXPECT_TRUE(reg.ValueExists(QStringLiteral("Vacío")));
  EXPECT_EQ(reg.ReadString("Falta"), "");
  EXPECT_FALSE(reg.ValueExists("Falta"));
  EXPECT_TRUE(reg.DeleteValue("Usuario"));
  EXPECT_FALSE(reg.DeleteValue("Usuario"));
  EXPECT_FALSE(reg.ValueExists("Usuario"));
}

struct KeyRow {
  const char* name;
  QString key;
  bool exists;
};
void PrintTo(const KeyRow& row, std::ostream* os) { *os << row.name; }

class RegistryKeys : public testing::TestWithParam<KeyRow> {
 protected:
  void SetUp() override {
    win::TRegistry reg;
    reg.CreateKey(R"(Software\Zentia\Menu)");
    reg.CreateKey("CoSymUndoAsq");
  }
  testsupport::TempHome home;
};

// A created key exists without values, and so do the keys above it; a name that only
// starts like a key is not one.
TEST_P(RegistryKeys, Exists) {
  EXPECT_EQ(win::TRegistry().KeyExists(GetParam().key), GetParam().exists);
}

INSTANTIATE_TEST_SUITE_P(Keys, RegistryKeys,
                         testing::Values(KeyRow{"Created", R"(Software\Zentia\Menu)", true},
                                         KeyRow{"OtherSpelling", R"(\software\ZENTIA\menu\)", true},
                                         KeyRow{"Parent", R"(Software\Zentia)", true},
                                         KeyRow{"TopLevel", "cosymundoasq", true},
                                         KeyRow{"PrefixOfAName", R"(Software\Zent)", false},
                                         KeyRow{"Below", R"(Software\Zentia\Menu\Sub)", false},
                                         KeyRow{"Unknown", "Otra", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// OpenKey without canCreate never creates; with it the key exists at once.
TEST(Registry, OpenKeyCreatesOnlyWhenAllowed) {
  testsupport::TempHome home;
  win::TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(R"(Software\Nueva)", false));
  EXPECT_FALSE(reg.KeyExists(R"(Software\Nueva)"));
  EXPECT_TRUE(reg.OpenKey(R"(Software\Nueva)", true));
  EXPECT_TRUE(win::TRegistry().KeyExists(R"(software\nueva)"));
  EXPECT_EQ(reg.CurrentPath(), R"(Software\Nueva)");
}

// DeleteKey takes the key's values and the keys below it, but not a sibling whose name
// merely starts the same.
TEST(Registry, DeleteKeyTakesSubkeysOnly) {
  testsupport::TempHome home;
  win::TRegistry reg;
  for (const char* key : {R"(Software\Zentia)", R"(Software\Zentia\Menu)", R"(Software\ZentiaX)"}) {
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString("v", key);
  }
  EXPECT_TRUE(reg.DeleteKey(R"(\software\zentia)"));
  EXPECT_FALSE(reg.KeyExists(R"(Software\Zentia)"));
  EXPECT_FALSE(reg.KeyExists(R"(Software\Zentia\Menu)"));
  ASSERT_TRUE(reg.OpenKey(R"(Software\ZentiaX)", false));
  EXPECT_EQ(reg.ReadString("v"), R"(Software\ZentiaX)");
  EXPECT_FALSE(reg.DeleteKey(R"(Software\Zentia)"));
}

// With no key open nothing is read, and a write is refused instead of landing somewhere.
TEST(Registry, NoOpenKey) {
  testsupport::TempHome home;
  win::TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("A", true));
  reg.WriteString("v", "1");
  reg.CloseKey();
  EXPECT_EQ(reg.ReadString("v"), "");
  EXPECT_FALSE(reg.ValueExists("v"));
  EXPECT_THROW(reg.WriteString("v", "2"), rtl::Exception);
}

}  // namespace
