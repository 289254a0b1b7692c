#include "platform/report/model/ImageData.h"

#include <QBuffer>
#include <QImageReader>

namespace report {

namespace {

QImage Read(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > kMaxImageSide || size.height() > kMaxImageSide))
    return {};
  QImage image;
  if (!reader.read(&image)) return {};
  if (image.width() > kMaxImageSide || image.height() > kMaxImageSide) return {};
  return image;
}

}  // namespace

QImage DecodeImage(const QByteArray& bytes) {
  if (QImage image = Read(bytes); !image.isNull()) return image;
  // A graphic stream: the class name, then the graphic (a bitmap with its size first).
  const int nameLength = bytes.isEmpty() ? 0 : uchar(bytes[0]);
  if (nameLength < 1 || nameLength > 63 || bytes.size() <= nameLength + 1) return {};
  for (int i = 1; i <= nameLength; ++i)
    if (!QChar::fromLatin1(bytes[i]).isLetterOrNumber() && bytes[i] != '_') return {};
  const QByteArray rest = bytes.mid(nameLength + 1);
  if (QImage image = Read(rest); !image.isNull()) return image;
  return rest.size() > 4 ? Read(rest.mid(4)) : QImage();
}

}  // namespace report
