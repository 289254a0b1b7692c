// The window's saved queries (the filter button and its menu) and the audit-date filter:
// the controls, and the handlers that turn them into the main dataset's statement through
// the plain functions of FiltroConsultas.h and FiltroFecha.h.

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include "platform/data/SClientDataSet.h"
#include "platform/kit/Glyphs.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/KqbFile.h"
#include "platform/kit/QbeCriteria.h"
#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZSDBQbe.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "src/framework/FiltroConsultas.h"
#include "src/framework/FiltroFecha.h"
#include "src/framework/FormaMaestro.h"
#include "src/framework/HintPanel.h"
#include "src/session/SessionState.h"

namespace framework {

namespace {

// Each menu action keeps its unaltered caption under this property name. The action's visible text
// has every "&" doubled, so MyPopupHandler finds the query's file through the property and not
// through that text.
const char* const kCaptionPropiedad = "consultaGuardada";

// The date boxes' key filter and exit check.
class TCajaFecha : public QObject {
 public:
  // The filter is a child of the box it watches, so Qt deletes both together and CrearFiltros
  // needs to keep no pointer to it.
  TCajaFecha(QLineEdit* caja, std::function<void()> salida)
      : QObject(caja), salida_(std::move(salida)) {
    caja->installEventFilter(this);
  }

 protected:
  // Returning true swallows a key before the box sees it. A focus change is not swallowed, so a
  // failed exit check cannot hold the user in the box; EdtFecFiltExit has to bring the focus back
  // afterwards.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      // Control keys can carry one character too, so they also go through TeclaFechaAceptada. The
      // separator is read at each key press, so a date format applied after the boxes were built
      // still counts.
      const QString texto = static_cast<QKeyEvent*>(event)->text();
      // Keys without a character (arrows, Home, Delete) move and edit as usual.
      if (texto.size() == 1 &&
          !TeclaFechaAceptada(texto[0], rtl::FormatSettings().DateSeparator))
        return true;
    } else if (event->type() == QEvent::FocusOut) {
      // Only the user's own moves to another control are checked: not a message box taking
      // the focus, nor the window placing it after an error.
      const Qt::FocusReason razon = static_cast<QFocusEvent*>(event)->reason();
      if (razon == Qt::TabFocusReason || razon == Qt::BacktabFocusReason ||
          razon == Qt::MouseFocusReason || razon == Qt::ShortcutFocusReason)
        salida_();
    }
    return false;
  }

 private:
  std::function<void()> salida_;
};

// The object name matters: SpFiltroFechaClick and SpFecFiltrClick find the boxes by it, and they
// return without doing anything if the names stop matching.
QLineEdit* CajaFecha(QWidget* panel, const char* nombre, int left) {
  auto* caja = new QLineEdit(panel);
  caja->setObjectName(QString::fromLatin1(nombre));
  caja->setGeometry(left, 2, 87, 22);
  // Ten characters hold a date with a four-digit year, such as 31/12/2024.
  caja->setMaxLength(10);
  return caja;
}

}  // namespace

