/*
 * Shows on a button whether the current record has notes, and opens a modal window to read, write
 * and remove them. Registro describes the record by window name, key field names and key values,
 * and the remote calls to the application server begin their input with those three. A Watcher on
 * the dataset restarts a single-shot timer, whose timeout makes ActualizarGlyph ask for the count
 * and choose the icon. NotesDialog works on the list it last read: saving and removing go through
 * the owning TZNotas, then the list is read again.
 */
#include "platform/kit/ZNotas.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/kit/Application.h"
#include "platform/kit/DialogParts.h"
#include "platform/kit/Glyphs.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/RecordKey.h"
#include "platform/kit/RemoteFunction.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatDateTime.h"

namespace kit {

namespace {

const QString kNotas = QStringLiteral("NOTAS");
const QString kNotasB = QStringLiteral("NOTASB");

// The notes window of one record.
class NotesDialog {
 public:
  NotesDialog(TZNotas& owner, const QString& record) : owner_(owner), dialog_(owner.window()) {
    dialog_.setObjectName(QStringLiteral("DlgNotas"));
    dialog_.setWindowTitle(QStringLiteral("Notas - ") + owner.TituloForma());
    auto* layout = new QVBoxLayout(&dialog_);
    auto* label = new QLabel(QStringLiteral("Registro: ") + record, &dialog_);
    label->setObjectName(QStringLiteral("LblRegistro"));
    label->setWordWrap(true);
    layout->addWidget(label);
    grid_ =
        NewListTable(&dialog_, QStringLiteral("GrdNotas"),
                     {QStringLiteral("Fecha"), QStringLiteral("Usuario"), QStringLiteral("Nota")});
    layout->addWidget(grid_);
    editor_ = new QPlainTextEdit(&dialog_);
    editor_->setObjectName(QStringLiteral("MemNota"));
    layout->addWidget(editor_);
    auto* buttons = new QHBoxLayout;
    QPushButton* nueva = AddButton(*buttons, &dialog_, "BtnNueva", "&Nueva");
    guardar_ = AddButton(*buttons, &dialog_, "BtnGuardar", "&Guardar");
    eliminar_ = AddButton(*buttons, &dialog_, "BtnEliminar", "&Eliminar");
    buttons->addStretch();
    QPushButton* cerrar = AddButton(*buttons, &dialog_, "BtnCerrar", "&Cerrar");
    layout->addLayout(buttons);
    dialog_.resize(560, 420);

    Bind(grid_, &QTableWidget::itemSelectionChanged, &dialog_, [this] { Selected(); });
    Bind(nueva, &QPushButton::clicked, &dialog_, [this] { New(); });
    Bind(guardar_, &QPushButton::clicked, &dialog_, [this] { Save(); });
    Bind(eliminar_, &QPushButton::clicked, &dialog_, [this] { Remove(); });
    Bind(cerrar, &QPushButton::clicked, &dialog_, [this] { dialog_.reject(); });
    // Must come last, since Load ends in Selected, which uses the editor and both button pointers.
    Load(0);
  }

  int Show() { return ShowModal(dialog_); }

 private:
  // The note of the selected row, or null.
  const TNota* Current() const {
    // The row number serves as an index into notes_, so the grid must keep the order in which Load
    // filled it. The pointer returned is good until Load replaces the list.
    const int row = SelectedRow(*grid_);
    return row < 0 || row >= notes_.size() ? nullptr : &notes_[row];
  }
  // Spaces around the author and letter case do not count: " ANA " is the same user as "ana".
  bool Own(const TNota& note) const {
    return note.usuario.trimmed().compare(owner_.CodUsua(), Qt::CaseInsensitive) == 0;
  }

