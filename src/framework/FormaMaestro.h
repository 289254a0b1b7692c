#pragma once
// TfrmFormaMaestro: the suite's generic maintenance window. Every maintenance module derives
// its window from it and gets, over one main dataset, the connection to the application
// server and the login, the company selector that scopes the data, the user's rights on
// every control, audit columns and record copy/paste, grid colours, help and the toolbar and
// menus of the suite's tools.
//
// Life: created (run-time menus and components) -> first showing (the descendant's own start,
// then connection, login, rights, companies and the first open of the main dataset) -> in use
// -> closed (grid colours question, the program's exit reported to the server) -> destroyed.
// Errors of every handler reach the user through AppException and never cross the event loop.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <exception>
#include <functional>
#include <memory>

#include "platform/data/DataSet.h"
#include "platform/data/SClientDataSet.h"
#include "platform/kit/FrmCliAncestro.h"
#include "platform/kit/HandlerGuard.h"
#include "src/framework/BeforePostChain.h"
#include "src/framework/CamposActualizacion.h"
#include "src/framework/ErrorLibrary.h"
#include "src/framework/ExportTarget.h"
#include "src/framework/UserRights.h"

namespace report {
class Report;
namespace preview {
class PreviewWindow;
}
}  // namespace report

class QAction;
class QHBoxLayout;
class QLineEdit;
class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollArea;
class QToolButton;
class QWidget;

namespace data {
class SClientDataSet;
class SDCOMConnection;
class TDataSet;
class TDataSource;
class TField;
}  // namespace data

namespace kit {
class TDBEdit;
class TDBRadioGroup;
class TZDatasetLog;
class TZDatasetLogList;
class TZentiaDBgrid;
class TZListComponents;
class TZNavegador;
class TZNotas;
class TZPField;
class TZSDBQbe;
class TZsCmbCodigo;
}  // namespace kit

namespace framework {

class TGridColorMenu;
class THintPanel;

// What a tool of the window that this version does not offer tells the user.
inline constexpr const char* kFuncionNoDisponible =
    "Esta función no está disponible en esta versión.";

// The name of the suite menu's window, which embeds the maintenance windows.
inline constexpr const char* kVentanaMenu = "frmMenuZentia";

class TfrmFormaMaestro : public kit::TFrmCliAncestro, public kit::TErrorHandler {
  Q_OBJECT

 public:
  // Creation (GnNormaFormCreate): the window's components, the run-time menu items and the
  // run-time component list.
  explicit TfrmFormaMaestro(QWidget* parent = nullptr);
  // FormDestroy: frees the lists and the module-wide objects the window made.
  ~TfrmFormaMaestro() override;

  // The main dataset the window maintains: dtsFrm, DBQbe1 and the grid follow it, and the
  // dataset takes this window's DCOMCnction as its remote server. A descendant does this in
  // its own start (IniciarForma), a module right after creating the window.
  void SetMainDataSet(data::SClientDataSet* dataset);
  data::SClientDataSet* MainDataSet() const { return mainDataSet_; }

  // ---- the components (each carries its name as objectName) ----
  data::SDCOMConnection* DCOMCnction() const { return dcomCnction_; }
  data::TDataSource* dtsFrm() const { return dtsFrm_; }
  data::SClientDataSet* CdsTemporal() const { return cdsTemporal_; }
  data::SClientDataSet* CdsGnEmpre() const { return cdsGnEmpre_; }
  kit::TZDatasetLog* ZDtstLgFrm() const { return zDtstLgFrm_; }
  kit::TZentiaDBgrid* DBGFrm() const { return dbgFrm_; }
  kit::TZNavegador* Navegador() const { return navegador_; }
  kit::TZSDBQbe* DBQbe1() const { return dbQbe1_; }
  kit::TZsCmbCodigo* cmbEmpresa() const { return cmbEmpresa_; }
  kit::TZNotas* NotasZentia() const { return notasZentia_; }
  QScrollArea* ScBFrm() const { return scBFrm_; }
  QMenuBar* MainMenu() const { return mainMenu_; }
  TGridColorMenu* MenuGrilla() const { return menuGrilla_; }
  THintPanel* PanelAyuda() const { return hintPanel_; }

  // ---- state after the start-up ----
  // The user's rights as applied at start-up.
  const TDerechos& Derechos() const { return derechos_; }
  // The navigator's visible buttons after the rights were applied (BtnNavigator).
  unsigned BtnNavigator() const { return btnNavigator_; }
  // The program's process flags, for the "Digi&Flags" dialog.
  const QStringList& BanderasPrograma() const { return banderas_; }
  // The main dataset's statement as it stood after the last company change.
  const QString& SqlBase() const { return gStSqlBase; }
  // Whether the host's filter condition is still to be applied on the first open.
  bool FiltroAplicable() const { return filtroAplicable_; }
  // The chained post handlers: a descendant registers datasets for server-time stamping.
  TListaBeforePost& ListaBeforePost() { return listaBeforePost_; }
  // Whether the start-up ran to its end (connected, logged in, company selected).
  bool Iniciada() const { return iniciada_; }
  // The application server's version and date as the login answered them (the about box).
  const QString& VersionServidor() const { return gStSvrVersion; }
  const QString& FechaServidorIngreso() const { return gStSvrDate; }

