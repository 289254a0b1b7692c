#pragma once
// The lookup window's rules that need no widgets: how its statement is opened empty, the
// check of the column titles, the version label, and the search as you type (which texts a
// column's type accepts and which values they find).

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/data/FieldType.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

namespace auxiliary {

// Whether the statement (its lines) has a condition of its own: a WHERE outside quotes,
// comments and sub-queries (kit::HasWhereClause).
bool ConsultaTieneCondicion(const QStringList& query);

// The condition that opens the statement without rows: " AND 1=0" after a condition of its
// own, else " WHERE 1=0".
QString CondicionVacia(bool tieneCondicion);

// The message for column titles that do not match the query's columns.
inline constexpr const char* kErrorTitulos = "[Error en TITULOS][Falta definicion de titulos]";

// Whether `titulos` column titles can label a query of `columnas` columns: no titles at all
// (the column names stay), or exactly one per column.
bool TitulosValidos(int titulos, int columnas);

// The short date format the query by example works with: `formato`, or "dd/MM/yyyy" when it
// is blank.
QString FormatoFechaCaptura(const QString& formato);

// The version label for the moment `ahora`: "Versión " + two-digit year + ".0 " + year
// ("Versión 26.0 2026").
QString TextoVersion(rtl::TDateTime ahora);

// Whether `texto` converts to a value of a column of type `tipo`: any text for text columns,
// a whole number for the integer types, a number for the others, a date (and time) in the
// format settings for date columns, True/False or a number for booleans. Binary columns
// take nothing.
bool BusquedaConvertible(const QString& texto, data::TFieldType tipo,
                         const rtl::TFormatSettings& formato);

// Whether the value `valor` (a column's text) is found by the search text `texto`: it
// starts with it, letter case ignored.
bool CoincideBusqueda(const QString& valor, const QString& texto);

}  // namespace auxiliary
