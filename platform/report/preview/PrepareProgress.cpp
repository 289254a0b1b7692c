#include "platform/report/preview/PrepareProgress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <memory>

#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/report/layout/PreRenderer.h"
#include "platform/rtl/Exceptions.h"

namespace report::preview {

namespace {
// Rows between two updates of the window (and two looks at its cancel button).
constexpr int kRowsPerStep = 50;
}  // namespace

std::optional<PreparedReport> PrepareShowingProgress(QWidget* owner, const Report& design) {
  kit::TWaitCursor wait;
  // The pre-renderer tells the total with the first row; a report of no rows shows none.
  std::unique_ptr<kit::TProgress> progress;
  bool stop = false;
  PrepareOptions options;
  options.rows = [&](int done, int total) {
    if (!progress)
      progress = kit::StartProgress(owner, QStringLiteral("Preparando"),
                                    QStringLiteral("Preparando el reporte"), total);
    if (done % kRowsPerStep != 0 && done != total) return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!progress->Step(done)) stop = true;
  };
  options.cancelled = [&] { return stop; };
  try {
    return Prepare(design, options);
  } catch (const rtl::EAbort&) {
    if (!stop) throw;
    return std::nullopt;
  }
}

}  // namespace report::preview
