#pragma once
// Field and parameter data types, with the runtime's names, and their link to the wire types.

#include <QString>

#include "protocol/FieldType.h"

namespace data {

enum TFieldType {
  ftUnknown,
  ftString,     // variable-length text
  ftFixedChar,  // fixed-length text
  ftWideString,
  ftSmallint,  // 16-bit integer
  ftInteger,   // 32-bit integer
  ftLargeint,  // 64-bit integer
  ftWord,      // 16-bit unsigned
  ftLongWord,  // 32-bit unsigned
  ftShortint,  // 8-bit signed
  ftByte,      // 8-bit unsigned
  ftFloat,
  ftCurrency,
  ftSingle,
  ftDate,
  ftTime,
  ftDateTime,
  ftBoolean,
  ftMemo,
  ftBlob,
  ftGraphic,
};

enum TFieldKind { fkData, fkCalculated, fkLookup };

// How a field takes part in applying updates (a bit set).
enum TProviderFlag : unsigned { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
using TProviderFlags = unsigned;

// The runtime's name of a type ("String", "Smallint", "DateTime" ...).
QString FieldTypeName(TFieldType type);
// True for the text types (String, FixedChar, WideString, Memo).
bool IsTextType(TFieldType type);
// True for the integer types.
bool IsIntegerType(TFieldType type);
// True for the number types (integers, floats, currency).
bool IsNumericType(TFieldType type);
// True for Date, Time and DateTime.
bool IsDateType(TFieldType type);
// True for Blob and Graphic.
bool IsBinaryType(TFieldType type);

// The wire type of a field type, and back.
protocol::FieldType ToWireType(TFieldType type);
TFieldType FromWireType(protocol::FieldType type);

}  // namespace data
