#pragma once
// Text laid out the one way every part of the engine uses: the pre-renderer measures a
// memo's height with it and every output draws it with it, so what was measured is what is
// drawn. Lines are broken with the fonts' metrics at 96 dpi (one unit per pixel); a painter
// whose coordinates are report units draws the same lines on any device.
//
// With the style's `html`, the tags <b>, <i>, <u> (and their closings) and <br> change the
// text's look or break its line; any other "<...>" is text. Line breaks in the text (CR LF,
// LF or CR) always break the line.

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <memory>

#include "platform/report/layout/PreparedReport.h"

class QPainter;

namespace report {

// The Qt font for a report font (sizes in points, no hinting so that metrics do not depend
// on the device).
QFont QtFont(const Font& font);

class TextBlock {
 public:
  // Lays out `text` for a box `boxWidth` units wide.
  TextBlock(const QString& text, const TextStyle& style, double boxWidth);
  ~TextBlock();
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;

  // The height the text needs, padding included.
  double Height() const;
  // The widest line, padding included.
  double Width() const;
  // Draws the text into `box` with the style's alignment, clipped to the box when it does
  // not fit.
  void Draw(QPainter& painter, const QRectF& box) const;

 private:
  TextStyle style_;
  std::unique_ptr<QTextLayout> layout_;
  double height_ = 0;
  double width_ = 0;
};

// Draws texts of one style, each into its box, as TextBlock lays them out: a plain text that
// stays on one line (most of a list's cells) is drawn straight with the style's font sized
// for the painter's device, anything else through TextBlock. One per style and painter.
class TextPainter {
 public:
  TextPainter(const TextStyle& style, const QPainter& painter);
  void Draw(QPainter& painter, const QRectF& box, const QString& text) const;

 private:
  TextStyle style_;
  QFont metricsFont_;  // the 96-dpi font lines are measured with
  QFont deviceFont_;   // the same size in report units on the painter's device
  double ascent_ = 0, height_ = 0;
};

}  // namespace report
