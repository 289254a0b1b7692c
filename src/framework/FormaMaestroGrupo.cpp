// The maintenance window's column sum and group operations. The statements are built by plain
// functions (GrupoSql.h, CamposActualizacion.h); here they meet the window's datasets, rights,
// questions, cursor and the server's EjecutarSQL.

#include <QScopeGuard>

#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "platform/kit/Application.h"
#include "platform/kit/DBEdit.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZSDBQbe.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatFloat.h"
#include "src/framework/FormaMaestro.h"
#include "src/framework/FrmGnUpdate.h"
#include "src/framework/GrupoSql.h"
#include "src/session/SessionState.h"

namespace framework {

namespace {

// The values of the main dataset's parameters by name, as the wire carries them.
QHash<QString, QVariant> ParametrosDe(const data::SClientDataSet& ds) {
  // The name is the key, so if a parameter name occurs twice, the last value stays.
  QHash<QString, QVariant> valores;
  for (int i = 0; i < ds.Params().Count(); ++i)
    valores.insert(ds.Params()[i].Name(), ds.Params()[i].WireValue());
  return valores;
}

// The title is read at each call, so the boxes show whatever title the application has at that
// moment.
QString Titulo() { return kit::TApplication::Instance().Title(); }

const char* const kSinBorrado = "Usuario No Tiene Permiso De Borrado";
// The accent makes this more than plain ASCII, which is why Permitido converts its text with
// fromUtf8.
const char* const kSinActualizacion = "Usuario No Tiene Permiso De Actualización en Grupo";

// True when the user has the tool's right; otherwise the refusal is shown.
bool Permitido(QWidget* owner, bool derecho, const char* negativa) {
  if (!derecho)
    kit::MessageBox(owner, QString::fromUtf8(negativa), Titulo(), kit::MB_OK | kit::MB_ICONWARNING);
  return derecho;
}

}  // namespace

// ------------------------------------------------------------------------- column sum

void TfrmFormaMaestro::MnuSumatoriaClick() {
  data::SClientDataSet* ds = MainDataSet();
  if (!ds || !ds->Active() || ds->IsEmpty()) return;
  data::TField* campo = nullptr;
  bool control = false;
  // The walk goes from the focused widget up through its parents, so focus on a child of the grid,
  // such as a cell editor, still reaches the grid. The first data control found ends the search,
  // even when it has no field.
  for (QWidget* w = focusWidget(); w && w != this && !control; w = w->parentWidget()) {
    if (auto* edit = qobject_cast<kit::TDBEdit*>(w)) {
      campo = edit->Field();
      control = true;
    } else if (auto* grilla = qobject_cast<kit::TZentiaDBgrid*>(w)) {
      campo = grilla->SelectedField();
      control = true;
    }
  }
  // Only a data field of the main query is summed over it.
  if (!campo || campo->DataSet() != ds) return;
  // A data field of the wrong type gets a message, while the neighbouring checks just return.
  if (!data::IsNumericType(campo->DataType()))
    throw rtl::Exception(QStringLiteral("Funcionalidad No Aplica Para Este Tipo de Dato!!!"));
  // A calculated or lookup field has no column of its own in the main query that could be summed.
  if (campo->FieldKind() != data::fkData) return;

  kit::TWaitCursor espera;
  data::SClientDataSet& tmp = *cdsTemporal_;
  tmp.Close();
  // The temporary dataset is shared with other operations, so the guard closes it on each way out,
  // including the null total and an exception.
  const auto cerrar = qScopeGuard([&tmp] { tmp.Close(); });
  tmp.SetCommandText(QString());
  tmp.SetCommandText(SentenciaSuma(ds->CommandText(), dbQbe1_->Alias(), campo->FieldName()));
  for (int i = 0; i < ds->Params().Count(); ++i) {
    const data::TParam& p = ds->Params()[i];
    // Parameters are matched by name, and those the sum statement does not use are skipped.
    // Copying the values makes the sum run under the same conditions as the rows on screen.
    if (data::TParam* destino = tmp.Params().FindParam(p.Name())) {
      destino->SetDataType(p.DataType());
      destino->SetValue(p.Value());
    }
  }
  tmp.Open();
  const data::TField* total = tmp.FieldCount() > 0 ? tmp.Fields(0) : nullptr;
  // A null total, as SQL gives when there is no value to add, shows no box at all.
  if (!total || total->IsNull()) return;
  // With a comma for thousands and a point for decimals, 1234.5 is shown as 1,234.5, because "#"
  // adds no padding zeros.
  const QString texto =
      campo->DisplayLabel() + QStringLiteral(" : ") +
      rtl::FormatFloat(QStringLiteral("#,###.##"), total->AsFloat());
  // Closed here already, so the shared dataset is not held open while the message waits for the
  // user.
  tmp.Close();
  kit::MessageBox(this, texto, Titulo(), kit::MB_OK | kit::MB_ICONINFORMATION);
}

// ------------------------------------------------------------------------- group delete

bool TfrmFormaMaestro::TablaUnica() const {
  // Without a main dataset the answer is false, and the statement is not looked at.
  return mainDataSet_ && EsTablaUnica(mainDataSet_->CommandText());
}

// Adds one row to GN_LOGBO through the shared temporary dataset. Both callers run it only after
// the server has accepted the statement, and no error leaves it, so a failed log cannot make a
// finished operation look failed.
void TfrmFormaMaestro::GrabarLogGrupo(const QString& sentencia, const QString& operacion) {
  data::SClientDataSet& tmp = *cdsTemporal_;
  // The log borrows the dataset under another table name, so the guard puts the old name back for
  // its next user.
  const QString tablaAnterior = tmp.SMainTable();
  const auto restaurar = qScopeGuard([&tmp, tablaAnterior] {
    // The guard runs in a destructor, where an escaping exception would end the program, so errors
    // of the cleanup stop here.
    try {
      tmp.Close();
      tmp.ClearFields();
    } catch (...) {
    }
    tmp.SetSMainTable(tablaAnterior);
  });
  try {
    // Working out the table is inside the try as well, so a statement it cannot handle costs only
    // the log entry.
    const QString tabla = TablaDelLog(sentencia, operacion);
    tmp.Close();
    tmp.ClearFields();
    // The condition is false for every row, so nothing is fetched; the dataset serves only to
    // append.
    tmp.SetCommandText(QStringLiteral(
        "SELECT LOG_TIPO,LOG_USUA,LOG_FECH,LOG_TABL,LOG_REGI FROM GN_LOGBO WHERE 1 = 0"));
    tmp.SetSMainTable(QStringLiteral("GN_LOGBO"));
    // The log's columns as the table has them: an empty answer cannot tell a long text
    // column from a short one on every engine, and the statement is kept whole.
    tmp.AddField(QStringLiteral("LOG_TIPO"), data::ftFixedChar, 1);
    tmp.AddField(QStringLiteral("LOG_USUA"), data::ftFixedChar, 8);
    tmp.AddField(QStringLiteral("LOG_FECH"), data::ftDateTime);
    tmp.AddField(QStringLiteral("LOG_TABL"), data::ftString, 30);
    tmp.AddField(QStringLiteral("LOG_REGI"), data::ftMemo);
    tmp.Open();
    tmp.Append();
    tmp.FieldByName(QStringLiteral("LOG_TIPO"))->SetAsString(operacion);
    tmp.FieldByName(QStringLiteral("LOG_USUA"))->SetAsString(session::Sesion().gStCodUsua);
    // The time comes from FechaServidor, not from this machine's clock.
    tmp.FieldByName(QStringLiteral("LOG_FECH"))->SetAsDateTime(FechaServidor());
    tmp.FieldByName(QStringLiteral("LOG_TABL"))->SetAsString(tabla);
    tmp.FieldByName(QStringLiteral("LOG_REGI"))->SetAsString(sentencia);
    tmp.Post();
    // As in TClientDataSet, -1 sets no limit on the number of errors.
    if (tmp.ChangeCount() > 0) tmp.ApplyUpdates(-1);
  } catch (...) {
    // The log is best effort: the operation it records stands.
  }
}

// Deletes row by row from the current row to the end; rows before the cursor stay.
void TfrmFormaMaestro::LogRegistro1Click() {
  if (!Permitido(this, derechos_.borrado && derechos_.borraRegistro, kSinBorrado)) return;
  data::SClientDataSet* ds = MainDataSet();
  if (!ds || enOperacionGrupo_) return;
  if (kit::MessageBox(this, QStringLiteral("Realmente Desea Borrar Toda La Selección ?"),
                      Titulo(), kit::MB_OKCANCEL | kit::MB_ICONQUESTION) != kit::IDOK)
    return;
  // Tested after the question, because the message box runs its own event loop and the dataset's
  // state can change meanwhile.
  if (!ds->Active()) return;
  // enOperacionGrupo_ turns away all four group handlers until the guard clears it, so none can
  // start while another is running.
  enOperacionGrupo_ = borrandoEnGrupo_ = true;
  kit::TWaitCursor espera;
  ds->DisableControls();
  const auto fin = qScopeGuard([this, ds] {
    ds->EnableControls();
    enOperacionGrupo_ = borrandoEnGrupo_ = false;
  });
  // The current row counts too: on row 4 of 10 there are 10 - 4 + 1 = 7 to delete.
  const int total = ds->RecordCount() - ds->RecNo() + 1;
  const auto progreso =
      kit::StartProgress(this, Titulo(), QStringLiteral("Borrando registros"), total);
  for (int hechos = 0; !ds->Eof(); ++hechos) {
    // Stopping ends the loop but does not bring back the rows already deleted.
    if (progreso && !progreso->Step(hechos)) break;
    // Delete leaves the cursor on the following row, so a Next here would skip every other record.
    ds->Delete();
  }
}

// Deletes with a single statement run by the server, whatever row the cursor is on, unlike
// LogRegistro1Click.
void TfrmFormaMaestro::LogGeneral1Click() {
  if (!Permitido(this, derechos_.borrado && derechos_.borraGeneral, kSinBorrado)) return;
  data::SClientDataSet* ds = MainDataSet();
  if (!ds || enOperacionGrupo_) return;
  // Built before the question, so an error in building it appears before the user has confirmed
  // anything.
  const QStringList lineas = GenerarSqlBorrado(ds->CommandText());
  if (kit::MessageBox(this, QStringLiteral("Realmente Desea Borrar Toda La Selección?"), Titulo(),
                      kit::MB_YESNO | kit::MB_ICONQUESTION) != kit::IDYES)
    return;
  enOperacionGrupo_ = true;
  const auto fin = qScopeGuard([this] { enOperacionGrupo_ = false; });
  kit::TWaitCursor espera;
  // A row still being typed is settled before the rows go.
  ds->CheckBrowseMode();
  // The server gets the trimmed statement, while the log keeps the text as generated.
  const QString texto = lineas.join(u'\n');
  const QString sentencia = texto.trimmed();
  QVariant datos;
  QString error;
  // The statement goes first, followed by its parameter values; they travel without names, so
  // their order has to match the statement.
  const QVariantList entrada =
      QVariantList{sentencia} + ValoresEnOrden(sentencia, ParametrosDe(*ds));
  // Any result other than 0 is a failure. The throw skips both the log and the Close, so the rows
  // stay on screen.
  if (ExecRemoteFunction(QStringLiteral("EjecutarSQL"), entrada, error, datos) != 0) {
    throw rtl::EDatabaseError(QStringLiteral("Error al borrar los Registros seleccionados: \r") +
                              error);
  }
  GrabarLogGrupo(texto, QStringLiteral("D"));
  // The loaded rows no longer match the table, so the dataset is closed.
  ds->Close();
}

// ------------------------------------------------------------------------- group update

void TfrmFormaMaestro::LogRegistro2Click() {
  if (!Permitido(this, derechos_.actualizaRegistro, kSinActualizacion)) return;
  data::SClientDataSet* ds = MainDataSet();
  if (!ds || enOperacionGrupo_) return;
  enOperacionGrupo_ = true;
  const auto fin = qScopeGuard([this] { enOperacionGrupo_ = false; });
  // The column list is normally filled at start-up; it is built here only if still empty, and then
  // kept for later calls.
  if (Lista.isEmpty()) PLsGn_GenerarEstructura(*ds, Lista);
  TFrmGnUpdate dialogo(this);
  QString cambios;
  if (!dialogo.FboGn_EstructurarCambios(Lista, *ds, cambios)) return;
  if (kit::MessageBox(this, QStringLiteral("Realmente Desea Actualizar Toda La Selección?"),
                      Titulo(), kit::MB_OKCANCEL | kit::MB_ICONQUESTION) != kit::IDOK)
    return;
  // Every value is read as its field takes it before the first row changes.
  const TListaCampos& lista = Lista;
  QList<QPair<data::TField*, QVariant>> valores;
  for (const auto& [nombre, valor] : SepararCambios(cambios)) {
    // The type stays empty when the list has no column of that name; upper and lower case do not
    // matter.
    QString tipo;
    for (const TArregloCampos& c : lista)
      if (c.lStNombCampo.compare(nombre, Qt::CaseInsensitive) == 0) tipo = c.lStTipoCampo;
    valores.append({ds->FieldByName(nombre), ValorValidado(*ds, {nombre, tipo, valor})});
  }
  if (!ds->Active()) return;
  kit::TWaitCursor espera;
  ds->DisableControls();
  // Declared after the other guard, so it runs first: the controls are back before another group
  // operation may start.
  const auto reanudar = qScopeGuard([ds] { ds->EnableControls(); });
  const auto progreso = kit::StartProgress(this, Titulo(), QStringLiteral("Actualizando registros"),
                                           ds->RecordCount());
  // The update covers the whole dataset, not just the rows from the cursor on, which is why the
  // progress total is the full RecordCount.
  ds->First();
  for (int hechos = 0; !ds->Eof(); ++hechos) {
    // Stopping returns before the Close below, so the dataset stays open with the rows posted so
    // far.
    if (progreso && !progreso->Step(hechos)) return;
    ds->Edit();
    try {
      for (const auto& [campo, valor] : valores) campo->SetValue(valor);
      ds->Post();
    } catch (...) {
      // The row that refused keeps no half-made change; those posted before stand.
      if (ds->State() == data::dsEdit) ds->Cancel();
      throw;
    }
    // Post stays on the row, unlike Delete, so the loop has to move on by itself.
    ds->Next();
  }
  ds->Close();
}

void TfrmFormaMaestro::LogGeneral2Click() {
  if (!Permitido(this, derechos_.actualizaGeneral, kSinActualizacion)) return;
  data::SClientDataSet* ds = MainDataSet();
  if (!ds || enOperacionGrupo_) return;
  // The update is one statement for one table, so a query over several is refused before the
  // dialog appears.
  if (!TablaUnica()) throw rtl::Exception(QString::fromUtf8(kConsultaUnaTabla));
  enOperacionGrupo_ = true;
  const auto fin = qScopeGuard([this] { enOperacionGrupo_ = false; });
  if (Lista.isEmpty()) PLsGn_GenerarEstructura(*ds, Lista);
  TFrmGnUpdate dialogo(this);
  TSentenciaGrupo s;
  if (!dialogo.FboGn_EstructurarUpdate(Lista, *ds, ds->CommandText(), s)) return;
  if (kit::MessageBox(this, QStringLiteral("Realmente Desea Actualizar Toda La Selección?"),
                      Titulo(), kit::MB_OKCANCEL | kit::MB_ICONQUESTION) != kit::IDOK)
    return;
  kit::TWaitCursor espera;
  ds->CheckBrowseMode();
  const QString sentencia = s.texto.trimmed();
  // Declared outside the try so that the catch can still show it; it is empty when the failure
  // came from somewhere other than the server call.
  QString error;
  try {
    QHash<QString, QVariant> valores = ParametrosDe(*ds);
    // Later inserts replace earlier ones of the same name: the query's parameters first, then the
    // dialog's values, then the audit values. A dialog value named PST_COD_USUA would thus give
    // way to the session's user.
    valores.insert(s.valores);
    valores.insert(QStringLiteral("PST_COD_USUA"), session::Sesion().gStCodUsua);
    valores.insert(QStringLiteral("PDT_ACT_HORA"), QVariant::fromValue(FechaServidor()));
    valores.insert(QStringLiteral("PST_ACT_ESTA"), QStringLiteral("M"));
    const QVariantList entrada = QVariantList{sentencia} + ValoresEnOrden(sentencia, valores);
    QVariant datos;
    if (ExecRemoteFunction(QStringLiteral("EjecutarSQL"), entrada, error, datos) != 0) {
      throw rtl::EDatabaseError(
          QStringLiteral("Error al actualizar los Registros seleccionados: \r") + error);
    }
    GrabarLogGrupo(sentencia, QStringLiteral("E"));
  } catch (const std::exception& e) {
    // Failures of the preparation and of the server call end in this one message, and the dataset
    // stays open because the Close below is skipped.
    throw rtl::EDatabaseError(QStringLiteral("No fue posible actualizar la selección: \r") + error +
                              u'\r' + rtl::MessageOf(e));
  }
  ds->Close();
}

}  // namespace framework
