#pragma once
// The guard over client statements on SQLite: an authorizer (sqlite3_set_authorizer) that
// SQLite asks about every table, column and function a statement touches while it is
// prepared. It refuses schema changes, ATTACH and DETACH, pragmas, transaction control and
// load_extension; any read or write of a company table in `main` that does not come through
// the connection's company views (server/SqliteCompanyScope.h); any write of the scope
// table, the security tables, or an audit log other than adding rows; any write at all for
// a read-only statement, and any write of a table other than the one the statement may
// write. The stored password hashes read as NULL. A statement given a table to collect
// into (ClientAccess::collects) may also create that one temporary table and add its rows.

#include <sqlite3.h>

#include <QString>

#include "server/ClientAccess.h"

namespace server {

// Puts `access` in force on `handle` for the statements prepared from now on (null: no
// guard). `access` must outlive the guard. With a read-only access the connection also
// refuses writes by itself (PRAGMA query_only).
void SetSqliteGuard(sqlite3* handle, const ClientAccess* access);

// Why the guard last refused something on the calling thread (empty when it did not), and
// forgets it: the message of a statement the engine refused as "not authorized".
QString TakeSqliteGuardRefusal();

}  // namespace server
