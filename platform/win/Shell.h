#pragma once
// The shell seam: opening documents and starting programs. The module goes through
// CurrentShell(); tests install a recording double.

#include <QString>
#include <QStringList>
#include <memory>

namespace win {

class Shell {
 public:
  virtual ~Shell() = default;
  // Opens a file or URL with the desktop's default program; false when it could not.
  virtual bool OpenDocument(const QString& pathOrUrl) = 0;
  // Starts `program` with `arguments`, detached; false when it could not be started.
  virtual bool StartProgram(const QString& program, const QStringList& arguments) = 0;
};

// The desktop: documents through xdg-open, programs started directly (never through a
// shell interpreter, so no argument is ever parsed as a command).
class SystemShell : public Shell {
 public:
  bool OpenDocument(const QString& pathOrUrl) override;
  bool StartProgram(const QString& program, const QStringList& arguments) override;
};

// The shell in use.
Shell& CurrentShell();
// The shell in use, shared (to put it back later).
std::shared_ptr<Shell> CurrentShellShared();
// Installs `shell`; null puts back the system shell.
void SetShell(std::shared_ptr<Shell> shell);

}  // namespace win
