/*
 * Carries a window's request for a linked program to the host's C callback, turning its string
 * lists into parallel arrays of text pointers.
 */
#include "src/module/HostProgramLauncher.h"

#include <memory>
#include <vector>

#include "platform/win/Utf16.h"

namespace module {

bool THostProgramLauncher::Abrir(const kit::TProgramaVinculado& programa) {
  // The texts stay alive for the length of the call, as the callback expects.
  const int count = int(programa.llaves.size());
  // The callback reads as many values as keys, so a short list is padded: three keys with one
  // value get two empty texts. Surplus values are not passed.
  QStringList valores = programa.valores;
  while (valores.size() < count) valores << QString();
  std::vector<const char16_t*> llaves, textos;
  for (int i = 0; i < count; ++i) {
    llaves.push_back(win::Utf16(programa.llaves[i]));
    textos.push_back(win::Utf16(valores[i]));
  }
  return callback_(context_, win::Utf16(programa.programa), win::Utf16(programa.etiqueta), count,
                   llaves.data(), textos.data()) != 0;
}

void InstalarLanzadorHost(ZOpProgramLauncher callback, void* context) {
  if (callback)
    kit::SetProgramLauncher(std::make_shared<THostProgramLauncher>(callback, context));
  else
    kit::SetProgramLauncher(nullptr);
}

}  // namespace module
