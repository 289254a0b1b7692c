#pragma once
// Receives a result as it is read: the columns, then the rows value by value, so that a
// reader can fill compact storage without building rows of QVariants. Null and
// Unassigned both arrive as Null: result rows hold database values only.

#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

#include "protocol/Messages.h"

namespace protocol {

class ValueSink {
 public:
  virtual ~ValueSink() = default;
  // The result's columns; `rows` is the row count when known (-1 otherwise). Read from a
  // message it is at most the values there are, so at most the message's bytes: a sink may
  // reserve room for it.
  virtual void Begin(const QList<protocol::Column>& columns, qint64 rows) = 0;
  virtual void BeginRow() = 0;
  // One value of column `col` of the current row, by its wire kind.
  virtual void Null(int col) = 0;
  virtual void Int(int col, qint64 value) = 0;
  virtual void Double(int col, double value) = 0;
  virtual void Bool(int col, bool value) = 0;
  virtual void DateTime(int col, double days) = 0;
  virtual void Text(int col, const char* utf8, qsizetype size) = 0;
  virtual void Bytes(int col, QByteArrayView value) = 0;
  virtual void EndRow() = 0;
  virtual void End() = 0;
};

}  // namespace protocol
