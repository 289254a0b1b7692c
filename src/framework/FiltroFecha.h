#pragma once
// The audit-date filter as text and values: the keys a date box takes, the range of days
// (start at midnight to the day after the end, exclusive), the parameterised clause and sort
// over ACT_HORA, and the main dataset's parameter values kept across a new command text.
// The dates and the company reach the server as typed parameters, never as text. Nothing here
// needs a widget.

#include <QChar>
#include <QHash>
#include <QString>
#include <QVariant>

#include "platform/data/FieldType.h"
#include "platform/rtl/DateTime.h"

namespace data {
class TParams;
}

namespace framework {

inline constexpr const char* kFechaNoValidaSalida = "Formato de Fecha no Válido";
inline constexpr const char* kFechaNoValidaAplicar = "Formato de Fecha no válido";
inline constexpr const char* kFechasInconsistentes =
    "Fechas de Auditoria inconsistentes: La fecha inicial no puede ser mayor a la final";

// Whether a date box takes the typed character `c`: codes 7, 8 (backspace), 9 (tab) and 13
// (enter), the digits and the date separator `separador`.
bool TeclaFechaAceptada(QChar c, QChar separador);

// The date typed in `texto` in the short date format in use; false when it is none.
bool LeerFechaFiltro(const QString& texto, rtl::TDateTime& fecha);

// The end of the range for the days `inicio` to `fin`: midnight of the day after `fin`.
// rtl::Exception kFechasInconsistentes when `inicio` is after `fin`.
rtl::TDateTime FinRangoAuditoria(rtl::TDateTime inicio, rtl::TDateTime fin);

// "WHERE [A.]COD_EMPR = :P_COD_EMPR AND [A.]ACT_HORA >= :PDT_ACT_HORA_INIC AND
// [A.]ACT_HORA < :PDT_ACT_HORA_FINA" and "ORDER BY [A.]ACT_HORA" for the alias `alias`.
QString ClausulaFiltroFecha(const QString& alias);
QString OrdenFiltroFecha(const QString& alias);

// A parameter's value kept while the command text changes, and the variant type it is given
// back as (QMetaType::UnknownType: as it was).
struct TValorParametro {
  QVariant VAL_PARA;
  int TIP_DATO = QMetaType::UnknownType;
  data::TFieldType tipo = data::ftUnknown;
};

// The variant type a parameter of `tipo` is given back as: texts as strings, small integers,
// integers and booleans as themselves, floats, dates, times and date-times as doubles; any
// other as it was.
int TipoRestauracion(data::TFieldType tipo);

// Every parameter's value and type, by name (upper-cased).
QHash<QString, TValorParametro> GuardarParametros(const data::TParams& parametros);

// Gives every parameter of `parametros` whose name was kept its kept value, converted to the
// kept type (and the kept data type when it has none yet).
void RestaurarParametros(data::TParams& parametros,
                         const QHash<QString, TValorParametro>& guardados);

}  // namespace framework
