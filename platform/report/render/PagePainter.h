#pragma once
// Draws prepared pages: the one painter every output uses (screen preview, printer, PDF).
// The painter's coordinates must be report units (1/96 inch) from the paper's top left
// corner; UnitsTransform gives the scale for a device.

#include <QTransform>

#include "platform/report/layout/PreparedReport.h"

class QPainter;
class QPaintDevice;

namespace report {

// Draws every item of `page` in order with the styles and images of `report`.
void PaintPage(QPainter& painter, const PreparedReport& report, const PreparedPage& page);

// The scale from report units to `device`'s pixels (its resolution over 96 dpi).
QTransform UnitsTransform(const QPaintDevice& device);

// The box an image of `imageSize` takes inside `box` with an Image item's `flags`.
QRectF ImageTarget(const QRectF& box, const QSizeF& imageSize, uint8_t flags);

}  // namespace report
