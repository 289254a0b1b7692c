#include "server/SqliteCompanyScope.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

#include "platform/rtl/Exceptions.h"
#include "server/BindValues.h"
#include "server/ClientAccess.h"
#include "server/SqlDialect.h"

namespace server {

const char* const kSqliteScopeTable = "zentia_alcance";
const char* const kSqliteScopeWriter = "zentia_escribe";

namespace {

QString Quoted(const QString& name) {
  QString inner = name;
  inner.replace(u'"', QStringLiteral("\"\""));
  return u'"' + inner + u'"';
}

QString InScope(const QString& value) {
  return QStringLiteral("%1 IN (SELECT COD_EMPR FROM temp.%2)")
      .arg(value, QString::fromLatin1(kSqliteScopeTable));
}

// The view and triggers of one company table. The view is kept from being merged into the
// statements that read it (LIMIT with OFFSET), so its company condition filters the rows
// before any condition of the statement sees them. The triggers hand each row's write to
// zentia_escribe, since a trigger may not name main.T itself.
QStringList ObjectsOf(const TableDef& table) {
  const QString name = Quoted(table.name);
  const QString refusal =
      QStringLiteral(
          "SELECT RAISE(ABORT, 'El registro de %1 es de una empresa a la que el usuario no "
          "tiene acceso.') WHERE NEW.\"COD_EMPR\" IS NULL OR NOT %2;")
          .arg(table.name, InScope(QStringLiteral("NEW.\"COD_EMPR\"")));
  QStringList columns, markers, assignments, newValues, key, oldKey;
  int n = 0;
  for (const ColumnDef& column : table.columns) {
    ++n;
    columns << Quoted(column.name);
    markers << QStringLiteral("?%1").arg(n);
    assignments << QStringLiteral("%1 = ?%2").arg(Quoted(column.name)).arg(n);
    newValues << QStringLiteral("NEW.") + Quoted(column.name);
  }
  for (const QString& column : table.key) {
    key << QStringLiteral("%1 = ?%2").arg(Quoted(column)).arg(n + key.size() + 1);
    oldKey << QStringLiteral("OLD.") + Quoted(column);
  }
  const auto write = [](const QString& sql, const QStringList& values) {
    QString literal = sql;
    literal.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("SELECT %1('%2', %3);")
        .arg(QString::fromLatin1(kSqliteScopeWriter), literal, values.join(QStringLiteral(", ")));
  };
  QStringList statements = {
      QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM main.%1 WHERE %2 LIMIT -1 OFFSET 0")
          .arg(name, InScope(QStringLiteral("\"COD_EMPR\""))),
      QStringLiteral("CREATE TEMP TRIGGER %1 INSTEAD OF INSERT ON %2 BEGIN %3 %4 END")
          .arg(Quoted(table.name + QStringLiteral("_zentia_alta")), name, refusal,
               write(QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                         .arg(name, columns.join(QStringLiteral(", ")),
                              markers.join(QStringLiteral(", "))),
                     newValues))};
  if (key.isEmpty()) return statements;  // rows without a key are only added
  QStringList deleteKey;
  for (int i = 0; i < table.key.size(); ++i)
    deleteKey << QStringLiteral("%1 = ?%2").arg(Quoted(table.key[i])).arg(i + 1);
  statements << QStringLiteral("CREATE TEMP TRIGGER %1 INSTEAD OF UPDATE ON %2 BEGIN %3 %4 END")
                    .arg(Quoted(table.name + QStringLiteral("_zentia_cambio")), name, refusal,
                         write(QStringLiteral("UPDATE main.%1 SET %2 WHERE %3")
                                   .arg(name, assignments.join(QStringLiteral(", ")),
                                        key.join(QStringLiteral(" AND "))),
                               newValues + oldKey))
             << QStringLiteral("CREATE TEMP TRIGGER %1 INSTEAD OF DELETE ON %2 BEGIN %3 END")
                    .arg(Quoted(table.name + QStringLiteral("_zentia_baja")), name,
                         write(QStringLiteral("DELETE FROM main.%1 WHERE %2")
                                   .arg(name, deleteKey.join(QStringLiteral(" AND "))),
                               oldKey));
  return statements;
}

thread_local int scopeWriting = 0;

// zentia_escribe(sql, values...): runs one of the scope triggers' statements on the
// connection with the values bound; the rows it changed.
void ScopeWriter(sqlite3_context* context, int argc, sqlite3_value** argv) {
  sqlite3* db = sqlite3_context_db_handle(context);
  if (argc < 1 || sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
    sqlite3_result_error(context, "zentia_escribe: falta la sentencia", -1);
    return;
  }
  ++scopeWriting;
  const auto done = qScopeGuard([] { --scopeWriting; });
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                         sqlite3_value_bytes(argv[0]), &statement, nullptr) != SQLITE_OK) {
    sqlite3_result_error(context, sqlite3_errmsg(db), -1);
    return;
  }
  const auto finalize = qScopeGuard([&] { sqlite3_finalize(statement); });
  for (int i = 1; i < argc; ++i) sqlite3_bind_value(statement, i, argv[i]);
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) {
    sqlite3_result_error(context, sqlite3_errmsg(db), -1);
    sqlite3_result_error_code(context, sqlite3_errcode(db));
    return;
  }
  sqlite3_result_int(context, sqlite3_changes(db));
}

// The companies now in the connection's scope table ("1,2"), or null when it has none yet.
std::optional<QString> CurrentScope(QSqlDatabase& db) {
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("SELECT group_concat(COD_EMPR, ',') FROM "
                                 "(SELECT COD_EMPR FROM temp.%1 ORDER BY COD_EMPR)")
                      .arg(QString::fromLatin1(kSqliteScopeTable)))) {
    return std::nullopt;
  }
  return query.next() ? query.value(0).toString() : QString();
}

}  // namespace

bool InScopeWrite() { return scopeWriting > 0; }

void RegisterScopeWriter(sqlite3* handle) {
  sqlite3_create_function_v2(handle, kSqliteScopeWriter, -1, SQLITE_UTF8, nullptr, ScopeWriter, nullptr, nullptr, nullptr);
}

QStringList SqliteScopeObjects(const QList<TableDef>& tables) {
  QStringList statements = {QStringLiteral("CREATE TEMP TABLE %1 (COD_EMPR INTEGER PRIMARY KEY)")
                                .arg(QString::fromLatin1(kSqliteScopeTable))};
  for (const TableDef& table : tables) {
    if (IsCompanyTable(table)) statements << ObjectsOf(table);
  }
  return statements;
}

void ScopeSqliteCompanies(QSqlDatabase& db, const QList<int>& companies) {
  QList<int> sorted = companies;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  QStringList wanted;
  for (int company : sorted) wanted << QString::number(company);
  const std::optional<QString> current = CurrentScope(db);
  if (current && *current == wanted.join(u',')) return;
  QStringList statements;
  if (!current) statements = SqliteScopeObjects(Catalog::Current().Tables());
  statements << QStringLiteral("DELETE FROM temp.%1").arg(QString::fromLatin1(kSqliteScopeTable));
  if (!wanted.isEmpty()) {
    statements << QStringLiteral("INSERT INTO temp.%1 (COD_EMPR) VALUES (%2)")
                      .arg(QString::fromLatin1(kSqliteScopeTable), wanted.join(QStringLiteral("), (")));
  }
  for (const QString& statement : statements) ExecOrFail(db, statement);
}

}  // namespace server
