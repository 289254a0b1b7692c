/*
 * Paints one prepared page by walking its items in order and drawing each according to its kind,
 * so later items cover earlier ones. Items hold indexes into the report's shared lists of text
 * styles, pens, box styles and images, and an item whose index falls outside its list is skipped.
 * UnitsTransform supplies the scale that a caller sets on the painter beforehand.
 */
#include "platform/report/render/PagePainter.h"

#include <QPaintDevice>
#include <QPainter>
#include <memory>
#include <vector>

#include "platform/report/layout/TextLayout.h"

namespace report {

namespace {

QPen PenFor(const QColor& color, double width, Qt::PenStyle style) {
  // Qt draws a zero-width pen as one device pixel at any scale, so the width is kept at 0.1 units
  // or more. The flat cap ends a line exactly at its end points.
  QPen pen(color, std::max(0.1, width), style);
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

void PaintBox(QPainter& painter, const BoxStyle& style, const QRectF& box) {
  if (style.fill.isValid()) painter.fillRect(box, style.fill);
  const Frame& f = style.frame;
  if (!f.sides) return;
  painter.setPen(PenFor(f.color, f.width, f.style));
  if (f.sides & FrameTop) painter.drawLine(box.topLeft(), box.topRight());
  if (f.sides & FrameBottom) painter.drawLine(box.bottomLeft(), box.bottomRight());
  if (f.sides & FrameLeft) painter.drawLine(box.topLeft(), box.bottomLeft());
  if (f.sides & FrameRight) painter.drawLine(box.topRight(), box.bottomRight());
}

}  // namespace

QRectF ImageTarget(const QRectF& box, const QSizeF& imageSize, uint8_t flags) {
  if (imageSize.isEmpty()) return {};
  QSizeF size = imageSize;
  // Without stretch the image keeps its own size and may exceed the box. With stretch and aspect,
  // a 200x100 image in a 100x100 box becomes 100x50, and centring then puts it 25 units below the
  // top.
  if (flags & kImageStretch)
    size = (flags & kImageKeepAspect) ? imageSize.scaled(box.size(), Qt::KeepAspectRatio) : box.size();
  QPointF at = box.topLeft();
  if (flags & kImageCenter)
    at = box.center() - QPointF(size.width() / 2, size.height() / 2);
  return QRectF(at, size);
}

void PaintPage(QPainter& painter, const PreparedReport& report, const PreparedPage& page) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // One painter per text style, built when an item first uses it and kept for the rest of the
  // page.
  std::vector<std::unique_ptr<TextPainter>> texts(report.textStyles.size());
  for (const Item& item : page.Items()) {
    const QRectF box = item.Box();
    switch (item.kind) {
      case Item::Text: {
        if (item.style >= report.textStyles.size()) break;
        auto& text = texts[item.style];
        if (!text) text = std::make_unique<TextPainter>(report.textStyles[item.style], painter);
        text->Draw(painter, box, page.Text(item));
        break;
      }
      case Item::Line: {
        if (item.style >= report.pens.size()) break;
        const LinePen& pen = report.pens[item.style];
        painter.setPen(PenFor(pen.color, pen.width, pen.style));
        painter.drawLine(QPointF(item.x, item.y), QPointF(item.x + item.w, item.y + item.h));
        break;
      }
      case Item::Rect:
        if (item.style < report.boxStyles.size()) PaintBox(painter, report.boxStyles[item.style], box);
        break;
      case Item::Image: {
        if (item.data >= report.images.size()) break;
        const QImage& image = report.images[item.data];
        // Images have no physical size of their own here: a pixel is a unit.
        const QRectF target = ImageTarget(box, QSizeF(image.size()), item.flags);
        painter.save();
        // An unstretched image can be larger than its box, so it is cut there; intersecting keeps
        // a clip the caller has set.
        painter.setClipRect(box, Qt::IntersectClip);
        painter.drawImage(target, image);
        painter.restore();
        break;
      }
    }
  }
  painter.restore();
}

QTransform UnitsTransform(const QPaintDevice& device) {
  return QTransform::fromScale(device.logicalDpiX() / kUnitsPerInch,
                               device.logicalDpiY() / kUnitsPerInch);
}

}  // namespace report
