// The maintenance window's start-up at its first showing: the kit components dressed, the
// session read, the connection and the login, the menu hand-over and the access check, the
// rights, the companies, the server's date format and the first open of the main dataset.

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QScrollArea>

#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/kit/AdjButton.h"
#include "platform/kit/Application.h"
#include "platform/kit/Glyphs.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/SmallButtons.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZDatasetLog.h"
#include "platform/kit/ZNavegador.h"
#include "platform/kit/ZNotas.h"
#include "platform/kit/ZPField.h"
#include "platform/kit/ZPQuery.h"
#include "platform/kit/ZSDBQbe.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "platform/kit/ZsCmbCodigo.h"
#include "platform/kit/ZsFecha.h"
#include "platform/rtl/DateConversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/win/MachineIdentity.h"
#include "src/framework/FormaMaestro.h"
#include "src/framework/ApplicationTitle.h"
#include "src/framework/GridColorMenu.h"
#include "src/framework/HintPanel.h"
#include "src/framework/LoginResult.h"
#include "src/framework/MenuHandOver.h"
#include "src/framework/ReingresoSesion.h"
#include "src/framework/SessionParsing.h"
#include "src/session/SessionState.h"

namespace framework {

namespace {

const QString kDcom = QStringLiteral("DCOM");

// Sizes a kit glyph button as the toolbar's buttons are.
void Vestir(QToolButton* button, const char* glyph) {
  button->setIcon(kit::GlyphIcon(QString::fromLatin1(glyph)));
  button->setFixedSize(28, 28);
}

}  // namespace

void TfrmFormaMaestro::FormCreate() {
  session::TSesion& sesion = session::Sesion();
  // 1. The window's title names the application: the about box, the notes and every message
  // box of the window are captioned with it. A window without a title of its own takes the
  // application's.
  kit::TApplication& aplicacion = kit::TApplication::Instance();
  if (notasZentia_->TituloForma().isEmpty()) {
    notasZentia_->SetTituloForma(aplicacion.Title());
  } else {
    PrestarTituloAplicacion(this, notasZentia_->TituloForma());
  }
  // The saved queries are the window's own, also while the menu embeds it; those the menu's
  // window kept for it before are moved over when the dialog first opens.
  dbQbe1_->SetFormName(objectName());
  dbQbe1_->SetFormNameAnterior(QString::fromLatin1(kVentanaMenu));
  // 2-3.
  banderas_.clear();
  ipv4_ = win::CurrentMachine().FirstIPv4Address();
  gStSqlExcel.clear();
  VestirComponentes();
  // 4-5.
  ParsearSesion();
  navegador_->SetSound(false);
  gBoActivarSound = false;
  EncadenarEventos();
  // 6-8.
  dcomCnction_->Open();
  if (sesion.gStProtocolo != kDcom) {
    QVariantList args{sesion.gStProtocolo, sesion.gStServidor};
    dcomCnction_->Call(QStringLiteral("Set_Appserver"), args);
  }
  int resultadoLogin = 0;
  QVariantList valores;
  IniciarSesion(resultadoLogin, valores);
  InstalarReingreso(this, *dcomCnction_, ipv4_, notasZentia_->TituloForma());
  const TResultadoLogin login = TResultadoLogin::Desde(valores);
  // 9-10.
  pnlPrograma_->setText(sesion.gStCodProg);
  // The group update's column list, from the main dataset's fields.
  if (mainDataSet_)
    PLsGn_GenerarEstructura(*mainDataSet_, Lista);
  else
    PLsGn_LiberarEstructura(Lista);
  Bandera = true;
  gStMaquina = win::CurrentMachine().ComputerName();
  // 11. The menu's one-time values are read (and cleared) whatever the result.
  const TEntregaMenu entrega = LeerYLimpiarEntregaMenu();
  if (resultadoLogin == 2 && entrega.Vacia()) {
    throw rtl::Exception(
        QStringLiteral("No ha ejecutado el programa a través del Menú ZENTIA HCM o el tiempo de "
                       "sesión ha sido superado."));
  }
  // 12.
  if (!VerificarAcceso(login.mensajeBloqueo, login.bloqueado)) {
    emit TerminacionSolicitada();
    return;
  }
  // 13.
  sesion.gStEmpresaTipo = login.derechos;
  AplicarDerechos(login.derechos);
  ConectarComponentesKit();
  // 14.
  if (!login.tieneEmpresas) {
    kit::MessageBox(this,
                    QStringLiteral("El Usuario \"%1\" no tiene permisos para la(s) empresa(s) del "
                                   "sistema.")
                        .arg(sesion.gStCodUsua),
                    kit::TApplication::Instance().Title(), kit::MB_OK | kit::MB_ICONERROR);
  } else {
    LlenarEmpresas(login.codigosEmpresa, login.nombresEmpresa);
    SetColoresGrillaCambiados(false);
    AplicarFormatoFechaServidor(login.formatoFecha);
    try {
      PrimeraApertura();
    } catch (const rtl::EAbort&) {
      // A silent refusal (the pre-filled row of a user who may not insert) is no error.
    }
    QApplication::restoreOverrideCursor();
    if (mainDataSet_) {
      zDtstLgFrm_->SetDataSet(mainDataSet_);
      zDtstLgFrm_->SetEnabled(true);
      zDtstLgFrm_->SetCodUsua(sesion.gStCodUsua);
    }
    notasZentia_->ActualizarGlyph();
    MenusEnEjecucion();
    menuGrilla_->CargarColoresGuardados();
    menuGrilla_->AgregarColumnas();
    gStSvrVersion = login.versionServidor;
    gStSvrDate = login.fechaServidor;
    gSmCantHilos = login.cantHilos;
    gBoTraza = login.traza;
    InformacionBaseDatos(login.motor, login.baseDatos, login.servidorBd);
    try {
      InicLanguage(cdsTemporal_, sesion.gStCodUsua, sesion.gStCodProg);
      Traducir(static_cast<QWidget*>(this));
      // The data modules are the application's; the main dataset's may be another owner's.
      QObjectList modulos = kit::TApplication::Instance().children();
      if (mainDataSet_ && mainDataSet_->parent() && !modulos.contains(mainDataSet_->parent()))
        modulos.append(mainDataSet_->parent());
      for (QObject* modulo : modulos) Traducir(modulo);
    } catch (...) {
      // Language texts are a nicety: the window works in Spanish without them.
    }
    iniciada_ = true;
  }
  // 15.
  for (auto* b : navegador_->findChildren<kit::TNavButton*>()) hintPanel_->Vigilar(b);
}

void TfrmFormaMaestro::VestirComponentes() {
  for (auto* b : findChildren<kit::TZPField*>()) {
    Vestir(b, "ZPFIELD");
    hintPanel_->Vigilar(b);
  }
  Vestir(notasZentia_, "NOTAS");
  // The notes buttons of single fields show their hints as the window's does.
  for (auto* notas : findChildren<kit::TZNotas*>())
    if (notas != notasZentia_) hintPanel_->Vigilar(notas);
  if (auto* b = findChild<kit::TZsFecha*>()) {
    Vestir(b, "Fecha");
    hintPanel_->Vigilar(b);
  }
  if (auto* b = findChild<kit::TZPQuery*>()) {
    Vestir(b, "ZPQUERY");
    hintPanel_->Vigilar(b);
  }
  if (auto* b = findChild<kit::TZsDivPol*>()) Vestir(b, "ZsDivPol");
  if (auto* b = findChild<kit::TZsHora*>()) Vestir(b, "ZsHora");
  for (auto* q : findChildren<kit::TZSDBQbe*>()) {
    if (q == dbQbe1_) continue;
    Vestir(q, "QBE");
    hintPanel_->Vigilar(q);
    break;
  }
  if (auto* b = findChild<kit::TZNivel*>()) Vestir(b, "ZNivel");
  hintPanel_->Vigilar(notasZentia_);
  hintPanel_->Vigilar(dbQbe1_);
  if (auto* nav = findChild<kit::TZNavegador*>()) {
    nav->setFixedHeight(28);
    if (nav->Hints().isEmpty()) nav->SetHints(kit::BtnHintOpcion());
    for (auto* b : nav->findChildren<kit::TNavButton*>()) hintPanel_->Vigilar(b);
  }
  VincularBusquedas();
}

void TfrmFormaMaestro::ParsearSesion() {
  session::TSesion& s = session::Sesion();
  const QString usuarioWindows = win::CurrentMachine().UserName().left(255);
  filtroAplicable_ = false;
  if (!s.gStCondicion.trimmed().isEmpty() && mainDataSet_) {
    filtroAplicable_ = framework::FiltroAplicable(s.gStCondicion, mainDataSet_->FieldNames());
  }
  s.gStCodUsua.clear();
  s.gStPassword.clear();
  s.gStCodiEmpr.clear();
  if (!s.gStCodUsuaHost.isEmpty()) {
    s.gStCodUsua = s.gStCodUsuaHost;
    pnlUsuario_->setText(usuarioWindows + QLatin1Char(':') + s.gStCodUsua);
    notasZentia_->SetCodUsua(s.gStCodUsua);
  }
  if (!s.gStPasswordHost.isEmpty()) s.gStPassword = s.gStPasswordHost;
  if (!s.gStEmpresaTipo.isEmpty()) {
    const TEmpresaTipo et = SepararEmpresaTipo(s.gStEmpresaTipo);
    s.gStCodiEmpr = et.codigoEmpresa;
    s.gStCodiEmprLogin = et.codigoEmpresa;
    s.gStTipoUsua = et.tipoUsuario;
    s.gInPosTipoUsua = et.posicion;
  }
  // The connection settings of the protocol.
  dcomCnction_->SetComputerName(s.gStServidor);
  dcomCnction_->SetClassID(s.gStServerGuid);
  dcomCnction_->SetProgID(s.gStServerName);
  dcomCnction_->SetServerGUID(QString());
  dcomCnction_->SetServerName(QString());
  dcomCnction_->SetPublicToken(QString());
  if (s.gStProtocolo != kDcom) {
    dcomCnction_->SetComputerName(QString());
    dcomCnction_->SetClassID(s.gStServerGuidNet);
    dcomCnction_->SetProgID(s.gStServerNameNet);
    dcomCnction_->SetServerGUID(s.gStServerGuidNet);
    dcomCnction_->SetServerName(s.gStServerNameNet);
    dcomCnction_->SetPublicToken(s.gStServerPublicT);
  }
}

void TfrmFormaMaestro::EncadenarEventos() {
  data::SClientDataSet* ds = mainDataSet_;
  if (!ds) return;
  afterOpenAnterior_ = ds->AfterOpen;
  beforeEditAnterior_ = ds->BeforeEdit;
  beforeInsertAnterior_ = ds->BeforeInsert;
  beforeDeleteAnterior_ = ds->BeforeDelete;
  // The dataset belongs to a data module and may outlive the window, and handlers chained
  // later (the change log) keep calling these: once the window is gone they pass straight
  // on to the handler bound before it.
  using Metodo = void (TfrmFormaMaestro::*)(data::TDataSet&);
  const auto encadenar = [vivo = vivo_](Metodo metodo, data::TDataSet::Event anterior) {
    return [vivo, metodo, anterior = std::move(anterior)](data::TDataSet& d) {
      if (*vivo)
        ((*vivo)->*metodo)(d);
      else if (anterior)
        anterior(d);
    };
  };
  ds->AfterOpen = encadenar(&TfrmFormaMaestro::AfterOpenMaestro, afterOpenAnterior_);
  ds->BeforeEdit = encadenar(&TfrmFormaMaestro::BeforeEditMaestro, beforeEditAnterior_);
  ds->BeforeInsert = encadenar(&TfrmFormaMaestro::BeforeInsertMaestro, beforeInsertAnterior_);
  ds->BeforeDelete = encadenar(&TfrmFormaMaestro::BeforeDeleteMaestro, beforeDeleteAnterior_);
}

void TfrmFormaMaestro::IniciarSesion(int& resultado, QVariantList& valores) {
  const session::TSesion& s = session::Sesion();
  QVariantList args{QVariant(SolicitudLogin(s, ipv4_)), QVariantList{}, QString()};
  resultado = dcomCnction_->Call(QStringLiteral("ProgramLogin"), args).toInt();
  if (resultado == 1) {
    throw EIngresoRechazado(QStringLiteral("Error al iniciar sesión: ") +
                            args.value(2).toString());
  }
  valores = args.value(1).toList();
}

bool TfrmFormaMaestro::VerificarAcceso(const QString& mensajeBloqueo, bool bloqueado) {
  if (session::Sesion().gStCodUsua.isEmpty()) {
    kit::MessageBox(this, QStringLiteral("Zentia\rNo Existe Usuario de Conexión a Zentia!!"),
                    kit::TApplication::Instance().Title(), kit::MB_OK | kit::MB_ICONERROR);
    return false;
  }
  if (!bloqueado) return true;
  try {
    kit::MessageBox(this, QStringLiteral("Zentia\r") + mensajeBloqueo, notasZentia_->TituloForma(),
                    kit::MB_OK | kit::MB_ICONERROR);
  } catch (...) {
    kit::MessageBox(this,
                    QStringLiteral("Zentia\rVerifique Permisos de Usuarios y Empresas. Bloqueado "
                                   "Acceso!"),
                    notasZentia_->TituloForma(), kit::MB_OK | kit::MB_ICONERROR);
  }
  return false;
}

void TfrmFormaMaestro::LlenarEmpresas(const QStringList& codigos, const QStringList& nombres) {
  cmbEmpresa_->Clear();
  for (int i = 0; i < codigos.size(); ++i) cmbEmpresa_->Add(nombres.value(i), codigos[i]);
  const int indice = cmbEmpresa_->IndexOfCodigo(session::Sesion().gStCodiEmpr);
  cmbEmpresa_->SetItemIndex(indice >= 0 ? indice : (cmbEmpresa_->Count() > 0 ? 0 : -1));
}

void TfrmFormaMaestro::AplicarFormatoFechaServidor(const QString& formato) {
  session::TSesion& s = session::Sesion();
  rtl::TDateTime fechaHost;
  if (!rtl::TryStrToDateTime(s.gStFechaHost, fechaHost)) fechaHost = rtl::TDateTime(0);
  if (!formato.isEmpty()) rtl::FormatSettings().ShortDateFormat = formato;
  // DBQbe1 and every other QBE button of the window, of the application's data modules and
  // of their components.
  QList<kit::TZSDBQbe*> botones;
  for (QObject* o : kit::TApplication::Instance().children()) {
    if (auto* q = qobject_cast<kit::TZSDBQbe*>(o)) botones.append(q);
    for (QObject* c : o->children())
      if (auto* q = qobject_cast<kit::TZSDBQbe*>(c)) botones.append(q);
  }
  for (auto* q : findChildren<kit::TZSDBQbe*>()) botones.append(q);
  // An empty format leaves the runtime's as it was: the buttons get that same one.
  for (auto* q : botones) q->SetFormatoFecha(rtl::FormatSettings().ShortDateFormat);
  if (fechaHost.Days() != 0) s.gStFechaHost = rtl::DateTimeToStr(fechaHost);
  AjustarAnchoFechaHora();
}

void TfrmFormaMaestro::InformacionBaseDatos(const QString& motor, const QString& r1,
                                            const QString& r2) {
  if (auto* info = mainMenu_->findChild<QAction*>(QStringLiteral("InfoBde")))
    info->setText(CaptionInfoBde(motor, r1, r2, session::Sesion().gStProtocolo));
  const QColor color = ColorMotor(motor, gBoTraza);
  QPalette paleta = pnlMotor_->palette();
  paleta.setColor(QPalette::Window, color.isValid() ? color : palette().color(QPalette::Button));
  pnlMotor_->setPalette(paleta);
}

void TfrmFormaMaestro::ConectarComponentesKit() {
  const session::TSesion& s = session::Sesion();
  for (auto* b : findChildren<kit::TZPField*>()) b->SetServidor(dcomCnction_);
  for (auto* b : findChildren<kit::TZPQuery*>()) {
    b->SetServidor(dcomCnction_);
    b->SetCodProg(s.gStCodProg);
    b->SetCodUsua(s.gStCodUsua);
  }
  for (auto* b : findChildren<kit::TAdjButton*>()) {
    b->SetRemoteServer(dcomCnction_);
    b->SetCodUsua(s.gStCodUsua);
    b->SetCodProg(s.gStCodProg);
    b->SetTipoUsuario(s.gStTipoUsua);
    b->SetPermisos(kit::PermisosAdjuntos(derechos_.edicion, derechos_.insercion, derechos_.borrado,
                                         derechos_.consulta));
  }
  // The window's notes and those of single fields keep their notes under the window's name.
  for (auto* notas : findChildren<kit::TZNotas*>()) {
    notas->SetServidor(dcomCnction_);
    notas->SetCodUsua(s.gStCodUsua);
    notas->SetNomForma(objectName());
  }
  notasZentia_->setToolTip(QStringLiteral("Notas ") + kit::TApplication::Instance().Title());
}

}  // namespace framework
