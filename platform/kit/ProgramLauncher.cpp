/*
 * Opens another program with its keys written as program arguments, through one process-wide
 * launcher that is built on first use and can be replaced. A reference from CurrentProgramLauncher
 * holds only while that launcher stays installed; the shared pointer outlives a replacement.
 */
#include "platform/kit/ProgramLauncher.h"

#include <utility>

#include "platform/win/Shell.h"

namespace kit {

QStringList TProgramaVinculado::Argumentos() const {
  QStringList arguments;
  for (int i = 0; i < llaves.size(); ++i) {
    // A key with no value at its position still goes out, as "KEY=".
    arguments << llaves[i] + u'=' + (i < valores.size() ? valores[i] : QString());
  }
  return arguments;
}

bool ShellProgramLauncher::Abrir(const TProgramaVinculado& programa) {
  if (programa.programa.trimmed().isEmpty()) return false;
  return win::CurrentShell().StartProgram(programa.programa.trimmed(), programa.Argumentos());
}

namespace {

std::shared_ptr<ProgramLauncher>& Installed() {
  static std::shared_ptr<ProgramLauncher> launcher = std::make_shared<ShellProgramLauncher>();
  return launcher;
}

}  // namespace

ProgramLauncher& CurrentProgramLauncher() { return *Installed(); }

std::shared_ptr<ProgramLauncher> CurrentProgramLauncherShared() { return Installed(); }

void SetProgramLauncher(std::shared_ptr<ProgramLauncher> launcher) {
  Installed() = launcher ? std::move(launcher) : std::make_shared<ShellProgramLauncher>();
}

}  // namespace kit