  // Reads the notes again and selects note `select` (none for 0).
  void Load(int select) {
    notes_ = owner_.Notas();
    // Clearing, resizing and selecting could each call Selected while the rows are half filled;
    // with signals blocked it runs once, at the end.
    const QSignalBlocker block(grid_);
    grid_->clearSelection();
    grid_->setRowCount(int(notes_.size()));
    for (int i = 0; i < notes_.size(); ++i) {
      const TNota& n = notes_[i];
      grid_->setItem(
          i, 0, new QTableWidgetItem(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), n.fecha)));
      grid_->setItem(i, 1, new QTableWidgetItem(n.usuario.trimmed()));
      // The grid shows the first line, so "Call back\nbefore noon" appears as "Call back"; the
      // editor gets the whole text.
      grid_->setItem(i, 2, new QTableWidgetItem(n.texto.section(u'\n', 0, 0)));
      // Selects nothing when no note has this number, which is why 0 serves as "none".
      if (n.numero == select) grid_->selectRow(i);
    }
    Selected();
  }

  // Sets the window up for one of three cases. With no selection the editor is empty and writable
  // for a new note, and Delete is off. The user's own note can be saved and deleted. Another
  // user's note is read-only, with both buttons off.
  void Selected() {
    const TNota* note = Current();
    editor_->setPlainText(note ? note->texto : QString());
    const bool writable = !note || Own(*note);
    editor_->setReadOnly(!writable);
    guardar_->setEnabled(writable);
    eliminar_->setEnabled(note && Own(*note));
  }

  void New() {
    grid_->clearSelection();
    // If no row was selected, clearing the selection sends no signal, and this call is what
    // empties the editor of a draft.
    Selected();
    editor_->setFocus();
  }

  void Save() {
    const QString text = editor_->toPlainText();
    // Trimming serves this test alone; the text is sent with its spaces and line breaks as typed.
    if (text.trimmed().isEmpty()) {
      MessageBox(&dialog_, QStringLiteral("Escriba el texto de la nota."),
                 TApplication::Instance().Title(), MB_OK | MB_ICONWARNING);
      return;
    }
    const TNota* note = Current();
    // The note's number is read before Load replaces notes_, which note points into. With no
    // selection 0 is sent; if the server answers 4, Load(4) selects the new row. If saving throws,
    // Load does not run and the typed text stays in the editor.
    Load(owner_.GuardarNota(note ? note->numero : 0, text));
  }

  void Remove() {
    const TNota* note = Current();
    if (!note) return;
    if (MessageBox(&dialog_, QStringLiteral("¿Desea eliminar la nota seleccionada?"),
                   TApplication::Instance().Title(), MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    // An exception here skips Load, so the list and the selection stay as they were.
    owner_.EliminarNota(note->numero);
    Load(0);
  }

  TZNotas& owner_;
  QDialog dialog_;
  QTableWidget* grid_;
  QPlainTextEdit* editor_;
  QPushButton* guardar_;
  QPushButton* eliminar_;
  QList<TNota> notes_;
};

}  // namespace

// Refreshes the glyph a little after the current record changes, so that scrolling through
// rows asks the server once.
class TZNotas::Watcher : public data::TDataSourceListener {
 public:
  // Uses a data source of its own, so the button follows the dataset without needing one from the
  // window.
  explicit Watcher(TZNotas& owner) : owner_(owner) { source_.AddListener(this); }
  ~Watcher() override { source_.RemoveListener(this); }
  void SetDataSet(data::TDataSet* dataset) { source_.SetDataSet(dataset); }
  void ActiveChanged(data::TDataSource&) override { owner_.refresh_.start(); }
  void DataSetScrolled(data::TDataSource&) override { owner_.refresh_.start(); }
  // A delete or a post makes another record current without a scroll.
  void DataSetChanged(data::TDataSource&) override { owner_.refresh_.start(); }

