#pragma once
// RptErrores, the error report of the shared services' logs, as a report-engine design:
// Letter paper, 10 mm margins; the page header with the company's picture (BMP_REPO, centred),
// name and NIT, the report's title and description, and "Página: [PAGE#]", "Fecha: [DATE]",
// "Hora: [TIME]" at the right; two data bands one after the other, the client list
// CdsRptErrores and the log's rows QryGnDloge, each row one stretching text of the full width
// that interprets the entries' <b> tags, odd lines on a light grey background; the page footer.
// Its datasets ("QryGnEmpre", "CdsRptErrores", "QryGnDloge") are bound to the data module and
// its variables answered by RptErroresGetValue.

#include "platform/report/model/Report.h"

namespace services {

class TDtmGnLibre;

// The design over `dtm`'s lists; the company is DtsRptGnEmpre's dataset (GenerarRptError
// sets it).
report::Report RptErrores(const TDtmGnLibre& dtm);

}  // namespace services
