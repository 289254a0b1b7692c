#pragma once
// The rows a report prints, asked row by row: RowCursor is what the pre-renderer reads;
// DataSetCursor reads a data::TDataSet's visible rows without moving its cursor (no scroll
// events, no views repainted), calculated fields included. A cursor never copies the rows.

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace data {
class TDataSet;
}

namespace report {

class RowCursor {
 public:
  virtual ~RowCursor() = default;
  // Rows available now (0 when the data is closed).
  virtual int RowCount() = 0;
  virtual QStringList FieldNames() const = 0;
  // The index of field `name` (letter case ignored), -1 when there is none.
  virtual int FieldIndex(const QString& name) const;
  // The value of `field` in `row` (0-based): a database NULL is rtl::Null().
  virtual QVariant Value(int row, int field) = 0;
  // The text a user sees for it (the field's display format).
  virtual QString DisplayText(int row, int field) = 0;
};

class DataSetCursor final : public RowCursor {
 public:
  explicit DataSetCursor(data::TDataSet* dataset);
  int RowCount() override;
  QStringList FieldNames() const override;
  int FieldIndex(const QString& name) const override;
  QVariant Value(int row, int field) override;
  QString DisplayText(int row, int field) override;
  // The dataset, or null once it is gone.
  data::TDataSet* DataSet() const { return guard_ ? dataset_ : nullptr; }

 private:
  data::TDataSet* dataset_;
  QPointer<QObject> guard_;
};

}  // namespace report
