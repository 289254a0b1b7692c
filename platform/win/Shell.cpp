/*
 * Starts programs and opens documents as detached processes, and holds the replaceable shell
 * behind a mutex that guards only the pointer. A reference from CurrentShell is good only while
 * that shell stays installed or is shared elsewhere.
 */
#include "platform/win/Shell.h"

#include <QDir>
#include <QProcess>
#include <mutex>

namespace win {

namespace {

std::mutex shellMutex;

std::shared_ptr<Shell>& installed() {
  static std::shared_ptr<Shell> shell = std::make_shared<SystemShell>();
  return shell;
}

}  // namespace

bool SystemShell::OpenDocument(const QString& pathOrUrl) {
  if (pathOrUrl.isEmpty()) return false;
  // A relative path that starts with "-" would read as an option.
  QString target = pathOrUrl;
  // With "/home/u" as the current folder, "-a.pdf" becomes "/home/u/-a.pdf", which xdg-open takes
  // as a file.
  if (target.startsWith(u'-')) target = QDir::current().absoluteFilePath(target);
  return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

bool SystemShell::StartProgram(const QString& program, const QStringList& arguments) {
  if (program.isEmpty()) return false;
  return QProcess::startDetached(program, arguments);
}

Shell& CurrentShell() { return *CurrentShellShared(); }

std::shared_ptr<Shell> CurrentShellShared() {
  std::lock_guard lock(shellMutex);
  return installed();
}

void SetShell(std::shared_ptr<Shell> shell) {
  std::lock_guard lock(shellMutex);
  installed() = shell ? std::move(shell) : std::make_shared<SystemShell>();
}

}  // namespace win
