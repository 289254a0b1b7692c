#include "server/Sessions.h"

#include "server/Passwords.h"

namespace server {

SessionStore::SessionStore(int idleMinutes) : idleSeconds_(qint64(idleMinutes) * 60) {}

QString SessionStore::Open(const Session& session) {
  const QString token = NewToken();
  QMutexLocker lock(&mutex_);
  // Expired sessions go when new ones come.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (auto it = entries_.begin(); it != entries_.end();) {
    it = it->lastUsed.secsTo(now) > idleSeconds_ ? entries_.erase(it) : std::next(it);
  }
  entries_.insert(token, Entry{session, now});
  return token;
}

std::optional<Session> SessionStore::Find(const QString& token) {
  if (token.isEmpty()) return std::nullopt;
  QMutexLocker lock(&mutex_);
  const auto it = entries_.find(token);
  if (it == entries_.end()) return std::nullopt;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  if (it->lastUsed.secsTo(now) > idleSeconds_) {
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

}  // namespace server
