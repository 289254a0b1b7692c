#pragma once
// The company scope of a SQLite connection. Each connection gets, in its own `temp` schema,
// the table zentia_alcance (the companies of the session it serves now) and, over every
// company table T of `main`, a view temp.T holding only the rows of those companies. SQLite
// resolves an unqualified name in `temp` first, so every statement that says T reads the
// view; writes go through the view's INSTEAD OF triggers, which change the base row found by
// its key (through zentia_escribe, since a trigger may not name main.T) and refuse a row
// whose new company is outside the scope. The client guard's
// authorizer (server/SqliteAuthorizer.h) refuses any direct access to main.T and any write
// of zentia_alcance, so a client statement cannot step out of the scope.
// EjecutarSQL's group writes of a company table that the set form can express run without
// the triggers (server/SqliteSetWrite.h), within the same scope.

#include <sqlite3.h>

#include <QList>
#include <QSqlDatabase>
#include <QStringList>

#include "server/Schema.h"

namespace server {

// The name of the per-connection table of the session's companies.
extern const char* const kSqliteScopeTable;
// The function the views' triggers write the base rows through.
extern const char* const kSqliteScopeWriter;

// The condition that the company `value` (an SQL expression) is in the connection's scope.
QString InSqliteScope(const QString& value);
// The refusal of a row of `table` whose new company is outside the scope.
QString ScopeRefusal(const QString& table);

// Registers the triggers' writing function on a new connection.
void RegisterScopeWriter(sqlite3* handle);
// Whether the calling thread is running one of the triggers' writes (which the client
// guard lets through: it is the server's own statement).
bool InScopeWrite();
// Finalizes the statements the triggers' writes kept on `handle` (each is prepared once per
// statement that fires the triggers, not once per row); called as each statement on the
// connection ends, since a connection with statements left is not closed.
void ReleaseScopeStatements(sqlite3* handle);

// The statements that create the scope table and the views and triggers of `tables` (the
// company tables among them) in the connection's `temp` schema.
QStringList SqliteScopeObjects(const QList<TableDef>& tables);

// Makes the statements on `db` (whose handle is `handle`, registered with
// RegisterScopeWriter) reach the rows of `companies` only, creating the scope's objects on
// the connection's first use; nothing is written when the scope is already that one.
// rtl::EDatabaseError when the engine refuses.
void ScopeSqliteCompanies(QSqlDatabase& db, sqlite3* handle, const QList<int>& companies);

}  // namespace server
