#pragma once
// The company template the suite's printed lists share: Letter paper with 10 mm margins and
// a page header with the company's picture (BMP_REPO, centred), name and NIT, the report's own
// lines under them, and "Página: [PAGE#]", "Fecha: [DATE]", "Hora: [TIME]" at the right.

#include <QRectF>
#include <QString>
#include <QStringList>

#include "platform/report/model/Report.h"

namespace services {

// The printable width of the template's page and the height of one line, in report units.
inline constexpr double kRptAncho = 740.409927;
inline constexpr double kRptLinea = 15.11812;

// A one-line memo, vertically centred.
report::View TextoRpt(const QString& texto, const QRectF& caja, double puntos, bool negrita,
                      report::HAlign h = report::HAlign::Left);

// Letter paper, portrait, 10 mm margins.
report::Page PaginaCarta(const QString& nombre = QStringLiteral("Page1"));

// The page header over the company dataset `empresa`: `lineas` (title, description ...)
// centred under the company's name and NIT in bold 8 pt; page, date and time in bold
// `puntosDerecha` points.
report::Band CabeceraEmpresa(const QString& empresa, const QStringList& lineas, double puntosDerecha);

}  // namespace services
