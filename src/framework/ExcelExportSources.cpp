/*
 * Picks the rows for an Excel export and hands a loaded dataset to the column chooser.
 * ExportarExcel asks for a source when detail datasets are registered; a detail source or a blank
 * statement goes straight to the chooser, anything else through ExportarSentencia. That runs the
 * statement twice on the export dataset: once with 1=0 to learn the columns, which PrepararCampos
 * turns into declared fields, then for the rows. The main query's text, split by PartesConsulta,
 * supplies conditions and order, and its parameters are copied again after each change of
 * statement.
 */
#include "src/framework/ExcelExportSources.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <optional>

#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "platform/kit/QbeCriteria.h"
#include "platform/kit/ScopeGuards.h"
#include "platform/kit/ZDatasetToExportList.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/ArbolNomina.h"

namespace framework {

namespace {

constexpr int kNiveles = 7;

[[noreturn]] void Falla(const char* mensaje) { throw rtl::Exception(QString::fromUtf8(mensaje)); }

QString CodNivel(int n) { return QStringLiteral("COD_NIV") + QString::number(n); }

// The detail export: the entry's dataset reloaded for the rows the main query selects.
data::SClientDataSet* CargarDetalle(kit::TZDatasetToExport& entrada,
                                    data::SClientDataSet& principal) {
  data::SClientDataSet* detalle = entrada.DataSet();
  if (!detalle) Falla("Debe establecer un dataset de detalle válido para exportar.");
  detalle->Close();
  detalle->SetCommandText(entrada.SQL());
  entrada.Preparar();
  // The text is read back from the dataset, so anything Preparar changed in it is kept.
  detalle->SetCommandText(SentenciaDetalle(detalle->CommandText(), principal.CommandText()));
  for (int i = 0; i < detalle->Params().Count(); ++i) {
    data::TParam& p = detalle->Params()[i];
    // The main query's WHERE part brings its parameters along, so they take type and value from
    // there by name; a parameter the main query lacks keeps what it had.
    if (const data::TParam* m = principal.Params().FindParam(p.Name())) {
      p.SetDataType(m->DataType());
      p.SetValue(m->Value());
    }
  }
  detalle->Open();
  return detalle;
}

// The export dataset's fields after the structure pass: the statement's columns as persistent
// fields, the level name columns, and labels and formats taken from the main dataset.
void PrepararCampos(const TContextoExcel& c) {
  data::SClientDataSet& exp = *c.exportacion;
  struct Columna {
    QString nombre;
    data::TFieldType tipo;
    int tamano;
  };
  // The columns are copied out while the dataset is open, because it is closed before they are
  // declared again as its own fields.
  QList<Columna> columnas;
  for (int i = 0; i < exp.FieldCount(); ++i) {
    const data::TField* f = exp.Fields(i);
    if (f->DataType() == data::ftBlob)
      Falla("La consulta tiene campos Binarios los cuales no pueden ser exportados a MS Excel.\r"
            "Valide por favor.");
    columnas.append({f->FieldName(), f->DataType(), f->Size()});
  }
  exp.Close();
  for (const Columna& col : columnas) exp.AddField(col.nombre, col.tipo, col.tamano);
  int niveles = 0;
  for (int n = 1; n <= kNiveles; ++n) {
    if (!exp.FindField(CodNivel(n))) continue;
    ++niveles;
    const QString nombre = QStringLiteral("DtfNmbNiv") + QString::number(n);
    if (!exp.FindField(nombre)) {
      data::TField* f = exp.AddField(nombre, data::ftString, 90, data::fkCalculated);
      f->SetDisplayLabel(QStringLiteral("Nombre Nivel ") + QString::number(n));
    }
    if (n == kNiveles && !exp.FindField(QStringLiteral("DtfCodNiveles"))) {
      data::TField* f =
          exp.AddField(QStringLiteral("DtfCodNiveles"), data::ftString, 20, data::fkCalculated);
      f->SetDisplayLabel(QStringLiteral("Códigos de Nivel"));
    }
  }
  // Only a full set of seven codes gets the handler. With COD_NIV1 to COD_NIV3 alone, three name
  // columns are added but no handler is set to fill them.
  exp.OnCalcFields = niveles == kNiveles ? c.calcularNiveles : data::TDataSet::Event();
  for (int i = 0; i < exp.FieldCount(); ++i) {
    data::TField* f = exp.Fields(i);
    // The level columns added above are calculated, so they are left out of the match against the
    // main dataset.
    if (f->FieldKind() != data::fkData) continue;
    const data::TField* m = c.principal->FindField(f->FieldName());
    if (!m)
      Falla("La estructura de Dataset de exportación no es igual al Dataset principal. Valide "
            "por favor.");
    f->SetDisplayLabel(m->DisplayLabel());
    f->SetVisible(m->Visible());
    if (f->DataType() == data::ftFloat || f->DataType() == data::ftCurrency ||
        f->DataType() == data::ftSingle) {
      // A blank format in the main dataset leaves the export field's own format in place.
      if (!m->DisplayFormat().trimmed().isEmpty()) f->SetDisplayFormat(m->DisplayFormat());
      f->SetCurrency(m->Currency());
    }
  }
}

// The main dataset's parameters by position: a date as a date-time, any other value as it is.
void CopiarParametros(const data::SClientDataSet& principal, data::SClientDataSet& exp) {
  // Stops at the shorter list: with three parameters in the main query and two in the export
  // statement, the first two are copied.
  for (int i = 0; i < exp.Params().Count() && i < principal.Params().Count(); ++i) {
    const data::TParam& m = principal.Params()[i];
    data::TParam& p = exp.Params()[i];
    if (m.DataType() == data::ftDate || m.DataType() == data::ftDateTime)
      p.SetAsDateTime(m.AsDateTime());
    else
      p.SetValue(m.Value());
  }
}

void ExportarSentencia(const QString& cabeza, const TContextoExcel& c) {
  data::SClientDataSet& exp = *c.exportacion;
  const TPartesConsulta partes = PartesConsulta(c.principal->CommandText());
  {
    kit::TWaitCursor espera;
    exp.Close();
    exp.setObjectName(c.codProg);
    // The dataset may have served an earlier export, so its handler, fields and definitions are
    // cleared before the new statement opens; old columns would otherwise stay among the new ones.
    exp.OnCalcFields = {};
    exp.ClearFields();
    exp.FieldDefs().Clear();
    exp.SetCommandText(SentenciaEstructura(cabeza, partes));
    CopiarParametros(*c.principal, exp);
    exp.Open();
    PrepararCampos(c);
  }
  {
    kit::TWaitCursor espera;
    // PrepararCampos left the dataset closed with its fields declared, so this open loads the rows
    // into those fields.
    exp.SetCommandText(SentenciaDatos(cabeza, partes));
    CopiarParametros(*c.principal, exp);
    exp.Open();
  }
  if (exp.IsEmpty()) Falla("No se han encontrado registros para exportar.");
  // The user picks the columns under the ordinary cursor; the Excel component shows its own
  // while it writes.
  c.elegirColumnas(exp);
}

}  // namespace

TPartesConsulta PartesConsulta(const QString& sentencia) {
  TPartesConsulta partes;
  const int where = kit::FindSqlKeyword(sentencia, QStringLiteral("WHERE"));
  const int orden = kit::FindSqlKeyword(sentencia, QStringLiteral("ORDER BY"));
  if (where >= 0) {
    // Without ORDER BY, orden is -1 and the part runs to the end. "SELECT * FROM T WHERE A=1 ORDER
    // BY B" gives "WHERE A=1" and "ORDER BY B".
    const int fin = orden > where ? orden : int(sentencia.size());
    partes.where = sentencia.mid(where, fin - where).trimmed();
  }
  if (orden >= 0) partes.orderBy = sentencia.mid(orden).trimmed();
  return partes;
}

QString SentenciaDetalle(const QString& detalle, const QString& principal) {
  TPartesConsulta partes = PartesConsulta(principal);
  // mid(5) drops the word WHERE and keeps the blank after it: "WHERE A=1" becomes "AND A=1".
  if (kit::HasWhereClause(detalle) && !partes.where.isEmpty())
    partes.where = QStringLiteral("AND") + partes.where.mid(5);
  return detalle + u'\n' + partes.where + u'\n' + partes.orderBy;
}

QString QuitarSinFilas(const QString& where) {
  // The pattern needs the AND, so "WHERE A=2 AND 1 = 0" becomes "WHERE A=2", while a condition
  // that starts "WHERE 1=0" stays as it is.
  static const QRegularExpression kSinFilas(QStringLiteral("\\bAND\\s+1\\s*=\\s*0\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
  QString resto = QString(where).remove(kSinFilas).trimmed();
  return resto.compare(QStringLiteral("WHERE"), Qt::CaseInsensitive) == 0 ? QString() : resto;
}

QString SentenciaEstructura(const QString& cabeza, const TPartesConsulta& partes) {
  if (partes.where.isEmpty())
    return cabeza + QStringLiteral(" \n WHERE 1=0 ") + partes.orderBy;
  return cabeza + u' ' + partes.where + QStringLiteral("\n AND 1=0 ") + partes.orderBy;
}

QString SentenciaDatos(const QString& cabeza, const TPartesConsulta& partes) {
  return cabeza + u' ' + QuitarSinFilas(partes.where) + u'\n' + partes.orderBy;
}

QList<TCampoOfrecido> CamposOfrecidos(const data::TDataSet& dataset, const QString& tipoUsuario,
                                      bool soloDatos) {
  const bool sinAuditoria = tipoUsuario == u"C" || tipoUsuario == u"D";
  QList<TCampoOfrecido> campos;
  for (int i = 0; i < dataset.FieldCount(); ++i) {
    const data::TField* f = dataset.Fields(i);
    if (!f->Visible() || f->DataType() == data::ftBlob) continue;
    if (soloDatos && f->FieldKind() != data::fkData) continue;
    if (sinAuditoria && data::IsAuditColumn(f->FieldName())) continue;
    campos.append({f->DisplayLabel(), f->FieldName()});
  }
  return campos;
}

void LlenarNivelesExportacion(data::SDCOMConnection* conexion, data::TDataSet& dataset,
                              int empresa) {
  TArbolNomina* arbol = ArbolNomina();
  if (!arbol) Falla("El DataModule del Árbol de Nómina no ha sido asignado. Valide por favor.");
  arbol->LlenarNiveles(conexion, dataset,
                       dataset.FieldByName(QStringLiteral("RMT_NIVE"))->AsInteger(), empresa);
}

void ExportarExcel(QString& sqlExcel, const TContextoExcel& c) {
  const QString guardado = sqlExcel;
  // The detail path clears sqlExcel; the guard restores it on every way out, errors and cancel
  // included.
  const auto restaurar = qScopeGuard([&] { sqlExcel = guardado; });
  data::SClientDataSet* fuente = c.principal;
  QString cabeza = sqlExcel;
  if (c.detalles && c.detalles->Count() > 0 && c.principal) {
    const int k = c.elegirFuente(c.detalles->Titulos({QStringLiteral("Exportación estándar")}, 1));
    if (k < 0) return;
    // Choice 0 is the standard export, so choice 2 is Items(1). Clearing cabeza sends a detail
    // export directly to the chooser, even when the window has a statement.
    if (k > 0) {
      fuente = CargarDetalle(c.detalles->Items(k - 1), *c.principal);
      sqlExcel.clear();
      cabeza.clear();
    }
  }
  if (!fuente) Falla("Debe establecer un dataset válido para exportar.");
  // Applies to a statement export as well: the main dataset must be open with rows, though the
  // exported rows come from the export dataset.
  if (!fuente->Active() || fuente->IsEmpty()) Falla("No ha seleccionado registros para Exportar.");
  if (cabeza.trimmed().isEmpty()) {
    c.elegirColumnas(*fuente);
    return;
  }
  const auto cerrar = qScopeGuard([&] { c.exportacion->Close(); });
  try {
    // EAbort is caught first so that a cancel travels up unchanged instead of becoming an export
    // error message.
    ExportarSentencia(cabeza, c);
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw rtl::Exception(QStringLiteral("Error al Exportar a Excel: ") + rtl::MessageOf(e));
  }
}

}  // namespace framework
