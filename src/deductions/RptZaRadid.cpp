/*
 * Builds the printed deduction list as a report design and sends it to a PDF or a printer. The
 * design step copies names, variables and datasets from the data module's description, then adds
 * the bands with their texts as bracketed expressions, which are resolved when the report is
 * prepared. Both outputs start from that same design, so a layout change reaches them together.
 * The design keeps a reference to the data module and pointers to the datasets, so these must live
 * until preparation is over.
 */
#include "src/deductions/RptZaRadid.h"

#include <QPrinter>

#include "platform/data/SClientDataSet.h"
#include "platform/kit/Application.h"
#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/report/layout/PreRenderer.h"
#include "platform/report/preview/PrepareProgress.h"
#include "platform/report/render/PdfOutput.h"
#include "src/deductions/DtmZaRadid.h"
#include "src/services/RptPlantilla.h"

namespace deductions {

namespace {

using report::Band;
using report::BandKind;
using report::HAlign;
using report::VAlign;
using report::View;
using report::ViewKind;

constexpr double kAncho = services::kRptAncho;
constexpr double kLinea = services::kRptLinea;

View Memo(const QString& texto, const QRectF& caja, double puntos, bool negrita,
          HAlign h = HAlign::Left) {
  return services::TextoRpt(texto, caja, puntos, negrita, h);
}

// A rule across the full print width: zero height makes the line horizontal at `y`, measured from
// the top of its band.
View Raya(double y) {
  View v;
  v.kind = ViewKind::Line;
  v.geometry = QRectF(0, y, kAncho, 0);
  return v;
}

Band Banda(BandKind kind, double top, double alto) {
  Band b;
  b.kind = kind;
  b.top = top;
  b.height = alto;
  return b;
}

// Left and width of each column; "Concepto" heads the concept's code and its name.
struct Columna {
  double left, width;
};
// Each left is the previous left plus its width, e.g. 72 + 198 = 270 and 605 + 60 = 665, so a
// changed width means shifting the columns after it.
constexpr Columna kColumnas[] = {{0, 72}, {72, 198}, {270, 62}, {332, 50}, {382, 223}, {605, 60}, {665, 75.41}};

}  // namespace

report::Report frxRptZaRadidDiseno(const TDtmZaRadid& dtm, data::TDataSet* empresa) {
  const TListadoZaRadid listado = dtm.frxRptZaRadid(empresa);
  report::Report r;
  r.name = listado.nombre;
  for (const auto& [categoria, nombres] : listado.variables)
    for (const QString& n : nombres) r.AddVariable(categoria, n);
  for (const auto& [nombre, ds] : listado.datasets) {
    r.dataSetNames << nombre;
    r.SetDataSet(nombre, ds);
  }
  // `valor` is written only when the data module knows the name; otherwise it keeps what the
  // engine passed in. The lambda holds `dtm` by reference.
  r.OnGetValue = [&dtm](const QString& nombre, QVariant& valor) {
    QVariant v;
    if (dtm.frxRptZaRadidGetValue(nombre, v)) valor = v;
  };

  r.pages.push_back(services::PaginaCarta());
  // This refers to the element inside r.pages, so the page is added first and no other is added
  // while the reference is in use.
  report::Page& page = r.pages.back();
  page.leftMargin = page.topMargin = page.rightMargin = page.bottomMargin = listado.margenMm;
  // Page header: logo, company, NIT, title; page, date and time at the right.
  const Band cabecera = services::CabeceraEmpresa(QStringLiteral("GnEmpre"), {listado.titulo}, 7);

  // The column header between two rules, on every page.
  Band columnas = Banda(BandKind::Header, 100, 22);
  columnas.name = QStringLiteral("Header1");
  columnas.reprintOnNewPage = true;
  columnas.views.push_back(Raya(2));
  // Stops at the shorter of the two lists, so an extra heading without a column is not drawn.
  // Indexes 5 and 6, the number of instalments and the process date, are centred.
  for (int i = 0; i < listado.columnas.size() && i < int(std::size(kColumnas)); ++i)
    columnas.views.push_back(Memo(listado.columnas[i],
                                  QRectF(kColumnas[i].left, 4, kColumnas[i].width, kLinea), 7, true,
                                  i >= 5 ? HAlign::Center : HAlign::Left));
  columnas.views.push_back(Raya(20));

  // One line per deduction, as LineaListado gives its texts.
  Band datos = Banda(BandKind::MasterData, 200, kLinea);
  datos.name = QStringLiteral("MasterData1");
  // Must equal the name under which the dataset was registered above, and the one inside the field
  // expressions below.
  datos.dataSetName = QStringLiteral("QryNmDesto");
  // Builds a field expression: campo("NRO_CONT") gives [QryNmDesto."NRO_CONT"].
  const auto campo = [](const char* f) { return QStringLiteral("[QryNmDesto.\"%1\"]").arg(QLatin1String(f)); };
  const QString textos[] = {
      campo("COD_EMPL"),
      QStringLiteral("[Trim(<QryNmDesto.\"DtfNmbEmpleado\">) + ' ' + Trim(<QryNmDesto.\"DtfApeEmpleado\">)]"),
      campo("NRO_CONT"),
      campo("SEC_CONC"),
      campo("COD_CONC"),
      campo("DtfNmbConcepto"),
      campo("NUM_CUOT"),
      campo("FEC_PROC")};
  // The 223-wide "Concepto" column is split in two here: the code takes 382 to 412 and the name
  // 412 to 605, where the next column starts.
  const Columna celdas[] = {kColumnas[0], kColumnas[1], kColumnas[2], kColumnas[3], {382, 30}, {412, 193}, kColumnas[5], kColumnas[6]};
  // Here `i` counts the eight cells, not the seven headings, so from the concept's name on it is
  // one higher than the heading's index: NUM_CUOT is 6 here and 5 above.
  for (int i = 0; i < 8; ++i)
    datos.views.push_back(Memo(textos[i], QRectF(celdas[i].left, 0, celdas[i].width, kLinea), 7, false,
                               i == 6 ? HAlign::Right : (i == 3 || i == 4 || i == 7 ? HAlign::Center : HAlign::Left)));

  // The record count.
  Band resumen = Banda(BandKind::ReportSummary, 300, 26);
  resumen.name = QStringLiteral("ReportSummary1");
  resumen.views.push_back(Raya(2));
  // COUNT names the detail band, so it must follow any renaming of MasterData1. With 25 deductions
  // the text ends in 25.
  resumen.views.push_back(Memo(listado.resumen + QStringLiteral(" [COUNT(MasterData1)]"),
                               QRectF(0, 6, 400, kLinea), 8, true));

  // Page footer.
  Band pie = Banda(BandKind::PageFooter, 400, 20);
  pie.name = QStringLiteral("PageFooter1");
  pie.views.push_back(Raya(1));
  // The three texts are read by position; with fewer than three the footer keeps only its rule.
  if (listado.piePagina.size() >= 3) {
    pie.views.push_back(Memo(listado.piePagina[0], QRectF(0, 3, 151.1812, kLinea), 8, false, HAlign::Right));
    pie.views.push_back(Memo(listado.piePagina[1], QRectF(226.7718, 3, 188.9765, kLinea), 8, false));
    View producto = Memo(listado.piePagina[2], QRectF(415.7483, 3, 324.66, kLinea), 8, false, HAlign::Right);
    producto.font.italic = true;
    pie.views.push_back(producto);
  }

  for (const Band& b : {cabecera, columnas, datos, resumen, pie}) r.AddBand(page, b);
  return r;
}

report::PreparedReport PrepararListado(const TDtmZaRadid& dtm, data::TDataSet* empresa) {
  return report::Prepare(frxRptZaRadidDiseno(dtm, empresa));
}

QStringList ListadoPdf(const TDtmZaRadid& dtm, data::TDataSet* empresa, const QString& path) {
  // The messages gathered while preparing are returned only after the export, so an exception from
  // the export reaches the caller instead of them.
  const report::PreparedReport listado = PrepararListado(dtm, empresa);
  report::ExportPdf(listado, path, TListadoZaRadid().titulo);
  return listado.errors;
}

void ImprimirListado(QWidget* ventana, const TDtmZaRadid& dtm, data::TDataSet* empresa) {
  // Comes before preparation so that the rows read include the pending edit. A closed or absent
  // dataset has nothing to post.
  if (data::TDataSet* ds = dtm.QryZaRadid(); ds && ds->Active()) ds->CheckBrowseMode();
  std::optional<report::PreparedReport> preparado =
      report::preview::PrepareShowingProgress(ventana, frxRptZaRadidDiseno(dtm, empresa));
  if (!preparado) return;  // cancelled: nothing is printed
  const report::PreparedReport& listado = *preparado;
  // The dialog offers the list's own pages.
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(TListadoZaRadid().titulo);
  // The page count is known only once the list is prepared, which is why preparation comes before
  // the dialog.
  printer.setFromTo(1, int(listado.pages.size()));
  if (!kit::SetupPrinter(ventana, printer)) return;
  {
    // The block ends the wait cursor before any message box appears.
    kit::TWaitCursor espera;
    // The dialog's limits count only when a page range was chosen; otherwise 1 and 0 are passed, 0
    // standing for no upper limit given.
    const int desde = printer.printRange() == QPrinter::PageRange ? printer.fromPage() : 1;
    const int hasta = printer.printRange() == QPrinter::PageRange ? printer.toPage() : 0;
    report::PrintReport(listado, printer, desde, hasta);
  }
  const QStringList& errores = listado.errors;
  if (!errores.isEmpty())
    kit::MessageBox(ventana,
                    QStringLiteral("El listado se imprimió, pero no todo pudo mostrarse:\n") +
                        errores.join(u'\n'),
                    kit::TApplication::Instance().Title(), kit::MB_OK | kit::MB_ICONWARNING);
}

}  // namespace deductions
