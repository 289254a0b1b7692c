#pragma once
// Column and parameter types as both ends name them.

#include <QString>

namespace protocol {

enum class FieldType : int {
  Unknown = 0,
  String = 1,     // variable-length text
  FixedChar = 2,  // fixed-length text (blank-padded by the engine)
  SmallInt = 3,   // 16-bit integer
  Integer = 4,    // 32-bit integer
  LargeInt = 5,   // 64-bit integer
  Float = 6,      // double precision
  DateTime = 7,   // rtl::TDateTime
  Boolean = 8,
  Memo = 9,      // long text
  Blob = 10,     // bytes
  Graphic = 11,  // picture bytes
};

// The type's name, as data packets and messages write it ("String", "SmallInt" ...).
QString FieldTypeName(FieldType type);
// The type of a name written by FieldTypeName; Unknown for any other text.
FieldType FieldTypeFromName(const QString& name);

}  // namespace protocol
