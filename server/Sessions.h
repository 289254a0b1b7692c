#pragma once
// The open sessions, by token. A session remembers who logged in and where they work; it
// ends when the client leaves the program or after a time unused.

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

namespace server {

struct Session {
  QString user;      // user code as stored
  QString userType;  // "C", "D" or "A"
  int company = 0;   // current company (AsignaEmpresa)
  int loginCompany = 0;
  QString program;  // program code of the login
};

class SessionStore {
 public:
  explicit SessionStore(int idleMinutes);

  // Opens a session and returns its new token.
  QString Open(const Session& session);
  // The session of `token`, refreshed as used; empty for an unknown or expired token.
  std::optional<Session> Find(const QString& token);
  // Sets the current company of the session of `token`; false when there is none.
  bool SetCompany(const QString& token, int company);
  // Ends the session of `token`.
  void Close(const QString& token);
  // Open sessions.
  int Count() const;

 private:
  struct Entry {
    Session session;
    QDateTime lastUsed;
  };
  mutable QMutex mutex_;
  QHash<QString, Entry> entries_;
  qint64 idleSeconds_;
};

}  // namespace server
