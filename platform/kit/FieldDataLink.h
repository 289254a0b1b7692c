#pragma once
// TFieldDataLink: what ties a data-aware control to one field of the dataset behind a data
// source. The control tells the link when its user starts changing the value (Edit, which
// puts the dataset in edit mode when the data source allows it) and when the value differs
// from the field (Modified); the link calls the control back to reload the field's value,
// to follow the editing state, and to write its pending value before a post or when the
// control is left (UpdateRecord).

#include <QPointer>
#include <QString>
#include <functional>

class QObject;

#include "platform/data/DataSource.h"

namespace kit {

class TFieldDataLink : public data::TDataSourceListener {
 public:
  TFieldDataLink() = default;
  ~TFieldDataLink() override;
  TFieldDataLink(const TFieldDataLink&) = delete;
  TFieldDataLink& operator=(const TFieldDataLink&) = delete;

  data::TDataSource* DataSource() const { return source_; }
  // Links to `source` (or none) and reloads the control.
  void SetDataSource(data::TDataSource* source);
  const QString& FieldName() const { return fieldName_; }
  // Binds the field named `name` and reloads the control.
  void SetFieldName(const QString& name);

  // The dataset behind the data source, or null.
  data::TDataSet* DataSet() const;
  // The bound field while the dataset is open; null when closed or when it has no such field.
  data::TField* Field() const;
  // Whether the dataset is open and the field exists.
  bool Active() const { return Field() != nullptr; }
  // Whether the dataset is editing or inserting.
  bool Editing() const;
  // Whether the field could take a value: a data field, not read-only, of a dataset that can
  // be modified, with the link not read-only.
  bool CanModify() const;
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

  // Puts the dataset in edit mode (when the data source's automatic edit allows it) so that
  // the field can take a value; true when the dataset is editing or inserting.
  bool Edit();
  // The control's value differs from the field's from now on.
  void Modified() { modified_ = true; }
  bool IsModified() const { return modified_; }
  // Drops the control's pending value and reloads the field's.
  void Reset();
  // Writes the control's pending value (OnUpdateData) when there is one.
  void UpdateRecord();
  // Edit and UpdateRecord as a control's event handler runs them: an exception goes to the
  // window of `context` (see HandlerGuard.h); true when the dataset is editing / the value
  // was written.
  bool TryEdit(QObject* context);
  bool TryUpdateRecord(QObject* context);

  // Reload the control from the field (the field may be null).
  std::function<void()> OnDataChange;
  // The dataset's state or the link's activity changed.
  std::function<void()> OnEditingChange;
  // Write the control's value into the field.
  std::function<void()> OnUpdateData;

  void ActiveChanged(data::TDataSource&) override;
  void DataSetChanged(data::TDataSource&) override;
  void DataSetScrolled(data::TDataSource&) override;
  void RecordChanged(data::TDataSource&, data::TField* field) override;
  void StateChanged(data::TDataSource&) override;
  void LayoutChanged(data::TDataSource&) override;
  void UpdateData(data::TDataSource&) override;

 private:
  void DataChange();
  void EditingChange();

  QPointer<data::TDataSource> source_;
  QString fieldName_;
  bool modified_ = false;
  bool readOnly_ = false;
  bool updating_ = false;
};

// Whether `c` may be typed into `field`: integers take digits and signs, floats also the
// decimal separator and an exponent; other types take any character.
bool IsValidFieldChar(const data::TField& field, QChar c);

// Whether a control may write `field`: a data field (not calculated or looked up), not
// read-only, of a dataset that can be modified.
bool FieldWritable(const data::TField* field);

// The binding every data-aware control offers: its data source, the name of its field, the
// bound field and the control's own read-only switch. A control derives from its Qt widget
// first and from this, and wires `link_`'s events to itself.
class TDataControl {
 public:
  data::TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(data::TDataSource* source) { link_.SetDataSource(source); }
  const QString& DataField() const { return link_.FieldName(); }
  void SetDataField(const QString& name) { link_.SetFieldName(name); }
  // The bound field; null while the dataset is closed.
  data::TField* Field() const { return link_.Field(); }
  // The control's own read-only switch (the field's and the dataset's apply as well).
  bool ReadOnly() const { return link_.ReadOnly(); }

 protected:
  TDataControl() = default;
  ~TDataControl() = default;
  TDataControl(const TDataControl&) = delete;
  TDataControl& operator=(const TDataControl&) = delete;

  TFieldDataLink link_;
};

}  // namespace kit
