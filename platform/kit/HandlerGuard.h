#pragma once
// Exceptions never cross Qt's event loop. Every handler bound to a signal runs inside
// RunGuarded: an exception goes to the owning window's error handler (or, without one, to a
// message box), the override cursors are taken down, and EAbort passes silently.

#include <QMetaObject>
#include <QObject>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

namespace kit {

// A window that shows the exceptions raised by its handlers (the maintenance window hands
// them to the error library).
class TErrorHandler {
 public:
  virtual ~TErrorHandler() = default;
  virtual void HandleException(const std::exception& error) = 0;
};

// The error handler of `context`: the nearest object, from `context` up through its parents,
// that is a TErrorHandler; null when none is.
TErrorHandler* ErrorHandlerOf(QObject* context);

// Shows `error` the default way: a message box captioned with the application title, error
// icon, the exception's message.
void ShowException(QWidget* owner, const std::exception& error);

// Runs `handler`. An exception other than EAbort goes to ErrorHandlerOf(context), or to
// ShowException when there is none; after any exception the override cursors are restored.
void RunGuarded(QObject* context, const std::function<void()>& handler) noexcept;

namespace detail {
// Calls `handler` with the signal's arguments when it takes them, else with none.
template <typename Handler, typename... Args>
void CallHandler(const Handler& handler, Args&&... args) {
  if constexpr (std::is_invocable_v<const Handler&, Args...>)
    std::invoke(handler, std::forward<Args>(args)...);
  else
    std::invoke(handler);
}
}  // namespace detail

// Connects `signal` of `sender` to `handler`, run guarded for `context` (which also bounds
// the connection's life). The handler takes the signal's arguments, or none.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection Bind(const Sender* sender, Signal signal, QObject* context,
                             Handler handler) {
  return QObject::connect(
      sender, signal, context, [context, handler = std::move(handler)](auto&&... args) {
        RunGuarded(context,
                   [&] { detail::CallHandler(handler, std::forward<decltype(args)>(args)...); });
      });
}

}  // namespace kit
