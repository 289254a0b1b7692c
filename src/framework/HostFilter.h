#pragma once
// The host's filter condition on the first open of the main query: the statement scoped to
// the company with the condition rebuilt for the main table's alias, and the new row filled
// from the condition when that statement finds nothing.
//
// The condition is SQL written by the host on purpose (one text beginning with "AND"); the
// server's rights and read-only providers guard what it can reach. It is only ever placed in
// the WHERE clause of the main statement.

#include <QString>

namespace data {
class TDataSet;
}

namespace framework {

// Takes the next variable = value pair off `pCadena` (updated to the text from the next
// "AND" on). `pBoCade` becomes false at the last pair. The variable comes out upper-cased;
// blanks, "UPPER", "(" and ")" are removed from both, and quotes from the value.
void HallarVariyValor(QString& pCadena, bool& pBoCade, QString& pStValo, QString& pStVari);

// The alias prefix: `alias` + ".", or "" when the main table has no alias.
QString PrefijoAlias(const QString& alias);

// The upper-cased condition cut at each "AND" and rebuilt term by term as " AND " + the term
// with the alias prefix put before its column: the first name in it that is not a function
// call, so UPPER(COLUMN) = UPPER('x') becomes UPPER(A.COLUMN) = UPPER('X') and the
// parentheses stay balanced. A term whose column is already qualified, or that starts with a
// literal, is kept as it is. "AND" counts only as a whole word outside quotes and parentheses;
// empty terms are dropped.
QString CondicionReconstruida(const QString& condicion, const QString& prefijoAlias);

// The statement of the first open: `sentencia` with (" AND " when `tieneWhere`, else
// " WHERE ") + prefix + "COD_EMPR = " + company + " " + the rebuilt condition. The addition
// goes before the statement's own GROUP BY or ORDER BY, so those keep working. A company
// code that is not a whole number raises rtl::EConvertError; a condition that could reach
// past the WHERE clause (unclosed quotes or parentheses, ";", a comment, a clause such as
// ORDER BY or UNION, or an OR, at its top level) raises rtl::Exception
// "La condición de filtro recibida del menú no es válida (...): <condition>".
QString SentenciaFiltroHost(const QString& sentencia, bool tieneWhere, const QString& prefijoAlias,
                            const QString& codigoEmpresa, const QString& condicion);

// Fills the dataset's current (appended) row from the condition as handed over: each pair's
// field gets the value as text for a text field, else as a number. A field the dataset does
// not have raises its field-not-found error; a value that is not a number for a number field
// raises rtl::EConvertError.
void LlenarDesdeCondicion(data::TDataSet& dataset, const QString& condicion);

}  // namespace framework
