/*
 * Tests candidate file names on disk and returns the first acceptable one, numbered in sequence or
 * drawn in random order. The tests work on the mapped path, while the returned name is built from
 * the caller's spelling. Both generators rely on one probe that opens the file and looks for
 * locks; it does not create files.
 */
#include "src/services/FileSequences.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/win/ZentiaPath.h"

namespace services {

namespace {

bool Exists(const QString& fileName) { return QFileInfo::exists(win::MapPath(fileName)); }

// Whether the existing file can be opened for reading and writing with nobody else's lock
// on it; `writeOnly` asks only for writing.
bool FreeToOpen(const QString& fileName, bool writeOnly) {
  const QByteArray path = QFile::encodeName(win::MapPath(fileName));
  // Without O_CREAT a missing file fails here just like a forbidden one, so callers check
  // existence first.
  const int fd = ::open(path.constData(), (writeOnly ? O_WRONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) return false;
  // LOCK_NB makes a held lock fail at once instead of waiting for its owner.
  bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (free) {
    // A record lock of another process over any part of the file.
    struct flock probe = {};
    // A write lock conflicts with read and write locks alike, and length 0 reaches to the end of
    // the file, so the query finds either kind anywhere.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    if (::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) free = false;
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return free;
}

// The position after the folder of a file name: after its last "\", "/" or drive colon.
qsizetype NameStart(const QString& fileName) {
  for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
    const QChar c = fileName[i];
    if (c == u'\\' || c == u'/' || c == u':') return i + 1;
  }
  return 0;
}

}  // namespace

bool ArchivoenUso(const QString& pStFileName) {
  if (!Exists(pStFileName)) return false;
  return !FreeToOpen(pStFileName, false);
}

QString GenerarSecuenciaArchivo(const QString& pStFileName, bool pBoUseExist) {
  const qsizetype start = NameStart(pStFileName);
  const QString folder = pStFileName.left(start);
  const QString name = pStFileName.mid(start);
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString extension = dot < 0 ? QString() : name.mid(dot);
  // The cut is at the first occurrence of the extension: "a.txt.txt" has extension ".txt" and base
  // "a", giving "a_001.txt".
  const QString base = extension.isEmpty() ? name : name.left(name.indexOf(extension));
  const auto candidate = [&](int k) {
    // The precision pads to three digits without cutting longer numbers: 7 gives "007" and 1000
    // gives "1000".
    return QString::asprintf("%s%s_%s%s", qUtf8Printable(folder), qUtf8Printable(base),
                             qUtf8Printable(QString::asprintf("%.3d", k)),
                             qUtf8Printable(extension));
  };
  int k = 1;
  QString current = candidate(k);
  if (!Exists(current)) return current;
  // On every pass the current name exists, so it is either accepted as reusable or the number
  // moves on; there is no upper limit.
  for (;;) {
    if (pBoUseExist && !ArchivoenUso(current)) return current;
    current = candidate(++k);
    if (!Exists(current)) return current;
  }
}

void GenerarSecuenciaArchivo(const QString& pStFileName, const QString& pStFileExt,
                             QString& pStArchivoError) {
  constexpr int kNames = 100;
  std::array<int, kNames> order;
  std::iota(order.begin(), order.end(), 0);
  std::mt19937 random(
      static_cast<std::mt19937::result_type>(std::llround(rtl::Now().Days() * rtl::MSecsPerDay)));
  std::shuffle(order.begin(), order.end(), random);
  for (const int number : order) {
    const QString candidate =
        pStFileName + rtl::FormatFloat(QStringLiteral("00#"), number) + u'.' + pStFileExt;
    // An existing file is accepted too if it can be written and is not locked, so the caller may
    // receive a name that already has content.
    if (!Exists(candidate) || FreeToOpen(candidate, true)) {
      pStArchivoError = candidate;
      return;
    }
  }
  throw rtl::Exception(
      QStringLiteral(
          "No hay un nombre de archivo disponible para %1: los %2 nombres posibles están en uso.")
          .arg(pStFileName)
          .arg(kNames));
}

}  // namespace services
