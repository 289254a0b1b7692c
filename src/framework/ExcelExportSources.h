#pragma once
// The Excel export of the maintenance window (SpBExcelClick) without its widgets: the three
// sources of the rows and the statements they run.
//
// - Standard export: the main dataset as it is loaded goes to the column chooser.
// - Detail export: a detail dataset registered in gExportarConDetalle is reloaded with its
//   entry's statement extended by the main query's WHERE and ORDER BY parts, and goes to the
//   column chooser.
// - Statement export (the window's gStSqlExcel set): the export dataset CdsTmpExpExcel runs
//   gStSqlExcel with the main query's conditions, first with no rows to learn and check its
//   columns (which must all be in the main dataset), then for the rows; payroll-tree level
//   name columns are added when the statement returns level codes. Its errors reach the user
//   as "Error al Exportar a Excel: " + the message.
//
// gStSqlExcel is given back as it was and the main dataset is never changed; the export
// dataset is closed afterwards in every case; the detail dataset keeps its extended statement.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/data/DataSet.h"

namespace data {
class SClientDataSet;
class SDCOMConnection;
}  // namespace data
namespace kit {
class TZDatasetToExportList;
}

namespace framework {

// The main query's WHERE part (from its first WHERE up to its first ORDER BY, or to the end)
// and its ORDER BY part (from the first ORDER BY to the end), both trimmed. Keywords are found
// outside quotes, comments and sub-queries; a statement without WHERE has an empty WHERE part.
struct TPartesConsulta {
  QString where;
  QString orderBy;
};
TPartesConsulta PartesConsulta(const QString& sentencia);

// The detail statement extended for the main query: the WHERE part and then the ORDER BY part
// as two more lines; when the detail statement has a WHERE of its own, the WHERE part's first
// WHERE becomes AND.
QString SentenciaDetalle(const QString& detalle, const QString& principal);

// The statement export's structure pass: `cabeza` + " " + WHERE part + a line break +
// " AND 1=0 " + ORDER BY part. Without a WHERE part the condition is " WHERE 1=0 ".
QString SentenciaEstructura(const QString& cabeza, const TPartesConsulta& partes);
// The data pass: the same without any "AND 1=0" of the WHERE part (letter case and blanks
// ignored); a WHERE part left with no condition goes.
QString SentenciaDatos(const QString& cabeza, const TPartesConsulta& partes);
// `where` with every "AND 1=0" removed.
QString QuitarSinFilas(const QString& where);

// The columns the chooser offers, in field order: (display label, field name) of every
// visible field that is not a plain BLOB and, for the user types "C" and "D", not an audit
// column; with `soloDatos` (the desktop-database export) data fields only.
struct TCampoOfrecido {
  QString etiqueta;
  QString nombre;
};
QList<TCampoOfrecido> CamposOfrecidos(const data::TDataSet& dataset, const QString& tipoUsuario,
                                      bool soloDatos);

// What one Excel export needs of its window.
struct TContextoExcel {
  data::SClientDataSet* principal = nullptr;      // the main dataset
  kit::TZDatasetToExportList* detalles = nullptr;  // gExportarConDetalle (may be null)
  data::SClientDataSet* exportacion = nullptr;    // CdsTmpExpExcel
  QString codProg;                                 // the export dataset takes its name
  // The choice among the sources ("Exportar a Excel"): the chosen index, negative when
  // cancelled (TFrmCliAncestro::InputOptionSelect).
  std::function<int(const QStringList& opciones)> elegirFuente;
  // The column chooser on a dataset, then the export (PStGn_CamposExp).
  std::function<void(data::TDataSet&)> elegirColumnas;
  // The export dataset's computed-field handler when it returns all seven level codes.
  data::TDataSet::Event calcularNiveles;
};

// ExpExcelOnCalcFields: the assigned payroll-tree module (ArbolNomina.h) fills the level
// columns of `dataset`'s row from its node RMT_NIVE in company `empresa`; without a module,
// "El DataModule del Árbol de Nómina no ha sido asignado. Valide por favor.".
void LlenarNivelesExportacion(data::SDCOMConnection* conexion, data::TDataSet& dataset,
                              int empresa);

// SpBExcelClick. `sqlExcel` is the window's gStSqlExcel, given back as it was.
void ExportarExcel(QString& sqlExcel, const TContextoExcel& contexto);

}  // namespace framework
