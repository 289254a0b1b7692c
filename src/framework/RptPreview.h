#pragma once
// The reports the module shows in the report preview that belong to no window: the shared
// services' error report.

namespace services {
class TDtmGnLibre;
}

namespace framework {

// RptErrores over `dtm`'s lists in the preview (modal), captioned with the application's
// title; installed as the data module's MostrarRptErrores when the module is created.
void MostrarRptErrores(services::TDtmGnLibre& dtm);

}  // namespace framework
