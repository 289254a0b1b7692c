#pragma once
// Dataset helpers: re-running a parameterised query only when its values changed, the WHERE
// clause of a statement, replacing a query's ORDER BY, the dataset of a second form
// instance and a grid column by field name.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "platform/data/DataSet.h"
#include "platform/data/SClientDataSet.h"
#include "platform/data/SQuery.h"

namespace services {

// Leaves `dataset` open on its first row with `values` as its parameters, in the order of
// its parameters. It is re-queried (closed, the values assigned by each parameter's declared
// type, opened) when it is closed or when any value differs from its parameter's current
// value; an empty array or an Unassigned or Null value always re-queries, and such a value
// leaves its parameter as it was. An input parameter still null stops with
// "No se ha asignado el parámetro <position> de la consulta <name>" and the dataset stays
// closed; more values than parameters stop with a message saying so.
void ReConsultar(data::SClientDataSet& dataset, const QVariantList& values);
void ReConsultar(data::SQuery& dataset, const QVariantList& values);
// The same; `pBoForzar` re-queries whatever the values.
void ReConsultar(data::SClientDataSet& dataset, const QVariantList& values, bool pBoForzar);
void ReConsultar(data::SQuery& dataset, const QVariantList& values, bool pBoForzar);

// The WHERE clause of the dataset's command text, as written: from the first "WHERE" (any
// letter case) to the end, or to just before the first "ORDER BY" after it (else the first
// "GROUP BY" after it). "" without a WHERE. Keywords count as the SQL lexer reads them
// (rtl::SqlTokens): outside quotes, comments and parentheses.
QString SentenciaWhere(const data::SClientDataSet& pQry);

// Closes the query, drops the ORDER BY of its SQL text (from the first "ORDER BY", any
// letter case, outside quotes, comments and parentheses), appends a line " ORDER BY " + `pStFiltro` unless that is blank, and opens it.
void VerOrden(data::SQuery& pQuery, const QString& pStFiltro);

// The dataset to use: when the name of `pDataset`'s owner has an underscore (a second
// instance of a form or data module), the dataset of the same name inside the component of
// the owner's name among `aplicacion`'s direct children; otherwise, or when there is no
// such component or dataset, `pDataset` itself.
data::TDataSet* BuscarDataset(data::TDataSet* pDataset, const QObject* aplicacion);

// The index of the first of a grid's columns, given as their field names in column order,
// whose field name is `NomCampo` (letter case counts); -1 when none is.
int NumeroColumna(const QStringList& Grilla, const QString& NomCampo);

}  // namespace services
