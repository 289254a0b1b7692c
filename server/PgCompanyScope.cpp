/*
 * Keeps, by connection name, the backend process and the companies last written for it, and writes
 * the scope row only when those change. RememberPgBackend has to run whenever a connection is
 * opened: it replaces the entry of an earlier connection of that name, whose process and scope no
 * longer hold. ScopePgCompanies then relies on that entry. The mutex guards the shared hash only
 * and is not held while a query runs.
 */
#include "server/PgCompanyScope.h"

#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

#include "platform/rtl/Exceptions.h"
#include "server/SqlDialect.h"

namespace server {

namespace {

struct Backend {
  int pid = 0;
  std::optional<QString> scope;  // the companies last written for it ("{0,1,2}")
};

// The backends of the open connections, by connection name.
QMutex backendsMutex;
QHash<QString, Backend> backends;

[[noreturn]] void Fail(const QSqlQuery& query) {
  throw rtl::EDatabaseError(
      QStringLiteral("Error de la base de datos: %1").arg(EngineError(query.lastError())));
}

int BackendPid(QSqlDatabase& db) {
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("SELECT pg_backend_pid()")) || !query.next()) Fail(query);
  return query.value(0).toInt();
}

}  // namespace

QStringList PgScopeObjects() {
  return {QStringLiteral("CREATE UNLOGGED TABLE IF NOT EXISTS zentia_alcance (pid integer PRIMARY "
                         "KEY, empresas smallint[] NOT NULL)")};
}

// A backend without a row gets the empty array, which no company equals, so it reaches no rows at
// all.
QString PgScopeCondition() {
  return QStringLiteral(
      "cod_empr = ANY (COALESCE((SELECT empresas FROM zentia_alcance WHERE pid = "
      "pg_backend_pid()), CAST('{}' AS smallint[])))");
}

// The order matters: the revoke takes back whatever wider rights the role was given before, then
// reading alone is granted.
QStringList PgScopeGrants(const QString& role) {
  return {QStringLiteral("REVOKE ALL ON zentia_alcance FROM PUBLIC, %1").arg(role),
          QStringLiteral("GRANT SELECT ON zentia_alcance TO %1").arg(role)};
}

void RememberPgBackend(QSqlDatabase& db) {
  const int pid = BackendPid(db);
  QMutexLocker lock(&backendsMutex);
  // No scope is recorded, because the table may still hold the row of an ended process that had
  // the same number; the first scoping therefore always writes.
  backends.insert(db.connectionName(), Backend{pid, std::nullopt});
}

void ScopePgCompanies(QSqlDatabase& db, QSqlDatabase& owner, const QList<int>& companies) {
  // Sorted and without duplicates, equal sets give equal text: 2, 0, 2, 1 becomes "{0,1,2}", which
  // the comparison below can match.
  QList<int> sorted = companies;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  QStringList numbers;
  for (int company : sorted) numbers << QString::number(company);
  const QString scope = u'{' + numbers.join(u',') + u'}';
  Backend backend;
  {
    QMutexLocker lock(&backendsMutex);
    backend = backends.value(db.connectionName());
  }
  // Zero means the connection was never recorded, so the engine is asked now.
  if (backend.pid == 0) backend.pid = BackendPid(db);
  if (backend.scope == scope) return;
  QSqlQuery query(owner);
  query.prepare(QStringLiteral(
      "INSERT INTO zentia_alcance (pid, empresas) VALUES (?, CAST(? AS smallint[])) "
      "ON CONFLICT (pid) DO UPDATE SET empresas = EXCLUDED.empresas"));
  query.bindValue(0, backend.pid);
  query.bindValue(1, scope);
  if (!query.exec()) Fail(query);
  // Recorded only after the write succeeded; after a failure the next call writes again.
  backend.scope = scope;
  QMutexLocker lock(&backendsMutex);
  backends.insert(db.connectionName(), backend);
}

}  // namespace server
