#pragma once
// The window's query tools as text: a saved query (.kqb) turned into the WHERE clause and
// ORDER BY of the main statement, and the splice of a new WHERE clause into the base query
// (the main statement as the last company change left it), which the saved queries and the
// audit-date filter share. Nothing here needs a widget.
//
// The splice, for a new clause "WHERE <company condition> AND ..." and the company code n:
//   base without WHERE         the clause after the FROM list, before the base's clauses
//   WHERE that begins with     the base's conditions are replaced by the clause
//   the company condition
//   WHERE with the company     the conditions before it stay and the clause continues
//   condition as a later term  them; what follows the company condition is dropped
//   (after ANDs, no OR)
//   any other WHERE            the base's conditions stay, as one term, and " AND " and the
//                              clause's conditions follow
// The company condition is "COD_EMPR = n" (alias-qualified when the main table has one),
// found as a term outside parentheses whatever the blanks ("COD_EMPR =3" too). The base's
// clauses after its WHERE (GROUP BY, HAVING, ORDER BY, LIMIT, UNION ...) stay; a new ORDER BY
// takes the place of the base's (kit::JoinStatement).

#include <QString>

#include "platform/kit/KqbFile.h"

namespace data {
class TDataSet;
}

namespace framework {

// The condition of the [SQL] line `columna`=`valor` for the main dataset `maestro`, whose
// main table has the alias `alias` (kit::KqbCondition); empty for a date mask or an empty
// value. The column must name a data field of `maestro`, bare or qualified by a name
// ("D.COD_EMPL"): the dataset's field-not-found error otherwise. A value the rules refuse
// raises rtl::EConvertError.
QString CondicionConsultaGuardada(const QString& columna, const QString& valor,
                                  const QString& alias, const data::TDataSet& maestro);

// The WHERE clause of `consulta`: "WHERE " + the company condition of `empresa` (a whole
// number, rtl::EConvertError otherwise), then " AND " + the first condition and " and " +
// every further one, in the file's order.
QString ClausulaConsultaGuardada(const kit::KqbQuery& consulta, const QString& alias,
                                 const QString& empresa, const data::TDataSet& maestro);

// "ORDER BY A ASC,B DESC" for the sort keys of `consulta` (each a data field of `maestro`, the
// field-not-found error otherwise); empty when it has none.
QString OrdenConsultaGuardada(const kit::KqbQuery& consulta, const data::TDataSet& maestro);

// `base` with `clausula` ("WHERE " + the company condition of `empresa` + ...) spliced in as
// the header says, and `orden` ("ORDER BY ...", or empty) as its sort.
QString EmpalmarConsulta(const QString& base, const QString& empresa, const QString& alias,
                         const QString& clausula, const QString& orden);

// The statement a saved query runs: its clause and sort spliced into `base`.
QString SentenciaConsultaGuardada(const QString& base, const kit::KqbQuery& consulta,
                                  const QString& alias, const QString& empresa,
                                  const data::TDataSet& maestro);

}  // namespace framework
