#pragma once
// The program launcher seam: how a window opens another program of the suite with key
// values (the information labels do). The host menu installs its own launcher; without one
// the program is started through the shell seam.

#include <QString>
#include <QStringList>
#include <memory>

namespace kit {

// One program to open and the keys it is opened on.
struct TProgramaVinculado {
  // The program as the server names it: its module path, or its code when it has none.
  QString programa;
  // The caption of the label that asked for it.
  QString etiqueta;
  // Key field names in the opened program, paired by position with `valores`.
  QStringList llaves;
  QStringList valores;
  // The keys as program arguments: one "KEY=value" per key.
  QStringList Argumentos() const;
  bool operator==(const TProgramaVinculado&) const = default;
};

class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  // Opens the program; false when it could not be opened.
  virtual bool Abrir(const TProgramaVinculado& programa) = 0;
};

// Starts the program through win::CurrentShell() with its key arguments.
class ShellProgramLauncher : public ProgramLauncher {
 public:
  bool Abrir(const TProgramaVinculado& programa) override;
};

// The launcher in use (the shell's unless another was installed).
ProgramLauncher& CurrentProgramLauncher();
std::shared_ptr<ProgramLauncher> CurrentProgramLauncherShared();
// Installs `launcher`; null puts back the shell's.
void SetProgramLauncher(std::shared_ptr<ProgramLauncher> launcher);

}  // namespace kit
