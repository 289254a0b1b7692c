/*
 * Checks how Windows-style library names are turned into shared object names, loaded, and searched
 * for symbols. Two tables of rows drive the parameterized tests, one for name mapping and one for
 * loading, while the plain tests cover loading from a given folder, symbol lookup, and the list of
 * loaded libraries. Which copy of a library was loaded is told by calling the function it exports
 * and comparing the number it returns. Outcomes are also checked against the last-error text,
 * which is read right after the call it belongs to.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <ostream>
#include <string>

#include "platform/win/Library.h"

namespace {

using Answer = int (*)();

// Gives -1 when the symbol is not found, a value none of the test libraries answers with, so a
// failed lookup shows up as a wrong answer instead of a call through null.
int answerOf(void* handle) {
  auto fn = reinterpret_cast<Answer>(win::GetProcAddress(handle, "ZTestSiblingAnswer"));
  return fn ? fn() : -1;
}

// The name becomes the suffix of the generated test's name, so it must be unique within its table
// and hold only characters GoogleTest accepts there.
struct NameRow {
  const char* name;
  QString windowsName, fileName;
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as the row type; failures then show the row's name.
void PrintTo(const NameRow& row, std::ostream* os) { *os << row.name; }

class SharedObjectNames : public testing::TestWithParam<NameRow> {};

// For example, "ZOPERROR.DLL" loses its ending in either letter case but keeps the case of the
// rest, giving "libZOPERROR.so". In "a.dll.txt" the ".dll" is not at the end, so it stays and the
// result is "liba.dll.txt.so".
TEST_P(SharedObjectNames, Maps) {
  EXPECT_EQ(win::SharedObjectName(GetParam().windowsName), GetParam().fileName);
}

INSTANTIATE_TEST_SUITE_P(Names, SharedObjectNames,
                         testing::Values(NameRow{"Dll", "ZOpError.dll", "libZOpError.so"},
                                         NameRow{"DllUpperCase", "ZOPERROR.DLL", "libZOPERROR.so"},
                                         NameRow{"NoEnding", "ZOpError", "libZOpError.so"},
                                         NameRow{"AlreadyLib", "libZOpError.dll", "libZOpError.so"},
                                         NameRow{"SoKept", "ZOpError.so", "ZOpError.so"},
                                         NameRow{"VersionedSoKept", "libz.so.1", "libz.so.1"},
                                         NameRow{"DllInsideName", "a.dll.txt", "liba.dll.txt.so"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The test program is the module here: its folder holds libZTestSibling.so (answer 1),
// and the linker's path holds another copy (answer 2) and libZTestSystemOnly.so (3).
struct LoadRow {
  const char* name;
  QString library;
  int answer;  // -1: must not load; 0: loads (not one of ours)
};
void PrintTo(const LoadRow& row, std::ostream* os) { *os << row.name; }

class LoadLibraryTest : public testing::TestWithParam<LoadRow> {};

TEST_P(LoadLibraryTest, Loads) {
  const LoadRow& row = GetParam();
  void* handle = win::LoadLibrary(row.library);
  if (row.answer < 0) {
    EXPECT_EQ(handle, nullptr);
    EXPECT_FALSE(win::LastLibraryError().isEmpty());
  } else {
    // A fatal check, because answerOf must not go on with a null handle.
    ASSERT_NE(handle, nullptr) << qPrintable(win::LastLibraryError());
    EXPECT_TRUE(win::LastLibraryError().isEmpty());
    // A row with answer 0, such as libm.so.6, has no ZTestSiblingAnswer to call, so loading it is
    // the whole test.
    if (row.answer > 0) {
      EXPECT_EQ(answerOf(handle), row.answer);
    }
  }
}

// "./ZTestSibling.dll" is refused although the same name without the folder loads, so it is the
// folder part that decides and not whether the library can be found.
INSTANTIATE_TEST_SUITE_P(
    Libraries, LoadLibraryTest,
    testing::Values(LoadRow{"BesideTheModuleWins", "ZTestSibling.dll", 1},
                    LoadRow{"DllAnyCase", "ZTestSibling.DLL", 1},
                    LoadRow{"LinkerPath", "ZTestSystemOnly.dll", 3},
                    LoadRow{"SystemLibrary", "libm.so.6", 0},
                    LoadRow{"Missing", "ZNoExiste.dll", -1},
                    LoadRow{"FolderRejected", "./ZTestSibling.dll", -1},
                    LoadRow{"BackslashFolderRejected", R"(..\bin\ZTestSibling.dll)", -1},
                    LoadRow{"AbsoluteRejected", "/usr/lib/x86_64-linux-gnu/libm.so.6", -1},
                    LoadRow{"Empty", "", -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Loading from a named folder takes that folder's copy, not the one beside the module, and
// still refuses a name with a folder in it or a library the folder does not hold.
TEST(Library, LoadsFromTheFolderItIsGiven) {
  void* handle = win::LoadLibraryIn(ZENTIA_TEST_LINKER_PATH, "ZTestSibling.dll");
  ASSERT_NE(handle, nullptr) << qPrintable(win::LastLibraryError());
  EXPECT_EQ(answerOf(handle), 2);
  EXPECT_EQ(win::LoadLibraryIn(ZENTIA_TEST_LINKER_PATH, "../linker_path/ZTestSibling.dll"),
            nullptr);
  // LoadLibrary does find this library, with answer 3 in the LinkerPath row, so null here shows
  // that the search stayed in the given folder.
  EXPECT_EQ(win::LoadLibraryIn(win::ModuleDirectory(), "ZTestSystemOnly.dll"), nullptr)
      << "the linker's path is not searched";
  EXPECT_FALSE(win::LastLibraryError().isEmpty());
}

TEST(Library, MissingSymbolIsNull) {
  void* handle = win::LoadLibrary("ZTestSibling.dll");
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(win::GetProcAddress(handle, "NoSuchSymbol"), nullptr);
  EXPECT_FALSE(win::LastLibraryError().isEmpty());
  EXPECT_EQ(win::GetProcAddress(nullptr, "ZTestSiblingAnswer"), nullptr);
}

// The module's folder is the test program's; the loaded list names the sibling by path.
TEST(Library, ModuleDirectoryAndLoadedList) {
  EXPECT_EQ(win::ModuleDirectory(),
            QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
  // The sibling is loaded here so that the list holds it even when this test runs alone.
  ASSERT_NE(win::LoadLibrary("ZTestSibling.dll"), nullptr);
  const QStringList loaded = win::LoadedLibraries();
  EXPECT_TRUE(loaded.contains(win::ModuleDirectory() + "/libZTestSibling.so"))
      << qPrintable(loaded.join('\n'));
  for (const QString& path : loaded) EXPECT_TRUE(QFileInfo(path).isAbsolute()) << qPrintable(path);
}

}  // namespace