void TfrmFormaMaestro::CrearFiltros(QWidget* barra, QHBoxLayout* fila) {
  dbQbe1_->OnClick = [this] { DBQbe1Click(); };
  tBtnFiltro_ = new QToolButton(barra);
  tBtnFiltro_->setObjectName(QStringLiteral("TBtnFiltro"));
  tBtnFiltro_->setToolTip(QStringLiteral("Ejecutar Filtros"));
  tBtnFiltro_->setAccessibleName(tBtnFiltro_->toolTip());
  tBtnFiltro_->setIcon(kit::GlyphIcon(QStringLiteral("EJECFILTRO")));
  tBtnFiltro_->setAutoRaise(true);
  tBtnFiltro_->setFixedSize(36, 28);
  ppFiltro_ = new QMenu(tBtnFiltro_);
  ppFiltro_->setObjectName(QStringLiteral("PpFiltro"));
  tBtnFiltro_->setMenu(ppFiltro_);
  tBtnFiltro_->setPopupMode(QToolButton::MenuButtonPopup);
  // The arrow opens the menu rebuilt; a press of the button rebuilds and opens it too.
  kit::Bind(ppFiltro_, &QMenu::aboutToShow, this, [this] { TBtnFiltroClick(); });
  kit::Bind(tBtnFiltro_, &QToolButton::clicked, this,
            [this] { ppFiltro_->popup(tBtnFiltro_->mapToGlobal(tBtnFiltro_->rect().bottomLeft())); });
  kit::Bind(ppFiltro_, &QMenu::triggered, this, [this](QAction* item) {
    MyPopupHandler(item->property(kCaptionPropiedad).toString());
  });
  fila->addWidget(tBtnFiltro_);

  spFiltroFecha_ = new QToolButton(barra);
  spFiltroFecha_->setObjectName(QStringLiteral("SpFiltroFecha"));
  spFiltroFecha_->setToolTip(QStringLiteral("Seleccionar X Fecha Auditoria"));
  spFiltroFecha_->setAccessibleName(spFiltroFecha_->toolTip());
  spFiltroFecha_->setIcon(kit::GlyphIcon(QStringLiteral("Fecha")));
  spFiltroFecha_->setAutoRaise(true);
  spFiltroFecha_->setFixedSize(28, 28);
  kit::Bind(spFiltroFecha_, &QToolButton::clicked, this, [this] { SpFiltroFechaClick(); });
  fila->addWidget(spFiltroFecha_);

  pnlFecFilt_ = new QWidget(barra);
  pnlFecFilt_->setObjectName(QStringLiteral("PnlFecFilt"));
  // The width follows from the children: the boxes span 2 to 89 and 92 to 179, and the button 182
  // to 205, which leaves 5 pixels of 210. Moving or widening one child means redoing this sum.
  pnlFecFilt_->setFixedSize(210, 25);
  pnlFecFilt_->hide();
  auto* inicio = CajaFecha(pnlFecFilt_, "EdtFecIfil", 2);
  auto* fin = CajaFecha(pnlFecFilt_, "EdtFecFfil", 92);
  inicio->setToolTip(QStringLiteral("Fecha inicial"));
  fin->setToolTip(QStringLiteral("Fecha final"));
  // The exit check runs inside Qt's event delivery, which exceptions must not cross, so the throw
  // of EdtFecFiltExit goes through RunGuarded.
  for (QLineEdit* caja : {inicio, fin})
    new TCajaFecha(caja, [this, caja] { kit::RunGuarded(this, [&] { EdtFecFiltExit(caja); }); });
  auto* aplicar = new QToolButton(pnlFecFilt_);
  aplicar->setObjectName(QStringLiteral("SpFecFiltr"));
  aplicar->setGeometry(182, 2, 23, 22);
  aplicar->setAutoRaise(true);
  aplicar->setToolTip(QStringLiteral("Aplicar el filtro por fecha de auditoría"));
  kit::Bind(aplicar, &QToolButton::clicked, this, [this] { SpFecFiltrClick(); });
  fila->addWidget(pnlFecFilt_);
}

// ---- saved queries ----

void TfrmFormaMaestro::TBtnFiltroClick() {
  // The folder is kept from the moment the menu is filled, so MyPopupHandler looks for the chosen
  // caption in the same folder the list was read from.
  gStCarpetaConsultas = dbQbe1_->CarpetaConsultas();
  // The menu is rebuilt at each opening; without this the captions would pile up.
  ppFiltro_->clear();
  for (const QString& caption : kit::KqbCaptions(gStCarpetaConsultas)) {
    // The caption is shown as it is: a "&" in a file's name is no accelerator.
    auto* item = ppFiltro_->addAction(QString(caption).replace(u'&', QStringLiteral("&&")));
    item->setProperty(kCaptionPropiedad, caption);
  }
}

