// The printed deduction list over generated rows, for bench/report.sh:
//   report_bench tsv ROWS FILE   writes the rows as tab-separated text (the user's alternative
//                                prints that file with LibreOffice)
//   report_bench pdf ROWS FILE   prepares the list and writes it as PDF; prints the seconds of
//                                preparing and of writing, and the pages
//   report_bench mem ROWS        prepares the list; prints the rows' text size in bytes (as the
//                                tab-separated file holds it), the resident size before the
//                                preparation and its high-water mark during it (kB)
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

#include "bench/support/ProcessMemory.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/layout/PreRenderer.h"
#include "platform/report/render/PdfOutput.h"
#include "platform/rtl/DateTime.h"
#include "src/deductions/DtmZaRadid.h"
#include "src/deductions/RptZaRadid.h"
#include "src/session/SessionState.h"

namespace {

const char* const kNombres[] = {"MARIA FERNANDA", "JUAN CARLOS", "ANDRES FELIPE", "LINA MARCELA",
                                "JOSE DAVID", "CLAUDIA LORENA", "HERNAN DARIO", "SANDRA PATRICIA"};
const char* const kApellidos[] = {"ARANGO SALAZAR", "OSPINA QUINTERO", "LOPEZ SANCHEZ",
                                  "PATIÑO MORENO", "JIMENEZ GARCIA", "RESTREPO RODRIGUEZ"};
const char* const kConceptos[] = {"CUOTA FONDO DE EMPLEADOS", "EMBARGO JUDICIAL EJECUTIVO",
                                  "DONACION FUNDACION", "COOPERATIVA MULTIACTIVA",
                                  "LIBRANZA DAVIVIENDA", "PRESTAMO CALAMIDAD DOMESTICA"};

// The deductions as the printed list reads them: the main dataset's fields with the names
// already computed.
std::unique_ptr<data::TClientDataSet> Filas(int rows) {
  auto ds = std::make_unique<data::TClientDataSet>();
  ds->setObjectName(QStringLiteral("QryNmDesto"));
  ds->AddField(QStringLiteral("COD_EMPL"), data::ftFloat);
  ds->AddField(QStringLiteral("DtfNmbEmpleado"), data::ftString, 50);
  ds->AddField(QStringLiteral("DtfApeEmpleado"), data::ftString, 50);
  ds->AddField(QStringLiteral("NRO_CONT"), data::ftString, 12);
  ds->AddField(QStringLiteral("SEC_CONC"), data::ftInteger);
  ds->AddField(QStringLiteral("COD_CONC"), data::ftSmallint);
  ds->AddField(QStringLiteral("DtfNmbConcepto"), data::ftString, 80);
  ds->AddField(QStringLiteral("NUM_CUOT"), data::ftFloat);
  ds->AddField(QStringLiteral("FEC_PROC"), data::ftDateTime);
  ds->CreateDataSet();
  ds->DisableControls();
  const double first = rtl::EncodeDate(2025, 1, 1).Days();
  for (int i = 0; i < rows; ++i) {
    ds->AppendRecord({double(10000000 + i * 7919 % 90000000), QString::fromUtf8(kNombres[i % 8]),
                      QString::fromUtf8(kApellidos[i % 6]), QStringLiteral("C1-%1").arg(i % 200, 5, 10, QChar(u'0')),
                      1 + i % 3, 101 + i % 33, QString::fromUtf8(kConceptos[i % 6]), double(1 + i % 36),
                      QVariant::fromValue(rtl::TDateTime(first + i % 700))});
  }
  ds->EnableControls();
  ds->First();
  return ds;
}

std::unique_ptr<data::TClientDataSet> Empresa() {
  auto ds = std::make_unique<data::TClientDataSet>();
  ds->AddField(QStringLiteral("NOM_EMPR"), data::ftString, 80);
  ds->AddField(QStringLiteral("NIT_EMPR"), data::ftFloat);
  ds->AddField(QStringLiteral("BMP_REPO"), data::ftBlob);
  ds->CreateDataSet();
  ds->AppendRecord({QStringLiteral("COMERCIALIZADORA ANDINA DE ALIMENTOS S.A.S."), 900482315.0, QVariant()});
  return ds;
}

// The rows as tab-separated text, one line each.
QByteArray Texto(data::TDataSet& ds) {
  QByteArray out;
  for (int r = 0; r < ds.RecordCount(); ++r) {
    QStringList cells;
    for (int f = 0; f < ds.FieldCount(); ++f) cells << ds.RowDisplayText(r, ds.Fields(f));
    out += cells.join(u'\t').toUtf8() + '\n';
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "uso: report_bench tsv|pdf|mem FILAS [ARCHIVO]\n");
    return 2;
  }
  const QString mode = args[1];
  const int rows = args[2].toInt();
  auto filas = Filas(rows);
  auto empresa = Empresa();
  deductions::TDtmZaRadid dtm;
  session::Sesion().gStCodUsua = QStringLiteral("JPEREZ");
  report::Report design = deductions::frxRptZaRadidDiseno(dtm, empresa.get());
  design.SetDataSet(QStringLiteral("QryNmDesto"), filas.get());

  if (mode == u"tsv" && args.size() > 3) {
    QFile f(args[3]);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(Texto(*filas));
    return 0;
  }
  if (mode == u"pdf" && args.size() > 3) {
    QElapsedTimer t;
    t.start();
    const report::PreparedReport prepared = report::Prepare(design);
    const double prepare = t.nsecsElapsed() / 1e9;
    report::ExportPdf(prepared, args[3]);
    const double write = t.nsecsElapsed() / 1e9 - prepare;
    std::printf("%.3f %.3f %zu\n", prepare, write, prepared.pages.size());
    return 0;
  }
  if (mode == u"mem") {
    const qsizetype text = Texto(*filas).size();
    benchsupport::ResetPeak();
    const long before = benchsupport::StatusKb("VmRSS:");
    const report::PreparedReport prepared = report::Prepare(design);
    const long peak = benchsupport::StatusKb("VmHWM:");
    std::printf("%lld %ld %ld %zu %lld\n", qlonglong(text), before, peak, prepared.pages.size(),
                qlonglong(prepared.MemoryUse()));
    return 0;
  }
  std::fprintf(stderr, "modo desconocido: %s\n", qPrintable(mode));
  return 2;
}
