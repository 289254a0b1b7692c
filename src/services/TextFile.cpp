/*
 * Writes text lines to a file named beforehand and reports failures as EInOutError. AssignFile
 * must come first, then Rewrite or Append, which share Open; Writeln and CloseFile raise error 103
 * unless a file is open. After CloseFile the path is kept, so the same file can be opened again.
 */
#include "src/services/TextFile.h"

#include <cerrno>

#include "platform/rtl/Exceptions.h"
#include "platform/win/ZentiaPath.h"

namespace services {

namespace {

constexpr int kFileNotOpen = 103;

[[noreturn]] void NotOpen() {
  throw rtl::EInOutError(QStringLiteral("Error de E/S 103: el archivo no está abierto"),
                         kFileNotOpen);
}

}  // namespace

TTextFile::TTextFile() = default;

TTextFile::~TTextFile() {
  if (file_) file_->close();
}

void TTextFile::AssignFile(const QString& fileName) {
  file_.reset();
  path_ = win::MapPath(fileName);
}

void TTextFile::Open(QIODevice::OpenMode mode) {
  file_.reset();
  if (path_.isEmpty()) NotOpen();
  auto file = std::make_unique<QFile>(path_);
  // Cleared so that the number thrown below cannot be left over from an earlier call.
  errno = 0;
  if (!file->open(mode)) {
    throw rtl::EInOutError(
        QStringLiteral("No se pudo abrir el archivo %1: %2").arg(path_, file->errorString()),
        errno);
  }
  // Stored after a successful open, so a failed one leaves IsOpen false.
  file_ = std::move(file);
}

void TTextFile::Rewrite() { Open(QIODevice::WriteOnly | QIODevice::Truncate); }

void TTextFile::Append() { Open(QIODevice::WriteOnly | QIODevice::Append); }

void TTextFile::Writeln(const QString& text) {
  if (!IsOpen()) NotOpen();
  const QByteArray line = text.toUtf8() + '\n';
  errno = 0;
  // The count is in UTF-8 bytes, not characters: "ñ" and its line feed make 3. A short write or a
  // failed flush raises.
  if (file_->write(line) != line.size() || !file_->flush()) {
    throw rtl::EInOutError(
        QStringLiteral("No se pudo escribir en el archivo %1: %2").arg(path_, file_->errorString()),
        errno);
  }
}

void TTextFile::CloseFile() {
  if (!IsOpen()) NotOpen();
  file_->close();
  file_.reset();
}

bool TTextFile::IsOpen() const { return file_ && file_->isOpen(); }

}  // namespace services
