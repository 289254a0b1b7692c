#pragma once
// Failed logins counted by client address, beside the server's count by user: past `limit`
// failures from one address within `window`, that address's logins are refused unchecked
// (no password is verified) until its oldest failures age out. A success does not clear
// the count: an attacker's own account must not reset it. Thread-safe.

#include <QHash>
#include <QString>
#include <chrono>
#include <deque>
#include <mutex>

namespace appserver {

class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  LoginThrottle(int limit, std::chrono::seconds window) : limit_(limit), window_(window) {}

  // Whether a login from `address` is refused now.
  bool Refused(const QString& address);
  // Records a failed login from `address`.
  void Failed(const QString& address);

 private:
  // Drops the failures older than the window.
  void Prune(Clock::time_point now, std::deque<Clock::time_point>& failures) const;

  const int limit_;
  const std::chrono::seconds window_;
  std::mutex mutex_;
  QHash<QString, std::deque<Clock::time_point>> failures_;
};

}  // namespace appserver
