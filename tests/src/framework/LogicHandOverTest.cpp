// The menu's one-time hand-over, read through the real parameters library and the registry
// store of a temporary configuration folder.
#include <gtest/gtest.h>

#include "platform/win/Registry.h"
#include "siblings/ZOpParams/ZOpParams.h"
#include "src/framework/MenuHandOver.h"
#include "tests/siblings/SiblingLibrary.h"
#include "tests/support/TempHome.h"

namespace {

using namespace framework;

const char* const kClave = "CoSymUndoAsq";
const char* const kValor = "CusVerK";

// The library as the menu reaches it: opened from the build by its path, so that the module's
// LoadLibrary("ZOpParams.dll") finds the same, already loaded, library.
struct MenuLibrary {
  MenuLibrary() {
    void* handle = testsupport::OpenSibling(ZOPPARAMS_PATH);
    set = testsupport::SiblingSymbol<decltype(&SetParamsW)>(handle, "SetParamsW");
    get = testsupport::SiblingSymbol<decltype(&GetParamsW)>(handle, "GetParamsW");
  }
  QString Value() const {
    char16_t buffer[256] = {};
    get(buffer, 256);
    return QString::fromUtf16(buffer);
  }
  decltype(&SetParamsW) set = nullptr;
  decltype(&GetParamsW) get = nullptr;
};

void WriteRegistry(const QString& value) {
  win::TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kClave, true));
  reg.WriteString(kValor, value);
}

QString ReadRegistry() {
  win::TRegistry reg;
  if (!reg.OpenKey(kClave, false)) return "<no key>";
  return reg.ReadString(kValor);
}

TEST(LogicEntregaMenu, ReadsAndClearsBothValues) {
  testsupport::TempHome home;
  MenuLibrary menu;
  menu.set(u"sesion-4711");
  WriteRegistry("token-registro");

  const TEntregaMenu entrega = LeerYLimpiarEntregaMenu();
  EXPECT_EQ(entrega.parametros, QString("sesion-4711"));
  EXPECT_EQ(entrega.registro, QString("token-registro"));
  EXPECT_FALSE(entrega.Vacia());
  EXPECT_EQ(menu.Value(), QString());
  EXPECT_EQ(ReadRegistry(), QString());

  // A second start finds nothing.
  EXPECT_TRUE(LeerYLimpiarEntregaMenu().Vacia());
}

TEST(LogicEntregaMenu, EitherValueAloneCounts) {
  testsupport::TempHome home;
  MenuLibrary menu;
  menu.set(u"");
  WriteRegistry("solo-registro");
  TEntregaMenu entrega = LeerYLimpiarEntregaMenu();
  EXPECT_EQ(entrega.parametros, QString());
  EXPECT_EQ(entrega.registro, QString("solo-registro"));
  EXPECT_FALSE(entrega.Vacia());

  menu.set(u"solo-biblioteca");
  entrega = LeerYLimpiarEntregaMenu();
  EXPECT_EQ(entrega.parametros, QString("solo-biblioteca"));
  EXPECT_EQ(entrega.registro, QString());
  EXPECT_FALSE(entrega.Vacia());
}

TEST(LogicEntregaMenu, NoKeyIsNotCreated) {
  testsupport::TempHome home;
  MenuLibrary menu;
  menu.set(u"x");
  EXPECT_EQ(LeerYLimpiarEntregaMenu().registro, QString());
  EXPECT_FALSE(win::TRegistry().KeyExists(kClave));
}

// Each case runs in its own process: here the library was never opened, and it is not beside
// the test program, so "ZOpParams.dll" cannot be loaded.
TEST(LogicEntregaMenuSinBiblioteca, MissingLibraryGivesAnEmptyValue) {
  testsupport::TempHome home;
  WriteRegistry("token");
  const TEntregaMenu entrega = LeerYLimpiarEntregaMenu();
  EXPECT_EQ(entrega.parametros, QString());
  EXPECT_EQ(entrega.registro, QString("token"));
  EXPECT_EQ(ReadRegistry(), QString());
}

}  // namespace
