#include "siblings/ZOpError/DefaultDisplay.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <cstdio>

namespace zoperror {

namespace {

void ShowBox(void* windowHandle, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, OwnerWindow(windowHandle));
  // Messages are plain text: markup in them is shown, never interpreted.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void WriteToStandardError(const QString& title, const QString& text) {
  const QByteArray bytes = (title + QStringLiteral(": ") + text + u'\n').toUtf8();
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
  std::fflush(stderr);
}

}  // namespace

QWidget* OwnerWindow(void* windowHandle) {
  if (!windowHandle || !qApp) return nullptr;
  // Only a live widget is used: a stale or foreign handle must not be dereferenced.
  for (QWidget* widget : QApplication::allWidgets())
    if (static_cast<void*>(widget) == windowHandle) return widget->window();
  if (QWidget* widget = QWidget::find(reinterpret_cast<WId>(windowHandle))) return widget->window();
  return nullptr;
}

void ShowDefault(void* windowHandle, const QString& title, const QString& text) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) {
    WriteToStandardError(title, text);
    return;
  }
  if (QThread::currentThread() == app->thread()) {
    ShowBox(windowHandle, title, text);
    return;
  }
  // Widgets live on the application's thread. Waiting there for the box could deadlock a
  // caller the user-interface thread is waiting for, so the box is queued.
  QMetaObject::invokeMethod(
      app, [windowHandle, title, text] { ShowBox(windowHandle, title, text); },
      Qt::QueuedConnection);
}

}  // namespace zoperror
