/*
 * Builds the definition of an error report: its variables, its datasets and one page with a
 * company header, two lists of error texts and a footer. The data stays in the TDtmGnLibre passed
 * in; the report refers to its datasets and asks it for values through a callback. That object
 * must therefore outlive the returned report.
 */
#include "src/services/RptErrores.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SClientDataSet.h"
#include "src/services/DtmGnLibre.h"
#include "src/services/RptPlantilla.h"

namespace services {

namespace {

using report::Band;
using report::BandKind;
using report::HAlign;
using report::View;

// Every odd line of the lists on this grey (15329769).
const QColor kGrisLineas = QColor(0xE9, 0xE9, 0xE9);

// A list band that repeats one full-width text for each row of the dataset. The dataset name is
// both the binding and part of the expression, so it must be one registered in RptErrores, and
// that dataset needs a field TXT_ERRO.
Band Lista(const QString& nombre, const QString& dataset, double top) {
  Band b;
  b.kind = BandKind::MasterData;
  b.name = nombre;
  b.dataSetName = dataset;
  b.top = top;
  b.height = kRptLinea + 3;
  b.stretched = true;
  View fila;
  fila.text = QStringLiteral("[%1.\"TXT_ERRO\"]").arg(dataset);
  fila.geometry = QRectF(0, 0, kRptAncho, kRptLinea + 3);
  fila.font.size = 8;
  fila.htmlTags = true;
  // The text grows with the band, so the grey fill covers the whole height of a row that wraps.
  fila.stretch = report::StretchMode::MaxHeight;
  fila.highlight.condition = QStringLiteral("(<LINE> MOD 2)<>0");
  fila.highlight.fill = kGrisLineas;
  b.views.push_back(fila);
  return b;
}

}  // namespace

report::Report RptErrores(const TDtmGnLibre& dtm) {
  report::Report r;
  r.name = QStringLiteral("RptErrores");
  for (const char* v : {"gStCodUsua", "gStDateFormat", "gStNomProg", "gStRptDefinicion", "gStTituloReporte"})
    r.AddVariable(QStringLiteral(" Globales"), QString::fromLatin1(v));
  r.AddVariable(QStringLiteral(" Reporte"), QStringLiteral("gSmCodEmpr"));
  r.dataSetNames = {QStringLiteral("QryGnEmpre"), QStringLiteral("CdsRptErrores"),
                    QStringLiteral("QryGnDloge")};
  r.SetDataSet(QStringLiteral("QryGnEmpre"), dtm.DtsRptGnEmpre->DataSet());
  r.SetDataSet(QStringLiteral("CdsRptErrores"), dtm.CdsRptErrores);
  r.SetDataSet(QStringLiteral("QryGnDloge"), dtm.QryGnDloge);
  // The lambda holds a reference to dtm, not a copy, and runs when a value is requested, after
  // this function has returned.
  r.OnGetValue = [&dtm](const QString& nombre, QVariant& valor) { dtm.RptErroresGetValue(nombre, valor); };

  Band pie;
  pie.kind = BandKind::PageFooter;
  pie.name = QStringLiteral("PageFooter1");
  pie.height = kRptLinea + 4;
  pie.views.push_back(TextoRpt(QStringLiteral("Zentia: [gStNomProg]"), QRectF(0, 2, 151.18, kRptLinea), 8, false, HAlign::Right));
  pie.views.push_back(TextoRpt(QStringLiteral("Usuario: [gStCodUsua]"), QRectF(226.77, 2, 188.98, kRptLinea), 8, false));
  pie.views.push_back(TextoRpt(QStringLiteral("Zentia - Gestión Administrativa de Recursos Humanos"),
                               QRectF(415.75, 2, 188.98, kRptLinea), 6, false));
  View firma = TextoRpt(QStringLiteral("Zentia HCM"), QRectF(604.72, 2, 136.06, kRptLinea), 8, false, HAlign::Right);
  firma.font.italic = true;
  pie.views.push_back(firma);

  // The page has to exist before the loop, which adds each band to the last page. The list copies
  // pie, so the footer's views must be complete by then.
  r.pages.push_back(PaginaCarta());
  for (const Band& b :
       {CabeceraEmpresa(QStringLiteral("QryGnEmpre"), {QStringLiteral("[gStTituloReporte]"), QStringLiteral("[gStRptDefinicion]")}, 6),
        Lista(QStringLiteral("MasterData1"), QStringLiteral("CdsRptErrores"), 200),
        Lista(QStringLiteral("MasterData2"), QStringLiteral("QryGnDloge"), 300), pie})
    r.AddBand(r.pages.back(), b);
  return r;
}

}  // namespace services
