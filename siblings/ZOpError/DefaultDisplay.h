#pragma once
// The library's own showing of an error, used while no presenter is installed.

#include <QString>

class QWidget;

namespace zoperror {

// The top-level window of the widget `windowHandle` names (its QWidget* or its WId), or null
// when it names none. Call on the application's thread.
QWidget* OwnerWindow(void* windowHandle);

// Shows `text` captioned `title`: an error message box owned by `windowHandle`'s window
// when the process has a QApplication (on its thread: from another thread the box is
// queued there and this returns at once), else a line on standard error.
void ShowDefault(void* windowHandle, const QString& title, const QString& text);

}  // namespace zoperror
