/*
 * Stores drawing primitives page by page and keeps the tables they point into. A caller first gets
 * a style, pen or image index from the report, then passes it to a page's Add method, which
 * appends an item without checking that index. Text bytes go into one pool per page, and items
 * find them by offset, so whatever changes the pool must rewrite the offsets too.
 */
#include "platform/report/layout/PreparedReport.h"

#include "platform/rtl/Exceptions.h"

namespace report {

namespace {

template <typename T>
uint16_t IndexOf(std::vector<T>& styles, const T& style) {
  // Searches from the newest style back; testing before the decrement lets the unsigned index stop
  // at 0 and copes with an empty table.
  for (size_t i = styles.size(); i-- > 0;)
    if (styles[i] == style) return uint16_t(i);
  // Keeps the highest index at 65534, so the casts to uint16_t never wrap.
  if (styles.size() >= size_t(PreparedReport::kStyleLimit))
    throw rtl::Exception(QStringLiteral("El reporte tiene demasiados estilos distintos."));
  styles.push_back(style);
  return uint16_t(styles.size() - 1);
}

Item Placed(Item::Kind kind, const QRectF& box, uint16_t style) {
  Item item;
  item.kind = kind;
  item.style = style;
  item.x = float(box.x());
  item.y = float(box.y());
  item.w = float(box.width());
  item.h = float(box.height());
  return item;
}

}  // namespace

QString PreparedPage::Text(const Item& item) const {
  if (item.kind != Item::Text) return {};
  return QString::fromUtf8(text_.constData() + item.data, qsizetype(item.length));
}

void PreparedPage::AddText(const QRectF& box, const QString& text, uint16_t style) {
  Item item = Placed(Item::Text, box, style);
  const QByteArray utf8 = text.toUtf8();
  // The offset must be read before the append, while the pool's size is still where this text will
  // start.
  item.data = uint32_t(text_.size());
  item.length = uint32_t(utf8.size());
  text_.append(utf8);
  items_.push_back(item);
}

void PreparedPage::AddLine(const QPointF& from, const QPointF& to, uint16_t pen) {
  // Width and height keep their sign: from (10, 20) to (4, 20) stores w = -6, so x + w gives back
  // 4.
  items_.push_back(Placed(Item::Line, QRectF(from, to), pen));
}

void PreparedPage::AddRect(const QRectF& box, uint16_t style) {
  items_.push_back(Placed(Item::Rect, box, style));
}

void PreparedPage::AddImage(const QRectF& box, uint32_t image, uint8_t flags) {
  Item item = Placed(Item::Image, box, 0);
  item.flags = flags;
  item.data = image;
  items_.push_back(item);
}

void PreparedPage::ReplaceInTexts(const QString& marker, const QString& value) {
  const QByteArray m = marker.toUtf8();
  if (!text_.contains(m)) return;
  const QByteArray v = value.toUtf8();
  QByteArray rebuilt;
  rebuilt.reserve(text_.size());
  // Replaces text by text because a length change moves all that follows: if a 10-byte text
  // shrinks to 8, the next starts at 8.
  for (Item& item : items_) {
    if (item.kind != Item::Text) continue;
    QByteArray piece = text_.mid(qsizetype(item.data), qsizetype(item.length));
    piece.replace(m, v);
    item.data = uint32_t(rebuilt.size());
    item.length = uint32_t(piece.size());
    rebuilt.append(piece);
  }
  text_ = rebuilt;
}

void PreparedPage::Squeeze() {
  items_.shrink_to_fit();
  text_.squeeze();
}

qsizetype PreparedPage::MemoryUse() const {
  // Counts capacity, not size, so Squeeze can lower the result.
  return qsizetype(items_.capacity() * sizeof(Item)) + text_.capacity();
}

uint16_t PreparedReport::TextStyleIndex(const TextStyle& style) { return IndexOf(textStyles, style); }
uint16_t PreparedReport::PenIndex(const LinePen& pen) { return IndexOf(pens, pen); }
uint16_t PreparedReport::BoxStyleIndex(const BoxStyle& style) { return IndexOf(boxStyles, style); }

uint32_t PreparedReport::ImageIndex(const QImage& image) {
  // Copies of a QImage share a key until one is modified; equal pixels loaded separately are
  // stored twice.
  for (size_t i = 0; i < images.size(); ++i)
    if (images[i].cacheKey() == image.cacheKey()) return uint32_t(i);
  images.push_back(image);
  return uint32_t(images.size() - 1);
}

void PreparedReport::AddError(const QString& message) {
  if (!errors.contains(message)) errors << message;
}

qsizetype PreparedReport::MemoryUse() const {
  qsizetype total = 0;
  for (const PreparedPage& p : pages) total += p.MemoryUse() + qsizetype(sizeof(PreparedPage));
  for (const QImage& i : images) total += i.sizeInBytes();
  return total;
}

}  // namespace report
