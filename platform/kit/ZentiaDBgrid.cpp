/*
 * Shows a dataset as an editable grid in which the dataset's cursor decides the current row. Moves
 * made in the view go through currentChanged and MoveToRow to the dataset, and SyncCurrent brings
 * the view back to wherever the dataset stands, also after a refused move. Keys pass through the
 * owner's OnKeyDown, then navigation, then OnKeyPress and the field's character check, whether the
 * grid or an open cell editor has the focus; seenKey_ keeps a key from taking that path twice. The
 * delegate paints the row colours and writes typed text to the model, and selectedColumn_
 * remembers the column across moves.
 */
#include "platform/kit/ZentiaDBgrid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

#include "platform/kit/DBEdit.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/ScopeGuards.h"

namespace kit {

// Paints the grid's colours and edits cells in a line edit whose keys the grid sees first.
class TZentiaGridDelegate : public QStyledItemDelegate {
 public:
  explicit TZentiaGridDelegate(TZentiaDBgrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const TGridColors& c = grid_.Colores();
    if (c.Activos) {
      // Rows count from 0, so the first, third and fifth take ColorFilaA and those between take
      // ColorFilaB; the current cell's colour goes over both.
      const bool focused = index == grid_.currentIndex();
      const QColor back = ColorToQColor(focused           ? c.ColorFoco
                                        : index.row() % 2 ? c.ColorFilaB
                                                          : c.ColorFilaA);
      o.backgroundBrush = back;
      // The focus colour is the focus mark: no selection or focus frame over it.
      o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
      // Over the focus colour the text turns white or black by brightness: pure blue has a qGray
      // of 39 and gets white, pure yellow has 215 and gets black.
      const QColor text = focused
                              ? (qGray(back.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black))
                              : o.palette.color(QPalette::Text);
      o.palette.setColor(QPalette::Text, text);
      o.palette.setColor(QPalette::HighlightedText, text);
    }
    const QWidget* widget = o.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Drawn straight through the style, because the base paint would run initStyleOption again and
    // could replace the background set above.
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    if (const data::TField* f = grid_.Model()->FieldAt(index.column())) {
      if ((f->DataType() == data::ftString || f->DataType() == data::ftFixedChar ||
           f->DataType() == data::ftWideString) &&
          f->Size() > 0)
        editor->setMaxLength(f->Size());
      if (data::IsNumericType(f->DataType())) editor->setAlignment(Qt::AlignRight);
    }
    // Remembered so that the grid can commit or close the open editor from outside the delegate,
    // as CommitEditor and SetReadOnly do.
    grid_.editor_ = editor;
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) return QStyledItemDelegate::setEditorData(editor, index);
    if (line->isModified()) return;  // keeps what the user is typing
    line->setText(index.data(Qt::EditRole).toString());
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) return QStyledItemDelegate::setModelData(editor, model, index);
    if (!line->isModified()) return;  // nothing typed: the field is left alone
    // The modified mark is cleared only when the model takes the text. EditorKey reads the mark
    // after a commit to tell a refused value from an accepted one.
    if (model->setData(index, line->text(), Qt::EditRole)) line->setModified(false);
  }

 protected:
  // The grid sees a key before the base filter, which would handle Tab, Enter and Escape in its
  // own way. Returning true ends the key here.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress)
      if (auto* line = qobject_cast<QLineEdit*>(watched))
        if (grid_.EditorKey(line, static_cast<QKeyEvent*>(event))) return true;
    return QStyledItemDelegate::eventFilter(watched, event);
  }

 private:
  TZentiaDBgrid& grid_;
};

