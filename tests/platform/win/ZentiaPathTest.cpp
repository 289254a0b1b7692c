/*
 * Checks how Windows paths are mapped into the Zentia folder and how that folder is chosen from
 * environment variables. The mapping tests build a small tree in a temporary home and compare the
 * result for each row with a path inside that tree, or with the expected text for paths outside
 * it. The folder tests set the variables through a scope guard, which puts the previous values
 * back so that rows do not affect one another.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <optional>
#include <ostream>
#include <string>

#include "platform/win/ZentiaPath.h"
#include "tests/support/TempHome.h"

namespace {

// Sets or clears one environment variable for a scope.
class ScopedEnv {
 public:
  // No value unsets the variable, while an empty string sets it to empty, a difference the table
  // of home rows relies on. The old state is read in the initializer list, before the body changes
  // it.
  ScopedEnv(const char* name, std::optional<QString> value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    if (value)
      qputenv(name, value->toLocal8Bit());
    else
      qunsetenv(name);
  }
  // qgetenv gives an empty array both for an unset and for an empty variable, so had_ is what
  // tells which of the two to restore.
  ~ScopedEnv() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

 private:
  // The pointer is kept, not a copy, so the text must outlive the guard; string literals do.
  const char* name_;
  bool had_;
  QByteArray old_;
};

struct MapRow {
  const char* name;
  QString input;
  QString expected;  // relative to ZentiaHome() when inZentia
  bool inZentia;
};
void PrintTo(const MapRow& row, std::ostream* os) { *os << row.name; }

class MapPathTest : public testing::TestWithParam<MapRow> {
 protected:
  // Three spellings of one name can only exist side by side on a case-sensitive file system.
  void SetUp() override {
    home.write("Version/Textos.ini", "[x]\n");
    home.write("Multi/abc.txt", "");
    home.write("Multi/ABC.txt", "");
    home.write("Multi/aBc.txt", "");
  }
  testsupport::TempHome home;
};

// Windows paths reach files stored with another letter case; new files keep the spelling
// asked for; ".." cannot leave the Zentia folder; other paths are left alone.
TEST_P(MapPathTest, Maps) {
  const MapRow& row = GetParam();
  // cleanPath drops the slash left at the end when expected is empty, so the RootOnly row compares
  // with the home folder itself.
  const QString expected =
      row.inZentia ? QDir::cleanPath(home.path() + '/' + row.expected) : row.expected;
  EXPECT_EQ(win::MapPath(row.input), expected);
}

// "Abc.TXT" matches no stored spelling exactly, so the first in sorted order is taken: "ABC.txt",
// as capitals sort before small letters. In DotDotAfterMissing the first ".." cancels "Nada", the
// other two stop at the Zentia folder, and "Version" remains.
INSTANTIATE_TEST_SUITE_P(
    Paths, MapPathTest,
    testing::Values(
        MapRow{"OtherCase", R"(C:\Zentia\Version\textos.ini)", "Version/Textos.ini", true},
        MapRow{"SlashesAndUpper", "c:/ZENTIA/VERSION/TEXTOS.INI", "Version/Textos.ini", true},
        MapRow{"MixedSeparators", R"(C:\zentia/Version\\textos.ini)", "Version/Textos.ini", true},
        MapRow{"MissingFile", R"(C:\Zentia\version\Nuevo.INI)", "Version/Nuevo.INI", true},
        MapRow{"MissingTail", R"(C:\Zentia\VERSION\Nueva\Sub\A.txt)", "Version/Nueva/Sub/A.txt",
               true},
        MapRow{"ExactWins", R"(C:\Zentia\Multi\aBc.txt)", "Multi/aBc.txt", true},
        MapRow{"FirstSortedVariant", R"(C:\Zentia\Multi\Abc.TXT)", "Multi/ABC.txt", true},
        MapRow{"DotsInside", R"(C:\Zentia\Version\.\..\version\textos.ini)", "Version/Textos.ini",
               true},
        MapRow{"DotDotCannotEscape", R"(C:\Zentia\..\..\etc\passwd)", "etc/passwd", true},
        MapRow{"DotDotAfterMissing", R"(C:\Zentia\Nada\..\..\..\Version)", "Version", true},
        MapRow{"RootOnly", R"(C:\Zentia)", "", true},
        MapRow{"RootWithSeparator", "c:/zentia/", "", true},
        MapRow{"LongerFolderName", R"(C:\ZentiaOld\Version)", "C:/ZentiaOld/Version", false},
        MapRow{"OtherDrive", R"(D:\Datos\Version\textos.ini)", "D:/Datos/Version/textos.ini",
               false},
        MapRow{"LocalPath", "/tmp/Version/x.ini", "/tmp/Version/x.ini", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct HomeRow {
  const char* name;
  std::optional<QString> zentiaHome, dataHome;
  QString expected;  // "$HOME" stands for the home folder
};
void PrintTo(const HomeRow& row, std::ostream* os) { *os << row.name; }

class ZentiaHomeTest : public testing::TestWithParam<HomeRow> {};

// The folder follows the variables in order, read at every call.
TEST_P(ZentiaHomeTest, FollowsTheEnvironment) {
  const HomeRow& row = GetParam();
  // The guards need names: an unnamed temporary would restore its variable at the end of its own
  // statement, before ZentiaHome() reads it.
  const ScopedEnv home("HOME", QStringLiteral("/home/prueba"));
  const ScopedEnv zentia("ZENTIA_HOME", row.zentiaHome);
  const ScopedEnv data("XDG_DATA_HOME", row.dataHome);
  EXPECT_EQ(win::ZentiaHome(), row.expected);
}

// An empty ZENTIA_HOME counts as unset, and a relative XDG_DATA_HOME such as "data" is passed over
// for the default below HOME. "zentia" is appended to a data folder but not to ZENTIA_HOME, which
// names the folder itself.
INSTANTIATE_TEST_SUITE_P(
    Variables, ZentiaHomeTest,
    testing::Values(HomeRow{"ZentiaHomeFirst", "/srv/zentia", "/data", "/srv/zentia"},
                    HomeRow{"EmptyZentiaHomeIgnored", "", "/data", "/data/zentia"},
                    HomeRow{"DataHome", std::nullopt, "/data", "/data/zentia"},
                    HomeRow{"RelativeDataHomeIgnored", std::nullopt, "data",
                            "/home/prueba/.local/share/zentia"},
                    HomeRow{"Default", std::nullopt, std::nullopt,
                            "/home/prueba/.local/share/zentia"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
