/*
 * Serves the cells, headers and flags of a grid view from the dataset behind a data source, and
 * turns that source's notifications into model signals and the grid's own ones. rows_ caches the
 * row count the view was last told. Row, scroll, record and state notifications first compare it
 * with the dataset through SyncRowCount: a difference resets the model, an equal count leads to
 * narrower repaint signals. Opening and layout changes reset at once. shown_ is filled only by
 * ColumnsChanged, so the model has no columns until that has been called.
 */
#include "platform/kit/DBGridModel.h"

#include "platform/kit/FieldDataLink.h"
#include "platform/kit/HandlerGuard.h"

namespace kit {

TDBGridModel::TDBGridModel(TDBGridColumns& columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns) {}

TDBGridModel::~TDBGridModel() {
  // source_ is a QPointer, so it reads null when the data source was destroyed first and there is
  // no one to unsubscribe from.
  if (source_) source_->RemoveListener(this);
}

// The listener moves to the new source before Reset, which then takes its counts from there.
// Passing the current source again emits nothing; null is accepted and leaves zero rows.
void TDBGridModel::SetDataSource(data::TDataSource* source) {
  if (source_ == source) return;
  if (source_) source_->RemoveListener(this);
  source_ = source;
  if (source_) source_->AddListener(this);
  Reset();
  emit DataSetActiveChanged();
}

bool TDBGridModel::Active() const {
  const data::TDataSet* ds = DataSet();
  return ds && ds->Active() && source_->Enabled();
}

void TDBGridModel::ColumnsChanged() {
  beginResetModel();
  shown_.clear();
  // Hidden columns are skipped: with grid columns 0, 1 and 2 and column 1 hidden, shown_ becomes
  // {0, 2}, so model column 1 is grid column 2.
  for (int i = 0; i < columns_.Count(); ++i)
    if (columns_.Items(i)->Visible()) shown_.push_back(i);
  rows_ = Active() ? DataSet()->ViewCount() : 0;
  endResetModel();
}

TColumn* TDBGridModel::ColumnAt(int column) const {
  // shown_ can hold an index past the end when columns were removed and ColumnsChanged has not run
  // yet; the last test turns that into null.
  if (column < 0 || column >= int(shown_.size()) || shown_[size_t(column)] >= columns_.Count())
    return nullptr;
  return columns_.Items(shown_[size_t(column)]);
}

int TDBGridModel::ModelColumnOf(int index) const {
  for (size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i] == index) return int(i);
  return -1;
}

data::TField* TDBGridModel::FieldAt(int column) const {
  const TColumn* c = ColumnAt(column);
  return c ? c->Field() : nullptr;
}

bool TDBGridModel::Editable(int column) const {
  const TColumn* c = ColumnAt(column);
  return c && !readOnly_ && !c->ReadOnly() && FieldWritable(c->Field());
}

void TDBGridModel::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  // The corner index needs at least one row and one column. The empty role list tells views that
  // any role may have changed.
  if (rows_ > 0 && !shown_.empty())
    emit dataChanged(index(0, 0), index(rows_ - 1, int(shown_.size()) - 1), {});
}

int TDBGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TDBGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(shown_.size());
}

QVariant TDBGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !Active()) return {};
  data::TField* f = FieldAt(index.column());
  if (!f) return {};
  switch (role) {
    case Qt::DisplayRole:
      return DataSet()->RowDisplayText(index.row(), f);
    case Qt::EditRole: {
      QString text;
      // Text() takes no row, so it is called inside WithRow, which supplies the row asked for.
      DataSet()->WithRow(index.row(), [&] { text = f->Text(); });
      return text;
    }
    case Qt::TextAlignmentRole:
      return data::IsNumericType(f->DataType()) ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

// Rows other than the current one get an empty string instead of the base class's row number,
// which keeps the vertical header blank but for the indicator.
QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal) {
    const TColumn* c = ColumnAt(section);
    return c ? c->Title().Caption() : QVariant();
  }
  // The row indicator: the current row, and how it is being changed.
  if (!Active() || section != DataSet()->ViewRow()) return QString();
  switch (DataSet()->State()) {
    case data::dsEdit:
      return QStringLiteral("I");
    case data::dsInsert:
      return QStringLiteral("*");
    default:
      return QStringLiteral("\u25B6");
  }
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (Editable(index.column())) f |= Qt::ItemIsEditable;
  return f;
}

