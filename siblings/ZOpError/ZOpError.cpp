#include "siblings/ZOpError/ZOpError.h"

#include <memory>
#include <mutex>

#include "platform/rtl/DateTime.h"
#include "platform/win/Utf16.h"
#include "siblings/ZOpError/DefaultDisplay.h"
#include "siblings/ZOpError/ErrorReport.h"

namespace {

struct Presenter {
  ZOpErrorPresenter callback = nullptr;
  void* context = nullptr;
};

std::mutex presenterMutex;
Presenter installedPresenter;

Presenter CurrentPresenter() {
  std::lock_guard lock(presenterMutex);
  return installedPresenter;
}

// The caller's clock, behind the runtime's clock seam that the log reads.
class CallbackClock : public rtl::Clock {
 public:
  CallbackClock(ZOpErrorClock clock, void* context) : clock_(clock), context_(context) {}
  rtl::TDateTime Now() const override { return clock_(context_); }

 private:
  ZOpErrorClock clock_;
  void* context_;
};

}  // namespace

void PGnMostrarError(void* windowHandle, const char16_t* title, char16_t kind, int,
                     const ZOpErrorInfo* error) {
  try {
    const zoperror::ErrorRecord record = zoperror::ReadErrorInfo(error);
    const QChar letter(kind);
    // The log is written first: a modal box may be the last thing the process does. A log
    // that cannot be written does not keep the error from the user.
    try {
      zoperror::AppendLogLine(zoperror::LogLine(rtl::Now(), letter, record));
    } catch (...) {
    }
    const QString text = zoperror::ShownText(letter, record.className, record.message);
    const Presenter presenter = CurrentPresenter();
    if (presenter.callback) {
      presenter.callback(presenter.context, windowHandle, title, win::Utf16(text), kind, error);
      return;
    }
    const QString caption = win::FromUtf16(title);
    zoperror::ShowDefault(windowHandle, caption, text);
  } catch (...) {
    // Nothing may cross back into the caller.
  }
}

void ZOpErrorSetPresenter(ZOpErrorPresenter presenter, void* context) {
  std::lock_guard lock(presenterMutex);
  installedPresenter = {presenter, presenter ? context : nullptr};
}

void ZOpErrorSetClock(ZOpErrorClock clock, void* context) {
  try {
    rtl::SetClock(clock ? std::make_shared<CallbackClock>(clock, context) : nullptr);
  } catch (...) {
  }
}
