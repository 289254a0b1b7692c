/*
 * Classifies a QVariant into a small set of kinds and converts it to text, numbers, booleans and
 * dates by that kind. KindOf folds Qt's many type ids into one Kind, and the conversions switch on
 * it instead of on the ids. The numeric conversions share NumberOf, which yields an Extended or
 * raises a cast error; callers then add their own range check or rounding. Failures go through
 * CastError and OverflowError, which name the source type by VarTypeAsText and the target by the
 * text the caller passes. Overloads without settings forward to those with them, using
 * FormatSettings().
 */
#include "platform/rtl/Variants.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <limits>

#include "platform/rtl/DateConversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/NumberConversions.h"

namespace rtl {
namespace {

// What a variant holds, as the conversions see it.
enum class Kind {
  Empty,
  Null,
  Boolean,
  Signed,
  Unsigned,
  Double,
  Single,
  Date,
  String,
  Array,
  Other
};

// Validity is tested before the switch, so that an invalid variant, whose type id matches no case
// here, is not taken for Other. The integer widths collapse into Signed and Unsigned because a
// 64-bit read holds any of them.
Kind KindOf(const QVariant& value) {
  if (!value.isValid()) return Kind::Empty;
  const int id = value.typeId();
  switch (id) {
    case QMetaType::Nullptr:
      return Kind::Null;
    case QMetaType::Bool:
      return Kind::Boolean;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong:
      return Kind::Signed;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      return Kind::Unsigned;
    case QMetaType::Double:
      return Kind::Double;
    case QMetaType::Float:
      return Kind::Single;
    case QMetaType::QString:
    case QMetaType::QChar:
      return Kind::String;
    case QMetaType::QVariantList:
      return Kind::Array;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
      return Kind::Date;
    default:
      // TDateTime is not a built-in Qt type, so its id is found at run time and cannot be a case
      // label. A type not named in this switch, such as QByteArray, ends as Other.
      return id == qMetaTypeId<TDateTime>() ? Kind::Date : Kind::Other;
  }
}

// Expects a variant that KindOf calls Date. For an unrelated type, value<TDateTime>() would give a
// default TDateTime with no error, so callers check the kind first.
TDateTime DateValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QDate:
      return FromQDate(value.toDate());
    case QMetaType::QDateTime:
      return FromQDateTime(value.toDateTime());
    default:
      return value.value<TDateTime>();
  }
}

// Being [[noreturn]], it can end a function that returns a value, as in NumberOf and VarToStr. The
// two-argument arg() fills both places in one pass, so a percent mark inside a type name is not
// expanded again.
[[noreturn]] void CastError(const QVariant& value, const char* target) {
  throw EVariantTypeCastError(
      QStringLiteral("No se puede convertir una variante de tipo (%1) en tipo (%2)")
          .arg(VarTypeAsText(value), QLatin1String(target)));
}

// For a value of a convertible type that lies outside the target's range; CastError covers types
// and texts that have no conversion at all.
[[noreturn]] void OverflowError(const QVariant& value, const char* target) {
  throw EVariantError(
      QStringLiteral("Desbordamiento al convertir una variante de tipo (%1) en tipo (%2)")
          .arg(VarTypeAsText(value), QLatin1String(target)));
}

// The variant as a number, for the conversion to `target`.
Extended NumberOf(const QVariant& value, const char* target, const TFormatSettings& settings) {
  // Null, arrays and other types leave the switch and reach the cast error below it. `target`
  // serves only the error text and does not change the result.
  switch (KindOf(value)) {
    case Kind::Empty:
      return 0;
    case Kind::Boolean:
      // This also reaches VarToInt and VarToDateTime, where True gives -1 and a day count of -1.
      return value.toBool() ? -1 : 0;
    case Kind::Signed:
      return static_cast<Extended>(value.toLongLong());
    case Kind::Unsigned:
      return static_cast<Extended>(value.toULongLong());
    case Kind::Double:
      return value.toDouble();
    case Kind::Single:
      return value.toFloat();
    case Kind::Date:
      return DateValue(value).Days();
    case Kind::String: {
      Extended result = 0;
      if (!TryStrToFloat(value.toString(), result, settings)) CastError(value, target);
      return result;
    }
    case Kind::Null:
    case Kind::Array:
    case Kind::Other:
      break;
  }
  CastError(value, target);
}

