/*
 * Names and groups the field types and maps them to and from the smaller set of wire types.
 * Several field types share one wire type, so a type sent and read back can come out different:
 * ftWord goes out as Integer and returns as ftInteger, ftDate returns as ftDateTime.
 */
#include "platform/data/FieldType.h"

namespace data {

// The switch has no default, so a compiler that checks enum switches can report a type added
// without a name; the return after it covers values outside the enum.
QString FieldTypeName(TFieldType type) {
  switch (type) {
    case ftUnknown:
      return QStringLiteral("Unknown");
    case ftString:
      return QStringLiteral("String");
    case ftFixedChar:
      return QStringLiteral("FixedChar");
    case ftWideString:
      return QStringLiteral("WideString");
    case ftSmallint:
      return QStringLiteral("Smallint");
    case ftInteger:
      return QStringLiteral("Integer");
    case ftLargeint:
      return QStringLiteral("Largeint");
    case ftWord:
      return QStringLiteral("Word");
    case ftLongWord:
      return QStringLiteral("LongWord");
    case ftShortint:
      return QStringLiteral("Shortint");
    case ftByte:
      return QStringLiteral("Byte");
    case ftFloat:
      return QStringLiteral("Float");
    case ftCurrency:
      return QStringLiteral("Currency");
    case ftSingle:
      return QStringLiteral("Single");
    case ftDate:
      return QStringLiteral("Date");
    case ftTime:
      return QStringLiteral("Time");
    case ftDateTime:
      return QStringLiteral("DateTime");
    case ftBoolean:
      return QStringLiteral("Boolean");
    case ftMemo:
      return QStringLiteral("Memo");
    case ftBlob:
      return QStringLiteral("Blob");
    case ftGraphic:
      return QStringLiteral("Graphic");
  }
  return QStringLiteral("Unknown");
}

bool IsTextType(TFieldType type) {
  return type == ftString || type == ftFixedChar || type == ftWideString || type == ftMemo;
}

bool IsIntegerType(TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftWord:
    case ftLongWord:
    case ftShortint:
    case ftByte:
      return true;
    default:
      return false;
  }
}

// Boolean and the date types do not count as numbers here.
bool IsNumericType(TFieldType type) {
  return IsIntegerType(type) || type == ftFloat || type == ftCurrency || type == ftSingle;
}

bool IsDateType(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

bool IsBinaryType(TFieldType type) { return type == ftBlob || type == ftGraphic; }

// Each integer type goes to a wire type wide enough for its whole range. The unsigned types
// therefore move up one size: a Word of 65535 does not fit 16 signed bits and travels as Integer,
// and a LongWord travels as LargeInt.
protocol::FieldType ToWireType(TFieldType type) {
  using W = protocol::FieldType;
  switch (type) {
    case ftString:
    case ftWideString:
      return W::String;
    case ftFixedChar:
      return W::FixedChar;
    case ftSmallint:
    case ftShortint:
    case ftByte:
      return W::SmallInt;
    case ftInteger:
    case ftWord:
      return W::Integer;
    case ftLargeint:
    case ftLongWord:
      return W::LargeInt;
    case ftFloat:
    case ftCurrency:
    case ftSingle:
      return W::Float;
    case ftDate:
    case ftTime:
    case ftDateTime:
      return W::DateTime;
    case ftBoolean:
      return W::Boolean;
    case ftMemo:
      return W::Memo;
    case ftBlob:
      return W::Blob;
    case ftGraphic:
      return W::Graphic;
    case ftUnknown:
      break;
  }
  return W::Unknown;
}

// Each wire type gives one representative field type, so currency, single, wide string, unsigned
// and date-only or time-only columns lose that distinction. A caller that needs it must keep the
// original type itself.
TFieldType FromWireType(protocol::FieldType type) {
  using W = protocol::FieldType;
  switch (type) {
    case W::String:
      return ftString;
    case W::FixedChar:
      return ftFixedChar;
    case W::SmallInt:
      return ftSmallint;
    case W::Integer:
      return ftInteger;
    case W::LargeInt:
      return ftLargeint;
    case W::Float:
      return ftFloat;
    case W::DateTime:
      return ftDateTime;
    case W::Boolean:
      return ftBoolean;
    case W::Memo:
      return ftMemo;
    case W::Blob:
      return ftBlob;
    case W::Graphic:
      return ftGraphic;
    case W::Unknown:
      break;
  }
  return ftUnknown;
}

}  // namespace data
