// The maintenance window's report previews and their adjustment.
#include "platform/kit/Application.h"
#include "platform/report/model/Report.h"
#include "platform/report/preview/PreviewWindow.h"
#include "src/framework/FormaMaestro.h"

namespace framework {

void TfrmFormaMaestro::NvRptPreview(report::preview::PreviewWindow& preview) {
  preview.SetCloseBoxOnly();
  preview.setWindowTitle(kit::TApplication::Instance().Title());
}

void TfrmFormaMaestro::MostrarPreview(const report::Report& reporte) {
  report::preview::ShowPreview(this, reporte, [this](report::preview::PreviewWindow& preview) {
    if (rptPreviewAsignado_) NvRptPreview(preview);
  });
}

}  // namespace framework
