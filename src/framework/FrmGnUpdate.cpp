/*
 * Lets the user type new values for a list of columns and turns the filled rows into either a list
 * of pairs or an update statement. Both FboGn_ methods run Mostrar, which loads the grid and waits
 * until the dialog closes, and go on only after "Si". The grid holds the typed values:
 * Asignaciones reads it on "Si" for the check and the pairs, and again after closing when a
 * statement is wanted. The dataset is kept by address, so it must outlive the dialog's run.
 */
#include "src/framework/FrmGnUpdate.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/kit/HandlerGuard.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SqlLexer.h"
#include "src/framework/GrupoSql.h"

namespace framework {

namespace {

// Grid column numbers, in the order of the header labels and of the widths set in the constructor;
// a change to one must be made in all three.
enum Columna { kDescripcion, kCampo, kTipo, kValor };

// The flags given replace the item's default ones, which include editing, so a cell takes typing
// only when ItemIsEditable is passed. The grid owns the item once it is set there.
QTableWidgetItem* Celda(const QString& texto, Qt::ItemFlags flags) {
  auto* item = new QTableWidgetItem(texto);
  item->setFlags(flags);
  return item;
}

}  // namespace

TFrmGnUpdate::TFrmGnUpdate(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("FrmGnUpdate"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(602, 220);

  grid_ = new QTableWidget(0, 4, this);
  grid_->setObjectName(QStringLiteral("StrngGrdUpdate"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("DESCRIPCION"), QStringLiteral("CAMPO"),
                                    QStringLiteral("TIPO"), QStringLiteral("VALOR")});
  // The widths add up to 573, against the 594 pixels that the fixed width of 602 leaves between
  // the two side margins of 4.
  const int anchos[] = {226, 127, 42, 178};
  for (int c = 0; c < 4; ++c) grid_->setColumnWidth(c, anchos[c]);
  grid_->verticalHeader()->hide();
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);

  edtCampos_ = new QLineEdit(this);
  edtCampos_->setObjectName(QStringLiteral("EdtCampos"));
  edtCampos_->setPlaceholderText(QStringLiteral("Buscar campo"));
  label1_ = new QLabel(QStringLiteral("Desea Continuar con La Actualización en  Grupo"), this);
  label1_->setObjectName(QStringLiteral("Label1"));
  si_ = new QToolButton(this);
  si_->setObjectName(QStringLiteral("SpeedButton1"));
  si_->setText(QStringLiteral("Si"));
  no_ = new QToolButton(this);
  no_->setObjectName(QStringLiteral("SpeedButton2"));
  no_->setText(QStringLiteral("No"));
  for (QToolButton* b : {si_, no_}) b->setMinimumWidth(60);

  auto* pie = new QHBoxLayout;
  pie->addWidget(edtCampos_, 1);
  pie->addWidget(label1_);
  pie->addWidget(si_);
  pie->addWidget(no_);
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(4, 4, 4, 4);
  raiz->addWidget(grid_, 1);
  raiz->addLayout(pie);

  kit::Bind(edtCampos_, &QLineEdit::textChanged, this,
            [this](const QString& texto) { EdtCamposChange(texto); });
  kit::Bind(si_, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  kit::Bind(no_, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
}

void TFrmGnUpdate::showEvent(QShowEvent* event) {
  int anio = 0, mes = 0, dia = 0;
  rtl::DecodeDate(rtl::Now(), anio, mes, dia);
  setWindowTitle(QStringLiteral("Zentia %1 - Actualización en Grupo.").arg(anio));
  // Example: an available area of 1920 by 1040 at the origin has its centre at (959, 519) and the
  // 602 by 220 dialog at (300, 109), so the dialog moves to (659, 410).
  if (const QScreen* pantalla = QGuiApplication::primaryScreen())
    move(pantalla->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

// The pairs are cleared first, so a cancelled run cannot leave those of an earlier one behind.
bool TFrmGnUpdate::Mostrar(const TListaCampos& lista, const data::TDataSet& dataset) {
  dataset_ = &dataset;
  fCamposBloqueo_.clear();
  grid_->setRowCount(int(lista.size()));
  const Qt::ItemFlags leer = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  for (int r = 0; r < lista.size(); ++r) {
    const TArregloCampos& c = lista[r];
    grid_->setItem(r, kDescripcion, Celda(c.lStDescCampo, leer));
    grid_->setItem(r, kCampo, Celda(c.lStNombCampo, Qt::ItemIsEnabled));
    grid_->setItem(r, kTipo, Celda(c.lStTipoCampo, Qt::ItemIsEnabled));
    grid_->setItem(r, kValor, Celda(c.lStValoCampo, leer | Qt::ItemIsEditable));
  }
  if (!lista.isEmpty()) grid_->setCurrentCell(0, kValor);
  return kit::ShowModal(*this) == kit::mrYes;
}

// Values are trimmed before the test, so a cell holding only spaces means "no change". A value
// that came with the list counts just like a typed one. Example: rows holding "5", "  " and "x"
// give two assignments.
QList<TAsignacion> TFrmGnUpdate::Asignaciones() const {
  QList<TAsignacion> asignaciones;
  for (int r = 0; r < grid_->rowCount(); ++r) {
    const auto texto = [&](int c) { return grid_->item(r, c) ? grid_->item(r, c)->text() : QString(); };
    const QString valor = texto(kValor).trimmed();
    if (valor.isEmpty()) continue;
    asignaciones.append({texto(kCampo).trimmed(), texto(kTipo).trimmed(), valor});
  }
  return asignaciones;
}

// Any description contains the empty text, so clearing the box goes back to the first row; without
// a match the grid stays where it is.
void TFrmGnUpdate::EdtCamposChange(const QString& texto) {
  const QString buscado = texto.toLower();
  for (int r = 0; r < grid_->rowCount(); ++r) {
    const QTableWidgetItem* d = grid_->item(r, kDescripcion);
    if (d && d->text().toLower().contains(buscado)) {
      grid_->scrollToItem(d, QAbstractItemView::PositionAtTop);
      // The description cell is not editable, so making it current opens no cell editor while the
      // user is typing in the search box.
      grid_->setCurrentCell(r, kDescripcion);
      return;
    }
  }
}

// The order matters: the cell editor is closed before the grid is read, the values are checked
// before the pairs are stored, and done comes last. An exception therefore skips done and leaves
// fCamposBloqueo_ as Mostrar cleared it.
void TFrmGnUpdate::SpeedButton1Click() {
  // Leaving the cell ends its typing (the grid keeps what the editor holds), so its text counts.
  grid_->setCurrentIndex(QModelIndex());
  edtCampos_->setFocus();
  const QList<TAsignacion> asignaciones = Asignaciones();
  if (asignaciones.isEmpty())
    throw rtl::Exception(QStringLiteral("No Existen Modificaciones Para Actualizar!!!"));
  // A value its column cannot take is refused here, before anything is sent.
  if (dataset_) ClausulaSet(*dataset_, asignaciones);
  fCamposBloqueo_ = UnirCambios(asignaciones);
  done(kit::mrYes);
}

void TFrmGnUpdate::SpeedButton2Click() { done(kit::mrCancel); }

bool TFrmGnUpdate::FboGn_EstructurarCambios(const TListaCampos& lista,
                                            const data::TDataSet& dataset, QString& cambios) {
  if (!Mostrar(lista, dataset)) return false;
  // Written only after "Si"; on cancel the caller's text keeps what it had.
  cambios = fCamposBloqueo_;
  return true;
}

bool TFrmGnUpdate::FboGn_EstructurarUpdate(const TListaCampos& lista,
                                           const data::TDataSet& dataset,
                                           const QString& sentenciaPrincipal,
                                           TSentenciaGrupo& sentencia) {
  if (!Mostrar(lista, dataset)) return false;
  // The new dates bind to names of their own, never to a parameter of the where part.
  const TClausulaSet set = ClausulaSet(
      dataset, Asignaciones(), rtl::SqlParameterNames(sentenciaPrincipal, rtl::SqlEngine::Neutral));
  // An empty set clause gives the same answer as a cancel, and in both cases `sentencia` is left
  // untouched. SentenciaActualizacion needs at least one assignment, because the audit text it
  // appends starts with a comma.
  if (set.texto.isEmpty()) return false;
  sentencia.texto = SentenciaActualizacion(sentenciaPrincipal, set.texto);
  sentencia.valores = set.valores;
  return true;
}

}  // namespace framework
