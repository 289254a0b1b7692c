/*
 * Tells whether a table is on the security list or the audit log list, words the refusal for the
 * first kind, and fills the server's columns into new audit rows. Names pass through Bare before
 * they are compared, so both lists must hold upper-case, unquoted names. StampAuditRows works on a
 * copy, and a request for any other table comes back unchanged.
 */
#include "server/ProtectedTables.h"

#include "platform/rtl/DateTime.h"

namespace server {

namespace {

// Trims before looking for quotes, so gn_logbo in quotes with spaces around them gives GN_LOGBO.
// The size test keeps a lone quote from counting as both ends.
QString Bare(const QString& table) {
  QString name = table.trimmed();
  if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
    name = name.mid(1, name.size() - 2);
  return name.toUpper();
}

// Puts `value` in the column `name` of every new row of `request`, adding the column when
// the request has none of that name.
void Stamp(protocol::ApplyRequest& request, const QString& name, protocol::FieldType type,
           const QVariant& value) {
  int index = -1;
  for (int i = 0; i < request.columns.size(); ++i) {
    if (request.columns[i].name.trimmed().compare(name, Qt::CaseInsensitive) == 0) index = i;
  }
  if (index < 0) {
    index = int(request.columns.size());
    request.columns.append(protocol::UpdateColumn{name, type, true, false, false});
    // Each value array in use grows with the column list. An empty one stays empty, since a single
    // value there would land under the first column.
    for (protocol::DeltaRow& row : request.rows) {
      if (!row.current.isEmpty()) row.current.append(QVariant());
      if (!row.original.isEmpty()) row.original.append(QVariant());
      if (!row.changed.isEmpty()) row.changed.append(false);
    }
  }
  // Needed for a column the client sent itself, which may arrive with this flag off.
  request.columns[index].inUpdate = true;
  for (protocol::DeltaRow& row : request.rows) {
    if (row.kind == protocol::ChangeKind::Insert && index < row.current.size())
      row.current[index] = value;
  }
}

}  // namespace

const QStringList& SecurityTables() {
  static const QStringList tables = {
      QStringLiteral("GN_USUAR"), QStringLiteral("GN_PERUS"), QStringLiteral("GN_UEMPR"),
      QStringLiteral("GN_PROGR"), QStringLiteral("GN_PTABL"), QStringLiteral("SCHEMA_VERSION")};
  return tables;
}

bool IsSecurityTable(const QString& table) { return SecurityTables().contains(Bare(table)); }

const QStringList& AuditLogTables() {
  static const QStringList tables = {QStringLiteral("GN_LOGBO")};
  return tables;
}

bool IsAuditLogTable(const QString& table) { return AuditLogTables().contains(Bare(table)); }

QString SecurityTableRefusal(const QString& table) {
  return QStringLiteral("La tabla %1 no se modifica desde los programas cliente.").arg(Bare(table));
}

protocol::ApplyRequest StampAuditRows(const protocol::ApplyRequest& request, const QString& table,
                                      const QString& user) {
  protocol::ApplyRequest stamped = request;
  if (Bare(table) == QLatin1String("GN_LOGBO")) {
    Stamp(stamped, QStringLiteral("LOG_USUA"), protocol::FieldType::FixedChar, user);
    // The clock is read once per request, so all its new rows carry the same time.
    Stamp(stamped, QStringLiteral("LOG_FECH"), protocol::FieldType::DateTime,
          QVariant::fromValue(rtl::Now()));
  }
  return stamped;
}

}  // namespace server
