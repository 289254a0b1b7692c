#include "platform/report/model/ImageData.h"

#include <QBuffer>
#include <QImageReader>
#include <QList>

namespace report {

namespace {

// The byte ranges that may hold the image, in the order they are tried: the bytes as they
// are, then, for a graphic stream, what follows its class name, with and without a size.
QList<QByteArray> Candidates(const QByteArray& bytes) {
  QList<QByteArray> out;
  if (bytes.isEmpty()) return out;
  out << bytes;
  const int nameLength = uchar(bytes[0]);
  if (nameLength < 1 || nameLength > 63 || bytes.size() <= nameLength + 1) return out;
  for (int i = 1; i <= nameLength; ++i)
    if (!QChar::fromLatin1(bytes[i]).isLetterOrNumber() && bytes[i] != '_') return out;
  const QByteArray rest = bytes.mid(nameLength + 1);
  out << rest;
  if (rest.size() > 4) out << rest.mid(4);
  return out;
}

bool Fits(const QSize& size) {
  return size.width() <= kMaxImageSide && size.height() <= kMaxImageSide;
}

QImage Read(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (size.isValid() && !Fits(size)) return {};
  QImage image;
  if (!reader.read(&image)) return {};
  if (!Fits(image.size())) return {};
  return image;
}

}  // namespace

QImage DecodeImage(const QByteArray& bytes) {
  for (const QByteArray& candidate : Candidates(bytes))
    if (QImage image = Read(candidate); !image.isNull()) return image;
  return {};
}

qint64 DecodedImageBytes(const QByteArray& bytes) {
  for (const QByteArray& candidate : Candidates(bytes)) {
    QBuffer buffer;
    buffer.setData(candidate);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (const QSize size = reader.size(); size.isValid() && Fits(size))
      return qint64(size.width()) * size.height() * 4;
  }
  return 0;
}

}  // namespace report
