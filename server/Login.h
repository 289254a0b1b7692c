#pragma once
// ProgramLogin: checks the user and password, and answers the login values the window
// needs (engine, companies, rights, settings) with a session token.

#include <QString>
#include <functional>

#include "protocol/Messages.h"
#include "server/ServerOptions.h"
#include "server/Sessions.h"

namespace server {

class Executor;

// The text of a failed login, the same for an unknown user and a wrong password.
extern const char* const kLoginFailedMessage;

// The rights text: the company code's digits, the user-type letter, then the nine right
// letters ("S" or "N") of the user's type, as the window decodes them. `letters` are the
// stored rights of the user in the program (edit, insert, delete, query, print, group
// update by record, group update general, group delete by record, group delete general).
QString RightsText(int company, const QString& userType, const QString& letters);

// How a slowed-down login waits: `milliseconds` before the password is checked.
using LoginSleeper = std::function<void(int milliseconds)>;
// Installs the waiting of slowed-down logins for the whole process; null restores the
// real sleep. Tests install one that only records the waits.
void SetLoginSleeper(LoginSleeper sleeper);

// The user code a login request names (trimmed).
QString LoginUser(const protocol::LoginRequest& request);

// Answers a login request. Repeated failures for one user slow its next logins down
// (SessionStore::LoginDelay; `delayServed`: the caller already waited it); a success forgets
// them. Result 1 with kLoginFailedMessage for a wrong
// user or password; a blocked user gets the values (3 its message, 4 true) and no token; otherwise
// the session is opened and its token returned.
// The stored password hash is read through `owner`, the tables' owner's connection where the
// server's own role may not read the hashes (else `executor` itself).
protocol::LoginResponse Login(Executor& executor, Executor& owner, const ServerOptions& options,
                              SessionStore& sessions, const protocol::LoginRequest& request,
                              bool delayServed = false);

// The nine stored right letters of `user` in `program` ("NNNNNNNNN" without a row).
QString StoredRights(Executor& executor, const QString& user, const QString& program);

}  // namespace server
