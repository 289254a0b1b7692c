#pragma once
// Preparing a report as a user's action does (a preview, a print, page setup): the wait cursor
// and a progress window through the kit's dialogs seam (kit::StartProgress: rows laid out of
// the rows the report prints, shown only for long reports, as the exports' is) whose cancel
// button stops the preparation. The one place the windows and callers prepare a design they
// then show or print.

#include <optional>

#include "platform/report/layout/PreparedReport.h"
#include "platform/report/model/Report.h"

class QWidget;

namespace report::preview {

// `design` prepared with its bound data, the progress window over `owner`. Nothing when the
// user cancelled (the caller then shows, prints and writes nothing); rtl::Exception from the
// preparation passes on.
std::optional<PreparedReport> PrepareShowingProgress(QWidget* owner, const Report& design);

}  // namespace report::preview
