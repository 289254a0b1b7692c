/*
 * Keeps open sessions and recent failed logins in memory, both guarded by one mutex. Open stores a
 * session under a new token, and Find returns a copy of it and restarts its idle time. Nothing
 * runs in the background: old entries are removed when Open, Find or the login methods come across
 * them.
 */
#include "server/Sessions.h"

#include <algorithm>

#include "server/Passwords.h"

namespace server {

namespace {

// Failed logins count for this long.
constexpr qint64 kFailureWindowSeconds = 15 * 60;
// Failures allowed before logins of the user are slowed down.
constexpr int kFreeFailures = 3;
// The first wait, doubled with each further failure up to the cap.
constexpr int kFirstDelayMs = 500;
constexpr int kMaxDelayMs = 4000;

QString UserKey(const QString& user) { return user.trimmed().toUpper(); }

}  // namespace

SessionStore::SessionStore(int idleMinutes) : idleSeconds_(qint64(idleMinutes) * 60) {}

// A fraction is cut off, so with a limit of 900 seconds an age of 900.9 is not older yet, while
// 901 is.
bool SessionStore::Older(rtl::TDateTime last, rtl::TDateTime now, qint64 seconds) {
  // Whole seconds elapsed, as a clock that ticks in seconds would count them.
  return qint64((now.Days() - last.Days()) * 86400.0) > seconds;
}

QString SessionStore::Open(const Session& session) {
  const QString token = NewToken();
  QMutexLocker lock(&mutex_);
  // Expired sessions go when new ones come.
  const rtl::TDateTime now = rtl::Now();
  // erase returns the next entry, so the loop steps forward itself only when it keeps one.
  for (auto it = entries_.begin(); it != entries_.end();) {
    it = Older(it->lastUsed, now, idleSeconds_) ? entries_.erase(it) : std::next(it);
  }
  entries_.insert(token, Entry{session, now});
  return token;
}

std::optional<Session> SessionStore::Find(const QString& token) {
  if (token.isEmpty()) return std::nullopt;
  QMutexLocker lock(&mutex_);
  const auto it = entries_.find(token);
  if (it == entries_.end()) return std::nullopt;
  const rtl::TDateTime now = rtl::Now();
  if (Older(it->lastUsed, now, idleSeconds_)) {
    entries_.erase(it);
    return std::nullopt;
  }
  it->lastUsed = now;
  return it->session;
}

bool SessionStore::SetCompany(const QString& token, int company) {
  QMutexLocker lock(&mutex_);
  const auto it = entries_.find(token);
  if (it == entries_.end()) return false;
  // Neither checks the session's age nor refreshes it; Find does both.
  it->session.company = company;
  return true;
}

void SessionStore::Close(const QString& token) {
  QMutexLocker lock(&mutex_);
  entries_.remove(token);
}

int SessionStore::Count() const {
  QMutexLocker lock(&mutex_);
  return int(entries_.size());
}

void SessionStore::DropOldFailures(rtl::TDateTime now) {
  for (auto it = failures_.begin(); it != failures_.end();) {
    QList<rtl::TDateTime>& times = *it;
    times.erase(
        std::remove_if(times.begin(), times.end(),
                       [&](rtl::TDateTime t) { return Older(t, now, kFailureWindowSeconds); }),
        times.end());
    // Users with no failures left are removed, so the table doesn't keep every name ever tried.
    it = times.isEmpty() ? failures_.erase(it) : std::next(it);
  }
}

int SessionStore::LoginDelay(const QString& user) {
  QMutexLocker lock(&mutex_);
  DropOldFailures(rtl::Now());
  // Two recorded failures give no wait, 3 give 500 ms, 4 give 1000, 5 give 2000, and 6 or more
  // 4000.
  const int extra = int(failures_.value(UserKey(user)).size()) - kFreeFailures;
  if (extra < 0) return 0;
  int delay = kFirstDelayMs;
  // Stopping at the cap also keeps a long run of failures from overflowing the int.
  for (int i = 0; i < extra && delay < kMaxDelayMs; ++i) delay *= 2;
  return std::min(delay, kMaxDelayMs);
}

void SessionStore::LoginFailed(const QString& user) {
  QMutexLocker lock(&mutex_);
  const rtl::TDateTime now = rtl::Now();
  DropOldFailures(now);
  failures_[UserKey(user)].append(now);
}

void SessionStore::LoginSucceeded(const QString& user) {
  QMutexLocker lock(&mutex_);
  failures_.remove(UserKey(user));
}

}  // namespace server
