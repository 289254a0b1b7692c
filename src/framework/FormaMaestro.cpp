// The maintenance window's components and layout, and the handlers that stay bound for the
// window's life: errors, modal windows, Tab, the form/table switch, close and destroy.

#include "src/framework/FormaMaestro.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/data/DataSource.h"
#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/kit/Application.h"
#include "platform/kit/DBEdit.h"
#include "platform/kit/DBRadioGroup.h"
#include "platform/kit/Glyphs.h"
#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZDatasetLog.h"
#include "platform/kit/ZDatasetToExportList.h"
#include "platform/kit/ZListComponents.h"
#include "platform/kit/ZNavegador.h"
#include "platform/kit/ZNotas.h"
#include "platform/kit/ZSDBQbe.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "platform/kit/ZsCmbCodigo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatDateTime.h"
#include "src/framework/ApplicationTitle.h"
#include "src/framework/GridColorMenu.h"
#include "src/framework/HintPanel.h"
#include "src/framework/LoginResult.h"
#include "src/framework/ServerClock.h"
#include "src/framework/UnsavedEdit.h"
#include "src/session/SessionState.h"

namespace framework {

namespace {

QLabel* PanelEstado(QWidget* parent, const char* name, int minWidth) {
  auto* panel = new QLabel(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setAutoFillBackground(true);
  panel->setMinimumWidth(minWidth);
  return panel;
}

QToolButton* BotonHerramienta(QWidget* parent, const char* name, const QString& hint,
                              const QString& glyph) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(hint);
  button->setAccessibleName(hint);
  // A glyph name without an image leaves the button blank; the tool tip and the accessible name
  // still identify it.
  if (kit::HasGlyph(glyph)) button->setIcon(kit::GlyphIcon(glyph));
  button->setAutoRaise(true);
  button->setFixedSize(28, 28);
  return button;
}

}  // namespace

// One buffer for the whole process, created on the first call with two invalid variants as its
// slots. Callers get a reference, so what one window writes is what the next one reads.
QVariantList& BufferCopiaRegistro() {
  static QVariantList buffer{QVariant(), QVariant()};
  return buffer;
}

// Only builds the window: IniciarForma and FormCreate wait for the first showEvent. The components
// come first because the event filter and the modal handlers use the members that CrearComponentes
// fills.
TfrmFormaMaestro::TfrmFormaMaestro(QWidget* parent) : kit::TFrmCliAncestro(parent) {
  setObjectName(QStringLiteral("frmFormaMaestro"));
  setWindowTitle(kit::TApplication::Instance().Title());
  CrearComponentes();
  GnNormaFormCreate();
  // Installed on the application, this filter sees the events of every object in the GUI thread,
  // those of other windows included. That is why eventFilter checks ancestry before it acts on a
  // key, and why the destructor removes the filter first.
  qApp->installEventFilter(this);
  kit::Bind(&kit::TApplication::Instance(), &kit::TApplication::ModalBegin, this,
            [this] { ModalBegin(); });
  kit::Bind(&kit::TApplication::Instance(), &kit::TApplication::ModalEnd, this,
            [this] { ModalEnd(); });
}

TfrmFormaMaestro::~TfrmFormaMaestro() {
  qApp->removeEventFilter(this);
  // The main dataset may outlive the window: its chained handlers stop calling into it.
  *vivo_ = nullptr;
  if (mainDataSet_) listaBeforePost_.Quitar(mainDataSet_);
  Lista.clear();
  banderas_.clear();
  // The export list is global, so it is deleted here only when this window is its parent; a list
  // that belongs to another object is left to its owner.
  if (kit::gExportarConDetalle && kit::gExportarConDetalle->parent() == this) {
    delete kit::gExportarConDetalle.data();
  }
  kit::gExportarConDetalle = nullptr;
  delete rntmComps_;
  DevolverTituloAplicacion(this);
}

// The order matters. The connection exists before the datasets that point to it, the menu bar
// before CrearBarraHerramientas hangs the company box on it, and the hint panel comes last because
// it needs pd_, barra_ and imgZentia_, which the helper methods create.
void TfrmFormaMaestro::CrearComponentes() {
  dcomCnction_ = new data::SDCOMConnection(this);
  dcomCnction_->setObjectName(QStringLiteral("DCOMCnction"));
  dtsFrm_ = new data::TDataSource(this);
  dtsFrm_->setObjectName(QStringLiteral("dtsFrm"));
  dtsFrm_->OnDataChange = [this](data::TDataSource&, data::TField* field) {
    kit::RunGuarded(this, [&] { dtsFrmDataChange(field); });
  };
  cdsTemporal_ = new data::SClientDataSet(this);
  cdsTemporal_->setObjectName(QStringLiteral("CdsTemporal"));
  cdsTemporal_->SetProviderName(QStringLiteral("DtsPTemporal"));
  cdsTemporal_->SetRemoteServer(dcomCnction_);
  cdsGnEmpre_ = new data::SClientDataSet(this);
  cdsGnEmpre_->setObjectName(QStringLiteral("CdsGnEmpre"));
  cdsGnEmpre_->SetProviderName(QStringLiteral("DtsGnEmpre"));
  cdsGnEmpre_->SetRemoteServer(dcomCnction_);
  cdsGnEmpre_->Params().CreateParam(data::ftSmallint, QStringLiteral("PSM_COD_EMPR"));
  cdsTmpExpExcel_ = new data::SClientDataSet(this);
  cdsTmpExpExcel_->setObjectName(QStringLiteral("CdsTmpExpExcel"));
  cdsTmpExpExcel_->SetProviderName(QStringLiteral("DtsPExpExcel"));
  cdsTmpExpExcel_->SetRemoteServer(dcomCnction_);
  zDtstLgFrm_ = new kit::TZDatasetLog(this);
  zDtstLgFrm_->setObjectName(QStringLiteral("ZDtstLgFrm"));

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  mainMenu_ = new QMenuBar(this);
  mainMenu_->setObjectName(QStringLiteral("MainMenu1"));
  // Keeps the menu bar inside the window on platforms that would move it to the desktop's own bar;
  // its corner carries the company box and the logo.
  mainMenu_->setNativeMenuBar(false);
  raiz->setMenuBar(mainMenu_);

  // Holds the tool bar, the grid or form, and the audit panel, so ModalBegin can disable them
  // through one widget. The status bar is added to the outer layout instead and stays enabled.
  contenido_ = new QWidget(this);
  contenido_->setObjectName(QStringLiteral("pnlContenido"));
  auto* columna = new QVBoxLayout(contenido_);
  columna->setContentsMargins(0, 0, 0, 0);
  columna->setSpacing(2);
  raiz->addWidget(contenido_, 1);

  columna->addWidget(CrearBarraHerramientas());

  auto* cuerpo = new QWidget(contenido_);
  cuerpo->setObjectName(QStringLiteral("pnlFrm"));
  auto* capas = new QVBoxLayout(cuerpo);
  capas->setContentsMargins(0, 0, 0, 0);
  dbgFrm_ = new kit::TZentiaDBgrid(cuerpo);
  dbgFrm_->setObjectName(QStringLiteral("DBGFrm"));
  dbgFrm_->SetDataSource(dtsFrm_);
  dbgFrm_->OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { DBGFrmKeyDown(key, shift); };
  dbgFrm_->OnDblClick = [this] { DBGFrmDblClick(); };
  capas->addWidget(dbgFrm_, 1);
  scBFrm_ = new QScrollArea(cuerpo);
  scBFrm_->setObjectName(QStringLiteral("ScBFrm"));
  scBFrm_->setWidgetResizable(true);
  // The window opens on the grid. Both views sit in the same layout with equal stretch, so hiding
  // one gives its whole room to the other.
  scBFrm_->hide();
  capas->addWidget(scBFrm_, 1);
  columna->addWidget(cuerpo, 1);
  menuGrilla_ = new TGridColorMenu(dbgFrm_, this);

  columna->addWidget(CrearPanelAuditor());
  raiz->addWidget(CrearBarraEstado());
  hintPanel_ = new THintPanel(pd_);
  // Takes the tool buttons that exist under the bar at this moment; one added later has to be
  // passed to Vigilar itself. The logo is registered separately because it lives in the corner of
  // the menu bar, not in barra_.
  for (QToolButton* b : barra_->findChildren<QToolButton*>()) hintPanel_->Vigilar(b);
  hintPanel_->Vigilar(imgZentia_);
}

// Returns the bar for the caller to place, but puts the company box and the logo into mainMenu_
// itself, so mainMenu_ and contenido_ must exist before the call.
QWidget* TfrmFormaMaestro::CrearBarraHerramientas() {
  barra_ = new QWidget(contenido_);
  barra_->setObjectName(QStringLiteral("pnlHerramientas"));
  auto* fila = new QHBoxLayout(barra_);
  fila->setContentsMargins(2, 2, 2, 2);
  fila->setSpacing(1);

  auto* sp1 = BotonHerramienta(barra_, "SpeedButton1", QStringLiteral("Forma / Tabla"), "lista");
  kit::Bind(sp1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  auto* sp2 = BotonHerramienta(barra_, "SpeedButton2", QStringLiteral("Copiar Registro"), "copiar");
  kit::Bind(sp2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  auto* sp4 = BotonHerramienta(barra_, "SpeedButton4", QStringLiteral("Pegar Registro"), "pegar");
  kit::Bind(sp4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  for (QToolButton* b : {sp1, sp2, sp4}) fila->addWidget(b);
  fila->addSpacing(6);

  // Print, document and export tools: their rights are the print right.
  const struct {
    const char* name;
    const char* hint;
    const char* glyph;
  } impresion[] = {
      {"SpBImprimir", "Imprimir Reporte", "printer"},
      {"SpBPreliminar", "Presentación Preliminar", "presentacion"},
      {"SpdBttnGraph", "Cubo / Gráficas", "graficas"},
      {"SpdBttnReportes", "Reportes Dinámicos", "reportes"},
      {"SpBAyuda", "Combinación con Word", "word"},
      {"SpExportaExcel", "Exportar Excel", "excel"},
      {"spAccessExport", "Exportar MS Access", "TZAccessExport"},
  };
  // The hints carry accented letters and are decoded as UTF-8; the names and glyphs are plain
  // ASCII. BotonHerramienta sets the object name, so each button already has it when
  // BindHerramienta receives it.
  for (const auto& t : impresion) {
    auto* b =
        BotonHerramienta(barra_, t.name, QString::fromUtf8(t.hint), QString::fromLatin1(t.glyph));
    BindHerramienta(b);
    fila->addWidget(b);
  }
  fila->addSpacing(6);

  dbQbe1_ = new kit::TZSDBQbe(barra_);
  dbQbe1_->setObjectName(QStringLiteral("DBQbe1"));
  dbQbe1_->setToolTip(QStringLiteral("Query By Example"));
  dbQbe1_->setFixedSize(28, 28);
  fila->addWidget(dbQbe1_);
  CrearFiltros(barra_, fila);
  fila->addSpacing(6);

  navegador_ = new kit::TZNavegador(barra_);
  navegador_->setObjectName(QStringLiteral("ZNavegador1"));
  navegador_->SetDataSource(dtsFrm_);
  fila->addWidget(navegador_);
  fila->addSpacing(6);

  notasZentia_ = new kit::TZNotas(barra_);
  notasZentia_->setObjectName(QStringLiteral("NotasZentia"));
  notasZentia_->setToolTip(QStringLiteral("Notas"));
  notasZentia_->SetForma(this);
  notasZentia_->SetServidor(dcomCnction_);
  fila->addWidget(notasZentia_);
  fila->addStretch(1);

  // The company and the logo stand at the right of the menu bar, so that the tool bar fits a
  // narrow window.
  auto* empresa = new QWidget(mainMenu_);
  empresa->setObjectName(QStringLiteral("pnlEmpresaLogo"));
  auto* filaEmpresa = new QHBoxLayout(empresa);
  filaEmpresa->setContentsMargins(4, 1, 2, 1);
  filaEmpresa->setSpacing(4);
  auto* etiqueta = new QLabel(QStringLiteral("Empresa:"), empresa);
  filaEmpresa->addWidget(etiqueta);
  cmbEmpresa_ = new kit::TZsCmbCodigo(empresa);
  cmbEmpresa_->setObjectName(QStringLiteral("cmbEmpresa"));
  // As wide as the longest company name when there is room; narrower, the name is cut in the
  // middle and shown whole in the tool tip.
  cmbEmpresa_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  cmbEmpresa_->setMinimumWidth(140);
  cmbEmpresa_->OnChange = [this] { kit::RunGuarded(this, [this] { cmbEmpresaChange(); }); };
  filaEmpresa->addWidget(cmbEmpresa_);
  etiqueta->setBuddy(cmbEmpresa_);

  imgZentia_ = new QLabel(QStringLiteral("<b>Zentia</b>"), empresa);
  imgZentia_->setObjectName(QStringLiteral("ImgZentia"));
  imgZentia_->setToolTip(QStringLiteral("Acerca de Zentia"));
  imgZentia_->setCursor(Qt::PointingHandCursor);
  imgZentia_->setContentsMargins(8, 0, 4, 0);
  // A QLabel has no click signal, so eventFilter turns the mouse release into one. The filter on
  // the application gets the release first and consumes it, so ImgZentiaClick runs once per
  // release although the same filter is installed here too.
  imgZentia_->installEventFilter(this);
  filaEmpresa->addWidget(imgZentia_);
  mainMenu_->setCornerWidget(empresa, Qt::TopRightCorner);
  return barra_;
}

// Shows who last changed the record, when, and how. The fields are bound to dtsFrm_, so they
// follow the main dataset's current record once SetMainDataSet has run; the edits are read-only
// and the radio group is disabled, so the user cannot change the audit data here.
QWidget* TfrmFormaMaestro::CrearPanelAuditor() {
  pnlAuditor_ = new QWidget(contenido_);
  pnlAuditor_->setObjectName(QStringLiteral("pnlAuditor"));
  auto* fila = new QHBoxLayout(pnlAuditor_);
  fila->setContentsMargins(4, 2, 4, 2);
  auto* lblUsuario = new QLabel(QStringLiteral("Usuario"), pnlAuditor_);
  lblUsuario->setObjectName(QStringLiteral("lblUsuario"));
  auto* edtUsuario = new kit::TDBEdit(pnlAuditor_);
  edtUsuario->setObjectName(QStringLiteral("DBEActUsua"));
  edtUsuario->SetDataSource(dtsFrm_);
  edtUsuario->SetDataField(QStringLiteral("act_usua"));
  edtUsuario->SetReadOnly(true);
  edtUsuario->SetMaxLength(8);
  auto* lblHora = new QLabel(QStringLiteral("Fecha/Hora"), pnlAuditor_);
  lblHora->setObjectName(QStringLiteral("lblFechaHora"));
  auto* edtHora = new kit::TDBEdit(pnlAuditor_);
  edtHora->setObjectName(QStringLiteral("DBEActHora"));
  edtHora->SetDataSource(dtsFrm_);
  edtHora->SetDataField(QStringLiteral("act_hora"));
  edtHora->SetReadOnly(true);
  // Stored before the next call, because AjustarAnchoFechaHora measures the edit through this
  // member.
  edtHora_ = edtHora;
  AjustarAnchoFechaHora();
  auto* estado = new kit::TDBRadioGroup(pnlAuditor_);
  estado->setObjectName(QStringLiteral("DBRGActEsta"));
  estado->SetItems(
      {QStringLiteral("Adicionó"), QStringLiteral("Modificó"), QStringLiteral("Temporal")});
  // Values pair with the items by position: an act_esta of "M" selects the second item,
  // "Modificó". Adding or reordering an item means changing both lists alike.
  estado->SetValues({QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("T")});
  estado->SetColumns(3);
  estado->SetDataSource(dtsFrm_);
  estado->SetDataField(QStringLiteral("act_esta"));
  estado->setEnabled(false);
  fila->addWidget(lblUsuario);
  fila->addWidget(edtUsuario);
  fila->addWidget(lblHora);
  fila->addWidget(edtHora);
  fila->addWidget(estado, 1);
  return pnlAuditor_;
}

// Creates the status panels, among them pd_, where the hint panel writes; CrearComponentes
// therefore calls this before it builds THintPanel.
QWidget* TfrmFormaMaestro::CrearBarraEstado() {
  auto* barra = new QWidget(this);
  barra->setObjectName(QStringLiteral("StatusBar1"));
  auto* fila = new QHBoxLayout(barra);
  fila->setContentsMargins(0, 0, 0, 0);
  fila->setSpacing(1);
  pnlPrograma_ = PanelEstado(barra, "pnlPrograma", 80);
  pnlUsuario_ = PanelEstado(barra, "pnlUsuario", 120);
  pnlEmpresa_ = PanelEstado(barra, "pnlEmpresa", 80);
  pnlEmpresa_->setAlignment(Qt::AlignCenter);
  pnlMotor_ = PanelEstado(barra, "pnlMotor", 24);
  panel4_ = PanelEstado(barra, "Panel4", 60);
  panel4_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  pd_ = PanelEstado(barra, "PD", 200);
  for (QLabel* p : {pnlPrograma_, pnlUsuario_, pnlEmpresa_, pnlMotor_, panel4_}) fila->addWidget(p);
  // The only panel with a stretch factor: it takes the width the others leave, which gives the
  // hints the most room.
  fila->addWidget(pd_, 1);
  return barra;
}

// Works from the text outwards: the width of a sample moment plus two blanks of slack, then the
// edit's margins, then whatever frame the style adds for a line edit. The result is a minimum, so
// the layout may still make the field wider.
void TfrmFormaMaestro::AjustarAnchoFechaHora() {
  // Room for the widest moment of the format in use: two-digit day, month and hour.
  const QString muestra = rtl::DateTimeToStr(rtl::EncodeDateTime(2026, 12, 28, 23, 58, 58, 0));
  QStyleOptionFrame opcion;
  opcion.initFrom(edtHora_);
  // initFrom does not fill in the frame width. Without it the style would compute the size for an
  // edit with no frame and the text could be cut.
  opcion.lineWidth =
      edtHora_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcion, edtHora_);
  const QMargins margenes = edtHora_->textMargins() + edtHora_->contentsMargins();
  const QSize texto(edtHora_->fontMetrics().horizontalAdvance(muestra + QStringLiteral("  ")) +
                        margenes.left() + margenes.right(),
                    edtHora_->fontMetrics().height());
  edtHora_->setMinimumWidth(
      edtHora_->style()->sizeFromContents(QStyle::CT_LineEdit, &opcion, texto, edtHora_).width());
}

// Connects the window to its main dataset. The data source is set even for null, which detaches
// the bound controls; the remaining steps need a real dataset. The dataset also gets this window's
// connection as its remote server.
void TfrmFormaMaestro::SetMainDataSet(data::SClientDataSet* dataset) {
  mainDataSet_ = dataset;
  dtsFrm_->SetDataSet(dataset);
  if (!dataset) return;
  dataset->SetRemoteServer(dcomCnction_);
  dbQbe1_->SetDataset(dataset);
  notasZentia_->SetDataSet(dataset);
}

void TfrmFormaMaestro::showEvent(QShowEvent* event) {
  kit::TFrmCliAncestro::showEvent(event);
  // Start-up runs once. Spontaneous events come from the window system, for instance when a
  // minimised window is restored, and do not count as the first show.
  if (!primeraVez_ || event->spontaneous()) return;
  // Cleared before the start-up runs, so a start that fails, or that shows the window again from
  // within, is not repeated.
  primeraVez_ = false;
  kit::RunGuarded(this, [this] {
    try {
      IniciarForma();
      FormCreate();
    } catch (const EIngresoRechazado& rechazo) {
      // A rejected entry goes to the callback when one is set, after the window is hidden. Without
      // a callback it is rethrown and ends in RunGuarded like other start-up errors.
      if (!avisoIngresoRechazado_) throw;
      hide();
      avisoIngresoRechazado_(rechazo.Message());
    }
  });
}

// Closes in a fixed order: unsaved changes are settled first, as that step may still refuse, then
// the grid settings are saved, then the server is told, and last the window is marked closed. A
// refusal returns before any of the later steps, so the user can go on working and close again.
void TfrmFormaMaestro::closeEvent(QCloseEvent* event) {
  // Closed already (the module's unload closes it once more): nothing is asked again.
  if (cerrada_) {
    event->accept();
    return;
  }
  if (!ResolverCambiosAlCerrar(this, mainDataSet_, notasZentia_->TituloForma(),
                               [this](const std::exception& error) { AppException(error); })) {
    event->ignore();
    return;
  }
  kit::RunGuarded(this, [this] { menuGrilla_->GuardarAlCerrar(); });
  // A window that never started and has no connection skips the report, so closing it does not
  // open a connection just for that.
  if (iniciada_ || dcomCnction_->Connected()) {
    // A session the server forgot needs no new login just to say goodbye.
    const data::TSessionRecoveryPause sinReingreso(dcomCnction_->SessionRecovery());
    try {
      QVariantList args{session::Sesion().gStCodProg};
      dcomCnction_->Call(QStringLiteral("ActualizarSalidas"), args);
    } catch (...) {
      // The exit report is a courtesy to the server: the window closes anyway.
    }
  }
  cerrada_ = true;
  event->accept();
}

// Serves two purposes: the click on the logo, and keys pressed while the focus is inside this
// window. For a key, TeclaVentana is asked first and may consume it; after that only Tab and
// Backtab are handled, and other keys go on to their widget. Returning true stops the event, false
// lets it pass.
bool TfrmFormaMaestro::eventFilter(QObject* watched, QEvent* event) {
  if (watched == imgZentia_ && event->type() == QEvent::MouseButtonRelease) {
    kit::RunGuarded(this, [this] { ImgZentiaClick(); });
    return true;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  auto* widget = qobject_cast<QWidget*>(watched);
  // Qt delivers a key to the native window object before the widget, and that object is not a
  // QWidget; the cast drops this first pass. The ancestry check drops keys meant for other
  // windows, which reach this filter as well.
  if (!widget || !isAncestorOf(widget)) return false;
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !isAncestorOf(focus)) return false;
  // The event reaches the filter once for the focused widget itself.
  if (widget == focus && TeclaVentana(focus, key)) return true;
  if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
  // The grid keeps Tab for moving between its columns.
  for (QWidget* w = focus; w && w != this; w = w->parentWidget())
    if (qobject_cast<kit::TZentiaDBgrid*>(w)) return false;
  // Shift+Tab usually arrives as Key_Backtab, but a Key_Tab with the Shift modifier is taken as
  // backwards too.
  const bool atras = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
  focusNextPrevChild(!atras);
  // Consumed even when the focus found nowhere to go, so the focused control never receives this
  // Tab.
  return true;
}

// Blocks the window while a modal one is open. The grids are disabled one by one as well, which
// also reaches a grid that is not inside contenido_.
void TfrmFormaMaestro::ModalBegin() {
  contenido_->setEnabled(false);
  mainMenu_->setEnabled(false);
  for (auto* grid : findChildren<kit::TZentiaDBgrid*>()) grid->setEnabled(false);
  // Lets the disabled look be painted before the modal window takes over. User input is held back,
  // so a click or key already waiting cannot start another action from here.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmFormaMaestro::ModalEnd() {
  contenido_->setEnabled(true);
  mainMenu_->setEnabled(true);
  // Needed besides enabling contenido_: Qt keeps a child that was disabled explicitly in that
  // state when its parent is enabled again.
  for (auto* grid : findChildren<kit::TZentiaDBgrid*>()) grid->setEnabled(true);
}

// Shows an error through the error library, with the plain message box as fallback. The flag
// enAppException_ marks that a display is in progress; an error arriving meanwhile, for instance
// from an event handled while the dialog is open, takes the plain route and cannot recurse into
// the library.
void TfrmFormaMaestro::AppException(const std::exception& error) {
  // An error raised while an error is shown is not shown again through the library.
  if (enAppException_) {
    kit::ShowException(this, error);
    return;
  }
  // Restores the flag on every way out, the rethrown bad_alloc included; left set, it would send
  // all later errors down the plain route.
  const QScopedValueRollback enAppException(enAppException_, true);
  const kit::TCursorsRestoredAtEnd cursor;
  try {
    errorLibrary_.MostrarError(this, notasZentia_->TituloForma(), error);
    // Runs after the message has been shown, so the focus moves to the field once the user is back
    // in the window.
    EnfocarCampoDelMensaje(rtl::MessageOf(error));
  } catch (const std::bad_alloc&) {
    // Out of memory is passed on, since the fallback below would need to build two more dialogs.
    throw;
  } catch (const std::exception& sinLibreria) {
    // Without the error library its own message is shown, and the error itself after it,
    // so that the user still learns what went wrong.
    kit::ShowException(this, sinLibreria);
    kit::ShowException(this, error);
  }
}

// Both outputs are cleared first, so a call that fails early does not leave the caller with the
// result or error text of a previous one. The inherited method takes the data before the error
// text, the reverse of the order here.
int TfrmFormaMaestro::ExecRemoteFunction(const QString& FunctionName, const QVariant& pDataIn,
                                         QString& pStError, QVariant& pDataOut) {
  pDataOut = QVariant();
  pStError.clear();
  return kit::TFrmCliAncestro::ExecRemoteFunction(dcomCnction_, FunctionName, pDataIn, pDataOut,
                                                  pStError);
}

rtl::TDateTime TfrmFormaMaestro::FechaServidor() { return BuscarFechaServidor(*dcomCnction_); }

void TfrmFormaMaestro::SpeedButton1Click() {
  dbgFrm_->setFocusPolicy(dbgFrm_->focusPolicy() == Qt::NoFocus ? Qt::StrongFocus : Qt::NoFocus);
  // isHidden tells whether the form view itself was hidden, whatever the state of the window
  // around it; isVisible would also be false while the whole window is not shown, and the switch
  // would go the wrong way.
  if (!scBFrm_->isHidden()) {
    scBFrm_->hide();
    dbgFrm_->show();
    dbgFrm_->setFocus();
  } else {
    // Called on each switch to the form and before the scroll area is shown, so the user does not
    // see the view being put together.
    ConstruirFormaVista();
    dbgFrm_->hide();
    scBFrm_->show();
    scBFrm_->setFocus();
  }
}

// The grid receives a double click only while it is on screen, so this switch leads from the table
// to the form.
void TfrmFormaMaestro::DBGFrmDblClick() { SpeedButton1Click(); }

void TfrmFormaMaestro::SpBImprimirClick() { FuncionNoDisponible(); }
void TfrmFormaMaestro::spbPreviewClick() { FuncionNoDisponible(); }
// Gives the caller the notice as its result and opens no dialog, unlike the two handlers above;
// the argument is ignored.
QString TfrmFormaMaestro::ImprimirListadoPdf(const QString&) {
  return QString::fromUtf8(kFuncionNoDisponible);
}

void TfrmFormaMaestro::FuncionNoDisponible() {
  kit::MessageBox(this, QString::fromUtf8(kFuncionNoDisponible),
                  kit::TApplication::Instance().Title(), kit::MB_OK | kit::MB_ICONINFORMATION);
}

}  // namespace framework