TZentiaDBgrid::TZentiaDBgrid(QWidget* parent)
    : QTableView(parent),
      model_(new TDBGridModel(columns_, this)),
      delegate_(new TZentiaGridDelegate(*this)) {
  setModel(model_);
  setItemDelegate(delegate_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  // Tab moves between the columns (and rows) instead of leaving the grid.
  setTabKeyNavigation(true);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  // Every row is as high as the others: the view finds the rows it paints by arithmetic.
  QHeaderView* rows = verticalHeader();
  // VisibleRowCount also relies on the fixed height when it works out how far a page key moves.
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(fontMetrics().height() + 6);
  rows->setDefaultAlignment(Qt::AlignCenter);
  rows->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("\u25B6")) + 10);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  // A title wider than its column's content goes on two lines.
  horizontalHeader()->setDefaultAlignment(
      Qt::Alignment::fromInt(int(Qt::AlignCenter) | int(Qt::TextWordWrap)));

  // Changes in the column list arrive here and make the grid rebuild its model columns, widths and
  // current cell.
  columns_.OnChanged = [this] { ColumnsChanged(); };
  horizontalHeader()->setSectionsClickable(true);
  // The header reports a model column, while OrdenarPorColumna takes the column's own Index, so
  // the number is translated; a section without a column passes -1.
  Bind(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    const TColumn* c = model_->ColumnAt(column);
    OrdenarPorColumna(c ? c->Index() : -1);
  });
  connect(model_, &TDBGridModel::DataSetActiveChanged, this, [this] {
    // A new open reads the rows in the order of its query.
    sortColumn_ = -1;
    horizontalHeader()->setSortIndicatorShown(false);
    // The columns take up the new fields before the widths are worked out, since ApplyColumnWidths
    // reads each column's field.
    columns_.FieldsChanged();
    // Freshly read rows: the columns take the width of what they hold.
    ApplyColumnWidths();
    SyncCurrent();
  });
  connect(model_, &TDBGridModel::DataSetRowsChanged, this, [this] { SyncCurrent(); });
  connect(model_, &TDBGridModel::DataSetCursorMoved, this, [this] { SyncCurrent(); });
  connect(model_, &TDBGridModel::DataSetStateChanged, this, [this] {
    // A post or cancel ends the cell's edit with the row's.
    const data::TDataSetState s = model_->Active() ? DataSet()->State() : data::dsInactive;
    if (editor_ && state() == EditingState && s != data::dsEdit && s != data::dsInsert)
      closeEditor(editor_, QAbstractItemDelegate::NoHint);
  });
  // Text still in an open editor goes to the field when the model passes on the dataset's request
  // for pending data.
  connect(model_, &TDBGridModel::DataSetUpdateData, this, [this] { CommitEditor(); });
}

TZentiaDBgrid::~TZentiaDBgrid() {
  // Both links are cut while the grid is still whole; a change notified later in the destruction
  // would call into members already gone.
  columns_.OnChanged = nullptr;
  model_->SetDataSource(nullptr);
}

void TZentiaDBgrid::SetDataSource(data::TDataSource* source) {
  // The columns get the source before the model, whose signals make the grid read fields and
  // widths through them.
  columns_.SetDataSource(source);
  model_->SetDataSource(source);
}

// ---------------------------------------------------------------- columns

void TZentiaDBgrid::ColumnsChanged() {
  // The model goes first, because the widths and the current cell are both worked out from its
  // column count.
  model_->ColumnsChanged();
  ApplyColumnWidths();
  SyncCurrent();
}

void TZentiaDBgrid::RefreshLayout() { ColumnsChanged(); }

namespace {

// The lines `caption` takes wrapped at its blanks into `width` pixels.
int TitleLines(const QFontMetrics& metrics, const QString& caption, int width) {
  // Counts lines by filling them word by word. If "Fecha de" fits but "Fecha de alta" does not,
  // the first line is counted at "alta", which starts the second, and the result is 2. A single
  // word wider than the column still counts as one line, and an empty caption gives 0.
  int lines = 0;
  QString line;
  for (const QString& word : caption.split(u' ', Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + u' ' + word;
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      ++lines;
      line = word;
    } else {
      line = longer;
    }
  }
  return lines + (line.isEmpty() ? 0 : 1);
}

}  // namespace

