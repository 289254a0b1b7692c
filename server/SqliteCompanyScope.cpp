#include "server/SqliteCompanyScope.h"

#include <QHash>
#include <QMutex>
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

QString InSqliteScope(const QString& value) {
  return QStringLiteral("%1 IN (SELECT COD_EMPR FROM temp.%2)")
      .arg(value, QString::fromLatin1(kSqliteScopeTable));
}

QString ScopeRefusal(const QString& table) {
  return QStringLiteral("El registro de %1 es de una empresa a la que el usuario no tiene acceso.")
      .arg(table);
}

namespace {

QString Quoted(const QString& name) {
  QString inner = name;
  inner.replace(u'"', QStringLiteral("\"\""));
  return u'"' + inner + u'"';
}

// The view and triggers of one company table. SQLite merges the view into the statement that
// reads it with the company condition ahead of the statement's own, so an index on COD_EMPR
// still serves the statement and no condition of it sees a row of another company (the
// hostile suite checks an expression that fails on such a row). The triggers hand each row's
// write to zentia_escribe, since a trigger may not name main.T itself.
QStringList ObjectsOf(const TableDef& table) {
  const QString name = Quoted(table.name);
  QString message = ScopeRefusal(table.name);
  message.replace(u'\'', QStringLiteral("''"));
  const QString refusal =
      QStringLiteral("SELECT RAISE(ABORT, '%1') WHERE NEW.\"COD_EMPR\" IS NULL OR NOT %2;")
          .arg(message, InSqliteScope(QStringLiteral("NEW.\"COD_EMPR\"")));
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
      QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS %1 AS SELECT * FROM main.%1 WHERE %2")
          .arg(name, InSqliteScope(QStringLiteral("\"COD_EMPR\""))),
      QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 INSTEAD OF INSERT ON %2 BEGIN %3 %4 END")
          .arg(Quoted(table.name + QStringLiteral("_zentia_alta")), name, refusal,
               write(QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                         .arg(name, columns.join(QStringLiteral(", ")),
                              markers.join(QStringLiteral(", "))),
                     newValues))};
  if (key.isEmpty()) return statements;  // rows without a key are only added
  QStringList deleteKey;
  for (int i = 0; i < table.key.size(); ++i)
    deleteKey << QStringLiteral("%1 = ?%2").arg(Quoted(table.key[i])).arg(i + 1);
  statements << QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 INSTEAD OF UPDATE ON %2 BEGIN %3 %4 END")
                    .arg(Quoted(table.name + QStringLiteral("_zentia_cambio")), name, refusal,
                         write(QStringLiteral("UPDATE main.%1 SET %2 WHERE %3")
                                   .arg(name, assignments.join(QStringLiteral(", ")),
                                        key.join(QStringLiteral(" AND "))),
                               newValues + oldKey))
             << QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 INSTEAD OF DELETE ON %2 BEGIN %3 END")
                    .arg(Quoted(table.name + QStringLiteral("_zentia_baja")), name,
                         write(QStringLiteral("DELETE FROM main.%1 WHERE %2")
                                   .arg(name, deleteKey.join(QStringLiteral(" AND "))),
                               oldKey));
  return statements;
}

thread_local int scopeWriting = 0;

// The statements a connection's triggers have run through zentia_escribe during the statement
// running now, by their text: a group write runs the same keyed statement for every row, and
// preparing it again each time was most of the write's cost. They are prepared with the
// scope writer's pass through the guard and SQLite prepares them again under the same pass
// (a schema change is noticed as they step), so no client guard state is kept in them. They
// are finalized when the statement that fired the triggers ends
// (ReleaseScopeStatements): QtSql closes a connection with sqlite3_close, which refuses one
// whose statements are not finalized.
struct WriterStatements {
  static constexpr int kMax = 64;  // three per company table; more are prepared each time
  QHash<QByteArray, sqlite3_stmt*> byText;

  ~WriterStatements() { Release(); }
  void Release() {
    for (sqlite3_stmt* statement : std::as_const(byText)) sqlite3_finalize(statement);
    byText.clear();
  }
};

