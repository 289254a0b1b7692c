#pragma once
// One prepared statement of a connection: bind wire values by position, run it, read its
// rows as wire values. Each engine's dialect makes its own kind.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "protocol/FieldType.h"
#include "protocol/Messages.h"

namespace server {

class SqlStatement {
 public:
  virtual ~SqlStatement() = default;

  // Binds `value` (a wire value) to the marker at `index` (from 0), converted for a column
  // of `type` (Unknown: by the value's kind). rtl::EConvertError when it does not convert.
  virtual void Bind(int index, const QVariant& value, protocol::FieldType type) = 0;
  // Runs the statement with the values bound (again, when run before); rtl::EDatabaseError
  // with the engine's text when the engine refuses it.
  virtual void Execute() = 0;
  // Rows changed by the last run of a statement that writes.
  virtual int Affected() const = 0;
  // How many values the engine takes for the statement: its own count of parameter slots,
  // whatever markers the text uses (a numbered marker counts up to its number, a name
  // written twice is one slot). A slot left without a value would read as NULL.
  virtual int ParameterCount() const = 0;
  // Whether the statement only reads.
  virtual bool ReadOnly() const = 0;
  // The result columns: upper-case names, and types and sizes from the engine (Unknown for
  // an expression).
  virtual QList<protocol::Column> Columns() const = 0;
  // Reads the next row of the last run into `row`, one value per column converted for
  // `kinds`; false after the last row. rtl::EDatabaseError on an engine failure.
  virtual bool Next(QVariantList& row, const QList<protocol::FieldType>& kinds) = 0;
};

}  // namespace server
