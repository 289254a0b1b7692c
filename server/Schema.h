#pragma once
// The database schema as code: the migrations that build it, step by step, and the
// catalogue of tables and columns they leave. Statements that name tables or columns
// taken from a request check them here first.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "protocol/FieldType.h"

namespace server {

struct ColumnDef {
  QString name;
  protocol::FieldType type = protocol::FieldType::Unknown;
  int size = 0;  // characters of a text column
  bool notNull = false;
  bool generated = false;  // numbered by the database when left out of an insert
};

struct TableDef {
  QString name;
  QString comment;  // what the table holds
  QList<ColumnDef> columns;
  QStringList key;  // primary key columns
  // The column named `name` (letter case ignored), or null.
  const ColumnDef* FindColumn(const QString& name) const;
};

struct IndexDef {
  QString name;
  QString table;
  QStringList columns;
  bool unique = false;
};

struct MigrationStep {
  enum class Kind { CreateTable, AddColumn, CreateIndex, InsertRows };
  Kind kind = Kind::CreateTable;
  TableDef table;             // CreateTable; for AddColumn and InsertRows only its name
  ColumnDef column;           // AddColumn
  IndexDef index;             // CreateIndex
  QStringList insertColumns;  // InsertRows: the columns given
  QList<QVariantList> rows;   // InsertRows: one value per column each
};

struct Migration {
  int version = 0;
  QString description;
  QList<MigrationStep> steps;
};

// Every migration, in version order.
const QList<Migration>& Migrations();

// The version the last migration leaves.
int LatestSchemaVersion();

// The tables as the migrations leave them.
class Catalog {
 public:
  // The catalogue of every migration.
  static const Catalog& Current();
  // The table named `name` (letter case ignored, surrounding blanks and quotes ignored),
  // or null.
  const TableDef* FindTable(const QString& name) const;
  const QList<TableDef>& Tables() const { return tables_; }

 private:
  QList<TableDef> tables_;
};

}  // namespace server