bool TDBGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !Active()) return false;
  data::TDataSet* ds = DataSet();
  const data::TDataSetState state = ds->State();
  // SetText has no row argument either, so an index on a row other than the current one is
  // refused, as is a dataset that is not in edit or insert state.
  if ((state != data::dsEdit && state != data::dsInsert) || index.row() != ds->ViewRow())
    return false;
  data::TField* f = FieldAt(index.column());
  if (!f) return false;
  bool written = false;
  RunGuarded(parent() ? parent() : this, [&] {
    f->SetText(value.toString());
    // Reached only when SetText did not throw, so a refused value leaves written false.
    written = true;
  });
  return written;
}

void TDBGridModel::Reset() {
  beginResetModel();
  rows_ = Active() ? DataSet()->ViewCount() : 0;
  indicatorRow_ = Active() ? DataSet()->ViewRow() : -1;
  endResetModel();
}

// True tells the caller that the model was reset; views then read everything again and narrower
// signals would add nothing.
bool TDBGridModel::SyncRowCount() {
  const int rows = Active() ? DataSet()->ViewCount() : 0;
  if (rows == rows_) return false;
  Reset();
  return true;
}

// indicatorRow_ is the row whose header last carried the indicator. Moving from row 2 to row 5
// repaints headers 2 and 5; starting an edit on row 2 repaints it once, because only its symbol
// changes. The bounds tests drop the -1 of an inactive dataset.
void TDBGridModel::IndicatorChanged() {
  const int row = Active() ? DataSet()->ViewRow() : -1;
  const int old = indicatorRow_;
  indicatorRow_ = row;
  if (old >= 0 && old < rows_) emit headerDataChanged(Qt::Vertical, old, old);
  if (row >= 0 && row < rows_ && row != old) emit headerDataChanged(Qt::Vertical, row, row);
}

// Reset runs before the signal, so a slot connected to it already finds the new row count.
void TDBGridModel::ActiveChanged(data::TDataSource&) {
  Reset();
  emit DataSetActiveChanged();
}

void TDBGridModel::LayoutChanged(data::TDataSource&) {
  Reset();
  emit DataSetActiveChanged();
}

void TDBGridModel::DataSetChanged(data::TDataSource&) {
  // An equal count does not prove equal rows, since one may have gone and another come, so the
  // whole table is announced as changed.
  if (!SyncRowCount() && rows_ > 0 && !shown_.empty()) {
    emit dataChanged(index(0, 0), index(rows_ - 1, int(shown_.size()) - 1), {});
    IndicatorChanged();
  }
  emit DataSetRowsChanged();
}

void TDBGridModel::DataSetScrolled(data::TDataSource&) {
  if (!SyncRowCount()) IndicatorChanged();
  emit DataSetCursorMoved();
}

void TDBGridModel::RecordChanged(data::TDataSource&, data::TField*) {
  if (SyncRowCount()) return;
  const int row = Active() ? DataSet()->ViewRow() : -1;
  // A whole row, never a single cell, so that an open editor keeps what is being typed.
  if (row >= 0 && row < rows_ && !shown_.empty())
    emit dataChanged(index(row, 0), index(row, int(shown_.size()) - 1), {});
}

void TDBGridModel::StateChanged(data::TDataSource&) {
  if (!SyncRowCount()) IndicatorChanged();
  emit DataSetStateChanged();
}

void TDBGridModel::UpdateData(data::TDataSource&) { emit DataSetUpdateData(); }

}  // namespace kit
