/*
 * Brings a database up to date by running the steps of Migrations() that it has not recorded yet.
 * MigrateSchema first creates SCHEMA_VERSION and reads the highest version in it, then runs each
 * later migration in its own transaction, sending the dialect's SQL through the Executor. The
 * version row is written in the same transaction as the steps, so the recorded number and the
 * tables move together.
 */
#include "server/SchemaMigrations.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "server/Executor.h"
#include "server/Schema.h"

namespace server {

namespace {

TableDef VersionTable() {
  TableDef table;
  table.name = QStringLiteral("SCHEMA_VERSION");
  table.comment = QStringLiteral("Migraciones aplicadas al esquema");
  table.columns = {ColumnDef{QStringLiteral("VERSION"), protocol::FieldType::Integer, 0, true},
                   ColumnDef{QStringLiteral("DESCRIPTION"), protocol::FieldType::String, 200},
                   ColumnDef{QStringLiteral("APPLIED"), protocol::FieldType::DateTime}};
  table.key = {QStringLiteral("VERSION")};
  return table;
}

int RecordedVersion(Executor& executor) {
  const protocol::RowSet rows =
      executor.Select(QStringLiteral("SELECT MAX(VERSION) AS VERSION FROM SCHEMA_VERSION"));
  // MAX over an empty table still answers one row, holding null, so a newly made SCHEMA_VERSION
  // counts as version 0.
  if (rows.rows.isEmpty() || rows.rows[0][0].typeId() == QMetaType::Nullptr) return 0;
  return rows.rows[0][0].toInt();
}

// Whether `table` already has `column`: a database made while a column still belonged to
// the table's first definition has it before the migration that adds it.
bool HasColumn(Executor& executor, const QString& table, const QString& column) {
  // The condition lets no row through, but the answer still describes the table's columns.
  const protocol::RowSet none = executor.Select(
      QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(executor.Dialect().Quote(table)));
  for (const protocol::Column& c : none.columns)
    if (c.name.compare(column, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

int SchemaVersion(Executor& executor) {
  try {
    return RecordedVersion(executor);
  } catch (const rtl::EDatabaseError&) {
    return 0;  // no SCHEMA_VERSION table yet
  }
}

int MigrateSchema(Executor& executor) {
  const SqlDialect& dialect = executor.Dialect();
  {
    Transaction transaction(executor);
    for (const QString& statement : dialect.CreateTable(VersionTable())) executor.Exec(statement);
    transaction.Commit();
  }
  int version = RecordedVersion(executor);
  for (const Migration& migration : Migrations()) {
    // The list must be in rising order: a database at 2 skips 1 and 2 and runs 3, then 4, while a
    // lower number placed after 4 would be skipped.
    if (migration.version <= version) continue;
    Transaction transaction(executor);
    // Another process may have applied it meanwhile.
    if (RecordedVersion(executor) >= migration.version) continue;
    for (const MigrationStep& step : migration.steps) {
      switch (step.kind) {
        case MigrationStep::Kind::CreateTable:
          for (const QString& statement : dialect.CreateTable(step.table)) executor.Exec(statement);
          break;
        case MigrationStep::Kind::AddColumn:
          // This break leaves only the switch: the later steps still run and the migration is
          // recorded as applied.
          if (HasColumn(executor, step.table.name, step.column.name)) break;
          for (const QString& statement : dialect.AddColumn(step.table.name, step.column))
            executor.Exec(statement);
          break;
        case MigrationStep::Kind::CreateIndex:
          executor.Exec(dialect.CreateIndex(step.index));
          break;
        case MigrationStep::Kind::InsertRows: {
          // One ? is written per column and the values are bound by position, so each row must
          // follow the order of insertColumns.
          QStringList names, markers;
          for (const QString& column : step.insertColumns) {
            names.append(dialect.Quote(column));
            markers.append(QStringLiteral("?"));
          }
          const QString statement =
              QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(dialect.Quote(step.table.name), names.join(QStringLiteral(", ")),
                       markers.join(QStringLiteral(", ")));
          for (const QVariantList& row : step.rows) executor.Exec(statement, row);
          break;
        }
      }
    }
    // Comes after the steps and before the commit: a step that throws never gets here, so a failed
    // migration leaves no version row.
    executor.Exec(
        QStringLiteral(
            "INSERT INTO SCHEMA_VERSION (VERSION, DESCRIPTION, APPLIED) VALUES (?, ?, ?)"),
        {migration.version, migration.description, QVariant::fromValue(rtl::Now())});
    transaction.Commit();
    version = migration.version;
  }
  return version;
}

}  // namespace server
