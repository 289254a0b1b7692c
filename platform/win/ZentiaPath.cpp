#include "platform/win/ZentiaPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>

namespace win {

namespace {

const QString kZentiaRoot = QStringLiteral("c:/zentia");

bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// The entry of `folder` that `piece` names: the exact spelling if present, else the first
// case variant in sorted order, else empty.
QString matchEntry(const QString& folder, const QString& piece) {
  QStringList names = QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  if (names.contains(piece)) return piece;
  std::sort(names.begin(), names.end());
  for (const QString& name : names)
    if (name.compare(piece, Qt::CaseInsensitive) == 0) return name;
  return {};
}

}  // namespace

QString ZentiaHome() {
  const QString home = qEnvironmentVariable("ZENTIA_HOME");
  if (!home.isEmpty()) return QDir::cleanPath(home);
  const QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (!data.isEmpty() && QDir::isAbsolutePath(data)) return QDir::cleanPath(data + "/zentia");
  return QDir::cleanPath(HomeFolder() + "/.local/share/zentia");
}

QString MapPath(const QString& path) {
  QString unified = path;
  unified.replace(u'\\', u'/');
  const bool inZentia =
      unified.startsWith(kZentiaRoot, Qt::CaseInsensitive) &&
      (unified.size() == kZentiaRoot.size() || isSeparator(unified.at(kZentiaRoot.size())));
  if (!inZentia) return unified;

  const QStringList pieces = unified.mid(kZentiaRoot.size()).split(u'/', Qt::SkipEmptyParts);
  // First the lexical walk, so that ".." never climbs above the root.
  QStringList kept;
  for (const QString& piece : pieces) {
    if (piece == u'.') continue;
    if (piece == QStringLiteral("..")) {
      if (!kept.isEmpty()) kept.removeLast();
      continue;
    }
    kept.append(piece);
  }
  // Then each piece against the disk; once one is missing, the rest keep their spelling.
  QString result = ZentiaHome();
  bool onDisk = QFileInfo(result).isDir();
  for (const QString& piece : kept) {
    if (onDisk) {
      const QString found = matchEntry(result, piece);
      if (found.isEmpty()) {
        onDisk = false;
        result += u'/' + piece;
      } else {
        result += u'/' + found;
        onDisk = QFileInfo(result).isDir();
      }
    } else {
      result += u'/' + piece;
    }
  }
  return result;
}

QString HomeFolder() {
  const QString home = qEnvironmentVariable("HOME");
  return home.isEmpty() ? QDir::homePath() : QDir::cleanPath(home);
}

QString DesktopFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

}  // namespace win
