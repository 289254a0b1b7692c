#pragma once
// Recovery of a session the application server no longer knows (it was restarted, or the
// session ended or expired while the window stood open).
//
// The server refuses such a request with the error class protocol::kSessionExpiredClass.
// A connection with a recovery handler hands the server's message to it; the handler logs in
// anew on the same connection (asking the user for the password as it must) and answers true
// when a new session is open. The refused request is then sent once more with the new token,
// so what the user was doing (a post, an open, a remote method) goes on as if nothing had
// happened. Without a handler, when it answers false, or when the retry is refused again,
// the request fails with the server's message: ESessionExpired for a call or an open, the
// failure of its response for an apply.
//
// The handler is never entered twice. A request refused while a recovery runs (one made by
// a repaint while the password dialog is up, say) is dropped silently with rtl::EAbort: the
// recovery under way is already renewing the session, and such a request is made again
// once the view needs it. A TSessionRecoveryPause turns recovery off for calls whose
// refusal needs no new login (the exit report of a closing window).

#include <QString>
#include <functional>

#include "platform/rtl/Exceptions.h"

namespace data {

// A request refused because the server does not know its session.
class ESessionExpired : public rtl::EDatabaseError {
 public:
  using rtl::EDatabaseError::EDatabaseError;
  const char* ClassName() const noexcept override { return "ESessionExpired"; }
};

// Whether a failure response's error class says the session is unknown to the server.
bool IsSessionRefusal(const QString& errorClass);

// Logs in anew after the refusal `message`; true when a new session is open.
using SessionRecoveryHandler = std::function<bool(const QString& message)>;

// The recovery state of one connection.
class TSessionRecovery {
 public:
  void SetHandler(SessionRecoveryHandler handler) { handler_ = std::move(handler); }
  bool HasHandler() const { return bool(handler_); }

  // Runs the handler for the refusal `message`, unless there is none, recovery is paused or
  // already running; true when it opened a new session. An exception of the handler passes
  // on (the state is restored first).
  bool Recover(const QString& message);

  // Whether a recovery may start now.
  bool Available() const { return handler_ && pauses_ == 0 && !running_; }
  // Whether a recovery is under way.
  bool Running() const { return running_; }

 private:
  friend class TSessionRecoveryPause;
  SessionRecoveryHandler handler_;
  int pauses_ = 0;
  bool running_ = false;
};

// Turns the recovery of `recovery` off for its scope; pauses nest.
class TSessionRecoveryPause {
 public:
  explicit TSessionRecoveryPause(TSessionRecovery& recovery) : recovery_(recovery) {
    ++recovery_.pauses_;
  }
  ~TSessionRecoveryPause() { --recovery_.pauses_; }
  TSessionRecoveryPause(const TSessionRecoveryPause&) = delete;
  TSessionRecoveryPause& operator=(const TSessionRecoveryPause&) = delete;

 private:
  TSessionRecovery& recovery_;
};

}  // namespace data
