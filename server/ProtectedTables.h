#pragma once
// The tables no client request may write as it likes: the security and catalogue tables
// (users, rights, companies of each user, programs, the program–table list, the schema
// record), written by no client request at all, and the audit logs, which take new rows
// only, stamped by the server with who wrote them and when. The engines enforce the same
// lists (the SQLite authorizer, the PostgreSQL service role's grants); the checks here
// give the refusals their clear messages.

#include <QString>
#include <QStringList>

#include "protocol/Messages.h"

namespace server {

// The security and catalogue tables, upper-case.
const QStringList& SecurityTables();
// Whether `table` (letter case and quotes ignored) is one of SecurityTables.
bool IsSecurityTable(const QString& table);

// The audit logs (the group-operation log), upper-case.
const QStringList& AuditLogTables();
// Whether `table` (letter case and quotes ignored) is one of AuditLogTables.
bool IsAuditLogTable(const QString& table);

// The refusal of a write to a security table: "La tabla X no se modifica desde los
// programas cliente."
QString SecurityTableRefusal(const QString& table);

// `request` to an audit log with the server's stamps on every new row: the session's user
// in the log's user column and the server's clock in its date column, whatever the client
// sent (the columns are added when the client left them out).
protocol::ApplyRequest StampAuditRows(const protocol::ApplyRequest& request, const QString& table,
                                      const QString& user);

}  // namespace server
