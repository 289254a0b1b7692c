/*
 * Builds the page and the header band that a report design starts from. CabeceraEmpresa makes the
 * band, gets its text views from TextoRpt and adds the picture view itself. No data is read here:
 * the company's values are named by dataset and field, so `empresa` must be the name under which
 * the design binds that dataset.
 */
#include "src/services/RptPlantilla.h"

namespace services {

report::View TextoRpt(const QString& texto, const QRectF& caja, double puntos, bool negrita,
                      report::HAlign h) {
  report::View v;
  v.text = texto;
  v.geometry = caja;
  v.font.size = puntos;
  v.font.bold = negrita;
  v.hAlign = h;
  v.vAlign = report::VAlign::Center;
  v.wordWrap = false;
  return v;
}

report::Page PaginaCarta(const QString& nombre) {
  report::Page page;
  page.name = nombre;
  page.SetPaper(report::kPaperLetter);
  page.leftMargin = page.topMargin = page.rightMargin = page.bottomMargin = 10;
  return page;
}

report::Band CabeceraEmpresa(const QString& empresa, const QStringList& lineas, double puntosDerecha) {
  report::Band b;
  b.kind = report::BandKind::PageHeader;
  b.name = QStringLiteral("PageHeader1");
  b.height = 94.48825;
  report::View logo;
  logo.kind = report::ViewKind::Picture;
  logo.geometry = QRectF(0, 0, 151.1812, 94.48825);
  logo.dataSetName = empresa;
  logo.dataField = QStringLiteral("BMP_REPO");
  logo.center = true;
  b.views.push_back(logo);
  // With `empresa` "QryGnEmpre" and field NOM_EMPR this gives [QryGnEmpre."NOM_EMPR"].
  const QString campo = QStringLiteral("[%1.\"%2\"]");
  b.views.push_back(TextoRpt(campo.arg(empresa, QStringLiteral("NOM_EMPR")),
                             QRectF(151.1812, 11.33859, 453.5436, 18.89765), 10, true, report::HAlign::Center));
  b.views.push_back(TextoRpt(QStringLiteral("NIT: ") + campo.arg(empresa, QStringLiteral("NIT_EMPR")),
                             QRectF(151.1812, 30.23624, 453.5436, kRptLinea), 8, true, report::HAlign::Center));
  // Rows start one line below the NIT. Three fit: the third ends at 45.35436 + 3 * 15.11812 =
  // 90.70872, inside the band's 94.48825, while a fourth would run past it.
  for (int i = 0; i < lineas.size(); ++i)
    b.views.push_back(TextoRpt(lineas[i], QRectF(151.1812, 45.35436 + i * kRptLinea, 453.5436, kRptLinea), 8,
                               true, report::HAlign::Center));
  const char* derecha[] = {"Página: [PAGE#]", "Fecha: [DATE]", "Hora: [TIME]"};
  for (int i = 0; i < 3; ++i) {
    // The literals are read as UTF-8 because of the accent in "Página".
    report::View v = TextoRpt(QString::fromUtf8(derecha[i]),
                              QRectF(642.5201, 30.23624 + i * kRptLinea, 98.26778, kRptLinea), puntosDerecha, true);
    v.kind = report::ViewKind::SystemMemo;
    b.views.push_back(v);
  }
  return b;
}

}  // namespace services
