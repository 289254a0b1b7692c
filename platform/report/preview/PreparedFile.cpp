/*
 * Turns a prepared report into one block of bytes and back, in memory or through a file. Writer
 * appends values to a buffer and Reader takes them off in the same order, throwing at the first
 * value that breaks a rule. No field carries a tag or a name, so SavePrepared and LoadPrepared
 * must change together, field by field, along with the version and the minimum record sizes.
 * Styles and images come before the pages, so that each index an item holds can be checked as the
 * item is read.
 */
#include "platform/report/preview/PreparedFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>

namespace report {

namespace {

constexpr char kMagic[4] = {'Z', 'P', 'R', 'P'};
// The fewest bytes a record of each list takes, to bound a count by what is left.
constexpr qsizetype kMinTextStyle = 4 + 8 + 1 + 4 + 4 + 4 + 16;
// A minimum counts fixed fields plus 4 bytes for the length of an empty string. A pen has no
// string: 4 for the colour, 8 for the width and 1 for the style make 13. Too large a minimum would
// refuse good files.
constexpr qsizetype kMinPen = 4 + 8 + 1;
constexpr qsizetype kMinBoxStyle = 4 + 1 + 1 + 8 + 4 + 1;
constexpr qsizetype kMinItem = 1 + 1 + 2 + 16 + 4;

// Builds the output in one growing buffer. Numbers are turned to little-endian before their bytes
// are appended, so the file doesn't depend on the machine's byte order.
class Writer {
 public:
  void U8(quint8 v) { out_.append(char(v)); }
  void U16(quint16 v) { Raw(qToLittleEndian(v)); }
  void U32(quint32 v) { Raw(qToLittleEndian(v)); }
  void I32(qint32 v) { Raw(qToLittleEndian(v)); }
  void F32(float v) {
    quint32 bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void F64(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    Raw(qToLittleEndian(bits));
  }
  void Bytes(const QByteArray& b) {
    U32(quint32(b.size()));
    out_.append(b);
  }
  void Str(const QString& s) { Bytes(s.toUtf8()); }
  // An invalid colour becomes 0, which reads back as a valid, fully transparent one. Where the
  // difference matters a separate flag is needed, as the box fill has.
  void Color(const QColor& c) { U32(c.isValid() ? c.rgba() : 0); }
  // Moves the buffer out, so it must be the last call on a writer.
  QByteArray Take() { return std::move(out_); }

 private:
  template <typename T>
  void Raw(T v) {
    out_.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  QByteArray out_;
};

// A cursor over the bytes. Everything read goes through Take, which makes it the one place where
// running past the end is caught.
class Reader {
 public:
  Reader(const QByteArray& bytes, QString source) : in_(bytes), source_(std::move(source)) {}

  [[noreturn]] void Fail(const QString& reason) const {
    throw EPreparedFileError(QStringLiteral("El archivo «%1» no es un reporte preparado válido: %2.")
                                 .arg(source_.isEmpty() ? QStringLiteral("(sin nombre)") : source_, reason));
  }
  qsizetype Left() const { return in_.size() - pos_; }
  // The pointer returned points into the input and isn't terminated; callers copy from it at once.
  // On a short input it throws before moving the position.
  const char* Take(qsizetype n) {
    if (n < 0 || n > Left()) Fail(QStringLiteral("termina antes de tiempo"));
    const char* p = in_.constData() + pos_;
    pos_ += n;
    return p;
  }
  // Copied with memcpy because a field can start at any offset, for instance after a string of odd
  // length, where a direct cast would read misaligned memory.
  template <typename T>
  T Raw() {
    T v;
    std::memcpy(&v, Take(sizeof v), sizeof v);
    return qFromLittleEndian(v);
  }
  quint8 U8() { return quint8(*Take(1)); }
  quint16 U16() { return Raw<quint16>(); }
  quint32 U32() { return Raw<quint32>(); }
  qint32 I32() { return Raw<qint32>(); }
  float F32() {
    const quint32 bits = U32();
    float v;
    std::memcpy(&v, &bits, 4);
    return Finite(v);
  }
  double F64() {
    const quint64 bits = Raw<quint64>();
    double v;
    std::memcpy(&v, &bits, 8);
    return Finite(v);
  }
  // A count of records of at least `minBytes` each, checked against what is left.
  quint32 Count(qsizetype minBytes) {
    // Dividing what is left avoids multiplying an unchecked count. With 100 bytes left and 13 per
    // pen, 100 / 13 = 7, so a count of 8 is refused.
    const quint32 n = U32();
    if (qsizetype(n) > Left() / minBytes) Fail(QStringLiteral("una cuenta excede su contenido"));
    return n;
  }
  QByteArray Bytes() {
    const quint32 n = U32();
    // Take checks the length before the copy below allocates anything.
    const char* p = Take(qsizetype(n));
    return QByteArray(p, qsizetype(n));
  }
  QString Str() { return QString::fromUtf8(Bytes()); }
  QColor Color() { return QColor::fromRgba(U32()); }
  // An enumeration value below `limit`.
  quint8 Enum(quint8 limit) {
    const quint8 v = U8();
    if (v >= limit) Fail(QStringLiteral("un valor está fuera de rango"));
    return v;
  }

 private:
  template <typename T>
  T Finite(T v) const {
    // Far beyond any paper: a value past it is damage, not a report.
    if (!std::isfinite(v) || std::abs(v) > 1e7) Fail(QStringLiteral("una medida está fuera de rango"));
    return v;
  }
  // A reference, not a copy: the byte array must outlive the reader.
  const QByteArray& in_;
  QString source_;
  qsizetype pos_ = 0;
};

void WritePen(Writer& w, Qt::PenStyle style) { w.U8(quint8(style)); }
// CustomDashLine is the last style accepted, hence the + 1 on an exclusive limit.
Qt::PenStyle ReadPen(Reader& r) { return Qt::PenStyle(r.Enum(quint8(Qt::CustomDashLine) + 1)); }

}  // namespace

QByteArray SavePrepared(const PreparedReport& report) {
  Writer w;
  for (char c : kMagic) w.U8(quint8(c));
  w.U32(kPreparedFileVersion);
  w.F64(report.paperWidthMm);
  w.F64(report.paperHeightMm);
  w.F64(report.leftMarginMm);
  w.F64(report.topMarginMm);
  w.F64(report.rightMarginMm);
  w.F64(report.bottomMarginMm);
  w.U8(report.orientation == Orientation::Landscape ? 1 : 0);

  w.U32(quint32(report.textStyles.size()));
  for (const TextStyle& s : report.textStyles) {
    w.Str(s.font.name);
    w.F64(s.font.size);
    // One bit per style: bold and underline together give 1 + 4 = 5.
    w.U8(quint8((s.font.bold ? 1 : 0) | (s.font.italic ? 2 : 0) | (s.font.underline ? 4 : 0) |
                (s.font.strikeOut ? 8 : 0)));
    w.Color(s.font.color);
    w.I32(s.font.charset);
    w.U8(quint8(s.hAlign));
    w.U8(quint8(s.vAlign));
    w.U8(s.wordWrap ? 1 : 0);
    w.U8(s.html ? 1 : 0);
    w.F64(s.padX);
    w.F64(s.padY);
  }
  w.U32(quint32(report.pens.size()));
  for (const LinePen& p : report.pens) {
    w.Color(p.color);
    w.F64(p.width);
    WritePen(w, p.style);
  }
  w.U32(quint32(report.boxStyles.size()));
  for (const BoxStyle& b : report.boxStyles) {
    w.Color(b.fill);
    w.U8(b.fill.isValid() ? 1 : 0);
    // Only the known side bits are kept, here and again on loading.
    w.U8(quint8(b.frame.sides & kFrameAll));
    w.F64(b.frame.width);
    w.Color(b.frame.color);
    WritePen(w, b.frame.style);
  }
  w.U32(quint32(report.images.size()));
  for (const QImage& image : report.images) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    w.Bytes(png);
  }
  w.U32(quint32(report.outline.size()));
  for (const OutlineEntry& e : report.outline) {
    w.Str(e.caption);
    w.U32(quint32(e.page));
    w.F64(e.y);
  }
  w.U32(quint32(report.errors.size()));
  for (const QString& e : report.errors) w.Str(e);
  w.U32(quint32(report.pages.size()));
  for (const PreparedPage& page : report.pages) {
    w.F64(page.width);
    w.F64(page.height);
    w.U32(quint32(page.Items().size()));
    for (const Item& item : page.Items()) {
      w.U8(item.kind);
      w.U8(item.flags);
      w.U16(item.style);
      w.F32(item.x);
      w.F32(item.y);
      w.F32(item.w);
      w.F32(item.h);
      // The last field depends on the kind: a text stores its string and an image its index. Lines
      // and rectangles write a 0 that the loader reads and drops, so that each item has at least
      // the 24 bytes of kMinItem.
      if (item.kind == Item::Text)
        w.Str(page.Text(item));
      else
        w.U32(item.kind == Item::Image ? item.data : 0);
    }
  }
  return w.Take();
}

// Builds the report in a local value and returns it only after the last check, so a refused file
// never yields a partly filled report.
PreparedReport LoadPrepared(const QByteArray& bytes, const QString& source) {
  Reader r(bytes, source);
  if (bytes.size() > kMaxPreparedFileBytes) r.Fail(QStringLiteral("es demasiado grande"));
  // Eight bytes hold the magic and the version; the length test comes first so that memcmp stays
  // within the input.
  if (bytes.size() < 8 || std::memcmp(bytes.constData(), kMagic, 4) != 0)
    r.Fail(QStringLiteral("no es un archivo de reporte preparado"));
  r.Take(4);
  const quint32 version = r.U32();
  if (version != kPreparedFileVersion)
    r.Fail(QStringLiteral("fue guardado por una versión más reciente (%1)").arg(version));

  PreparedReport out;
  out.paperWidthMm = r.F64();
  out.paperHeightMm = r.F64();
  out.leftMarginMm = r.F64();
  out.topMarginMm = r.F64();
  out.rightMarginMm = r.F64();
  out.bottomMarginMm = r.F64();
  out.orientation = r.Enum(2) == 1 ? Orientation::Landscape : Orientation::Portrait;

  const quint32 textStyles = r.Count(kMinTextStyle);
  // A second limit beside the byte count, checked before memory is reserved. Items name their
  // style with 16 bits.
  if (textStyles > quint32(PreparedReport::kStyleLimit)) r.Fail(QStringLiteral("tiene demasiados estilos"));
  out.textStyles.reserve(textStyles);
  for (quint32 i = 0; i < textStyles; ++i) {
    TextStyle s;
    s.font.name = r.Str();
    s.font.size = r.F64();
    const quint8 bits = r.U8();
    s.font.bold = bits & 1;
    s.font.italic = bits & 2;
    s.font.underline = bits & 4;
    s.font.strikeOut = bits & 8;
    s.font.color = r.Color();
    s.font.charset = r.I32();
    s.hAlign = HAlign(r.Enum(4));
    s.vAlign = VAlign(r.Enum(3));
    s.wordWrap = r.U8() != 0;
    s.html = r.U8() != 0;
    s.padX = r.F64();
    s.padY = r.F64();
    out.textStyles.push_back(s);
  }
  const quint32 pens = r.Count(kMinPen);
  if (pens > quint32(PreparedReport::kStyleLimit)) r.Fail(QStringLiteral("tiene demasiados estilos"));
  for (quint32 i = 0; i < pens; ++i) {
    LinePen p;
    p.color = r.Color();
    p.width = r.F64();
    p.style = ReadPen(r);
    out.pens.push_back(p);
  }
  const quint32 boxes = r.Count(kMinBoxStyle);
  if (boxes > quint32(PreparedReport::kStyleLimit)) r.Fail(QStringLiteral("tiene demasiados estilos"));
  for (quint32 i = 0; i < boxes; ++i) {
    BoxStyle b;
    const QColor fill = r.Color();
    // The colour is read even when the flag says there is no fill, to keep the position in step.
    b.fill = r.U8() ? fill : QColor();
    b.frame.sides = r.U8() & kFrameAll;
    b.frame.width = r.F64();
    b.frame.color = r.Color();
    b.frame.style = ReadPen(r);
    out.boxStyles.push_back(b);
  }
  // Every picture's size is checked from its header, and their sum, before any is decoded.
  const quint32 images = r.Count(4);
  // The encoded pictures wait here until the whole list has passed the size checks.
  QList<QByteArray> pngs;
  qint64 decodedBytes = 0;
  for (quint32 i = 0; i < images; ++i) {
    pngs << r.Bytes();
    QBuffer buffer;
    buffer.setData(pngs.back());
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer, "PNG").size();
    if (!size.isValid() || size.width() > kMaxPreparedImageSide || size.height() > kMaxPreparedImageSide)
      r.Fail(QStringLiteral("una imagen no es válida o es demasiado grande"));
    // Four bytes are counted per pixel. A picture of 10000 by 10000 adds 400,000,000, so two fit
    // under the limit of 1,073,741,824 and a third is refused.
    decodedBytes += qint64(size.width()) * size.height() * 4;
    if (decodedBytes > kMaxPreparedImageBytes)
      r.Fail(QStringLiteral("sus imágenes ocupan demasiada memoria"));
  }
  for (const QByteArray& png : pngs) {
    QImage image = QImage::fromData(png, "PNG");
    // A readable header doesn't prove that the pixel data decodes, so the result is checked too.
    if (image.isNull()) r.Fail(QStringLiteral("una imagen no es válida o es demasiado grande"));
    out.images.push_back(std::move(image));
  }
  const quint32 outline = r.Count(4 + 4 + 8);
  for (quint32 i = 0; i < outline; ++i) {
    OutlineEntry e;
    e.caption = r.Str();
    // The page can't be checked yet, since the pages come later. A number too large for int turns
    // negative and is refused by the check at the end.
    e.page = int(r.U32());
    e.y = r.F64();
    out.outline.push_back(e);
  }
  const quint32 errors = r.Count(4);
  for (quint32 i = 0; i < errors; ++i) out.errors << r.Str();
  const quint32 pages = r.Count(8 + 8 + 4);
  out.pages.reserve(pages);
  for (quint32 p = 0; p < pages; ++p) {
    const double width = r.F64(), height = r.F64();
    if (width <= 0 || height <= 0) r.Fail(QStringLiteral("una página no tiene tamaño"));
    PreparedPage page(width, height);
    const quint32 items = r.Count(kMinItem);
    for (quint32 i = 0; i < items; ++i) {
      const quint8 kind = r.Enum(4);
      const quint8 flags = r.U8();
      const quint16 style = r.U16();
      const float x = r.F32(), y = r.F32(), w = r.F32(), h = r.F32();
      const QRectF box(x, y, w, h);
      // The same style number indexes a different list for each kind, so each case passes the size
      // of its own list. Images use no style and skip the check.
      const auto styleIn = [&](size_t count) {
        if (style >= count) r.Fail(QStringLiteral("un elemento usa un estilo que no existe"));
      };
      switch (Item::Kind(kind)) {
        case Item::Text:
          styleIn(out.textStyles.size());
          page.AddText(box, r.Str(), style);
          break;
        case Item::Line:
          styleIn(out.pens.size());
          r.U32();
          // Width and height are offsets to the end point and may be negative: x 10 with w -4 ends
          // at 6.
          page.AddLine(QPointF(x, y), QPointF(x + w, y + h), style);
          break;
        case Item::Rect:
          styleIn(out.boxStyles.size());
          r.U32();
          page.AddRect(box, style);
          break;
        case Item::Image: {
          const quint32 image = r.U32();
          if (image >= out.images.size()) r.Fail(QStringLiteral("un elemento usa una imagen que no existe"));
          page.AddImage(box, image, flags);
          break;
        }
      }
    }
    out.pages.push_back(std::move(page));
  }
  // Leftover bytes mean the counts and the content disagree.
  if (r.Left() != 0) r.Fail(QStringLiteral("tiene datos de más al final"));
  // With three pages, entries may name 0 to 2. With none, max gives 1, so an entry for page 0 is
  // still accepted.
  for (const OutlineEntry& e : out.outline)
    if (e.page < 0 || size_t(e.page) >= std::max<size_t>(1, out.pages.size()))
      r.Fail(QStringLiteral("el índice señala una página que no existe"));
  return out;
}

// Each failure throws through the lambda before commit has succeeded, and QSaveFile then discards
// its temporary file on destruction.
void SavePreparedFile(const PreparedReport& report, const QString& path) {
  const auto fail = [&](const QString& reason) {
    throw rtl::EInOutError(QStringLiteral("No fue posible guardar el reporte preparado en «%1»: %2").arg(path, reason));
  };
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) fail(file.errorString());
  const QByteArray bytes = SavePrepared(report);
  if (file.write(bytes) != bytes.size()) fail(file.errorString());
  // Without this call nothing reaches the target path, even after a complete write.
  if (!file.commit()) fail(file.errorString());
}

PreparedReport LoadPreparedFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw EPreparedFileError(QStringLiteral("No fue posible abrir el reporte preparado «%1»: %2").arg(path, file.errorString()));
  // Checked before readAll, so an oversized file is never brought into memory. LoadPrepared
  // repeats the test for bytes that come from elsewhere.
  if (file.size() > kMaxPreparedFileBytes)
    throw EPreparedFileError(QStringLiteral("El archivo «%1» no es un reporte preparado válido: es demasiado grande.").arg(path));
  return LoadPrepared(file.readAll(), path);
}

}  // namespace report
