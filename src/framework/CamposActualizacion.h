#pragma once
// The group update's column list and its new values: the columns offered (one per data field
// of the main dataset but the company and audit columns), each typed value checked against
// its field before anything is sent, the set clause of the update statement, and the
// FIELD=VALUE text the one-row-at-a-time update carries.
//
// Type letters: "S" text, "N" number, "D" date or date-time, "" any other type (a value typed
// for such a column is refused: no rule writes it).

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace data {
class TDataSet;
class TField;
}  // namespace data

namespace framework {

// One column of the list: name, display label, type letter, value (empty when built).
struct TArregloCampos {
  QString lStNombCampo;
  QString lStDescCampo;
  QString lStTipoCampo;
  QString lStValoCampo;
};
using TListaCampos = QList<TArregloCampos>;

// The type letter of a field.
QString TipoCampoGrupo(const data::TField& field);

// Fills `lista` with one entry per field of `dataset`, in field order, but calculated and
// lookup fields and COD_EMPR, ACT_USUA, ACT_HORA, ACT_ESTA, ADJ_GUID, CAS_CONT (names
// compared upper-cased). `lista` is emptied first.
void PLsGn_GenerarEstructura(const data::TDataSet& dataset, TListaCampos& lista);
// Empties the list.
void PLsGn_LiberarEstructura(TListaCampos& lista);

// A new value typed for one column (the grid row's CAMPO, TIPO and VALOR, trimmed).
struct TAsignacion {
  QString campo, tipo, valor;
};

// The value of `a` as its field takes it, checked against the field of `dataset` it names:
// a whole or decimal number for "N" (an optional sign, digits, one decimal separator, "."
// or ","; no decimals for an integer field, and within the field's range) as a double or
// qint64; a date (with time or without, in the short date format in use) for "D" as a
// TDateTime; the text for "S", no longer than the field. Raises rtl::EConvertError with a
// message that names the column's label and the value: a value that is not a number or
// not a date, out of range or too long, a column of no writable type, or a field the
// dataset does not have.
QVariant ValorValidado(const data::TDataSet& dataset, const TAsignacion& a);

// The set clause and the values it binds. Rows in order: ", " between them (the first
// begins with "set "), then " " + CAMPO + " = " and by type letter: "S" the text in single
// quotes with its quotes doubled; "N" the number as checked (with "." as its separator);
// "D" the parameter :PDT_<CAMPO>, whose date goes in `valores` (a date travels typed, as
// the engine stores it); when the statement already uses that name (`ocupados`, the main
// query's parameters, letter case aside) it takes a suffix "_1", "_2" ..., so that the new
// value never binds to a condition of the where part. Every value is checked first
// (ValorValidado): a bad one raises before any text is made. Empty when `asignaciones` is.
struct TClausulaSet {
  QString texto;
  QHash<QString, QVariant> valores;
};
TClausulaSet ClausulaSet(const data::TDataSet& dataset, const QList<TAsignacion>& asignaciones,
                         const QStringList& ocupados = {});

// The accepted changes as one text of FIELD=VALUE items joined by "," (a value holding a
// comma, a blank or a quote is quoted, as comma texts are), and back: each pair's field is
// the text before its first "=", trimmed, and its value the text after it, whole.
QString UnirCambios(const QList<TAsignacion>& asignaciones);
QList<QPair<QString, QString>> SepararCambios(const QString& texto);

}  // namespace framework
