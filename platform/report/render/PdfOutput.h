#pragma once
// Prepared reports to PDF (QPdfWriter) and to a printer (QPrinter). Text stays text in the
// PDF: selectable and searchable, with the fonts embedded. Each paper page keeps its size.

#include <QString>
#include <functional>

#include "platform/report/layout/PreparedReport.h"

class QPrinter;

namespace report {

// Writes `report` to `path` whole or not at all (a partial file never replaces an existing
// one). rtl::EInOutError "No fue posible escribir el archivo PDF «path»: ..." when it cannot
// be written; rtl::Exception "El reporte no tiene páginas." for an empty report.
void ExportPdf(const PreparedReport& report, const QString& path, const QString& title = {});

// Prints pages `from` to `to` (1-based, 0 = to the end) on `printer` as it was set up (its
// own page size is replaced by each page's). rtl::Exception "No fue posible imprimir: ..."
// when the printer refuses the job.
void PrintReport(const PreparedReport& report, QPrinter& printer, int from = 1, int to = 0);

}  // namespace report
