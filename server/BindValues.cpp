/*
 * Turns variants of mixed type into the integer, double, date-time, text or boolean that a column
 * expects. Each converter branches on the type the variant holds and ends in NotA, which throws,
 * when the type or the text does not fit. Empty text comes back as an invalid variant, or as false
 * from DateTimeOf, so the caller can bind NULL; TextValue alone keeps it as text. NULLs have to be
 * screened with IsNullValue first, because an invalid or nullptr variant falls through to NotA.
 * The functions share no state.
 */
#include "server/BindValues.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <limits>

#include "platform/rtl/DateConversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/IsoDateTime.h"
#include "platform/rtl/Variants.h"
#include "server/SqlDialect.h"

namespace server {

void NotA(const QVariant& value, const char* what) {
  // The two-argument arg() fills both places in one pass, so a value whose own text contains %2 is
  // still quoted intact.
  throw rtl::EConvertError(QStringLiteral("'%1' no es %2")
                               .arg(rtl::VarToStrDef(value, QString()), QString::fromUtf8(what)));
}

bool IsNullValue(const QVariant& value) {
  // A variant holding nullptr is valid, and so is a typed null, so isValid() alone would miss
  // them.
  return !value.isValid() || value.typeId() == QMetaType::Nullptr || value.isNull();
}

bool IsDate(const QVariant& value) {
  // The id of a user type is assigned at run time and cannot be a case label, so the converters
  // test for dates outside their switch labels.
  return value.typeId() == QMetaType::fromType<rtl::TDateTime>().id();
}

QVariant IntegerValue(const QVariant& value, qint64 low, qint64 high) {
  qint64 n = 0;
  switch (value.typeId()) {
    case QMetaType::Bool:
      n = value.toBool() ? 1 : 0;
      break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      n = value.toLongLong();
      break;
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = value.toDouble();
      // Casting a double outside the range of qint64 is undefined, so the limit sits just under
      // its end, about 9.22e18. 3.0 passes as 3; 3.5 differs from its truncation and is refused,
      // as are NaN and infinity.
      if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.2e18) {
        NotA(value, "un valor entero válido");
      }
      n = qint64(d);
      break;
    }
    case QMetaType::QString: {
      const QString text = value.toString().trimmed();
      if (text.isEmpty()) return QVariant();
      bool ok = false;
      // Stricter than the float branch: the text "12.0" is refused although the double 12.0
      // converts. A text too large for 64 bits also fails here.
      n = text.toLongLong(&ok);
      if (!ok) NotA(value, "un valor entero válido");
      break;
    }
    default:
      NotA(value, "un valor entero válido");
  }
  // Checked once for every source type: 40000 passes for Integer but not for SmallInt, which ends
  // at 32767.
  if (n < low || n > high) NotA(value, "un valor entero dentro del rango de la columna");
  return n;
}

QVariant IntegerValue(const QVariant& value, protocol::FieldType type) {
  switch (type) {
    case protocol::FieldType::SmallInt:
      return IntegerValue(value, std::numeric_limits<qint16>::min(),
                          std::numeric_limits<qint16>::max());
    case protocol::FieldType::Integer:
      return IntegerValue(value, std::numeric_limits<qint32>::min(),
                          std::numeric_limits<qint32>::max());
    default:
      return IntegerValue(value, std::numeric_limits<qint64>::min(),
                          std::numeric_limits<qint64>::max());
  }
}

QVariant FloatValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool() ? 1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      return value.toDouble();
    case QMetaType::QString: {
      QString text = value.toString().trimmed();
      if (text.isEmpty()) return QVariant();
      bool ok = false;
      // "1,5" reads as 1.5, but "1.234,5" turns into "1.234.5" and is refused, so thousands
      // separators are not accepted. The error still quotes the untouched value.
      const double d = text.replace(u',', u'.').toDouble(&ok);
      if (!ok) NotA(value, "un valor de punto flotante válido");
      return d;
    }
    default:
      if (IsDate(value)) return value.value<rtl::TDateTime>().Days();
      NotA(value, "un valor de punto flotante válido");
  }
}

bool DateTimeOf(const QVariant& value, rtl::TDateTime& date) {
  if (IsDate(value)) {
    date = value.value<rtl::TDateTime>();
    return true;
  }
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      date = value.toDouble();
      return true;
    case QMetaType::QString: {
      const QString text = value.toString().trimmed();
      // `date` keeps its earlier content here, so a caller must look at the result before using
      // it.
      if (text.isEmpty()) return false;
      // ISO goes first; the format settings only decide texts that are not ISO.
      if (rtl::DecodeIsoDateTime(text, date)) return true;
      if (rtl::TryStrToDateTime(text, date, rtl::TFormatSettings())) return true;
      NotA(value, "una fecha y hora válida");
    }
    default:
      NotA(value, "una fecha y hora válida");
  }
}

QVariant TextValue(const QVariant& value) {
  if (IsDate(value)) return rtl::EncodeIsoDateTime(value.value<rtl::TDateTime>());
  switch (value.typeId()) {
    case QMetaType::QString:
      return value;
    case QMetaType::QByteArray:
      return QString::fromUtf8(value.toByteArray());
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      // 17 significant digits let a double be read back exactly, at the price of 0.1 being written
      // as 0.10000000000000001.
      return QString::number(value.toDouble(), 'g', 17);
    default:
      NotA(value, "un texto válido");
  }
}

QVariant BooleanValue(const QVariant& value) {
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString().trimmed().toUpper();
    if (text.isEmpty()) return QVariant();
    if (text == QLatin1String("S") || text == QLatin1String("T") || text == QLatin1String("TRUE") ||
        text == QLatin1String("1")) {
      return true;
    }
    if (text == QLatin1String("N") || text == QLatin1String("F") ||
        text == QLatin1String("FALSE") || text == QLatin1String("0")) {
      return false;
    }
    NotA(value, "un valor lógico válido");
  }
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  // Text was handled above, so no NULL can come back here. 2 is true, while 0.5 is refused because
  // IntegerValue takes whole numbers only.
  return IntegerValue(value, protocol::FieldType::LargeInt).toLongLong() != 0;
}

void RefuseList(const QVariant& value) {
  if (value.typeId() == QMetaType::QVariantList) {
    throw rtl::EConvertError(QStringLiteral("Un arreglo no puede ser el valor de un parámetro."));
  }
}

void ExecOrFail(QSqlDatabase& db, const QString& statement) {
  QSqlQuery query(db);
  if (!query.exec(statement)) {
    throw rtl::EDatabaseError(
        QStringLiteral("Error de la base de datos: %1").arg(EngineError(query.lastError())));
  }
}

}  // namespace server
