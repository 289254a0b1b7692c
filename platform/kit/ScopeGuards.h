#pragma once
// The scope objects for state a window changes for a while and must get back: the override
// cursors and a data set's controls. Each gives the state back when its scope ends, also when
// it ends by an exception; none can be copied. (A flag raised for a scope is Qt's
// QScopedValueRollback; a one-off undo step is qScopeGuard.)

#include <QCursor>
#include <QList>

namespace data {
class TDataSet;
}

namespace kit {

// Takes every override cursor down: the ordinary cursor shows again.
void RestoreOverrideCursors();

// The hourglass cursor for a scope; the cursor from before comes back when it ends.
class TWaitCursor {
 public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Takes every override cursor down when the scope ends: after an error is shown, nothing the
// failed work left on the screen stays.
class TCursorsRestoredAtEnd {
 public:
  TCursorsRestoredAtEnd() = default;
  ~TCursorsRestoredAtEnd();
  TCursorsRestoredAtEnd(const TCursorsRestoredAtEnd&) = delete;
  TCursorsRestoredAtEnd& operator=(const TCursorsRestoredAtEnd&) = delete;
};

// The ordinary cursor for a scope: the override cursors are taken down now and put back, in
// their order, when it ends (a dialog asked in the middle of work under the hourglass is
// answered under the ordinary cursor, and the work goes on under its own).
class TNormalCursor {
 public:
  TNormalCursor();
  ~TNormalCursor();
  TNormalCursor(const TNormalCursor&) = delete;
  TNormalCursor& operator=(const TNormalCursor&) = delete;

 private:
  QList<QCursor> saved_;  // bottom first
};

// A data set's controls disabled for a scope: DisableControls now, EnableControls when it
// ends.
class TControlsDisabled {
 public:
  explicit TControlsDisabled(data::TDataSet& dataset);
  ~TControlsDisabled();
  TControlsDisabled(const TControlsDisabled&) = delete;
  TControlsDisabled& operator=(const TControlsDisabled&) = delete;

 private:
  data::TDataSet& dataset_;
};

}  // namespace kit