// Both filters splice their conditions onto this text. They read the dataset's current statement
// only to get the main table's alias.
QString TfrmFormaMaestro::BaseFiltros() const {
  // Under the company "0" the base query holds only the condition the window opens empty
  // with; the saved queries start from the window's own statement then.
  if (session::Sesion().gStCodiEmpr == QLatin1String("0")) return dbQbe1_->Statement();
  return gStSqlBase;
}

QString TfrmFormaMaestro::EmpresaFiltros() const { return session::Sesion().gStCodiEmpr; }

void TfrmFormaMaestro::MyPopupHandler(const QString& caption) {
  // An action without the caption property yields an empty string and ends here.
  if (!mainDataSet_ || caption.isEmpty()) return;
  data::SClientDataSet& ds = *mainDataSet_;
  // The alias has to be read now, while the dataset still holds its present statement;
  // ReabrirMaestro replaces it.
  const QString alias = kit::MainTableAlias(ds.CommandText(), ds.SMainTable());
  const kit::KqbQuery consulta = kit::OpenKqb(kit::KqbPath(gStCarpetaConsultas, caption));
  ReabrirMaestro(SentenciaConsultaGuardada(BaseFiltros(), consulta, alias, EmpresaFiltros(), ds));
}

void TfrmFormaMaestro::DBQbe1Click() {
  if (!scBFrm_->isHidden()) SpeedButton1Click();
  dbgFrm_->setFocus();
  dbgFrm_->viewport()->update();
}

// Swaps the main dataset's statement and opens it, or puts the old one back and passes the error
// on. The main dataset must exist: it is dereferenced unchecked, and both filter handlers test it
// first.
void TfrmFormaMaestro::ReabrirMaestro(
    const QString& texto, const std::function<void(data::SClientDataSet&)>& parametros) {
  data::SClientDataSet& ds = *mainDataSet_;
  // A row being edited is posted before anything changes, so if Post throws, the old query is
  // still open and untouched.
  if (ds.State() == data::dsEdit || ds.State() == data::dsInsert) ds.Post();
  const QString anterior = ds.CommandText();
  // This has to be a copy, because the callback writes into the dataset's own list and the
  // rollback needs the earlier values.
  const data::TParams parametrosAnteriores = ds.Params();
  const bool abierto = ds.Active();
  kit::TWaitCursor espera;
  ds.Close();
  ds.SetCommandText(QString());
  ds.SetCommandText(texto);
  try {
    // The parameters belong to the new text and are used by Open, so the callback must run between
    // the two. An empty function skips the step.
    if (parametros) parametros(ds);
    ds.Open();
  } catch (...) {
    // The window's query stays what it was.
    ds.Close();
    ds.SetCommandText(anterior);
    ds.Params().Assign(parametrosAnteriores);
    // A dataset that was closed before the attempt stays closed after the rollback.
    if (abierto) {
      try {
        ds.Open();
      } catch (...) {
        // The error that matters is the new statement's.
      }
    }
    // Rethrowing keeps the caller from going on: SpFecFiltrClick, for one, then leaves its date
    // panel showing.
    throw;
  }
  if (ds.AfterScroll) ds.AfterScroll(ds);
  dbgFrm_->setFocus();
}

// ---- the audit-date filter ----

void TfrmFormaMaestro::SpFiltroFechaClick() {
  auto* inicio = findChild<QLineEdit*>(QStringLiteral("EdtFecIfil"));
  auto* fin = findChild<QLineEdit*>(QStringLiteral("EdtFecFfil"));
  auto* aplicar = findChild<QToolButton*>(QStringLiteral("SpFecFiltr"));
  if (!inicio || !fin || !aplicar) return;
  const QString hoy = rtl::DateToStr(rtl::Date());
  // Each click starts over with today in both boxes, discarding dates typed earlier.
  for (QLineEdit* caja : {inicio, fin}) {
    caja->setEnabled(true);
    caja->setText(hoy);
  }
  aplicar->setIcon(kit::GlyphIcon(QStringLiteral("FECHA1")));
  if (hintPanel_) hintPanel_->Vigilar(aplicar);
  pnlFecFilt_->show();
  aplicar->setEnabled(true);
  inicio->setFocus();
  // With the text selected, the first key typed replaces today's date.
  inicio->selectAll();
}

