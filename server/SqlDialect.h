#pragma once
// What differs between database engines, behind one class per engine: opening a
// connection, table definitions, how a client's statement is handed to the engine, how
// values are written and read back, transactions, and the guard around client statements.

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

#include "protocol/FieldType.h"
#include "protocol/Messages.h"
#include "server/ClientAccess.h"
#include "server/Schema.h"
#include "server/SqlStatement.h"
#include "server/SqlText.h"

namespace server {

class SqlDialect {
 public:
  virtual ~SqlDialect() = default;

  // The engine code clients receive at login ("SQLITE", "PG").
  virtual QString EngineCode() const = 0;
  // How the engine reads statement texts, for the SQL lexer.
  virtual rtl::SqlEngine Lexing() const = 0;
  // The database name and the database server's name, as clients show them.
  virtual QString DatabaseName() const = 0;
  virtual QString ServerName() const = 0;

  // Opens a connection named `connectionName` for the calling thread, ready to use;
  // rtl::EDatabaseError when it cannot be opened.
  virtual QSqlDatabase Open(const QString& connectionName) const = 0;

  // Statements that create `table` with its key, `index`, or add `column` to `table`.
  virtual QStringList CreateTable(const TableDef& table) const = 0;
  virtual QString CreateIndex(const IndexDef& index) const;
  // The statements that add `column` to an existing table.
  virtual QStringList AddColumn(const QString& table, const ColumnDef& column) const = 0;

  // A table or column name quoted for the engine.
  virtual QString Quote(const QString& name) const;

  // A client's statement as this engine runs it: the "DELETE table WHERE" form completed
  // with FROM, the final ";" dropped, named parameters made positional.
  virtual PositionalStatement Translate(const QString& statement) const;

  // Prepares `text` (already translated) on `db`; rtl::EDatabaseError with the engine's
  // text when the engine refuses it. This base runs statements through QtSql with the
  // hooks below; an engine may give statements of its own.
  virtual std::unique_ptr<SqlStatement> Prepare(QSqlDatabase& db, const QString& text) const;

  // The value to bind for `value` (a wire value) into a parameter or column of `type`
  // (Unknown: by the value's own kind). rtl::EConvertError when it does not convert.
  virtual QVariant BindValue(const QVariant& value, protocol::FieldType type) const = 0;
  // The result columns of an executed QtSql query (upper-case names, types, text sizes).
  virtual QList<protocol::Column> Columns(const QSqlQuery& query) const;
  // A value read through QtSql as the wire carries it, for a column of `type`.
  virtual QVariant ReadValue(const QVariant& raw, protocol::FieldType type) const;
  // Whether the prepared QtSql `query` only reads.
  virtual bool IsReadOnly(const QSqlQuery& query) const;

  // A transaction that writes; rtl::EDatabaseError when it cannot start or end.
  virtual void Begin(QSqlDatabase& db) const = 0;
  virtual void Commit(QSqlDatabase& db) const = 0;
  virtual void Rollback(QSqlDatabase& db) const = 0;
  // Puts the connection's session settings back to the server's own at the start of every
  // request: a client statement may change one (a function called in a write's condition, which
  // commits), and the connection serves the next request, perhaps another user's. Engines
  // that keep the time limit as a setting set `statementTimeoutSeconds` with them (0: none).
  virtual void BeginRequest(QSqlDatabase& db, int statementTimeoutSeconds) const {}

  // A transaction in which the engine itself refuses every write, for a read provider's
  // statement; engines that refuse writes otherwise (SQLite's guard) need none.
  virtual void BeginReadOnly(QSqlDatabase& db) const {}
  virtual void EndReadOnly(QSqlDatabase& db) const {}

  // The role the connections log in as; empty when the engine has no roles.
  virtual QString Role() const { return {}; }
  // Statements, run by the tables' owner after the migrations, that let `role` read and
  // write rows (and nothing else); none when the engine has no roles.
  virtual QStringList GrantRows(const QString& role) const { return {}; }
  // Statements, run by whoever migrates the schema, that create the server's own database
  // objects (functions); none when the engine needs none.
  virtual QStringList ServerObjects() const { return {}; }
  // Reads typed dates in the order of `shortDateFormat` ("dd/mm/yyyy") on connections
  // opened from now on; engines that store dates as text ignore it.
  virtual void SetShortDateFormat(const QString& shortDateFormat) {}

  // Limits what statements on `db` reach of the company tables to the rows of `companies`
  // until the next call. `owner` is the tables' owner's connection of the same thread (or
  // `db` itself when the server works as the owner), for engines whose scope only the owner
  // may write.
  virtual void ScopeCompanies(QSqlDatabase& db, QSqlDatabase& owner,
                              const QList<int>& companies) const = 0;

  // While `access` is given, statements prepared on `db` may do only what it allows
  // (server/ClientAccess.h), may not change the schema, attach files, control transactions
  // or reach the stored password hashes, and reach company tables only within the scope;
  // null ends the guard.
  virtual void SetClientGuard(QSqlDatabase& db, const ClientAccess* access) const = 0;
};

// The dialect of `database` ("sqlite:PATH", "postgresql://user@/dbname?host=/dir");
// rtl::EDatabaseError for an engine this server does not serve.
std::unique_ptr<SqlDialect> CreateDialect(const QString& database);

// The engine's error text of a failed query or connection, for messages.
QString EngineError(const QSqlError& error);

// Opens `db`, made under `connectionName`; when the engine refuses, the connection is removed
// and EDatabaseError "No fue posible abrir la base de datos <database>: <reason>" is raised.
void OpenOrRaise(QSqlDatabase& db, const QString& connectionName, const QString& database);

}  // namespace server
