#pragma once
// Qt texts and wire columns printed readably in test failures.

#include <QString>
#include <QStringList>
#include <ostream>

#include "protocol/FieldType.h"
#include "protocol/Messages.h"

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '{';
  for (qsizetype i = 0; i < list.size(); ++i)
    *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
  *os << '}';
}

namespace protocol {
// A result column as "NAME Type(size)".
inline void PrintTo(const Column& column, std::ostream* os) {
  *os << column.name.toStdString() << ' ' << FieldTypeName(column.type).toStdString() << '('
      << column.size << ')';
}
}  // namespace protocol