// Gives the columns their widths and the header the height its longest wrapped title needs. A
// column with a Width above 0 keeps it; for the others the width comes from the field's display
// width, narrowed by a sample of the rows read and widened to fit the longest word of the title.
void TZentiaDBgrid::ApplyColumnWidths() {
  const QFontMetrics cells = fontMetrics();
  const QFontMetrics titles(horizontalHeader()->font());
  // The rows read so far show what the columns typically hold; the first screenful is enough.
  const int sample = std::min(model_->rowCount(), kWidthSampleRows);
  int titleLines = 1;
  for (int c = 0; c < model_->columnCount(); ++c) {
    const TColumn* column = model_->ColumnAt(c);
    int width = column->Width();
    if (width <= 0) {
      const data::TField* f = column->Field();
      // The field's display width is held between 1 and 60 characters; a column without a field
      // counts as 10.
      const int chars = f ? std::clamp(f->DisplayWidth(), 1, 60) : 10;
      int content = chars * cells.averageCharWidth();
      if (sample > 0) {
        QList<int> widths;
        widths.reserve(sample);
        for (int r = 0; r < sample; ++r)
          widths << cells.horizontalAdvance(
              model_->data(model_->index(r, c), Qt::DisplayRole).toString());
        // Sorting lets the position stand for a rank: with 20 rows the index is (20 * 9 - 1) / 10
        // = 17, the 18th narrowest value, which 18 of the 20 rows fit in.
        std::sort(widths.begin(), widths.end());
        // The width nine rows in ten fit in, so that one long value does not widen the rest.
        const int typical = widths[(widths.size() * 9 - 1) / 10];
        // The sample can narrow a column but not widen it. With an average character of 7 pixels
        // and 30 characters, content starts at 210: a typical width of 90 gives 90, one of 300
        // leaves 210, and one of 0 gives 14, so blank values do not collapse the column.
        content = std::min(content, std::max(typical, 2 * cells.averageCharWidth()));
      }
      const QString caption = column->Title().Caption();
      int word = 0;
      for (const QString& w : caption.split(u' ', Qt::SkipEmptyParts))
        word = std::max(word, titles.horizontalAdvance(w));
      // The 12 pixels are the margin around the text; the line count below takes them off again,
      // so the title is measured against the room it really has.
      width = std::max(content, word) + 12;
    }
    setColumnWidth(c, width);
    titleLines = std::max(titleLines, TitleLines(titles, column->Title().Caption(), width - 12));
  }
  // Two lines of 16 pixels ask for 2 * 16 + 8 = 40; with one line the minimum goes back to 0 and
  // the header takes its own height.
  horizontalHeader()->setMinimumHeight(titleLines > 1 ? titleLines * titles.height() + 8 : 0);
}