  // Runs the server function `FunctionName` through the kit on DCOMCnction; pDataOut and
  // pStError are cleared first. The kit's integer result.
  int ExecRemoteFunction(const QString& FunctionName, const QVariant& pDataIn, QString& pStError,
                         QVariant& pDataOut);
  // The server's date-time (BuscarFechaServidor on DCOMCnction).
  rtl::TDateTime FechaServidor();

  // Who shows a login the server refuses at start-up: by default the error library, as any
  // other error; with `aviso` set (the host asked for it) the window hides itself and hands
  // the message to `aviso`, so that no half-built window is left for the user.
  void SetAvisoIngresoRechazado(std::function<void(const QString&)> aviso) {
    avisoIngresoRechazado_ = std::move(aviso);
  }

  // AppException: every error of the window's handlers goes to the error library.
  void AppException(const std::exception& error);
  void HandleException(const std::exception& error) override { AppException(error); }

  // ---- handlers, callable as the controls call them ----
  // Company change: a descendant extends it (call the base first).
  virtual void cmbEmpresaChange();
  void SpeedButton1Click();  // "Forma / Tabla"
  void SpeedButton2Click();  // copy the current record
  void SpeedButton4Click();  // paste as a new record
  void Ayuda1Click();
  void zzz1Click();  // the calculator
  void ImgZentiaClick();
  void MnuIGnDigifClick();
  // The exports (FormaMaestroExportar.cpp): Excel with its three sources, the desktop
  // database, text and XML; ExportarArchivo is the text and XML exports' shared operation.
  void SpBExcelClick();
  void spAccessExportClick();
  void Texto1Click();
  void MnuIExportXMLClick();
  void ExportarArchivo(TTipoExportacion tipo, const QString& archivo);
  // The export dataset's computed-field handler: the payroll-tree level columns of its row.
  void ExpExcelOnCalcFields(data::TDataSet& dataset);
  data::SClientDataSet* CdsTmpExpExcel() const { return cdsTmpExpExcel_; }
  // The export statement's head (empty here: the window uses the standard and detail exports).
  const QString& SqlExcel() const { return gStSqlExcel; }
  void SetSqlExcel(const QString& sql) { gStSqlExcel = sql; }
  // A tool this version does not offer.
  void FuncionNoDisponible();
  // "Imprimir Reporte" / "Imprimir ..." and "Presentación Preliminar": a module with a printed
  // list prints or previews it; the framework's own say the tool is not offered.
  virtual void SpBImprimirClick();
  virtual void spbPreviewClick();
  // The printed list as a PDF at `archivo`, as "Imprimir" would print it, with no dialog (the
  // menu's unattended runs call it by name). "" when it was written whole; otherwise what went
  // wrong. The framework's own has no list: kFuncionNoDisponible.
  Q_INVOKABLE virtual QString ImprimirListadoPdf(const QString& archivo);
  // The preview adjustment: from NvAsignarRptPreview on, every report the window previews
  // through MostrarPreview gets NvRptPreview (only a close box, the application's title).
  void NvAsignarRptPreview() { rptPreviewAsignado_ = true; }
  void NvRptPreview(report::preview::PreviewWindow& preview);
  // Prepares `reporte` and shows it in the preview (modal).
  void MostrarPreview(const report::Report& reporte);
  // Runs the main query by example with no condition of the user's: every row of the
  // current company. The menu's unattended runs call it by name before taking their picture.
  Q_INVOKABLE void ConsultarEmpresa();

  // The column sum and the group operations (FormaMaestroGrupo.cpp). The sum adds up, on the
  // server, the numeric column the user is on over every row of the main query. The group
  // delete and update work on the rows the main query selects: "Log Registro" row by row
  // through the main dataset, "Log General" as one statement run by the server's EjecutarSQL
  // and recorded in GN_LOGBO. Each follows its group right; none starts while another runs.
  void MnuSumatoriaClick();
  void LogRegistro1Click();
  void LogGeneral1Click();
  void LogRegistro2Click();
  void LogGeneral2Click();
  // The single-table test of the group operations over the main query.
  bool TablaUnica() const;
  // Appends one GN_LOGBO row for `sentencia` (operation "D" delete, "E" update) through
  // CdsTemporal; a failure is ignored (the log never stops the operation it records).
  void GrabarLogGrupo(const QString& sentencia, const QString& operacion);
  // The group update's column list (built at start-up from the main dataset's fields).
  const TListaCampos& ListaCampos() const { return Lista; }

