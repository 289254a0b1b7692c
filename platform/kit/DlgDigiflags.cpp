/*
 * Lists process flags in a table and marks or clears the selected one on the server. The
 * constructor first shows the bare codes, then Refrescar replaces estados_ with what LeerBanderas
 * returns and redraws through Show. Marcar and Desmarcar write to the server and then call
 * Refrescar, so the table shows what was read back and not an assumed result. Table row r stands
 * for estados_[r], which is how a selection becomes a code.
 */
#include "platform/kit/DlgDigiflags.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/kit/DialogParts.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatDateTime.h"

namespace kit {

namespace {

// The order must match the headers passed to NewListTable in the constructor, since Show places
// cells by these numbers.
enum Column { kCodigo, kDescripcion, kEstado, kMarcas, kUltima, kUsuario, kColumns };

QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

TDlgDigiflags::TDlgDigiflags(QWidget* owner, const QStringList& banderas,
                             data::SDCOMConnection* connection, const TContextoBanderas& contexto)
    : QDialog(owner),
      codigos_(NormalizarBanderas(banderas)),
      connection_(connection),
      contexto_(contexto) {
  setObjectName(QStringLiteral("DlgDigiflags"));
  setWindowTitle(QStringLiteral("Banderas de Proceso"));
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(QStringLiteral("Banderas de proceso del programa"), this);
  heading->setObjectName(QStringLiteral("LblBanderas"));
  layout->addWidget(heading);

  grid_ = NewListTable(
      this, QStringLiteral("GrdBanderas"),
      {QStringLiteral("Bandera"), QStringLiteral("Descripción"), QStringLiteral("Estado"),
       QStringLiteral("Marcas"), QStringLiteral("Última Marca"), QStringLiteral("Usuario")});
  grid_->verticalHeader()->hide();
  // Undoes the stretching set by NewListTable, so that the description takes the spare width
  // instead of the user column.
  grid_->horizontalHeader()->setStretchLastSection(false);
  grid_->horizontalHeader()->setSectionResizeMode(kDescripcion, QHeaderView::Stretch);
  layout->addWidget(grid_);

  // Enter presses none of them: marking writes to the server without a question.
  auto* buttons = new QHBoxLayout;
  btnMarcar_ = AddButton(*buttons, this, "BtnMarcar", "&Marcar");
  btnDesmarcar_ = AddButton(*buttons, this, "BtnDesmarcar", "&Desmarcar");
  buttons->addStretch();
  auto* close = AddButton(*buttons, this, "BtnCerrar", "&Cerrar");
  layout->addLayout(buttons);
  grid_->setWordWrap(true);
  resize(780, 360);

  Bind(btnMarcar_, &QPushButton::clicked, this, [this] { Marcar(); });
  Bind(btnDesmarcar_, &QPushButton::clicked, this, [this] { Desmarcar(); });
  Bind(close, &QPushButton::clicked, this, [this] { reject(); });
  Bind(grid_, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  // Entries holding only a code let the list appear before, or without, a successful read.
  for (const QString& code : codigos_) estados_.append(TEstadoBandera{code});
  Show();
  // An exception from this read leaves the constructor and reaches the code creating the dialog.
  // With a blank program the read waits for SetContexto or the first showing.
  if (!contexto_.programa.trimmed().isEmpty()) Refrescar();
  // Refrescar may have been skipped, and the buttons would then stay enabled with nothing
  // selected.
  UpdateButtons();
}

void TDlgDigiflags::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Reads only while no read has succeeded. The guard is needed because an exception must not
  // escape from a Qt event handler.
  if (!leidas_) RunGuarded(this, [this] { Refrescar(); });
}

data::SDCOMConnection& TDlgDigiflags::Connection() const {
  // connection_ is a QPointer and turns null if the connection is destroyed while the dialog
  // exists; callers get an exception instead of a null reference.
  if (!connection_) {
    throw rtl::Exception(
        QStringLiteral("El diálogo de banderas de proceso no tiene una conexión al servidor."));
  }
  return *connection_;
}

void TDlgDigiflags::SetContexto(const TContextoBanderas& contexto) {
  contexto_ = contexto;
  Refrescar();
}

void TDlgDigiflags::Refrescar() {
  // The code is remembered, not the row number, so the same flag is selected again even if the new
  // list places it elsewhere.
  const QString selected = Seleccionada();
  TWaitCursor wait;
  estados_ = LeerBanderas(Connection(), contexto_, codigos_);
  // Set only after LeerBanderas returned: if it throws, estados_ keeps its former content and an
  // unread dialog tries again when shown.
  leidas_ = true;
  Show();
  if (!selected.isEmpty()) Seleccionar(selected);
  UpdateButtons();
}

void TDlgDigiflags::Show() {
  grid_->setRowCount(int(estados_.size()));
  for (int r = 0; r < estados_.size(); ++r) {
    const TEstadoBandera& f = estados_[r];
    grid_->setItem(r, kCodigo, Cell(f.codigo));
    QTableWidgetItem* descripcion = Cell(f.descripcion);
    descripcion->setToolTip(f.descripcion);
    grid_->setItem(r, kDescripcion, descripcion);
    grid_->setItem(r, kEstado,
                   Cell(f.Marcada() ? QStringLiteral("Marcada") : QStringLiteral("Sin marcar")));
    grid_->setItem(r, kMarcas, Cell(QString::number(f.marcas)));
    grid_->setItem(
        r, kUltima,
        Cell(f.Marcada() ? rtl::FormatDateTime(QStringLiteral("c"), f.ultimaHora) : QString()));
    grid_->setItem(r, kUsuario, Cell(f.ultimoUsuario));
  }
  grid_->resizeColumnToContents(kCodigo);
  // Long descriptions wrap inside their column instead of being cut.
  grid_->resizeRowsToContents();
}

bool TDlgDigiflags::Seleccionar(const QString& codigo) {
  // Only the argument is trimmed and upper-cased; the listed codes are compared as they stand.
  const QString code = codigo.trimmed().toUpper();
  for (int r = 0; r < estados_.size(); ++r) {
    if (estados_[r].codigo == code) {
      grid_->selectRow(r);
      return true;
    }
  }
  return false;
}

QString TDlgDigiflags::Seleccionada() const {
  const QList<QTableWidgetItem*> items = grid_->selectedItems();
  if (items.isEmpty()) return {};
  const int row = items.first()->row();
  return row >= 0 && row < estados_.size() ? estados_[row].codigo : QString();
}

void TDlgDigiflags::UpdateButtons() {
  const QString code = Seleccionada();
  bool marked = false;
  for (const TEstadoBandera& f : estados_) {
    // With no selection the code is empty and marked stays false, which disables clearing.
    if (f.codigo == code) marked = f.Marcada();
  }
  const bool changes = !contexto_.soloConsulta;
  // A flag that is already marked can be marked again, so its state plays no part here.
  btnMarcar_->setEnabled(changes && !code.isEmpty());
  btnDesmarcar_->setEnabled(changes && marked);
}

void TDlgDigiflags::Marcar() {
  const QString code = Seleccionada();
  // Repeated from UpdateButtons because this method is public and can be called without the
  // button.
  if (code.isEmpty() || contexto_.soloConsulta) return;
  {
    TWaitCursor wait;
    MarcarBandera(Connection(), contexto_, code);
  }
  Refrescar();
}

void TDlgDigiflags::Desmarcar() {
  const QString code = Seleccionada();
  if (code.isEmpty() || contexto_.soloConsulta) return;
  // The count comes from the last read and goes into the question: code ABC with 3 marks asks
  // about removing "sus 3 marca(s)". With zero marks the method ends without asking.
  int marks = 0;
  for (const TEstadoBandera& f : estados_) {
    if (f.codigo == code) marks = f.marcas;
  }
  if (marks == 0) return;
  const QString question =
      QStringLiteral("¿Desea desmarcar la bandera %1? Se eliminarán sus %2 marca(s).")
          .arg(code)
          .arg(marks);
  if (MessageBox(this, question, windowTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  {
    // The inner block starts the wait cursor only after the question is answered and ends it
    // before Refrescar sets its own.
    TWaitCursor wait;
    DesmarcarBandera(Connection(), contexto_, code);
  }
  Refrescar();
}

}  // namespace kit
