#pragma once
// The open sessions, by token. A session remembers who logged in and where they work; it
// ends when the client leaves the program or after a time unused.

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <optional>

#include "platform/rtl/DateTime.h"
#include "server/Rights.h"

namespace server {

struct Session {
  QString user;      // user code as stored
  QString userType;  // "C", "D" or "A"
  int company = 0;   // current company (AsignaEmpresa)
  int loginCompany = 0;
  QString program;       // program code of the login
  Rights rights;         // the user's rights in the program
  ProgramTables tables;  // what the program maintains and logs to
  QList<int> companies;  // the companies the user may work in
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

  // The wait in milliseconds before checking a login of `user`: none up to 3 failures
  // within 15 minutes, then growing with each further failure up to a few seconds.
  int LoginDelay(const QString& user);
  // Records a failed login of `user`.
  void LoginFailed(const QString& user);
  // Forgets the failed logins of `user`.
  void LoginSucceeded(const QString& user);

 private:
  struct Entry {
    Session session;
    rtl::TDateTime lastUsed;
  };
  // Whether more than `seconds` whole seconds passed from `last` to `now`.
  static bool Older(rtl::TDateTime last, rtl::TDateTime now, qint64 seconds);
  // Drops the failures older than the counting window; called with the mutex held.
  void DropOldFailures(rtl::TDateTime now);
  mutable QMutex mutex_;
  QHash<QString, Entry> entries_;
  qint64 idleSeconds_;
  QHash<QString, QList<rtl::TDateTime>> failures_;  // by upper-case user code
};

}  // namespace server
