// The company scope of the maintenance window: the company change (the server asked first,
// then session company, company record, status colours, the "0" company, base query, process
// flags) and the first open of the main dataset, with the host's filter condition.

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QScopeGuard>

#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/kit/AdjButton.h"
#include "platform/kit/Colors.h"
#include "platform/kit/ZNavegador.h"
#include "platform/kit/ZSDBQbe.h"
#include "platform/kit/ZsCmbCodigo.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/FormaMaestro.h"
#include "src/framework/HostFilter.h"
#include "src/framework/ProcessFlagList.h"
#include "src/session/SessionState.h"

namespace framework {

namespace {

const char* const kColorPropiedad = "Color";

void Colorear(QLabel* panel, kit::TColor color) {
  QPalette paleta = panel->palette();
  paleta.setColor(QPalette::Window, kit::ColorToQColor(color));
  panel->setPalette(paleta);
  // The colour number, as the suite names it, for whoever reads the panel's state.
  panel->setProperty(kColorPropiedad, color);
}

}  // namespace

void TfrmFormaMaestro::cmbEmpresaChange() {
  session::TSesion& s = session::Sesion();
  const QString codigo = cmbEmpresa_->CodigoActual();
  // Until the server has taken the company, a failure puts the selector back on the company
  // the window still holds; nothing else has changed by then.
  auto selectorDeVuelta = qScopeGuard([this, &s] {
    const int anterior = cmbEmpresa_->IndexOfCodigo(s.gStCodiEmpr);
    if (anterior >= 0) cmbEmpresa_->SetItemIndex(anterior);
  });
  // A row being edited belongs to the company shown: it is posted before the data of another
  // one replaces it; when it cannot be, the row stays as typed.
  if (mainDataSet_ &&
      (mainDataSet_->State() == data::dsEdit || mainDataSet_->State() == data::dsInsert)) {
    mainDataSet_->Post();
  }
  // The server is asked first: a company it refuses (no right on it) or a call that fails
  // (the server out of reach) leaves the window whole on the company it had, and the
  // server's message reaches the user through the window's error handler.
  QVariantList args{QVariant(QVariantList{session::NumeroEmpresa(codigo)})};
  dcomCnction_->Call(QStringLiteral("AsignaEmpresa"), args);
  selectorDeVuelta.dismiss();
  // The session holds the company chosen, "0" included: everything after reads it.
  s.gStCodiEmpr = codigo;
  dbQbe1_->SetCodEmpresa(codigo);
  cdsGnEmpre_->Close();
  cdsGnEmpre_->Params()
      .ParamByName(QStringLiteral("PSM_COD_EMPR"))
      .SetAsSmallInt(session::EmpresaActual());
  cdsGnEmpre_->Open();
  pnlEmpresa_->setText(
      cdsGnEmpre_->IsEmpty()
          ? QString()
          : cdsGnEmpre_->FieldByName(QStringLiteral("INI_EMPR"))->AsString().trimmed());

  if (codigo != QLatin1String("0")) {
    if (navegador_->Tag() != 0) {
      navegador_->SetVisibleButtons(navegador_->VisibleButtons() +
                                    kit::TNavButtonSet{kit::nbInsert});
      navegador_->SetTag(0);
    }
    if (!filtroAplicable_ && mainDataSet_) dbQbe1_->Kquery(QStringLiteral(" AND 1=0"));
    ColoresEstado(codigo == s.gStCodiEmprLogin);
  } else {
    if (navegador_->Tag() == 0) {
      // The tag remembers whether Insert was shown, to show it again for a real company.
      navegador_->SetTag(navegador_->VisibleButtons().Contains(kit::nbInsert) ? 1 : 0);
      navegador_->SetVisibleButtons(navegador_->VisibleButtons() -
                                    kit::TNavButtonSet{kit::nbInsert});
    }
    if (!filtroAplicable_ && mainDataSet_) {
      dbQbe1_->Kquery(dbQbe1_->Tag() != 0 ? QStringLiteral(" AND 1=0")
                                          : QStringLiteral(" WHERE 1=0"));
    }
  }
  for (auto* adjuntos : findChildren<kit::TAdjButton*>())
    adjuntos->SetEmpresa(session::EmpresaActual());
  if (mainDataSet_) gStSqlBase = mainDataSet_->CommandText();
  LeerBanderas();
}

void TfrmFormaMaestro::ColoresEstado(bool empresaLogin) {
  const kit::TColor color = empresaLogin ? kit::clBtnFace : kit::clInfoBk;
  for (QLabel* panel : {panel4_, pd_, pnlUsuario_, pnlPrograma_, pnlEmpresa_})
    Colorear(panel, color);
}

void TfrmFormaMaestro::LeerBanderas() {
  banderas_.clear();
  auto* digiflags = mainMenu_->findChild<QAction*>(QStringLiteral("MnuIGnDigif"));
  try {
    banderas_ = LeerBanderasPrograma(*cdsTemporal_, session::Sesion().gStCodProg);
  } catch (...) {
    if (digiflags) digiflags->setEnabled(false);
    throw;
  }
  if (digiflags) digiflags->setEnabled(!banderas_.isEmpty());
}

void TfrmFormaMaestro::PrimeraApertura() {
  dbQbe1_->Inicializar(derechos_.auditor);
  cmbEmpresaChange();
  if (!mainDataSet_) return;
  data::SClientDataSet& ds = *mainDataSet_;
  if (!filtroAplicable_) {
    if (!ds.Active()) ds.Open();
    ColumnasAuditoria();
    return;
  }
  // The flag is cleared first: a failing condition must not leave later company changes
  // without their empty open.
  filtroAplicable_ = false;
  try {
    AplicarFiltroHost(ds);
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& error) {
    // A host filter the dataset cannot take is shown; the window goes on and stays usable.
    AppException(error);
  }
}

void TfrmFormaMaestro::AplicarFiltroHost(data::SClientDataSet& ds) {
  // The statement scoped to the company with the host's condition rebuilt.
  const session::TSesion& s = session::Sesion();
  const QString condicion = s.gStCondicion.trimmed();
  ds.Close();
  ds.SetCommandText(SentenciaFiltroHost(ds.CommandText(), dbQbe1_->Tag() != 0,
                                        PrefijoAlias(dbQbe1_->Alias()), s.gStCodiEmpr, condicion));
  ds.Open();
  ColumnasAuditoria();
  if (ds.IsEmpty()) {
    ds.Append();
    try {
      LlenarDesdeCondicion(ds, condicion);
    } catch (...) {
      // Nothing half-filled is left behind for the user to post by mistake.
      ds.Cancel();
      throw;
    }
  }
}

void TfrmFormaMaestro::ConsultarEmpresa() {
  if (!mainDataSet_) return;
  kit::RunGuarded(this, [this] { dbQbe1_->Kquery(QString()); });
}

}  // namespace framework