// Sorts the dataset's rows by the column with that Index. An unknown index, a column without a
// field or a closed dataset changes nothing but the header's marker, which goes back to the order
// in force.
void TZentiaDBgrid::OrdenarPorColumna(int index) {
  const int column = model_->ModelColumnOf(index);
  data::TField* field = column < 0 ? nullptr : model_->FieldAt(column);
  data::TDataSet* dataset = DataSet();
  // The header's own click flipped its marker: unless the rows take the new order, it shows
  // the order that holds (also when the sort is refused, as the row being typed is posted).
  auto marcador = qScopeGuard([this] {
    if (sortColumn_ >= 0)
      horizontalHeader()->setSortIndicator(
          sortColumn_, sortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
      horizontalHeader()->setSortIndicatorShown(false);
  });
  if (!field || !dataset || !dataset->Active()) return;
  // A first click on a column sorts ascending, a second one descending, a third ascending again;
  // another column starts ascending.
  const bool descending = column == sortColumn_ && !sortDescending_;
  {
    // A calculated column is computed for every row read first.
    TWaitCursor wait;
    dataset->SortRows(field->FieldName(), descending);
  }
  // Reached only when SortRows did not raise, so the remembered order changes together with the
  // rows.
  marcador.dismiss();
  sortColumn_ = column;
  sortDescending_ = descending;
  horizontalHeader()->setSortIndicatorShown(true);
  horizontalHeader()->setSortIndicator(column,
                                       descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Translates the remembered model column back to the column's own Index; -1 means the rows stand
// in the order of their query.
int TZentiaDBgrid::ColumnaOrden() const {
  const TColumn* column = sortColumn_ < 0 ? nullptr : model_->ColumnAt(sortColumn_);
  return column ? column->Index() : -1;
}

int TZentiaDBgrid::SelectedIndex() const {
  const TColumn* column = model_->ColumnAt(selectedColumn_);
  return column ? column->Index() : -1;
}

void TZentiaDBgrid::SetSelectedIndex(int index) {
  const int column = model_->ModelColumnOf(index);
  // An index with no model column is ignored and the selection stays where it was.
  if (column < 0) return;
  selectedColumn_ = column;
  SyncCurrent();
}

data::TField* TZentiaDBgrid::SelectedField() const { return model_->FieldAt(selectedColumn_); }

void TZentiaDBgrid::SetSelectedField(const data::TField* field) {
  // Picks the first column that shows the field; when none does, the selection does not change.
  for (int c = 0; c < model_->columnCount(); ++c)
    if (model_->FieldAt(c) == field) {
      selectedColumn_ = c;
      SyncCurrent();
      return;
    }
}

// ---------------------------------------------------------------- colours

void TZentiaDBgrid::RepaintCells() { viewport()->update(); }

void TZentiaDBgrid::SetColorFilaA(TColor color) {
  colors_.ColorFilaA = color;
  RepaintCells();
}

void TZentiaDBgrid::SetColorFilaB(TColor color) {
  colors_.ColorFilaB = color;
  RepaintCells();
}

void TZentiaDBgrid::SetColorFoco(TColor color) {
  colors_.ColorFoco = color;
  RepaintCells();
}

bool TZentiaDBgrid::EstablecerColores(int pSwitch, QChar pLetra, std::optional<TColor> value) {
  const bool done = kit::EstablecerColores(colors_, pSwitch, pLetra, value);
  // Only a change that was accepted needs a repaint.
  if (done) RepaintCells();
  return done;
}

void TZentiaDBgrid::LoadColors(const win::TIniFile& ini) {
  ReadGridColors(ini, colors_);
  RepaintCells();
}

void TZentiaDBgrid::SaveColors(win::TIniFile& ini) const { WriteGridColors(ini, colors_); }

void TZentiaDBgrid::SetReadOnly(bool readOnly) {
  model_->SetReadOnly(readOnly);
  // Turning read-only on closes an open editor without committing, so the text typed in that cell
  // is dropped.
  if (readOnly && editor_ && state() == EditingState)
    closeEditor(editor_, QAbstractItemDelegate::RevertModelCache);
}

int TZentiaDBgrid::VisibleRowCount() const {
  // A row cut off at the bottom is not counted: 205 pixels at 20 per row give 10. The inner
  // maximum prevents a division by zero, and the outer one keeps a page move at one row or more.
  return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

// ---------------------------------------------------------------- cursor

void TZentiaDBgrid::SyncCurrent() {
  // Setting the current index below comes back through currentChanged; the flag stops that call
  // from moving the dataset in turn, and stops this method from entering itself.
  if (syncing_) return;
  const QScopedValueRollback syncing(syncing_, true);
  const data::TDataSet* ds = model_->Active() ? DataSet() : nullptr;
  const int row = ds ? ds->ViewRow() : -1;
  const int columns = model_->columnCount();
  // When columns have gone, the selection falls back to the last one left: 5 with four columns
  // becomes 3. With no columns the old value is kept for when they return.
  if (columns > 0) selectedColumn_ = std::clamp(selectedColumn_, 0, columns - 1);
  // No active dataset, no current row, or a row the model does not show yet leaves the grid
  // without a current cell.
  if (row < 0 || row >= model_->rowCount() || columns == 0) {
    selectionModel()->clearCurrentIndex();
    selectionModel()->clearSelection();
  } else {
    const QModelIndex target = model_->index(row, selectedColumn_);
    if (currentIndex() != target)
      selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
  }
}

void TZentiaDBgrid::MoveToRow(int row) {
  data::TDataSet* ds = DataSet();
  if (!model_->Active() || row == ds->ViewRow()) return;
  // The state, row and count are taken before CheckBrowseMode, which ends a pending edit or insert
  // and can thereby remove a row. With an untouched new row at 2 among 6 rows and a move to row 4,
  // the count falls to 5, the target becomes 3, and SetRecNo gets 4.
  const bool inserting = ds->State() == data::dsInsert;
  const int insertedAt = ds->ViewRow();
  const int before = ds->ViewCount();
  ds->CheckBrowseMode();
  if (inserting && ds->ViewCount() < before && row > insertedAt) --row;  // the new row went
  // Record numbers count from 1, view rows from 0.
  ds->SetRecNo(row + 1);
}

void TZentiaDBgrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // The column is taken even while SyncCurrent is at work, since a column change needs nothing
  // from the dataset.
  if (current.isValid()) selectedColumn_ = current.column();
  if (syncing_ || !current.isValid() || !model_->Active()) return;
  if (current.row() != DataSet()->ViewRow()) {
    // The view has already moved when this runs. If the pending row cannot be posted, the guard
    // reports it and SyncCurrent takes the view back to the dataset's row.
    RunGuarded(this, [&] { MoveToRow(current.row()); });
    SyncCurrent();
  }
}

// ---------------------------------------------------------------- editing

bool TZentiaDBgrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // With a cell already open, or no active dataset, the base view decides. Otherwise an editor
  // opens only after the dataset itself has gone into edit, so that the typed text has a row to go
  // to.
  if (state() == EditingState || !model_->Active()) return QTableView::edit(index, trigger, event);
  // A double click is the window's (OnDblClick); a click only selects.
  if (trigger == DoubleClicked || trigger == SelectedClicked || trigger == CurrentChanged)
    return false;
  data::TDataSet* ds = DataSet();
  const int column = index.isValid() ? index.column() : selectedColumn_;
  // An empty dataset shows no row; typing into it inserts one.
  if (!index.isValid() && !ds->IsEmpty()) return false;
  // Only the dataset's own current row can be edited, because field values are written to that
  // row.
  if (index.isValid() && index.row() != ds->ViewRow()) return false;
  if (!model_->Editable(column)) return false;
  bool editing = false;
  // An exception is reported by the guard and leaves editing false, so no editor opens.
  RunGuarded(this, [&] { editing = DataSource()->Edit(); });
  if (!editing) return false;
  SyncCurrent();  // an insert into an empty dataset added the row
  // The index is built anew: after an insert into an empty dataset the one passed in was invalid,
  // and the new row has its own position.
  const QModelIndex target = model_->index(ds->ViewRow(), column);
  return target.isValid() && QTableView::edit(target, trigger, event);
}

void TZentiaDBgrid::CommitEditor() {
  if (editor_ && state() == EditingState) commitData(editor_);
}

// Returns whether the key goes on. The handler gets it by reference and may change it or set it to
// 0 to swallow it; a handler that raises swallows it too.
bool TZentiaDBgrid::RunKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
  if (!OnKeyDown) return true;
  bool ran = false;
  RunGuarded(this, [&] {
    OnKeyDown(key, modifiers);
    ran = true;
  });
  return ran && key != 0;
}

// Filters one typed character and returns whether it goes on. The owner may replace it or set it
// to null to swallow it, so the field's check comes after the handler and judges the replaced
// character.
bool TZentiaDBgrid::RunKeyPress(QChar& c) {
  if (OnKeyPress) {
    bool ran = false;
    RunGuarded(this, [&] {
      OnKeyPress(c);
      ran = true;
    });
    if (!ran) return false;
  }
  if (c.isNull()) return false;
  const data::TField* f = SelectedField();
  if (f && !IsValidFieldChar(*f, c)) {
    QApplication::beep();
    return false;
  }
  // A field whose Tag is 1 takes its text in upper case, so a typed "a" goes on as "A".
  if (f && f->Tag() == 1) c = c.toUpper();
  return true;
}

// Handles a key pressed inside an open cell editor and returns true when it has been used up.
// Editing keys such as Backspace return false and reach the line edit.
bool TZentiaDBgrid::EditorKey(QLineEdit* editor, QKeyEvent* event) {
  // Compared by address: seenKey_ points to the very event being passed on by keyPressEvent or by
  // the resend at the end of this method.
  if (event == seenKey_) return false;  // the key that opened the editor, or a changed one
  int key = event->key();
  if (!RunKeyDown(key, event->modifiers())) return true;
  switch (key) {
    case Qt::Key_Escape:
      // A typed text is dropped first; a second Escape cancels the row.
      if (editor->isModified()) {
        editor->setModified(false);
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
      } else {
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        RunGuarded(this, [&] { DataSet()->Cancel(); });
      }
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
      // The text is written before the row changes. setModelData clears the modified mark on
      // success, so a mark still set means the value was refused and the editor stays open.
      commitData(editor);
      if (editor->isModified()) return true;  // refused: the user corrects the text
      closeEditor(editor, QAbstractItemDelegate::NoHint);
      // The focus returns to the grid before the move, so that the next key arrives at
      // keyPressEvent.
      setFocus();
      NavigationKey(key, event->modifiers());
      return true;
    }
    default:
      break;
  }
  const QString text = event->text();
  if (text.size() != 1 || !text.at(0).isPrint()) return false;
  QChar c = text.at(0);
  if (!RunKeyPress(c)) return true;
  if (c == text.at(0)) return false;
  // A changed character cannot go on in the original event, so that one is used up and a new one
  // is sent to the editor. Its visit to this method ends at the seenKey_ test, so the owner's
  // handlers do not run again.
  QKeyEvent changed(QEvent::KeyPress, event->key(), event->modifiers(), QString(c));
  seenKey_ = &changed;
  QCoreApplication::sendEvent(editor, &changed);
  seenKey_ = nullptr;
  return true;
}

