/*
 * Lets a report read a dataset by row and field number; DataSetCursor asks DataSet() before each
 * use, so once the dataset is gone the answers are 0, -1 or empty.
 */
#include "platform/report/model/DataCursor.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace report {

int RowCursor::FieldIndex(const QString& name) const {
  const QStringList names = FieldNames();
  for (int i = 0; i < names.size(); ++i)
    if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

DataSetCursor::DataSetCursor(data::TDataSet* dataset) : dataset_(dataset), guard_(dataset) {}

int DataSetCursor::RowCount() {
  return DataSet() && dataset_->Active() ? dataset_->RecordCount() : 0;
}

QStringList DataSetCursor::FieldNames() const {
  return DataSet() ? dataset_->FieldNames() : QStringList();
}

int DataSetCursor::FieldIndex(const QString& name) const {
  if (!DataSet()) return -1;
  const data::TField* field = dataset_->FindField(name);
  if (!field) return -1;
  // FindField gives the field itself; its position is found by comparing pointers, since Value and
  // DisplayText take a position.
  for (int i = 0; i < dataset_->FieldCount(); ++i)
    if (dataset_->Fields(i) == field) return i;
  return -1;
}

QVariant DataSetCursor::Value(int row, int field) {
  // This also covers the -1 that FieldIndex gives for an unknown name.
  if (!DataSet() || field < 0 || field >= dataset_->FieldCount()) return {};
  return dataset_->RowValue(row, dataset_->Fields(field));
}

QString DataSetCursor::DisplayText(int row, int field) {
  if (!DataSet() || field < 0 || field >= dataset_->FieldCount()) return {};
  return dataset_->RowDisplayText(row, dataset_->Fields(field));
}

}  // namespace report