// What a connection's scope holds now ("0,1,2"; null before its objects exist) and its
// writer's statements, kept with the connection as the user data of its writing function, so
// it goes when the connection closes and a new connection never inherits it.
struct ScopeState {
  sqlite3* handle;
  std::optional<QString> scope;
  WriterStatements writer;
};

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
  WriterStatements& cache = static_cast<ScopeState*>(sqlite3_user_data(context))->writer;
  const QByteArray text(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                        sqlite3_value_bytes(argv[0]));
  sqlite3_stmt* statement = cache.byText.value(text);
  // A statement stepping now (a write that came back here) is not entered again: that one
  // runs a statement of its own.
  const bool own = !statement || sqlite3_stmt_busy(statement);
  if (own) {
    statement = nullptr;
    if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
      sqlite3_result_error(context, sqlite3_errmsg(db), -1);
      sqlite3_finalize(statement);
      return;
    }
  }
  const bool keep = own && !cache.byText.contains(text) && cache.byText.size() < cache.kMax;
  if (keep) cache.byText.insert(text, statement);
  const auto finish = qScopeGuard([&] {
    if (own && !keep) {
      sqlite3_finalize(statement);
    } else {
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    }
  });
  for (int i = 1; i < argc; ++i) sqlite3_bind_value(statement, i, argv[i]);
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) {
    sqlite3_result_error(context, sqlite3_errmsg(db), -1);
    sqlite3_result_error_code(context, sqlite3_errcode(db));
    return;
  }
  sqlite3_result_int(context, sqlite3_changes(db));
}

}  // namespace

bool InScopeWrite() { return scopeWriting > 0; }

namespace {

QMutex statesMutex;
QHash<sqlite3*, ScopeState*> states;

void DropState(void* data) {
  auto* state = static_cast<ScopeState*>(data);
  {
    QMutexLocker lock(&statesMutex);
    if (states.value(state->handle) == state) states.remove(state->handle);
  }
  delete state;
}

}  // namespace

void RegisterScopeWriter(sqlite3* handle) {
  auto* state = new ScopeState{handle, std::nullopt, {}};
  {
    QMutexLocker lock(&statesMutex);
    states.insert(handle, state);
  }
  sqlite3_create_function_v2(handle, kSqliteScopeWriter, -1, SQLITE_UTF8, state, ScopeWriter,
                             nullptr, nullptr, DropState);
}

void ReleaseScopeStatements(sqlite3* handle) {
  QMutexLocker lock(&statesMutex);
  if (ScopeState* state = states.value(handle)) state->writer.Release();
}

QStringList SqliteScopeObjects(const QList<TableDef>& tables) {
  QStringList statements = {
      QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (COD_EMPR INTEGER PRIMARY KEY)")
          .arg(QString::fromLatin1(kSqliteScopeTable))};
  for (const TableDef& table : tables) {
    if (IsCompanyTable(table)) statements << ObjectsOf(table);
  }
  return statements;
}

void ScopeSqliteCompanies(QSqlDatabase& db, sqlite3* handle, const QList<int>& companies) {
  QList<int> sorted = companies;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  QStringList numbers;
  for (int company : sorted) numbers << QString::number(company);
  const QString wanted = numbers.join(u',');
  ScopeState* state;
  {
    QMutexLocker lock(&statesMutex);
    state = states.value(handle);
  }
  if (!state) throw rtl::EDatabaseError(QStringLiteral("Conexión SQLite sin alcance de empresas."));
  if (state->scope == wanted) return;
  QStringList statements;
  if (!state->scope) statements = SqliteScopeObjects(Catalog::Current().Tables());
  statements << QStringLiteral("DELETE FROM temp.%1").arg(QString::fromLatin1(kSqliteScopeTable));
  if (!numbers.isEmpty()) {
    statements << QStringLiteral("INSERT INTO temp.%1 (COD_EMPR) VALUES (%2)")
                      .arg(QString::fromLatin1(kSqliteScopeTable), numbers.join(QStringLiteral("), (")));
  }
  for (const QString& statement : statements) ExecOrFail(db, statement);
  state->scope = wanted;
}

}  // namespace server
