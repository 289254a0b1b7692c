#pragma once
// The host's launcher of linked programs, installed as the kit's program launcher: a
// request from a window goes to the host's C callback.

#include "platform/kit/ProgramLauncher.h"
#include "src/module/Exports.h"

namespace module {

class THostProgramLauncher : public kit::ProgramLauncher {
 public:
  THostProgramLauncher(ZOpProgramLauncher callback, void* context)
      : callback_(callback), context_(context) {}
  // Hands the program, caption and keys to the callback; true when the host opened it.
  bool Abrir(const kit::TProgramaVinculado& programa) override;

 private:
  ZOpProgramLauncher callback_;
  void* context_;
};

// Installs the host's callback as the kit's launcher; null puts back the shell's.
void InstalarLanzadorHost(ZOpProgramLauncher callback, void* context);

}  // namespace module
