/*
 * Breaks and draws report text with Qt, measured against one in-memory device at 96 dpi so that
 * line breaks do not depend on where the text is drawn. TextBlock turns its source into text plus
 * format ranges, lays it out once in its constructor and keeps the result for measuring and
 * drawing. TextPainter is the short way for plain text on one line; it hands over to a TextBlock
 * when there are tags to look for, line breaks or a line that has to wrap.
 */
#include "platform/report/layout/TextLayout.h"

#include <QImage>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

namespace report {

namespace {

// The paint device whose metrics lay text out: 96 dpi, one unit per pixel.
QPaintDevice* MetricsDevice() {
  static QImage device = [] {
    QImage image(1, 1, QImage::Format_ARGB32);
    // 96 dpi is 96 / 0.0254 = 3779.5 dots per metre, which the added half rounds to 3780.
    const int dotsPerMeter = int(kUnitsPerInch / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
  }();
  return &device;
}

struct Styled {
  QString text;
  QList<QTextLayout::FormatRange> formats;
};

// Line breaks become Qt's line separator; with tags, <b> <i> <u> <br> become formats and
// breaks.
Styled Prepare(const QString& source, bool html) {
  Styled out;
  out.text.reserve(source.size());
  bool bold = false, italic = false, underline = false;
  int runStart = 0;
  // Gives the text since runStart the flags in force, so it has to run before a flag changes. With
  // bold tags around the middle letter of "abc", the call at the opening tag adds nothing and
  // moves runStart to 1, and the call at the closing tag adds a range of start 1 and length 1.
  // Offsets count in the output, where the tags are gone.
  const auto closeRun = [&] {
    if (out.text.size() > runStart && (bold || italic || underline)) {
      QTextLayout::FormatRange range;
      range.start = runStart;
      range.length = int(out.text.size()) - runStart;
      if (bold) range.format.setFontWeight(QFont::Bold);
      if (italic) range.format.setFontItalic(true);
      if (underline) range.format.setFontUnderline(true);
      out.formats << range;
    }
    runStart = int(out.text.size());
  };
  for (qsizetype i = 0; i < source.size(); ++i) {
    const QChar c = source[i];
    if (c == u'\r') {
      if (i + 1 < source.size() && source[i + 1] == u'\n') ++i;
      out.text += QChar::LineSeparator;
      continue;
    }
    if (c == u'\n') {
      out.text += QChar::LineSeparator;
      continue;
    }
    if (html && c == u'<') {
      const qsizetype end = source.indexOf(u'>', i);
      if (end > i) {
        const QString tag = source.mid(i + 1, end - i - 1).trimmed().toLower();
        bool known = true;
        if (tag == u"b" || tag == u"strong") {
          closeRun();
          bold = true;
        } else if (tag == u"/b" || tag == u"/strong") {
          closeRun();
          bold = false;
        } else if (tag == u"i" || tag == u"em") {
          closeRun();
          italic = true;
        } else if (tag == u"/i" || tag == u"/em") {
          closeRun();
          italic = false;
        } else if (tag == u"u") {
          closeRun();
          underline = true;
        } else if (tag == u"/u") {
          closeRun();
          underline = false;
        } else if (tag == u"br" || tag == u"br/") {
          out.text += QChar::LineSeparator;
        } else {
          known = false;
        }
        // For an unknown tag only the opening bracket is copied and the scan goes on right behind
        // it, so a known tag inside the same stretch, as after "1 < 2", is still found.
        if (known) {
          i = end;
          continue;
        }
      }
    }
    out.text += c;
  }
  // A tag left open formats the text up to its end.
  closeRun();
  return out;
}

Qt::Alignment HorizontalAlignment(HAlign a) {
  switch (a) {
    case HAlign::Right:
      return Qt::AlignRight;
    case HAlign::Center:
      return Qt::AlignHCenter;
    case HAlign::Block:
      return Qt::AlignJustify;
    case HAlign::Left:
      break;
  }
  return Qt::AlignLeft;
}

}  // namespace

QFont QtFont(const Font& font) {
  QFont f(font.name);
  f.setPointSizeF(font.size > 0 ? font.size : 10.0);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  f.setStrikeOut(font.strikeOut);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

TextBlock::TextBlock(const QString& text, const TextStyle& style, double boxWidth) : style_(style) {
  Styled styled = Prepare(text, style.html);
  layout_ = std::make_unique<QTextLayout>(styled.text, QtFont(style.font), MetricsDevice());
  QTextOption option(HorizontalAlignment(style.hAlign));
  option.setWrapMode(style.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                    : QTextOption::NoWrap);
  option.setUseDesignMetrics(true);
  layout_->setTextOption(option);
  // The formats go in before any line is made, because bold text is wider and moves the breaks.
  layout_->setFormats(styled.formats);
  // A box narrower than its padding still gets a line: 3 units with a padX of 2 would give -1 and
  // gives 1.
  const double lineWidth = std::max(1.0, boxWidth - 2 * style.padX);
  layout_->beginLayout();
  double y = 0;
  for (;;) {
    QTextLine line = layout_->createLine();
    if (!line.isValid()) break;
    // Setting the width is what breaks the line, so its height and natural width are known only
    // afterwards.
    line.setLineWidth(lineWidth);
    line.setPosition(QPointF(0, y));
    y += line.height();
    width_ = std::max(width_, line.naturalTextWidth());
  }
  layout_->endLayout();
  height_ = y;
}

TextBlock::~TextBlock() = default;

double TextBlock::Height() const { return height_ + 2 * style_.padY; }
double TextBlock::Width() const { return width_ + 2 * style_.padX; }

void TextBlock::Draw(QPainter& painter, const QRectF& box) const {
  if (layout_->text().isEmpty()) return;
  const QRectF inner = box.adjusted(style_.padX, style_.padY, -style_.padX, -style_.padY);
  double top = inner.top();
  if (style_.vAlign == VAlign::Center)
    top += (inner.height() - height_) / 2;
  else if (style_.vAlign == VAlign::Bottom)
    top += inner.height() - height_;
  // Half a unit of tolerance keeps rounding from switching the clip on for text that fits.
  const bool overflows = height_ > inner.height() + 0.5 || width_ > inner.width() + 0.5;
  painter.save();
  // Intersecting respects a clip the painter already has. The clip is the whole box, so text too
  // large may run into the padding.
  if (overflows) painter.setClipRect(box, Qt::IntersectClip);
  painter.setPen(style_.font.color);
  layout_->draw(&painter, QPointF(inner.left(), top));
  painter.restore();
}

}  // namespace report

namespace report {

TextPainter::TextPainter(const TextStyle& style, const QPainter& painter)
    : style_(style), metricsFont_(QtFont(style.font), MetricsDevice()) {
  const QFontMetricsF metrics(metricsFont_, MetricsDevice());
  ascent_ = metrics.ascent();
  height_ = metrics.height();
  // The painter's coordinates are report units: a font of the device's own resolution would be
  // scaled once more by the painter's transform, so its point size is given in units.
  deviceFont_ = QtFont(style.font);
  const int dpi = painter.device() ? painter.device()->logicalDpiY() : int(kUnitsPerInch);
  // On a 600 dpi device 10 points become 10 * 96 / 600 = 1.6, which that device draws 1.6 * 600 /
  // 72 = 13.33 units high, the same as 10 points at 96 dpi.
  deviceFont_.setPointSizeF(deviceFont_.pointSizeF() * kUnitsPerInch / std::max(1, dpi));
}

void TextPainter::Draw(QPainter& painter, const QRectF& box, const QString& text) const {
  if (text.isEmpty()) return;
  const bool plain = !style_.html && !text.contains(u'\n') && !text.contains(u'\r');
  const QRectF inner = box.adjusted(style_.padX, style_.padY, -style_.padX, -style_.padY);
  const double width = plain ? QFontMetricsF(metricsFont_, MetricsDevice()).horizontalAdvance(text) : 0;
  // A line too wide without word wrap stays here and is clipped. The block gets the full box width
  // because it takes the padding off itself.
  if (!plain || (style_.wordWrap && width > inner.width())) {
    TextBlock(text, style_, box.width()).Draw(painter, box);
    return;
  }
  double x = inner.left();
  if (style_.hAlign == HAlign::Right)
    x = inner.right() - width;
  else if (style_.hAlign == HAlign::Center)
    x = inner.left() + (inner.width() - width) / 2;
  double top = inner.top();
  if (style_.vAlign == VAlign::Center)
    top += (inner.height() - height_) / 2;
  else if (style_.vAlign == VAlign::Bottom)
    top += inner.height() - height_;
  const bool overflows = width > inner.width() + 0.5 || height_ > inner.height() + 0.5;
  painter.save();
  if (overflows) painter.setClipRect(box, Qt::IntersectClip);
  painter.setFont(deviceFont_);
  painter.setPen(style_.font.color);
  // drawText places the baseline, not the top, hence the ascent.
  painter.drawText(QPointF(x, top + ascent_), text);
  painter.restore();
}

}  // namespace report
