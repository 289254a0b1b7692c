#pragma once
// The benchmark process's own memory, read from /proc: the resident size and its high-water
// mark, and a restart of that mark so that a measure counts only what follows it.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace benchsupport {

// A line of /proc/self/status in kB ("VmHWM:" the peak, "VmRSS:" the current size); -1 when
// it cannot be read.
inline long StatusKb(const char* key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
  return -1;
}

// Starts a new high-water mark at the current resident size.
inline void ResetPeak() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

}  // namespace benchsupport
