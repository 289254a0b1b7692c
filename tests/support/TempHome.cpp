/*
 * Points two environment variables at fresh subfolders of a temporary directory for the object's
 * lifetime, then restores them.
 */
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

TempHome::TempHome()
    : oldHome_(qgetenv("ZENTIA_HOME")),
      oldConfig_(qgetenv("XDG_CONFIG_HOME")),
      hadHome_(qEnvironmentVariableIsSet("ZENTIA_HOME")),
      hadConfig_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
  QDir(dir_.path()).mkpath("home");
  QDir(dir_.path()).mkpath("config");
  qputenv("ZENTIA_HOME", path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", configPath().toLocal8Bit());
}

TempHome::~TempHome() {
  // An empty saved value can mean unset or set to empty, so the flag decides between restoring and
  // removing. The directory itself goes later, when dir_ is destroyed after this body.
  if (hadHome_)
    qputenv("ZENTIA_HOME", oldHome_);
  else
    qunsetenv("ZENTIA_HOME");
  if (hadConfig_)
    qputenv("XDG_CONFIG_HOME", oldConfig_);
  else
    qunsetenv("XDG_CONFIG_HOME");
}

QString TempHome::path() const { return dir_.path() + "/home"; }
QString TempHome::configPath() const { return dir_.path() + "/config"; }
QString TempHome::file(const QString& relative) const { return path() + '/' + relative; }

void TempHome::write(const QString& relative, const QByteArray& content) const {
  const QString target = file(relative);
  QDir().mkpath(QFileInfo(target).path());
  QFile f(target);
  // WriteOnly truncates an existing file, so a second write replaces the content.
  if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(target));
  f.write(content);
}

}  // namespace testsupport
