#pragma once
// TZentiaDBgrid: the kit's data grid. It shows the rows of the dataset behind its data source
// through TDBGridModel, asking only for the rows it paints, so that it scrolls as smoothly over
// a hundred thousand rows as over ten. Its current row is the dataset's current row, both
// ways; typing into a cell puts the dataset in edit mode (as the data source's automatic edit
// allows), leaving the row posts it, Escape cancels, Insert inserts, Ctrl+Delete deletes, and
// Down on the last row (or Tab on its last column) appends a row.
//
// Rows are painted alternately in ColorFilaA and ColorFilaB and the current cell in ColorFoco,
// all changed through EstablecerColores. A field whose tag is 1 asks for upper-case entry:
// the letters typed into it become capitals.
//
// Handlers (run guarded, see HandlerGuard.h): OnKeyDown sees every key first and may swallow
// it (key := 0); OnKeyPress sees each typed character and may change or swallow it
// (key := 0); OnDblClick runs on a double click.

#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <optional>

#include "platform/data/DataSource.h"
#include "platform/kit/DBGridColumns.h"
#include "platform/kit/DBGridModel.h"
#include "platform/kit/GridColors.h"

class QLineEdit;

namespace win {
class TIniFile;
}

namespace kit {

class TZentiaGridDelegate;

class TZentiaDBgrid : public QTableView {
  Q_OBJECT

 public:
  explicit TZentiaDBgrid(QWidget* parent = nullptr);
  ~TZentiaDBgrid() override;

  data::TDataSource* DataSource() const { return model_->DataSource(); }
  void SetDataSource(data::TDataSource* source);
  data::TDataSet* DataSet() const { return model_->DataSet(); }

  TDBGridColumns& Columns() { return columns_; }
  const TDBGridColumns& Columns() const { return columns_; }
  // Lays the columns out again (titles and widths), after the fields' labels changed.
  void RefreshLayout();
  // Index among Columns of the selected (current) column; -1 when there is none.
  int SelectedIndex() const;
  void SetSelectedIndex(int index);
  // The field of the selected column (the field the user is on in the grid), or null.
  data::TField* SelectedField() const;
  // Selects the first column showing `field`.
  void SetSelectedField(const data::TField* field);

  // ---- colours ----
  TColor ColorFilaA() const { return colors_.ColorFilaA; }
  TColor ColorFilaB() const { return colors_.ColorFilaB; }
  TColor ColorFoco() const { return colors_.ColorFoco; }
  void SetColorFilaA(TColor color);
  void SetColorFilaB(TColor color);
  void SetColorFoco(TColor color);
  // Whether the colours are painted (EstablecerColores with switch 1 and "G" turns them off).
  bool ColoresActivos() const { return colors_.Activos; }
  const TGridColors& Colores() const { return colors_; }
  // The colour command: switch 1 and "G": colouring off; switch 0 and "G": the design
  // colours, on; switch 0 and "F", "A" or "B": the focus, A-row or B-row colour (see
  // GridColors.h). Returns whether the command was one of these.
  bool EstablecerColores(int pSwitch, QChar pLetra, std::optional<TColor> value = std::nullopt);
  // Takes the colours stored in section GRILLA of `ini` (missing keys keep the current ones).
  void LoadColors(const win::TIniFile& ini);
  // Stores the three colours in section GRILLA of `ini`.
  void SaveColors(win::TIniFile& ini) const;

  // A read-only grid never edits, inserts, appends or deletes.
  bool ReadOnly() const { return model_->ReadOnly(); }
  void SetReadOnly(bool readOnly);
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  // The menu shown on a right click (none: the view's own).
  QMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
  // Rows that fit in the grid (a page).
  int VisibleRowCount() const;
  // A click on a column's title: the rows read are put in that column's order (ascending; the
  // same column again, descending) and the title shows the sort marker. The query is not run
  // again; a new open of the dataset forgets the order. A column without a field does nothing.
  void OrdenarPorColumna(int index);
  // The column (index among Columns) the rows are sorted by, -1 for none, and the direction.
  int ColumnaOrden() const;
  bool OrdenDescendente() const { return sortDescending_; }
  TDBGridModel* Model() const { return model_; }

  std::function<void()> OnDblClick;
  std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
  std::function<void(QChar& key)> OnKeyPress;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void keyboardSearch(const QString& search) override;

 private:
  friend class TZentiaGridDelegate;

  // A key pressed in the cell editor; true when the grid took it.
  bool EditorKey(QLineEdit* editor, QKeyEvent* event);
  // OnKeyDown: false when the handler swallowed the key; `key` may come back changed.
  bool RunKeyDown(int& key, Qt::KeyboardModifiers modifiers);
  // OnKeyPress and upper-case entry: false when the character was swallowed.
  bool RunKeyPress(QChar& c);
  // The grid's own keys over the dataset; true when `key` was one of them.
  bool NavigationKey(int key, Qt::KeyboardModifiers modifiers);
  void Down();
  void Up();
  void TabKey(bool back);
  bool CanAppend() const;
  // Moves the dataset to view row `row`, posting or cancelling a pending change first.
  void MoveToRow(int row);
  // Puts the view's current cell where the dataset's cursor is.
  void SyncCurrent();
  void ColumnsChanged();
  // Each column without a width of its own: its content's typical width (the rows read, else
  // the field's display width), at least its title's longest word; titles wider than that
  // wrap onto as many lines as they need.
  void ApplyColumnWidths();
  static constexpr int kWidthSampleRows = 25;
  void CommitEditor();
  void RepaintCells();

  TDBGridColumns columns_;
  TDBGridModel* model_;
  TZentiaGridDelegate* delegate_;
  TGridColors colors_;
  QPointer<QLineEdit> editor_;
  QPointer<QMenu> popupMenu_;
  const QEvent* seenKey_ = nullptr;  // a key event passed on to the editor, already handled
  int selectedColumn_ = 0;           // model column
  int sortColumn_ = -1;              // model column of the sort, -1 for none
  bool sortDescending_ = false;
  int tag_ = 0;
  bool syncing_ = false;
};

// The field the user is on in `control` (the focused widget, or one inside it): a TDBEdit's
// field, or the selected field of a TZentiaDBgrid; null for any other control.
data::TField* FieldOfActiveControl(QWidget* control);

}  // namespace kit
