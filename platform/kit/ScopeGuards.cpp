/*
 * Each constructor changes Qt's override cursor stack or a data set's controls and its destructor
 * undoes that, so nested scopes must end in reverse order.
 */
#include "platform/kit/ScopeGuards.h"

#include <QGuiApplication>

#include "platform/data/DataSet.h"

namespace kit {

void RestoreOverrideCursors() {
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

TWaitCursor::TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

TWaitCursor::~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }

TCursorsRestoredAtEnd::~TCursorsRestoredAtEnd() { RestoreOverrideCursors(); }

TNormalCursor::TNormalCursor() {
  while (const QCursor* cursor = QGuiApplication::overrideCursor()) {
    // The top cursor comes first, so prepending keeps the bottom one in front, ready for pushing
    // back in order.
    saved_.prepend(*cursor);
    QGuiApplication::restoreOverrideCursor();
  }
}

TNormalCursor::~TNormalCursor() {
  for (const QCursor& cursor : saved_) QGuiApplication::setOverrideCursor(cursor);
}

TControlsDisabled::TControlsDisabled(data::TDataSet& dataset) : dataset_(dataset) {
  dataset_.DisableControls();
}

TControlsDisabled::~TControlsDisabled() { dataset_.EnableControls(); }

}  // namespace kit
