#pragma once
// The printed list of the installment deductions laid out by the report engine: the design
// built from TListadoZaRadid (Letter paper, 10 mm margins; the page header with the company's
// logo, name and NIT, the title and "Página: [PAGE#]", "Fecha: [DATE]", "Hora: [TIME]"; the
// column header between two rules, reprinted on every page; one line per deduction; the
// record count; the page footer), its datasets and variables bound to the data module.
//
// The list prints every row of the current query (the main dataset's rows as the query
// returned them), read without moving the grid's current row.

#include <QString>

#include "platform/report/layout/PreparedReport.h"
#include "platform/report/model/Report.h"

class QWidget;

namespace data {
class TDataSet;
}

namespace deductions {

class TDtmZaRadid;

// The design with its datasets ("GnEmpre" = `empresa`, "QryNmDesto" = the main dataset) and
// the data module's variables bound.
report::Report frxRptZaRadidDiseno(const TDtmZaRadid& dtm, data::TDataSet* empresa);

// The list prepared over every row of the current query.
report::PreparedReport PrepararListado(const TDtmZaRadid& dtm, data::TDataSet* empresa);

// The list as a PDF at `path`, written whole or not at all (rtl::EInOutError says why not).
// Returns the messages of what could not be printed (none when all went well).
QStringList ListadoPdf(const TDtmZaRadid& dtm, data::TDataSet* empresa, const QString& path);

// "Imprimir": the list is prepared showing progress (report::preview::PrepareShowingProgress;
// a pending edit of the main dataset is posted first, as reading the rows requires; a cancel
// prints nothing and asks nothing further), the print dialog (the dialogs seam) offers its pages, and the
// chosen ones print on the chosen printer. What could not be printed is told in one message
// afterwards. Nothing is printed when the dialog is cancelled.
void ImprimirListado(QWidget* ventana, const TDtmZaRadid& dtm, data::TDataSet* empresa);

}  // namespace deductions
