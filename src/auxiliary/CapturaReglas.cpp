/*
 * Holds the lookup's decisions as functions without state, so each result depends on the arguments
 * alone. The first ones prepare the statement, titles, date format and version label;
 * BusquedaConvertible then decides whether a search text is acceptable, and CoincideBusqueda
 * whether a value matches it.
 */
#include "src/auxiliary/CapturaReglas.h"

#include "platform/kit/QbeCriteria.h"
#include "platform/rtl/DateConversions.h"
#include "platform/rtl/NumberConversions.h"

namespace auxiliary {

bool ConsultaTieneCondicion(const QStringList& query) {
  // Joined with line breaks so that words on neighbouring lines stay apart and a "--" comment ends
  // with its line.
  return kit::HasWhereClause(query.join(u'\n'));
}

QString CondicionVacia(bool tieneCondicion) {
  return tieneCondicion ? QStringLiteral(" AND 1=0") : QStringLiteral(" WHERE 1=0");
}

bool TitulosValidos(int titulos, int columnas) { return titulos == 0 || titulos == columnas; }

QString FormatoFechaCaptura(const QString& formato) {
  return formato.trimmed().isEmpty() ? QStringLiteral("dd/MM/yyyy") : formato;
}

QString TextoVersion(rtl::TDateTime ahora) {
  int anio = 0, mes = 0, dia = 0;
  rtl::DecodeDate(ahora, anio, mes, dia);
  // The short year is padded to two digits: 2005 gives "Versión 05.0 2005".
  return QStringLiteral("Versión %1.0 %2").arg(anio % 100, 2, 10, QChar(u'0')).arg(anio);
}

bool BusquedaConvertible(const QString& texto, data::TFieldType tipo,
                         const rtl::TFormatSettings& formato) {
  if (data::IsTextType(tipo)) return true;
  // Tested before the general numeric case, so "1.5" is refused for integer columns.
  if (data::IsIntegerType(tipo)) {
    qint64 entero = 0;
    return rtl::TryStrToInt64(texto, entero);
  }
  if (data::IsNumericType(tipo)) {
    double numero = 0;
    return rtl::TryStrToFloat(texto, numero, formato);
  }
  if (data::IsDateType(tipo)) {
    rtl::TDateTime fecha;
    return rtl::TryStrToDateTime(texto, fecha, formato);
  }
  if (tipo == data::ftBoolean) {
    const QString t = texto.trimmed();
    double numero = 0;
    return t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
           rtl::TryStrToFloat(t, numero, formato);
  }
  return false;
}

bool CoincideBusqueda(const QString& valor, const QString& texto) {
  // An empty text would match every value; EdtBusquedaChange returns before asking.
  return valor.startsWith(texto, Qt::CaseInsensitive);
}

}  // namespace auxiliary