  // ---- saved queries and the audit-date filter (FormaMaestroFiltros.cpp) ----
  // The filter button: PpFiltro rebuilt from the window's saved-query folder (every file, by
  // name), then shown.
  void TBtnFiltroClick();
  QMenu* PpFiltro() const { return ppFiltro_; }
  // The saved-query folder the last rebuild read.
  const QString& CarpetaConsultas() const { return gStCarpetaConsultas; }
  // Runs the saved query `caption` of the folder: its conditions and sort spliced into the
  // base query for the current company. On any refusal or error the main dataset keeps its
  // statement and rows.
  void MyPopupHandler(const QString& caption);
  // What follows every press of DBQbe1: the table view, the grid focused and repainted.
  void DBQbe1Click();
  // The audit-date filter: the panel opened with today in both boxes; applied over ACT_HORA
  // from the start date's midnight to the day after the end date.
  void SpFiltroFechaClick();
  void SpFecFiltrClick();

  // Grid handlers (bound to DBGFrm). Letters typed into a field tagged 1 become capitals in
  // the grid itself.
  void DBGFrmKeyDown(int& key, Qt::KeyboardModifiers shift);
  void DBGFrmDblClick();

 signals:
  // The access check failed: the host is to close the module (the application's termination
  // request).
  void TerminacionSolicitada();

 protected:
  // The descendant's own start, run at the first showing just before FormCreate.
  virtual void IniciarForma() {}
  // The framework's start-up (steps B1-B15).
  void FormCreate();
  void showEvent(QShowEvent* event) override;
  // FormClose: a row being typed is settled first (UnsavedEdit.h: saved, dropped, or the
  // window stays open), then the grid colours question and ActualizarSalidas (its failure
  // ignored). A window closed once closes again without asking.
  void closeEvent(QCloseEvent* event) override;
  // FormKeyPress: Tab moves between fields (key preview over the window's controls).
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Dataset handlers chained in front of those bound before the start-up.
  void AfterOpenMaestro(data::TDataSet& dataset);
  void BeforeEditMaestro(data::TDataSet& dataset);
  void BeforeInsertMaestro(data::TDataSet& dataset);
  void BeforeDeleteMaestro(data::TDataSet& dataset);
  void dtsFrmDataChange(data::TField* field);

  // ---- window fields ----
  QString gStSvrVersion, gStSvrDate;
  bool gBoTraza = false;
  qint16 gSmCantHilos = 1;
  TListaCampos Lista;  // column list of the group update
  bool Bandera = true;
  bool gBoActivarSound = false;
  QString gStMaquina;
  QString gStSqlExcel;
  QString gStSqlBase;

 private:
  // Layout and components (FormaMaestro.cpp).
  void CrearComponentes();
  // The filter button's menu and the audit-date filter's button and panel
  // (FormaMaestroFiltros.cpp).
  void CrearFiltros(QWidget* barra, QHBoxLayout* fila);
  void EdtFecFiltExit(QLineEdit* caja);
  // The main dataset reopened with `texto` (and `parametros` set after it): a row being typed
  // is posted first; when the new statement cannot be opened the old one is opened again.
  void ReabrirMaestro(const QString& texto,
                      const std::function<void(data::SClientDataSet&)>& parametros = {});
  // The base query the saved queries and the audit-date filter start from, and the company
  // they are restricted to.
  QString BaseFiltros() const;
  QString EmpresaFiltros() const;
  QWidget* CrearBarraHerramientas();
  QWidget* CrearPanelAuditor();
  QWidget* CrearBarraEstado();
  // The audit box "Fecha/Hora" wide enough for a whole date and time of the format in use.
  void AjustarAnchoFechaHora();
  // Menus (FormaMaestroMenus.cpp).
  void CrearMenuPrincipal();
  void GnNormaFormCreate();
  void MenusEnEjecucion();
  QAction* Item(QMenu* menu, const QString& caption, const QString& name);
  // Binds a print, document or export tool button to its handler (FormaMaestroExportar.cpp).
  void BindHerramienta(QToolButton* boton);
  // The export entries of the "E&xportar" menu (FormaMaestroExportar.cpp).
  void MenuExportar(QMenu* menu);
  // Start-up (FormaMaestroInicio.cpp).
  void VestirComponentes();
  void ParsearSesion();
  void EncadenarEventos();
  void IniciarSesion(int& resultado, QVariantList& valores);
  bool VerificarAcceso(const QString& mensajeBloqueo, bool bloqueado);
  void LlenarEmpresas(const QStringList& codigos, const QStringList& nombres);
  void AplicarFormatoFechaServidor(const QString& formato);
  void InformacionBaseDatos(const QString& motor, const QString& r1, const QString& r2);
  void ConectarComponentesKit();
  // Company scope (FormaMaestroEmpresa.cpp).
  void PrimeraApertura();
  void AplicarFiltroHost(data::SClientDataSet& ds);
  void ColoresEstado(bool empresaLogin);
  void LeerBanderas();
  // Rights (FormaMaestroDerechos.cpp).
  void AplicarDerechos(const QString& texto);
  void AplicarDerechosFormaVista();
  // Records (FormaMaestroRegistro.cpp).
  void ConmutarEdicionAutomatica();
  void ColumnasAuditoria();
  void ConstruirFormaVista();
  // Keyboard (FormaMaestroTeclado.cpp): each lookup button paired with the edit of its first
  // destination field; the window's keys (true when taken); the focus after an error.
  void VincularBusquedas();
  bool TeclaVentana(QWidget* foco, QKeyEvent* tecla);
  void EnfocarCampoDelMensaje(const QString& mensaje);
  // Modal windows disable the window's controls.
  void ModalBegin();
  void ModalEnd();

