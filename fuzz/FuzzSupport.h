#pragma once
// What the fuzz targets share: a Qt application object for the code that expects one, and a
// scratch file for the readers that take a path.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Creates the QCoreApplication (offscreen, C locale) once per process.
void StartQt();

// The fuzzer's bytes as a QByteArray (a copy: the readers may keep what they are given).
inline QByteArray Bytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Writes `bytes` to a file of this process's scratch folder named `name` and returns its path;
// the folder is removed when the process ends.
QString ScratchFile(const QString& name, const QByteArray& bytes);

}  // namespace fuzz