 private:
  TZNotas& owner_;
  data::TDataSource source_;
};

TZNotas::TZNotas(QWidget* parent)
    : TZGlyphButton(kNotas, parent), glyph_(kNotas), watcher_(std::make_unique<Watcher>(*this)) {
  refresh_.setSingleShot(true);
  // Starting a running timer begins its wait again: ten scrolls 100 ms apart lead to one request,
  // 300 ms after the last.
  refresh_.setInterval(300);
  Bind(&refresh_, &QTimer::timeout, this, [this] { ActualizarGlyph(); });
}

// Defined here because unique_ptr needs the complete Watcher type to delete it, and the header
// merely declares that class.
TZNotas::~TZNotas() = default;

void TZNotas::SetDataSet(data::TDataSet* dataset) {
  dataset_ = dataset;
  watcher_->SetDataSet(dataset);
}

// Notes are filed under this name, so a different NomForma or a renamed window no longer finds the
// notes already kept.
QString TZNotas::NomForma() const {
  if (!nomForma_.isEmpty()) return nomForma_;
  if (forma_ && !forma_->objectName().isEmpty()) return forma_->objectName();
  return window()->objectName();
}

// Gives nothing without a dataset, a stored record or any key field. Names and values come from
// the same field list, so they describe the same fields in the same order.
std::optional<QVariantList> TZNotas::Registro() const {
  if (!dataset_ || !HasStoredRecord(*dataset_)) return std::nullopt;
  const QList<data::TField*> fields = CompanyKeyFields(*dataset_, campo_);
  if (fields.isEmpty()) return std::nullopt;
  return QVariantList{NomForma(), FieldNamesOf(fields), WireValuesOf(fields)};
}

// Used by the writing calls and by the click, so that these stop with a message where the reading
// calls return an empty answer.
QVariantList TZNotas::RegistroOrFail() const {
  std::optional<QVariantList> record = Registro();
  if (!record) {
    throw rtl::EDatabaseError(QStringLiteral("No hay un registro seleccionado para sus notas."));
  }
  return *record;
}

bool TZNotas::ExistenNotas() {
  const std::optional<QVariantList> record = Registro();
  if (!record || !servidor_) return false;
  return RemoteFunctionOutput(servidor_, QStringLiteral("NotasContar"), *record).toLongLong() > 0;
}

void TZNotas::ActualizarGlyph() {
  bool any = false;
  try {
    any = ExistenNotas();
  } catch (const rtl::Exception&) {
    any = false;  // the glyph only hints; the notes window shows the error
  }
  const QString& glyph = any ? kNotasB : kNotas;
  // Compares with the name last shown, so the icon is set again just when the answer changes.
  if (glyph == glyph_) return;
  glyph_ = glyph;
  setIcon(GlyphIcon(glyph_));
}

QList<TNota> TZNotas::Notas() {
  QList<TNota> notes;
  const std::optional<QVariantList> record = Registro();
  if (!record) return notes;
  const QVariantList rows =
      RemoteFunctionOutput(servidor_, QStringLiteral("NotasConsultar"), *record).toList();
  for (const QVariant& row : rows) {
    const QVariantList v = row.toList();
    // A row holds number, author, time and text in that order; one with fewer values is passed
    // over, since the lines below index all four.
    if (v.size() < 4) continue;
    notes.append(TNota{v[0].toInt(), v[1].toString().trimmed(), v[2].value<rtl::TDateTime>(),
                       v[3].toString()});
  }
  return notes;
}

int TZNotas::GuardarNota(int numero, const QString& texto) {
  QVariantList input = RegistroOrFail();
  // Follows the three values that name the record, making five in total; EliminarNota sends four.
  // The order is part of the call.
  input << qint64(numero) << texto;
  return RemoteFunctionOutput(servidor_, QStringLiteral("NotasGuardar"), input).toInt();
}

void TZNotas::EliminarNota(int numero) {
  QVariantList input = RegistroOrFail();
  input << qint64(numero);
  RemoteFunctionOutput(servidor_, QStringLiteral("NotasEliminar"), input);
}

void TZNotas::Clicked() {
  // Called for its exception alone: without a stored record no window opens, and past this line
  // dataset_ is not null for the loop below.
  RegistroOrFail();
  // The record as the user knows it: each key field's label and the value shown for it.
  QStringList parts;
  for (const data::TField* field : CompanyKeyFields(*dataset_, campo_))
    parts.append(field->DisplayLabel() + QStringLiteral(": ") + field->DisplayText().trimmed());
  // Runs when the method is left, even by an exception, and after the dialog is gone, so the glyph
  // reflects notes added or removed in it without waiting for the timer.
  const auto refresh = qScopeGuard([this] { ActualizarGlyph(); });
  NotesDialog(*this, parts.join(QStringLiteral(", "))).Show();
}

}  // namespace kit