  QPointer<data::SClientDataSet> mainDataSet_;
  data::SDCOMConnection* dcomCnction_ = nullptr;
  data::TDataSource* dtsFrm_ = nullptr;
  data::SClientDataSet* cdsTemporal_ = nullptr;
  data::SClientDataSet* cdsGnEmpre_ = nullptr;
  data::SClientDataSet* cdsTmpExpExcel_ = nullptr;
  kit::TZDatasetLog* zDtstLgFrm_ = nullptr;
  kit::TZDatasetLogList* gDtsLogsDeta_ = nullptr;
  QMenuBar* mainMenu_ = nullptr;
  QMenu* mnuEdicion_ = nullptr;
  QMenu* mnuExportar_ = nullptr;
  QMenu* mnuHerramientas_ = nullptr;
  QMenu* mnuAyuda_ = nullptr;
  QMenu* mnuBorradoGrupo_ = nullptr;
  QMenu* mnuActualizacionGrupo_ = nullptr;
  QWidget* contenido_ = nullptr;
  QWidget* barra_ = nullptr;
  kit::TZentiaDBgrid* dbgFrm_ = nullptr;
  kit::TZNavegador* navegador_ = nullptr;
  kit::TZSDBQbe* dbQbe1_ = nullptr;
  QToolButton* tBtnFiltro_ = nullptr;
  QMenu* ppFiltro_ = nullptr;
  QToolButton* spFiltroFecha_ = nullptr;
  QWidget* pnlFecFilt_ = nullptr;
  QString gStCarpetaConsultas;
  kit::TZsCmbCodigo* cmbEmpresa_ = nullptr;
  kit::TZNotas* notasZentia_ = nullptr;
  QLabel* imgZentia_ = nullptr;
  QScrollArea* scBFrm_ = nullptr;
  QWidget* formaGenerica_ = nullptr;
  QWidget* pnlAuditor_ = nullptr;
  kit::TDBEdit* edtHora_ = nullptr;
  QLabel* pnlPrograma_ = nullptr;
  QLabel* pnlUsuario_ = nullptr;
  QLabel* pnlEmpresa_ = nullptr;
  QLabel* pnlMotor_ = nullptr;
  QLabel* panel4_ = nullptr;
  QLabel* pd_ = nullptr;
  TGridColorMenu* menuGrilla_ = nullptr;
  THintPanel* hintPanel_ = nullptr;
  kit::TZListComponents* rntmComps_ = nullptr;

  QHash<QWidget*, QPointer<kit::TZPField>> busquedas_;
  TErrorLibrary errorLibrary_;
  TDerechos derechos_;
  unsigned btnNavigator_ = 0;
  QStringList banderas_;
  TListaBeforePost listaBeforePost_;
  QString ipv4_;
  data::TDataSet::Event afterOpenAnterior_, beforeEditAnterior_, beforeInsertAnterior_,
      beforeDeleteAnterior_;
  bool filtroAplicable_ = false;
  bool primeraVez_ = true;
  bool rptPreviewAsignado_ = false;
  bool iniciada_ = false;
  bool enAppException_ = false;
  bool cerrada_ = false;
  // A group operation is running (it is not started again meanwhile); its row-by-row delete
  // asks no question per row.
  bool enOperacionGrupo_ = false;
  bool borrandoEnGrupo_ = false;
  std::function<void(const QString&)> avisoIngresoRechazado_;
  // This window while it lives, for the handlers it chained on datasets it does not own.
  std::shared_ptr<TfrmFormaMaestro*> vivo_ = std::make_shared<TfrmFormaMaestro*>(this);
};

// The module-wide copy-record buffer (first made with two empty entries).
QVariantList& BufferCopiaRegistro();

}  // namespace framework
