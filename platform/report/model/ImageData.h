#pragma once
// Pictures as stored designs and databases keep them: a plain image file (BMP, PNG, JPEG,
// GIF ...), or a graphic stream that starts with its class name (one length byte and the
// name, "TBitmap", "TPngImage" ...) and, for bitmaps, a 4-byte size before the file.

#include <QByteArray>
#include <QImage>

namespace report {

// The image in `bytes`; a null image when they hold none (also for empty bytes).
QImage DecodeImage(const QByteArray& bytes);
// The bytes DecodeImage would allocate for the image in `bytes` (four a pixel), read from
// its header without decoding it; 0 when the header names no size DecodeImage accepts.
qint64 DecodedImageBytes(const QByteArray& bytes);

// Images larger than this many pixels on a side are refused (a hostile file must not make
// the engine allocate without bound).
inline constexpr int kMaxImageSide = 10000;

}  // namespace report
