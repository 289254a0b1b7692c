/*
 * Keeps an exception inside the handler that raised it and turns it into a message. RunGuarded
 * catches it and Report picks the outlet by walking up the parents of the context object.
 */
#include "platform/kit/HandlerGuard.h"

#include <QWidget>

#include "platform/kit/Application.h"
#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/Exceptions.h"

namespace kit {

namespace {

QWidget* WidgetOf(QObject* context) {
  for (QObject* o = context; o; o = o->parent())
    if (auto* w = qobject_cast<QWidget*>(o)) return w->window();
  return nullptr;
}

void Report(QObject* context, const std::exception& error) {
  if (TErrorHandler* handler = ErrorHandlerOf(context))
    handler->HandleException(error);
  else
    ShowException(WidgetOf(context), error);
}

}  // namespace

TErrorHandler* ErrorHandlerOf(QObject* context) {
  // TErrorHandler is not a QObject, so dynamic_cast is needed to find it.
  for (QObject* o = context; o; o = o->parent())
    if (auto* handler = dynamic_cast<TErrorHandler*>(o)) return handler;
  return nullptr;
}

void ShowException(QWidget* owner, const std::exception& error) {
  MessageBox(owner, rtl::MessageOf(error), TApplication::Instance().Title(), MB_OK | MB_ICONERROR);
}

// Being noexcept, an exception that escaped would end the program, so reporting has its own try
// blocks.
void RunGuarded(QObject* context, const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const rtl::EAbort&) {
    RestoreOverrideCursors();
  } catch (const std::exception& error) {
    // The cursors come down first, so the message does not appear under a wait cursor.
    RestoreOverrideCursors();
    try {
      Report(context, error);
    } catch (...) {
      // The error handler itself failed: nothing more can be shown.
    }
  } catch (...) {
    RestoreOverrideCursors();
    try {
      Report(context, rtl::Exception(QStringLiteral("Error inesperado en la aplicación.")));
    } catch (...) {
    }
  }
}

}  // namespace kit