// `number` rounded half to even into an int.
int RoundToInt(Extended number, const QVariant& value) {
  // nearbyint follows the current rounding mode, which by default sends halves to the even
  // neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  const Extended rounded = std::nearbyint(number);
  // The range is tested after rounding, so 2147483647.4 fits, while 2147483647.5 rounds to
  // 2147483648 and overflows. The test is a negated "in range" so that NaN, which compares false,
  // raises too; casting such values to int would be undefined behaviour.
  if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max())) {
    OverflowError(value, "Integer");
  }
  return static_cast<int>(rounded);
}

}  // namespace

QVariant Unassigned() { return QVariant(); }
QVariant Null() { return QVariant::fromValue(nullptr); }

bool VarIsEmpty(const QVariant& value) { return !value.isValid(); }
bool VarIsNull(const QVariant& value) { return value.typeId() == QMetaType::Nullptr; }
bool VarIsClear(const QVariant& value) { return !value.isValid(); }
bool VarIsEmptyOrNull(const QVariant& value) { return VarIsEmpty(value) || VarIsNull(value); }

bool VarIsArray(const QVariant& value) { return value.typeId() == QMetaType::QVariantList; }
QVariant VarArrayOf(const QVariantList& values) { return QVariant(values); }

int VarArrayLowBound(const QVariant& value) {
  if (!VarIsArray(value)) throw EVariantError(QStringLiteral("La variante no es una matriz"));
  return 0;
}

int VarArrayHighBound(const QVariant& value) {
  if (!VarIsArray(value)) throw EVariantError(QStringLiteral("La variante no es una matriz"));
  // An empty array gives -1, below the low bound, so a loop from low to high runs zero times.
  return static_cast<int>(value.toList().size()) - 1;
}

bool VarIsStr(const QVariant& value) { return KindOf(value) == Kind::String; }

// Looks at the held type, not at whether a conversion would succeed: a variant holding the text
// "12" is not numeric here, though VarToInt accepts it.
bool VarIsNumeric(const QVariant& value) {
  switch (KindOf(value)) {
    case Kind::Boolean:
    case Kind::Signed:
    case Kind::Unsigned:
    case Kind::Double:
    case Kind::Single:
      return true;
    default:
      return false;
  }
}

// Compares exact types, without the folding KindOf does: a variant holding a qlonglong does not
// match QMetaType::Int.
bool VarIsType(const QVariant& value, QMetaType type) { return value.metaType() == type; }

bool VarIsType(const QVariant& value, std::initializer_list<QMetaType> types) {
  for (const QMetaType& type : types) {
    if (VarIsType(value, type)) return true;
  }
  return false;
}

// Unlike KindOf, it keeps the integer widths apart, so an int reads "Integer" and a qlonglong
// "Int64". CastError and OverflowError call it while building their message, so it must not raise
// through them itself.
QString VarTypeAsText(const QVariant& value) {
  if (!value.isValid()) return QStringLiteral("Empty");
  switch (value.typeId()) {
    case QMetaType::Nullptr:
      return QStringLiteral("Null");
    case QMetaType::Bool:
      return QStringLiteral("Boolean");
    case QMetaType::Int:
      return QStringLiteral("Integer");
    case QMetaType::Short:
      return QStringLiteral("Smallint");
    case QMetaType::SChar:
    case QMetaType::Char:
      return QStringLiteral("ShortInt");
    case QMetaType::UChar:
      return QStringLiteral("Byte");
    case QMetaType::UShort:
      return QStringLiteral("Word");
    case QMetaType::UInt:
      return QStringLiteral("LongWord");
    case QMetaType::Long:
    case QMetaType::LongLong:
      return QStringLiteral("Int64");
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      return QStringLiteral("UInt64");
    case QMetaType::Double:
      return QStringLiteral("Double");
    case QMetaType::Float:
      return QStringLiteral("Single");
    case QMetaType::QString:
    case QMetaType::QChar:
      return QStringLiteral("String");
    case QMetaType::QVariantList:
      return QStringLiteral("Array Variant");
    default:
      // The date types are left to KindOf, so QDate, QDateTime and TDateTime share one name; other
      // types show Qt's own type name.
      if (KindOf(value) == Kind::Date) return QStringLiteral("Date");
      return QString::fromLatin1(value.metaType().name());
  }
}

QString VarToStr(const QVariant& value) { return VarToStr(value, FormatSettings()); }

