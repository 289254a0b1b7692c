// The maintenance window's report previews and their adjustment, and the error report's.
#include "platform/kit/Application.h"
#include "platform/report/model/Report.h"
#include "platform/report/preview/PreviewWindow.h"
#include "src/framework/FormaMaestro.h"
#include "src/framework/RptPreview.h"
#include "src/services/RptErrores.h"

namespace framework {

// Runs as the callback of MostrarPreview, on the preview window it is handed.
void TfrmFormaMaestro::NvRptPreview(report::preview::PreviewWindow& preview) {
  preview.SetCloseBoxOnly();
  preview.setWindowTitle(kit::TApplication::Instance().Title());
}

// The adjustment is optional: unless rptPreviewAsignado_ is set, the preview keeps its own title
// and buttons.
void TfrmFormaMaestro::MostrarPreview(const report::Report& reporte) {
  report::preview::ShowPreview(this, reporte, [this](report::preview::PreviewWindow& preview) {
    if (rptPreviewAsignado_) NvRptPreview(preview);
  });
}

// A free function that passes no parent window, so it needs no maintenance window open; only the
// title is adjusted.
void MostrarRptErrores(services::TDtmGnLibre& dtm) {
  report::preview::ShowPreview(nullptr, services::RptErrores(dtm), [](report::preview::PreviewWindow& preview) {
    preview.setWindowTitle(kit::TApplication::Instance().Title());
  });
}

}  // namespace framework
