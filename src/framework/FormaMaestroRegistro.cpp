// The records of the maintenance window: the reaction to opening and changing the main
// dataset, copying and pasting a whole record, the auditor's columns in the grid and the
// generic form view.

#include <QFormLayout>
#include <QLabel>
#include <QScrollArea>

#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "platform/kit/DBEdit.h"
#include "platform/kit/ZNavegador.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "src/framework/FormaMaestro.h"
#include "src/framework/RecordCopy.h"
#include "src/session/SessionState.h"

namespace framework {

void TfrmFormaMaestro::AfterOpenMaestro(data::TDataSet& dataset) {
  dtsFrm_->SetAutoEdit(true);
  const int registros = dataset.RecordCount();
  panel4_->setText(QString::number(registros));
  if (registros == 0) {
    navegador_->AdditionalButton()->setEnabled(false);
    dtsFrm_->SetAutoEdit(false);
  }
  if (afterOpenAnterior_) afterOpenAnterior_(dataset);
}

void TfrmFormaMaestro::dtsFrmDataChange(data::TField*) {
  ConmutarEdicionAutomatica();
  // The record count follows the rows posted and deleted.
  data::TDataSet* ds = dtsFrm_->DataSet();
  if (ds && ds->Active()) panel4_->setText(QString::number(ds->RecordCount()));
}

void TfrmFormaMaestro::ConmutarEdicionAutomatica() {
  // Typing into an empty window never starts an edit by itself; Insert still works.
  dtsFrm_->SetAutoEdit(true);
  data::TDataSet* ds = dtsFrm_->DataSet();
  if (ds && ds->Active() && ds->IsEmpty()) {
    navegador_->AdditionalButton()->setEnabled(false);
    dtsFrm_->SetAutoEdit(false);
  }
}

void TfrmFormaMaestro::SpeedButton2Click() {
  data::TDataSet* ds = MainDataSet();
  if (!ds || !ds->Active()) return;
  CopiarRegistro(*ds, BufferCopiaRegistro());
}

void TfrmFormaMaestro::SpeedButton4Click() {
  data::TDataSet* ds = MainDataSet();
  if (!ds || !ds->Active()) return;
  PegarRegistro(*ds, BufferCopiaRegistro(), session::Sesion().gStCodUsua,
                [this] { return FechaServidor(); });
}

void TfrmFormaMaestro::ColumnasAuditoria() {
  kit::TDBGridColumns& columnas = dbgFrm_->Columns();
  if (columnas.State() == kit::csDefault) {
    // The audit columns are shown in the audit panel; only auditors see them in the grid.
    columnas.RebuildColumns();
    for (int i = columnas.Count() - 1; i >= 0; --i)
      if (data::IsAuditColumn(columnas[i]->FieldName())) columnas.Delete(i);
  }
  if (!derechos_.auditor) return;
  for (const char* name : {"act_usua", "act_hora", "act_esta"})
    columnas.Add()->SetFieldName(QString::fromLatin1(name));
}

void TfrmFormaMaestro::ConstruirFormaVista() {
  // A descendant that put its own form in the view keeps it.
  if (scBFrm_->widget() && scBFrm_->widget() != formaGenerica_) return;
  data::TDataSet* ds = dtsFrm_->DataSet();
  const QStringList campos = ds ? ds->FieldNames() : QStringList();
  if (formaGenerica_ && formaGenerica_->property("campos").toStringList() == campos) return;
  auto* forma = new QWidget;
  forma->setObjectName(QStringLiteral("pnlFormaGenerica"));
  forma->setProperty("campos", campos);
  auto* filas = new QFormLayout(forma);
  for (const QString& nombre : campos) {
    data::TField* field = ds->FieldByName(nombre);
    if (!field->Visible() || data::IsAuditColumn(nombre)) continue;
    auto* edit = new kit::TDBEdit(forma);
    edit->setObjectName(QStringLiteral("DBE") + nombre);
    edit->SetDataSource(dtsFrm_);
    edit->SetDataField(nombre);
    auto* etiqueta = new QLabel(field->DisplayLabel(), forma);
    etiqueta->setBuddy(edit);
    filas->addRow(etiqueta, edit);
  }
  scBFrm_->setWidget(forma);  // the previous generic form goes with it
  formaGenerica_ = forma;
}

}  // namespace framework
