#pragma once
// Prepared reports saved to a file and read back, so a list printed today can be opened in
// the preview later without its data. The format is ours, binary, little-endian:
//
//   "ZPRP" magic, u32 version (kPreparedFileVersion)
//   paper: f64 width, height, left, top, right, bottom margins (mm), u8 orientation
//   u32 n, n text styles: str font name, f64 size, u8 style bits, u32 colour (ARGB),
//       i32 charset, u8 h-align, u8 v-align, u8 wrap, u8 html, f64 padX, f64 padY
//   u32 n, n pens: u32 colour, f64 width, u8 pen style
//   u32 n, n box styles: u32 fill (0 with u8 0 = none), u8 has fill, u8 sides, f64 width,
//       u32 colour, u8 pen style
//   u32 n, n images: bytes (PNG)
//   u32 n, n outline entries: str caption, u32 page, f64 y
//   u32 n, n error messages: str
//   u32 n, n pages: f64 width, height, u32 items, each: u8 kind, u8 flags, u16 style,
//       f32 x, y, w, h, then str text (Text) or u32 image (Image)
//   str = u32 byte count + UTF-8; bytes = u32 byte count + bytes
//
// Reading trusts nothing: every count and length is checked against the bytes left before
// anything is allocated, every style and image index against what was read, images are
// decoded only once their sizes, one by one and together (kMaxPreparedImageBytes), are
// within limits, and the whole file may not exceed kMaxPreparedFileBytes. A file that fails
// any check is refused with EPreparedFileError "El archivo «...» no es un reporte preparado
// válido: <reason>." and nothing is shown. Writing goes through a temporary file
// renamed over the target, so a failed save leaves the old file as it was.

#include <QByteArray>
#include <QString>

#include "platform/report/layout/PreparedReport.h"
#include "platform/rtl/Exceptions.h"

namespace report {

class EPreparedFileError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const noexcept override { return "EPreparedFileError"; }
};

inline constexpr quint32 kPreparedFileVersion = 1;
inline constexpr qsizetype kMaxPreparedFileBytes = qsizetype(512) * 1024 * 1024;
// The largest picture a prepared file may hold, in pixels a side.
inline constexpr int kMaxPreparedImageSide = 10000;
// The pictures of a prepared file together may take no more than this decoded.
inline constexpr qint64 kMaxPreparedImageBytes = qint64(1024) * 1024 * 1024;

QByteArray SavePrepared(const PreparedReport& report);
// `source` names the file in messages.
PreparedReport LoadPrepared(const QByteArray& bytes, const QString& source = {});

// rtl::EInOutError "No fue posible guardar el reporte preparado en «path»: ..." on failure.
void SavePreparedFile(const PreparedReport& report, const QString& path);
PreparedReport LoadPreparedFile(const QString& path);

}  // namespace report
