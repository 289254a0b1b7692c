/*
 * Sends requests through the kit's current launcher and checks that the installed callback
 * receives them whole and that its answer becomes the result of Abrir. Registrar plays the menu,
 * copying what arrives into the Peticion passed as its context.
 */
#include <gtest/gtest.h>

#include "src/module/HostProgramLauncher.h"

namespace {

struct Peticion {
  QString programa, etiqueta;
  QStringList llaves, valores;
};

int Registrar(void* context, const char16_t* programa, const char16_t* etiqueta, int count,
              const char16_t* const* llaves, const char16_t* const* valores) {
  auto* p = static_cast<Peticion*>(context);
  p->programa = QString::fromUtf16(programa);
  p->etiqueta = QString::fromUtf16(etiqueta);
  for (int i = 0; i < count; ++i) {
    p->llaves << QString::fromUtf16(llaves[i]);
    p->valores << QString::fromUtf16(valores[i]);
  }
  // Only this program counts as opened, so the Otro.dll case gets false from Abrir although its
  // data still arrives.
  return p->programa == u"RIrAziri.dll";
}

TEST(LanzadorHost, EntregaProgramaEtiquetaYLlavesAlMenu) {
  const struct {
    kit::TProgramaVinculado pedido;
    bool abierto;
    QStringList valores;  // as the menu receives them
  } casos[] = {
      {{"RIrAziri.dll", "Empleado", {"COD_EMPL", "NRO_CONT"}, {"5", "1"}}, true, {"5", "1"}},
      // A key without its value reaches the menu with an empty value.
      {{"RIrAziri.dll", "Empleado", {"COD_EMPL", "NRO_CONT"}, {"5"}}, true, {"5", ""}},
      {{"Otro.dll", "Concepto", {"COD_CONC"}, {"7"}}, false, {"7"}},
  };
  for (const auto& c : casos) {
    // A new record for each case, because Registrar appends to the lists.
    Peticion recibida;
    module::InstalarLanzadorHost(&Registrar, &recibida);
    EXPECT_EQ(kit::CurrentProgramLauncher().Abrir(c.pedido), c.abierto)
        << c.pedido.programa.toStdString();
    EXPECT_EQ(recibida.programa, c.pedido.programa);
    EXPECT_EQ(recibida.etiqueta, c.pedido.etiqueta);
    EXPECT_EQ(recibida.llaves, c.pedido.llaves);
    EXPECT_EQ(recibida.valores, c.valores);
  }
  // The last context points to a record whose scope has ended, so the callback is removed; the
  // shell launcher must then be current again.
  module::InstalarLanzadorHost(nullptr, nullptr);
  EXPECT_NE(dynamic_cast<kit::ShellProgramLauncher*>(&kit::CurrentProgramLauncher()), nullptr);
}

}  // namespace
