#pragma once
// PostgreSQL through QtSql's QPSQL driver: connection parameters from a
// "postgresql://user[:password]@[host][:port]/dbname?host=/socket/dir" address, upper-case
// result names, date-times as timestamp, typed dates read in the server's date order.

#include <QString>

#include "server/SqlDialect.h"

namespace server {

class PostgresDialect : public SqlDialect {
 public:
  // The dialect for the address `url`; rtl::EDatabaseError when it is not a usable
  // PostgreSQL address. The password comes from the address or else from PGPASSWORD.
  explicit PostgresDialect(const QString& url);

  QString EngineCode() const override;
  rtl::SqlEngine Lexing() const override { return rtl::SqlEngine::Postgres; }
  QString DatabaseName() const override;
  QString ServerName() const override;
  // Opens a connection in the server's date order, with numbers read as doubles.
  QSqlDatabase Open(const QString& connectionName) const override;
  // Every setting back to its default, then the date order, time zone and message level of
  // Open and the statement time limit, in one round trip.
  void BeginRequest(QSqlDatabase& db, int statementTimeoutSeconds) const override;
  QStringList CreateTable(const TableDef& table) const override;
  // The name folded to lower case, as the engine keeps unquoted names, and quoted.
  QString Quote(const QString& name) const override;
  QStringList ServerObjects() const override;
  // Adding the company column to a table scopes it to the session's companies, as creating
  // the table with it does.
  QStringList AddColumn(const QString& table, const ColumnDef& column) const override;
  // Prepares `text`, refused first when the client guard is on for `db` and the statement
  // is not plain reading or writing of rows.
  std::unique_ptr<SqlStatement> Prepare(QSqlDatabase& db, const QString& text) const override;
  QVariant BindValue(const QVariant& value, protocol::FieldType type) const override;
  // Result columns typed by the engine's own column types.
  QList<protocol::Column> Columns(const QSqlQuery& query) const override;
  QVariant ReadValue(const QVariant& raw, protocol::FieldType type) const override;
  void Begin(QSqlDatabase& db) const override;
  void Commit(QSqlDatabase& db) const override;
  // A transaction in which the engine refuses every write.
  void BeginReadOnly(QSqlDatabase& db) const override;
  void EndReadOnly(QSqlDatabase& db) const override;
  void Rollback(QSqlDatabase& db) const override;
  void SetClientGuard(QSqlDatabase& db, const ClientAccess* access) const override;

  // The declared type written for a catalogue column.
  static QString TypeName(const ColumnDef& column);
  // Why a client statement is refused under the guard; empty when it may run.
  static QString GuardRefusal(const QString& statement);

  // The date order `SET DateStyle` takes for a server short date format ("dd/mm/yyyy" is
  // "ISO, DMY").
  static QString DateStyleFor(const QString& shortDateFormat);
  void SetShortDateFormat(const QString& shortDateFormat) override;
  // Writes the connection's companies into the scope table the row policies of the company
  // tables read (server/PgCompanyScope.h), through `owner`.
  void ScopeCompanies(QSqlDatabase& db, QSqlDatabase& owner,
                      const QList<int>& companies) const override;
  // Whether `table` keeps each company's rows apart under row policies: every table with
  // COD_EMPR but the companies and the users' companies.
  static bool CompanyTable(const TableDef& table);
  QString Role() const override;
  QStringList GrantRows(const QString& role) const override;

 private:
  // The row policies that keep each company's rows of `table` apart.
  QStringList CompanyPolicies(const QString& table) const;

  QString host_;
  int port_ = -1;
  QString user_;
  QString password_;
  QString database_;
  QString options_;  // other libpq parameters of the address
  QString dateStyle_ = QStringLiteral("ISO, DMY");
};

}  // namespace server
