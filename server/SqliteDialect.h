#pragma once
// SQLite: one file, date-times as ISO-8601 text, types from the declared column types,
// CHR() as the other engines have it.

#include "server/SqlDialect.h"

namespace server {

class SqliteDialect : public SqlDialect {
 public:
  // The dialect for the database file `path` (created when missing).
  explicit SqliteDialect(QString path);

  QString EngineCode() const override;
  rtl::SqlEngine Lexing() const override { return rtl::SqlEngine::Sqlite; }
  QString DatabaseName() const override;
  QString ServerName() const override;
  QSqlDatabase Open(const QString& connectionName) const override;
  QStringList CreateTable(const TableDef& table) const override;
  QStringList AddColumn(const QString& table, const ColumnDef& column) const override;
  // Statements of SQLite's own interface on the connection's handle: no copy of every
  // row into QtSql's cache on the way.
  std::unique_ptr<SqlStatement> Prepare(QSqlDatabase& db, const QString& text) const override;
  QVariant BindValue(const QVariant& value, protocol::FieldType type) const override;
  void Begin(QSqlDatabase& db) const override;
  void Commit(QSqlDatabase& db) const override;
  void Rollback(QSqlDatabase& db) const override;
  void SetClientGuard(QSqlDatabase& db, const ClientAccess* access) const override;
  // The connection's company views, filtered to `companies` (server/SqliteCompanyScope.h).
  void ScopeCompanies(QSqlDatabase& db, QSqlDatabase& owner,
                      const QList<int>& companies) const override;

  // The type and text size a declared column type stands for ("CHAR(8)" is FixedChar
  // of 8); Unknown for an empty or unknown declaration.
  static protocol::FieldType DeclaredType(const QString& declared, int* size = nullptr);
  // The declared type written for a catalogue column.
  static QString TypeName(const ColumnDef& column);

  const QString& Path() const { return path_; }

 private:
  QString path_;
};

}  // namespace server
