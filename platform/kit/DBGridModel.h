#pragma once
// TDBGridModel: the table model of the kit's data grid. It reads the dataset behind a data
// source row by row index (TDataSet::RowDisplayText and WithRow), so that a view asks only for
// the rows it paints and nothing moves the dataset's cursor; one model column per visible grid
// column. It listens to the data source and passes on what the grid must follow (the cursor,
// the state, a coming post).

#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/kit/DBGridColumns.h"

namespace kit {

class TDBGridModel : public QAbstractTableModel, public data::TDataSourceListener {
  Q_OBJECT

 public:
  TDBGridModel(TDBGridColumns& columns, QObject* parent = nullptr);
  ~TDBGridModel() override;

  data::TDataSource* DataSource() const { return source_; }
  void SetDataSource(data::TDataSource* source);
  data::TDataSet* DataSet() const { return source_ ? source_->DataSet() : nullptr; }
  // Whether the dataset is open (and the data source enabled).
  bool Active() const;
  // Re-reads the columns (which are shown, their titles and order).
  void ColumnsChanged();
  // The grid column shown in model column `column`, or null.
  TColumn* ColumnAt(int column) const;
  // The model column that shows grid column `index`, or -1 when it is hidden.
  int ModelColumnOf(int index) const;
  // The field shown in model column `column`, or null.
  data::TField* FieldAt(int column) const;
  // Whether model column `column` can be edited now or after an edit begins: not read-only
  // (grid, column, field), a data field, a dataset that can be modified.
  bool Editable(int column) const;
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Writes `value` as the field's text; only the row being edited takes values. A value
  // the field refuses goes to the window's error handler and false is returned.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  void ActiveChanged(data::TDataSource&) override;
  void DataSetChanged(data::TDataSource&) override;
  void DataSetScrolled(data::TDataSource&) override;
  void RecordChanged(data::TDataSource&, data::TField* field) override;
  void StateChanged(data::TDataSource&) override;
  void LayoutChanged(data::TDataSource&) override;
  void UpdateData(data::TDataSource&) override;

 signals:
  // The dataset was opened, closed or its fields changed.
  void DataSetActiveChanged();
  // The rows changed (the cursor may have moved with them).
  void DataSetRowsChanged();
  // The cursor moved.
  void DataSetCursorMoved();
  // The dataset's state changed.
  void DataSetStateChanged();
  // A post is coming: pending edits must be written.
  void DataSetUpdateData();

 private:
  // Resets the model when the number of rows changed; true when it did.
  bool SyncRowCount();
  void Reset();
  void IndicatorChanged();

  TDBGridColumns& columns_;
  QPointer<data::TDataSource> source_;
  std::vector<int> shown_;  // grid column of each model column
  int rows_ = 0;
  int indicatorRow_ = -1;
  bool readOnly_ = false;
};

}  // namespace kit