// ---------------------------------------------------------------- keys

bool TZentiaDBgrid::CanAppend() const {
  return model_->Active() && !model_->ReadOnly() && DataSet()->CanModify();
}

void TZentiaDBgrid::Down() {
  data::TDataSet* ds = DataSet();
  // A new row in which nothing was typed is dropped instead of posted. On the last row the key
  // does nothing, so pressing Down repeatedly does not pile up blank rows.
  if (ds->State() == data::dsInsert && !ds->Modified()) {
    if (ds->ViewRow() >= ds->ViewCount() - 1) return;  // already on a new last row
    ds->Cancel();
    return;
  }
  ds->MoveBy(1);
  // Eof after the move means there was no next row, so one is appended if the grid and the dataset
  // allow it.
  if (ds->Eof() && CanAppend()) ds->Append();
}

void TZentiaDBgrid::Up() {
  data::TDataSet* ds = DataSet();
  // On an untouched new last row, cancelling takes the place of the move; a second step up would
  // skip a row.
  if (ds->State() == data::dsInsert && !ds->Modified() && ds->ViewRow() >= ds->ViewCount() - 1) {
    ds->Cancel();
    return;
  }
  ds->MoveBy(-1);
}

// Moves one column, wrapping at the ends: with three columns, Tab on column 2 goes to column 0 of
// the next row, and Backtab on column 0 goes to column 2 of the row before. Tab in the last cell
// can append a row, as Down does.
void TZentiaDBgrid::TabKey(bool back) {
  const int columns = model_->columnCount();
  if (columns == 0) return;
  if (!back && selectedColumn_ < columns - 1) {
    ++selectedColumn_;
  } else if (back && selectedColumn_ > 0) {
    --selectedColumn_;
  } else if (!back) {
    selectedColumn_ = 0;
    Down();
  } else {
    selectedColumn_ = columns - 1;
    Up();
  }
  // A move within the row changes nothing in the dataset, so no signal would bring the view along.
  SyncCurrent();
}