QString VarToStr(const QVariant& value, const TFormatSettings& settings) {
  switch (KindOf(value)) {
    case Kind::Empty:
    case Kind::Null:
      return QString();
    case Kind::Boolean:
      return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Signed:
      return QString::number(value.toLongLong());
    case Kind::Unsigned:
      return QString::number(value.toULongLong());
    case Kind::Double:
      return FloatToStr(value.toDouble(), settings);
    case Kind::Single:
      // A single holds about seven digits; more would show its binary noise.
      return FloatToStrF(value.toFloat(), ffGeneral, 7, 0, settings);
    case Kind::Date:
      return DateTimeToStr(DateValue(value), settings);
    case Kind::String:
      return value.toString();
    case Kind::Array:
      break;
    case Kind::Other:
      // canConvert only tells that a conversion between the two types exists; it does not look at
      // the value. A type without one goes on to the cast error.
      if (value.canConvert<QString>()) return value.toString();
      break;
  }
  CastError(value, "String");
}

QString VarToStrDef(const QVariant& value, const QString& defaultValue) {
  return VarToStrDef(value, defaultValue, FormatSettings());
}

QString VarToStrDef(const QVariant& value, const QString& defaultValue,
                    const TFormatSettings& settings) {
  // Unassigned does not take the default: it goes on to VarToStr and comes back as an empty
  // string. An array still raises the cast error.
  return VarIsNull(value) ? defaultValue : VarToStr(value, settings);
}

double VarToDouble(const QVariant& value) { return VarToDouble(value, FormatSettings()); }

double VarToDouble(const QVariant& value, const TFormatSettings& settings) {
  const Extended number = NumberOf(value, "Double", settings);
  // Infinity is above the largest double, so it raises too, while NaN compares false and is
  // returned as it is.
  if (std::fabs(number) > std::numeric_limits<double>::max()) OverflowError(value, "Double");
  return static_cast<double>(number);
}

Extended VarToExtended(const QVariant& value) { return VarToExtended(value, FormatSettings()); }

Extended VarToExtended(const QVariant& value, const TFormatSettings& settings) {
  // There is no range check here, unlike in VarToDouble, and errors name the target as "Double" as
  // well.
  return NumberOf(value, "Double", settings);
}

int VarToInt(const QVariant& value) { return VarToInt(value, FormatSettings()); }

int VarToInt(const QVariant& value, const TFormatSettings& settings) {
  // Integers are checked and cast directly, without the detour through Extended and rounding. For
  // example, 3000000000 held as a qlonglong is above 2147483647 and raises the overflow error.
  switch (KindOf(value)) {
    case Kind::Signed: {
      const qint64 number = value.toLongLong();
      if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        OverflowError(value, "Integer");
      }
      return static_cast<int>(number);
    }
    case Kind::Unsigned: {
      const quint64 number = value.toULongLong();
      if (number > static_cast<quint64>(std::numeric_limits<int>::max())) {
        OverflowError(value, "Integer");
      }
      return static_cast<int>(number);
    }
    case Kind::String: {
      int result = 0;
      // Text that TryStrToInt refuses is tried again as a floating-point number, so a fraction
      // gets rounded. Text that is no number either raises a cast error naming "Integer".
      if (TryStrToInt(value.toString(), result)) return result;
      return RoundToInt(NumberOf(value, "Integer", settings), value);
    }
    default:
      return RoundToInt(NumberOf(value, "Integer", settings), value);
  }
}

bool VarToBool(const QVariant& value) { return VarToBool(value, FormatSettings()); }

bool VarToBool(const QVariant& value, const TFormatSettings& settings) {
  switch (KindOf(value)) {
    case Kind::Empty:
      return false;
    case Kind::Boolean:
      return value.toBool();
    case Kind::String: {
      const QString text = value.toString();
      // NumberOf raises on text that is not a number, so the two words must be caught first. The
      // whole text has to match, without trimming.
      if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
      if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
      return NumberOf(value, "Boolean", settings) != 0;
    }
    default:
      return NumberOf(value, "Boolean", settings) != 0;
  }
}

TDateTime VarToDateTime(const QVariant& value) { return VarToDateTime(value, FormatSettings()); }

TDateTime VarToDateTime(const QVariant& value, const TFormatSettings& settings) {
  switch (KindOf(value)) {
    case Kind::Date:
      return DateValue(value);
    case Kind::String: {
      TDateTime result;
      // Unlike VarToInt, this makes no second try as a plain number: text that is not read as a
      // date raises the cast error.
      if (!TryStrToDateTime(value.toString(), result, settings)) CastError(value, "Date");
      return result;
    }
    default: {
      // Unassigned becomes day count 0 and 1.5 a day and a half, while Null and arrays raise in
      // NumberOf.
      const Extended days = NumberOf(value, "Date", settings);
      if (std::fabs(days) > std::numeric_limits<double>::max()) OverflowError(value, "Date");
      return TDateTime(static_cast<double>(days));
    }
  }
}

}  // namespace rtl
