#include "platform/kit/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

#include "platform/rtl/Exceptions.h"

namespace kit {

void ReplaceFile(const QString& path, const QString& failure,
                 const std::function<void(const QString& temporary)>& write) {
  const QFileInfo target(path);
  if (!QDir().mkpath(target.absolutePath()))
    throw rtl::EInOutError(QStringLiteral("No se pudo crear la carpeta ") + target.absolutePath());
  QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX"));
  if (!temporary.open())
    throw rtl::EInOutError(failure + path + QStringLiteral(": ") + temporary.errorString());
  temporary.close();
  // The new file keeps the old one's permissions; a new one is readable by all, as files the
  // user saves are (a temporary file is the owner's alone).
  temporary.setPermissions(target.exists() ? target.permissions()
                                           : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther);
  write(temporary.fileName());
  // rename() replaces the old file in one step.
  if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                  QFile::encodeName(path).constData()))
    throw rtl::EInOutError(failure + path);
  temporary.setAutoRemove(false);
}

}  // namespace kit