// Returns false for a key it does not use, which the caller passes on. The switch only chooses the
// action; it runs afterwards under one guard, and a key whose action fails still counts as used.
bool TZentiaDBgrid::NavigationKey(int key, Qt::KeyboardModifiers modifiers) {
  if (!model_->Active()) return false;
  data::TDataSet* ds = DataSet();
  const bool ctrl = modifiers & Qt::ControlModifier;
  std::function<void()> action;
  switch (key) {
    case Qt::Key_Down:
      action = [this] { Down(); };
      break;
    case Qt::Key_Up:
      action = [this] { Up(); };
      break;
    case Qt::Key_PageDown:
      action = [this, ds] { ds->MoveBy(VisibleRowCount()); };
      break;
    case Qt::Key_PageUp:
      action = [this, ds] { ds->MoveBy(-VisibleRowCount()); };
      break;
    case Qt::Key_Tab:
      action = [this] { TabKey(false); };
      break;
    case Qt::Key_Backtab:
      action = [this] { TabKey(true); };
      break;
    case Qt::Key_Home:
      if (!ctrl) return false;
      action = [ds] { ds->First(); };
      break;
    case Qt::Key_End:
      if (!ctrl) return false;
      action = [ds] { ds->Last(); };
      break;
    case Qt::Key_Insert:
      if (modifiers != Qt::NoModifier || !CanAppend()) return false;
      action = [ds] { ds->Insert(); };
      break;
    case Qt::Key_Delete:
      // CanAppend serves here as the general test that the grid and dataset may be changed.
      if (!ctrl || !CanAppend() || ds->IsEmpty()) return false;
      action = [ds] { ds->Delete(); };
      break;
    case Qt::Key_Escape:
      // Browsing, Escape is the window's (a dialog closes on it).
      if (ds->State() != data::dsEdit && ds->State() != data::dsInsert) return false;
      action = [ds] { ds->Cancel(); };
      break;
    default:
      return false;
  }
  RunGuarded(this, action);
  // Also needed after a failed action, so that the view shows where the dataset really stands.
  SyncCurrent();
  return true;
}

