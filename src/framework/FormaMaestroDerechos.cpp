// The user's rights on the maintenance window: the controls they shape at start-up and the
// checks made again at each edit, insert and delete, including the grid's own keys.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QToolButton>

#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "platform/kit/Application.h"
#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZDatasetLog.h"
#include "platform/kit/ZNavegador.h"
#include "platform/kit/ZSDBQbe.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/FormaMaestro.h"
#include "src/session/SessionState.h"

namespace framework {

void TfrmFormaMaestro::AplicarDerechos(const QString& texto) {
  derechos_ = DecodificarDerechos(texto, session::Sesion().gInPosTipoUsua);
  AplicarDerechosNavegador(*navegador_, derechos_);
  if (!derechos_.consulta) dbQbe1_->setEnabled(false);
  // The saved queries and the audit-date filter are queries too.
  if (!derechos_.consulta) {
    tBtnFiltro_->setEnabled(false);
    spFiltroFecha_->setEnabled(false);
  }

  // Printing, documents and exports follow the print right.
  for (const char* name : {"SpBImprimir", "SpBPreliminar", "SpdBttnGraph", "SpdBttnReportes",
                           "SpBAyuda", "SpExportaExcel", "spAccessExport"}) {
    if (auto* b = findChild<QToolButton*>(QString::fromLatin1(name)))
      b->setEnabled(derechos_.impresion);
  }
  for (const char* name : {"PresentacionPreliminar1", "Imprimir1"}) {
    if (auto* a = mainMenu_->findChild<QAction*>(QString::fromLatin1(name)))
      a->setEnabled(derechos_.impresion);
  }

  AplicarDerechosFormaVista();
  gDtsLogsDeta_->SetUsua(session::Sesion().gStCodUsua);

  mnuBorradoGrupo_->menuAction()->setVisible(derechos_.BorradoEnGrupo());
  mnuActualizacionGrupo_->menuAction()->setVisible(derechos_.ActualizacionEnGrupo());
  const struct {
    QMenu* menu;
    const char* sufijo;
    bool derecho;
  } logs[] = {{mnuBorradoGrupo_, "LogRegistro", derechos_.borraRegistro},
              {mnuBorradoGrupo_, "LogGeneral", derechos_.borraGeneral},
              {mnuActualizacionGrupo_, "LogRegistro", derechos_.actualizaRegistro},
              {mnuActualizacionGrupo_, "LogGeneral", derechos_.actualizaGeneral}};
  for (const auto& l : logs) {
    if (auto* a = l.menu->findChild<QAction*>(l.menu->objectName() + QString::fromLatin1(l.sufijo)))
      a->setVisible(l.derecho);
  }
  btnNavigator_ = navegador_->VisibleButtons().Bits();
}

void TfrmFormaMaestro::AplicarDerechosFormaVista() {
  for (auto* nav : scBFrm_->findChildren<kit::TZNavegador*>()) {
    try {
      AplicarDerechosNavegador(*nav, derechos_);
      auto* ds = nav->DataSource()
                     ? qobject_cast<data::SClientDataSet*>(nav->DataSource()->DataSet())
                     : nullptr;
      if (ds && !ds->SMainTable().isEmpty()) gDtsLogsDeta_->Add(ds);
    } catch (...) {
      // One control that cannot take its rights does not keep the others from theirs.
    }
  }
}

void TfrmFormaMaestro::BeforeEditMaestro(data::TDataSet& dataset) {
  if (!derechos_.edicion) rtl::Abort();
  if (beforeEditAnterior_) beforeEditAnterior_(dataset);
}

void TfrmFormaMaestro::BeforeInsertMaestro(data::TDataSet& dataset) {
  if (!derechos_.insercion) rtl::Abort();
  if (beforeInsertAnterior_) beforeInsertAnterior_(dataset);
}

void TfrmFormaMaestro::BeforeDeleteMaestro(data::TDataSet& dataset) {
  if (!derechos_.borrado) rtl::Abort();
  // The group delete row by row asked once for the whole selection.
  if (!borrandoEnGrupo_ &&
      kit::MessageBox(this, QStringLiteral("Eliminar Registro ?"),
                      kit::TApplication::Instance().Title(),
                      kit::MB_OKCANCEL | kit::MB_ICONQUESTION) != kit::IDOK) {
    rtl::Abort();
  }
  if (beforeDeleteAnterior_) beforeDeleteAnterior_(dataset);
}

void TfrmFormaMaestro::DBGFrmKeyDown(int& key, Qt::KeyboardModifiers shift) {
  if (derechos_.insercion) return;
  data::TDataSet* ds = MainDataSet();
  if (!ds || !ds->Active()) return;
  const bool tabFinal = key == Qt::Key_Tab && !(shift & Qt::ShiftModifier) &&
                        dbgFrm_->SelectedIndex() == dbgFrm_->Columns().Count() - 1;
  if (key != Qt::Key_Down && !tabFinal) return;
  // Without the insert right the grid never appends a row of its own.
  const kit::TControlsDisabled quietos(*ds);
  ds->Next();
  if (ds->Eof())
    key = 0;
  else
    ds->Prior();
}

}  // namespace framework
