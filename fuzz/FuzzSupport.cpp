#include "fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

namespace fuzz {

void StartQt() {
  // Never destroyed: libFuzzer ends the process with exit(), after Qt's own globals are gone,
  // and the application object's destructor would reach into them. It stays reachable.
  static QCoreApplication* app = nullptr;
  if (app) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("LC_ALL", "C.UTF-8");
  static int argc = 1;
  static char name[] = "zentia-fuzz";
  static char* argv[] = {name, nullptr};
  app = new QCoreApplication(argc, argv);
}

QString ScratchFile(const QString& name, const QByteArray& bytes) {
  // In memory where the system offers it: the writers sync what they replace, which on a disk
  // would make each run wait for it.
  static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                               ? QStringLiteral("/dev/shm/zentia-fuzz-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/zentia-fuzz-XXXXXX"));
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  if (file.write(bytes) != bytes.size()) std::abort();
  return path;
}

}  // namespace fuzz
