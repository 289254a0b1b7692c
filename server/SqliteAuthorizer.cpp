#include "server/SqliteAuthorizer.h"

#include <utility>

#include "server/ProtectedTables.h"
#include "server/SqliteCompanyScope.h"

namespace server {

namespace {

// Why the guard last refused something on this thread.
thread_local QString refusal;

int Deny(const QString& why) {
  refusal = why;
  return SQLITE_DENY;
}

bool Is(const char* value, const char* wanted) {
  return value && sqlite3_stricmp(value, wanted) == 0;
}

bool IsCompany(const char* table) { return table && IsCompanyTable(QString::fromUtf8(table)); }

// A write of `table` in database `database`, from the view or trigger `inner` (null from the
// statement itself).
int AuthorizeWrite(const ClientAccess& access, int action, const char* table,
                   const char* database, const char* inner) {
  const QString name = QString::fromUtf8(table ? table : "");
  if (access.readOnly) {
    return Deny(QStringLiteral("Solo se permiten consultas: la sentencia modificaría la tabla %1.")
                    .arg(name));
  }
  if (sqlite3_strnicmp(name.toUtf8().constData(), "sqlite_", 7) == 0 ||
      Is(table, kSqliteScopeTable) || IsSecurityTable(name)) {
    return Deny(SecurityTableRefusal(name));
  }
  if (IsAuditLogTable(name) && action != SQLITE_INSERT) {
    return Deny(QStringLiteral("La bitácora %1 solo admite registros nuevos.").arg(name));
  }
  if (name.compare(access.writes, Qt::CaseInsensitive) != 0) {
    return Deny(QStringLiteral("La sentencia solo puede modificar la tabla %1, no %2.")
                    .arg(access.writes, name));
  }
  // A company table is written through its view, whose triggers keep to the scope.
  if (!inner && Is(database, "main") && IsCompany(table)) {
    return Deny(QStringLiteral("La tabla %1 se modifica solo dentro de las empresas del usuario.")
                    .arg(name));
  }
  return SQLITE_OK;
}

int Authorize(void* data, int action, const char* a, const char* b, const char* database,
              const char* inner) {
  const ClientAccess& access = *static_cast<const ClientAccess*>(data);
  // The company views' triggers writing a base row: the server's own statement.
  if (InScopeWrite()) return SQLITE_OK;
  // A group write's set of changes: the statement itself creates and fills its one table
  // (its rows are the statement's own SELECT, which the rest of the guard checks).
  if (!access.collects.isEmpty() && !inner) {
    if (action == SQLITE_CREATE_TEMP_TABLE && Is(a, access.collects.toUtf8().constData())) {
      return SQLITE_OK;
    }
    // CREATE TABLE adds the table's row to the temporary schema and completes it.
    if ((action == SQLITE_INSERT || action == SQLITE_UPDATE) && Is(database, "temp") &&
        Is(a, "sqlite_temp_master")) {
      return SQLITE_OK;
    }
  }
  switch (action) {
    case SQLITE_READ:
      if (Is(a, "GN_USUAR") && Is(b, "CLA_USUA")) return SQLITE_IGNORE;
      // Rows of a company table only through the session's view of it.
      if (!inner && Is(database, "main") && IsCompany(a)) {
        return Deny(QStringLiteral("La tabla %1 se lee solo dentro de las empresas del usuario.")
                        .arg(QString::fromUtf8(a)));
      }
      return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      return AuthorizeWrite(access, action, a, database, inner);
    case SQLITE_FUNCTION:
      if ((Is(b, kSqliteScopeWriter) && !inner) || Is(b, "load_extension") ||
          Is(b, "fts3_tokenizer")) {
        return Deny(QStringLiteral("No se permite la función %1.").arg(QString::fromUtf8(b)));
      }
      return SQLITE_OK;
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
      return Deny(QStringLiteral("No se permite abrir otras bases de datos."));
    case SQLITE_PRAGMA:
      return Deny(QStringLiteral("No se permite PRAGMA."));
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
      return Deny(QStringLiteral("El servidor controla las transacciones."));
    default:
      // Schema changes, ANALYZE, REINDEX and anything newer.
      return Deny(QStringLiteral("No se permite cambiar la estructura de la base de datos."));
  }
}

}  // namespace

QString TakeSqliteGuardRefusal() { return std::exchange(refusal, QString()); }

void SetSqliteGuard(sqlite3* handle, const ClientAccess* access) {
  if (!handle) return;
  if (!access) sqlite3_set_authorizer(handle, nullptr, nullptr);
  sqlite3_exec(handle, access && access->readOnly ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0",
               nullptr, nullptr, nullptr);
  if (access) sqlite3_set_authorizer(handle, Authorize, const_cast<ClientAccess*>(access));
}

}  // namespace server
