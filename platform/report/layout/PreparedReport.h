#pragma once
// A prepared report: the pages the pre-renderer made (PreRenderer.h), as drawing primitives
// in report units (1/96 inch) from the paper's top left corner. Every output (screen
// preview, printer, PDF, DOCX) reads only these; nothing here is a pixmap.
//
// Primitives are compact so that tens of thousands of rows stay small: a page holds an array
// of 28-byte items and one UTF-8 text pool; styles (font, alignment, pen, fill) and images
// are shared by the whole report and named by index. Items are drawn in order.
//
//   Text  - `box` holds the text laid out with TextStyle `style`: horizontal and vertical
//           alignment inside the box less the style's padding, word wrap, and the tags
//           <b> <i> <u> <br> when the style's `html` is set (PagePainter.h draws it and
//           TextLayout.h measures it the same way).
//   Line  - from (x, y) to (x + w, y + h) with LinePen `style`.
//   Rect  - `box` filled with BoxStyle `style`'s fill and framed on its sides.
//   Image - images[`data`] drawn into `box`; flags: kImageKeepAspect, kImageCenter,
//           kImageStretch.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "platform/report/model/Report.h"

namespace report {

struct TextStyle {
  Font font;
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  bool wordWrap = true;
  bool html = false;
  double padX = 2.0;  // units between the box and the text, left and right
  double padY = 1.0;  // top and bottom
  bool operator==(const TextStyle&) const = default;
};

struct LinePen {
  QColor color = Qt::black;
  double width = 1.0;  // units
  Qt::PenStyle style = Qt::SolidLine;
  bool operator==(const LinePen&) const = default;
};

struct BoxStyle {
  QColor fill;  // invalid: not filled
  Frame frame;  // sides drawn
  bool operator==(const BoxStyle&) const = default;
};

enum ImageFlag : uint8_t { kImageKeepAspect = 1, kImageCenter = 2, kImageStretch = 4 };

struct Item {
  enum Kind : uint8_t { Text, Line, Rect, Image };
  Kind kind = Text;
  uint8_t flags = 0;
  uint16_t style = 0;  // index into the report's styles of the item's kind
  float x = 0, y = 0, w = 0, h = 0;
  uint32_t data = 0;    // Text: offset in the page's text pool; Image: image index
  uint32_t length = 0;  // Text: bytes in the pool
  QRectF Box() const { return QRectF(x, y, w, h); }
};

class PreparedPage {
 public:
  PreparedPage() = default;
  PreparedPage(double widthUnits, double heightUnits) : width(widthUnits), height(heightUnits) {}

  double width = 0;  // paper, units
  double height = 0;

  const std::vector<Item>& Items() const { return items_; }
  // The text of a Text item.
  QString Text(const Item& item) const;

  void AddText(const QRectF& box, const QString& text, uint16_t style);
  void AddLine(const QPointF& from, const QPointF& to, uint16_t pen);
  void AddRect(const QRectF& box, uint16_t style);
  void AddImage(const QRectF& box, uint32_t image, uint8_t flags);
  // Replaces every occurrence of `marker` in the page's texts by `value` (used for the
  // total page count, known only at the end).
  void ReplaceInTexts(const QString& marker, const QString& value);
  // Bytes the page holds (items and texts).
  qsizetype MemoryUse() const;
  // Gives back the room kept for growth (a finished page).
  void Squeeze();

 private:
  std::vector<Item> items_;
  QByteArray text_;
};

// An entry of the prepared report's outline: a caption and where it is.
struct OutlineEntry {
  QString caption;
  int page = 0;
  double y = 0;
};

class PreparedReport {
 public:
  std::vector<PreparedPage> pages;
  std::vector<TextStyle> textStyles;
  std::vector<LinePen> pens;
  std::vector<BoxStyle> boxStyles;
  std::vector<QImage> images;
  std::vector<OutlineEntry> outline;
  // Paper of the design's first page, for page setup and exports.
  double paperWidthMm = 210.0, paperHeightMm = 297.0;
  Orientation orientation = Orientation::Portrait;
  double leftMarginMm = 10.0, topMarginMm = 10.0, rightMarginMm = 10.0, bottomMarginMm = 10.0;
  // Messages of what could not be printed (an expression that does not parse, a dataset
  // that is missing ...), each once, in the order met. The report printed the rest.
  QStringList errors;

  // The index of a style equal to `style`, added when new. kStyleLimit styles at most:
  // past it, rtl::Exception "El reporte tiene demasiados estilos distintos.".
  uint16_t TextStyleIndex(const TextStyle& style);
  uint16_t PenIndex(const LinePen& pen);
  uint16_t BoxStyleIndex(const BoxStyle& style);
  // The index of `image`, shared with an earlier equal one (same cache key).
  uint32_t ImageIndex(const QImage& image);
  void AddError(const QString& message);
  qsizetype MemoryUse() const;

  static constexpr int kStyleLimit = 65535;
};

}  // namespace report