// Throws when the box holds no valid date. The return of the focus is queued first, since nothing
// runs after the throw, and it has the box as its context, so Qt drops it if the box is destroyed
// meanwhile.
void TfrmFormaMaestro::EdtFecFiltExit(QLineEdit* caja) {
  // A box of a hidden panel is not checked, so a focus change after the panel is gone raises no
  // error.
  if (!pnlFecFilt_->isVisible()) return;
  rtl::TDateTime fecha;
  if (LeerFechaFiltro(caja->text(), fecha)) return;
  // The focus comes back once the move that left the box is over.
  QTimer::singleShot(0, caja, [caja] { caja->setFocus(); });
  throw rtl::Exception(QString::fromUtf8(kFechaNoValidaSalida));
}

// Everything that can refuse the dates or the company comes before ReabrirMaestro, so a refusal
// leaves the open query alone.
void TfrmFormaMaestro::SpFecFiltrClick() {
  auto* cajaInicio = findChild<QLineEdit*>(QStringLiteral("EdtFecIfil"));
  auto* cajaFin = findChild<QLineEdit*>(QStringLiteral("EdtFecFfil"));
  if (!cajaInicio || !cajaFin || !mainDataSet_) return;
  data::SClientDataSet& ds = *mainDataSet_;
  const QString alias = kit::MainTableAlias(ds.CommandText(), ds.SMainTable());
  rtl::TDateTime inicio, fin;
  // The dates are read again because the exit check covers only some focus moves. The plain
  // setFocus() below carries Qt::OtherFocusReason, so it does not set off that check in the other
  // box.
  if (!LeerFechaFiltro(cajaInicio->text(), inicio)) {
    cajaInicio->setFocus();
    throw rtl::Exception(QString::fromUtf8(kFechaNoValidaAplicar));
  }
  if (!LeerFechaFiltro(cajaFin->text(), fin)) {
    cajaFin->setFocus();
    throw rtl::Exception(QString::fromUtf8(kFechaNoValidaAplicar));
  }
  const rtl::TDateTime finExclusivo = FinRangoAuditoria(inicio, fin);
  const QString base = BaseFiltros();
  const QString empresa = EmpresaFiltros();
  kit::CompanyCondition(empresa, QString());  // refuses a company code that is no number
  // toInt gives 0 for text that is no number, so without the check above a bad code would quietly
  // become company 0.
  const int codigoEmpresa = empresa.trimmed().toInt();
  const QString texto =
      EmpalmarConsulta(base, empresa, alias, ClausulaFiltroFecha(alias), OrdenFiltroFecha(alias));
  QHash<QString, TValorParametro> guardados;
  // The values are taken before the reopening replaces the statement; with no WHERE clause in the
  // base, or no parameters, the table stays empty.
  if (kit::HasWhereClause(base) && ds.Params().Count() > 0) guardados = GuardarParametros(ds.Params());
  ReabrirMaestro(texto, [&](data::SClientDataSet& nuevo) {
    // The earlier values go in first, so the filter's own three win where a name coincides.
    RestaurarParametros(nuevo.Params(), guardados);
    // DateOf drops the time of day, so the range starts at midnight of the first date.
    nuevo.Params().ParamByName(QStringLiteral("PDT_ACT_HORA_INIC")).SetAsDateTime(rtl::DateOf(inicio));
    nuevo.Params().ParamByName(QStringLiteral("PDT_ACT_HORA_FINA")).SetAsDateTime(finExclusivo);
    nuevo.Params().ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(codigoEmpresa);
  });
  pnlFecFilt_->hide();
}

}  // namespace framework
