/*
 * Sends the pages of a prepared report through PaintPage, either to a PDF file or to a printer.
 * Both paths set the first page's layout before the painter begins and each later page's layout
 * before newPage, because a layout applies to the pages started after it. The painter then gets
 * the device's unit scale before the page is drawn.
 */
#include "platform/report/render/PdfOutput.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include "platform/report/render/PagePainter.h"
#include "platform/rtl/Exceptions.h"

namespace report {

namespace {

QPageLayout LayoutOf(const PreparedPage& page) {
  const QSizeF mm(UnitsToMm(page.width), UnitsToMm(page.height));
  const bool landscape = mm.width() > mm.height();
  // QPageSize takes the portrait size and the orientation turns it: a 297x210 mm page becomes
  // 210x297 in landscape. ExactMatch keeps a size close to a standard paper from being replaced by
  // that paper.
  const QPageSize size(landscape ? mm.transposed() : mm, QPageSize::Millimeter, QString(),
                       QPageSize::ExactMatch);
  QPageLayout layout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                     QPageLayout::Millimeter);
  // Full page mode puts the origin at the paper's corner, where the report's units start.
  layout.setMode(QPageLayout::FullPageMode);
  return layout;
}

}  // namespace

void ExportPdf(const PreparedReport& report, const QString& path, const QString& title) {
  if (report.pages.empty()) throw rtl::Exception(QStringLiteral("El reporte no tiene páginas."));
  const auto fail = [&](const QString& reason) {
    throw rtl::EInOutError(
        QStringLiteral("No fue posible escribir el archivo PDF «%1»: %2").arg(path, reason));
  };
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) fail(file.errorString());
  {
    // The inner block destroys the painter and then the writer before commit, so the PDF is
    // complete when the file is renamed into place.
    QPdfWriter writer(&file);
    writer.setResolution(int(kUnitsPerInch));
    writer.setCreator(QStringLiteral("Zentia"));
    writer.setTitle(title);
    writer.setPageLayout(LayoutOf(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&writer)) fail(QStringLiteral("el escritor de PDF no pudo comenzar"));
    for (size_t i = 0; i < report.pages.size(); ++i) {
      if (i > 0) {
        writer.setPageLayout(LayoutOf(report.pages[i]));
        writer.newPage();
      }
      painter.setTransform(UnitsTransform(writer));
      PaintPage(painter, report, report.pages[i]);
    }
    painter.end();
  }
  if (!file.commit()) fail(file.errorString());
}

void PrintReport(const PreparedReport& report, QPrinter& printer, int from, int to) {
  if (report.pages.empty()) throw rtl::Exception(QStringLiteral("El reporte no tiene páginas."));
  // With 10 pages, 0 to 0 prints 1 to 10, 8 to 20 prints 8 to 10, and a start at 12 prints
  // nothing.
  const int last = (to <= 0 || to > int(report.pages.size())) ? int(report.pages.size()) : to;
  const int first = std::max(1, from);
  if (first > last) return;
  printer.setFullPage(true);
  printer.setPageLayout(LayoutOf(report.pages[size_t(first - 1)]));
  QPainter painter;
  if (!painter.begin(&printer))
    throw rtl::Exception(QStringLiteral("No fue posible imprimir: la impresora «%1» no aceptó el trabajo.")
                             .arg(printer.printerName().isEmpty() ? printer.outputFileName()
                                                                  : printer.printerName()));
  for (int n = first; n <= last; ++n) {
    if (n > first) {
      printer.setPageLayout(LayoutOf(report.pages[size_t(n - 1)]));
      if (!printer.newPage()) {
        painter.end();
        throw rtl::Exception(QStringLiteral("No fue posible imprimir: la impresora dejó de aceptar páginas."));
      }
    }
    painter.setTransform(UnitsTransform(printer));
    PaintPage(painter, report, report.pages[size_t(n - 1)]);
  }
  if (!painter.end())
    throw rtl::Exception(QStringLiteral("No fue posible imprimir: el trabajo no se terminó."));
}

}  // namespace report
