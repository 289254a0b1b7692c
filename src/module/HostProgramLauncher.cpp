#include "src/module/HostProgramLauncher.h"

#include <memory>
#include <vector>

namespace module {

bool THostProgramLauncher::Abrir(const kit::TProgramaVinculado& programa) {
  // The texts stay alive for the length of the call, as the callback expects.
  const int count = int(programa.llaves.size());
  QStringList valores = programa.valores;
  while (valores.size() < count) valores << QString();
  std::vector<const char16_t*> llaves, textos;
  for (int i = 0; i < count; ++i) {
    llaves.push_back(reinterpret_cast<const char16_t*>(programa.llaves[i].utf16()));
    textos.push_back(reinterpret_cast<const char16_t*>(valores[i].utf16()));
  }
  return callback_(context_, reinterpret_cast<const char16_t*>(programa.programa.utf16()),
                   reinterpret_cast<const char16_t*>(programa.etiqueta.utf16()), count,
                   llaves.data(), textos.data()) != 0;
}

void InstalarLanzadorHost(ZOpProgramLauncher callback, void* context) {
  if (callback)
    kit::SetProgramLauncher(std::make_shared<THostProgramLauncher>(callback, context));
  else
    kit::SetProgramLauncher(nullptr);
}

}  // namespace module
