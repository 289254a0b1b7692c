#pragma once
// Reads one part of a zip container (xlsx, docx) in tests; the test links libzip.

#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

// The part `name` of the archive `path`; empty when it has none of that name.
inline QByteArray ZipEntry(const QString& path, const char* name) {
  int error = 0;
  zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  if (!zip) return {};
  QByteArray content;
  zip_stat_t stat;
  if (zip_stat(zip, name, 0, &stat) == 0) {
    content.resize(qsizetype(stat.size));
    zip_file_t* file = zip_fopen(zip, name, 0);
    zip_fread(file, content.data(), stat.size);
    zip_fclose(file);
  }
  zip_close(zip);
  return content;
}

}  // namespace testsupport