// Handles keys while the grid itself has the focus. The owner's OnKeyDown comes first and may
// change the key, then navigation, and a printable character is filtered before the view can open
// an editor with it.
void TZentiaDBgrid::keyPressEvent(QKeyEvent* event) {
  // A key the open editor did not take has been seen by EditorKey already.
  if (editor_ && editor_->hasFocus()) return QTableView::keyPressEvent(event);
  int key = event->key();
  if (!RunKeyDown(key, event->modifiers())) return event->accept();
  if (NavigationKey(key, event->modifiers())) return event->accept();
  QString text = event->text();
  if (text.size() == 1 && text.at(0).isPrint()) {
    QChar c = text.at(0);
    if (!RunKeyPress(c)) return event->accept();
    text = QString(c);
  }
  // Rebuilt so that the view and the editor it opens get the key and character as the handlers
  // left them.
  QKeyEvent changed(QEvent::KeyPress, key, event->modifiers(), text, event->isAutoRepeat());
  // The event goes on to the editor it may open, which must not see it again.
  seenKey_ = &changed;
  QTableView::keyPressEvent(&changed);
  seenKey_ = nullptr;
  // Copies the outcome back, so a key the view did not accept can still travel to the parent
  // window.
  event->setAccepted(changed.isAccepted());
}

void TZentiaDBgrid::keyboardSearch(const QString&) {
  // Typing edits the current cell; it never looks for a row.
}

void TZentiaDBgrid::contextMenuEvent(QContextMenuEvent* event) {
  // Without a menu of its own the grid leaves the event to the base view.
  if (!popupMenu_) return QTableView::contextMenuEvent(event);
  popupMenu_->popup(event->globalPos());
  event->accept();
}

void TZentiaDBgrid::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  if (OnDblClick) RunGuarded(this, OnDblClick);
}

// ---------------------------------------------------------------- the active control

data::TField* FieldOfActiveControl(QWidget* control) {
  // Climbs through the parents because the focus may sit in a child, such as the line edit of a
  // grid cell. The nearest field edit or grid decides, even when it has no field; a control inside
  // neither gives null.
  for (QWidget* w = control; w; w = w->parentWidget()) {
    if (auto* edit = qobject_cast<TDBEdit*>(w)) return edit->Field();
    if (auto* grid = qobject_cast<TZentiaDBgrid*>(w)) return grid->SelectedField();
  }
  return nullptr;
}

}  // namespace kit
