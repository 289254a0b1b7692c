/*
 * Keeps a control and its field in step in both directions. Notifications from the data source end
 * in DataChange, which drops the pending mark and has the control reload, or in EditingChange. The
 * other way, the control calls Edit and then Modified, and UpdateRecord later has it write its
 * value. The flag updating_ keeps that write from coming back as a reload.
 */
#include "platform/kit/FieldDataLink.h"

#include <QScopedValueRollback>

#include "platform/kit/HandlerGuard.h"
#include "platform/rtl/FormatSettings.h"

namespace kit {

TFieldDataLink::~TFieldDataLink() {
  if (source_) source_->RemoveListener(this);
}

void TFieldDataLink::SetDataSource(data::TDataSource* source) {
  if (source_ == source) return;
  // The old source must forget this link before the pointer moves on, or it would go on notifying
  // it.
  if (source_) source_->RemoveListener(this);
  source_ = source;
  if (source_) source_->AddListener(this);
  DataChange();
  EditingChange();
}

void TFieldDataLink::SetFieldName(const QString& name) {
  fieldName_ = name;
  DataChange();
  EditingChange();
}

data::TDataSet* TFieldDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

data::TField* TFieldDataLink::Field() const {
  data::TDataSet* ds = DataSet();
  // The field is looked up by name on each call and not stored, so no pointer is left over when
  // the dataset closes or its layout changes.
  if (!ds || !ds->Active() || !source_->Enabled() || fieldName_.isEmpty()) return nullptr;
  return ds->FindField(fieldName_);
}

bool TFieldDataLink::Editing() const {
  const data::TDataSetState s = source_ ? source_->State() : data::dsInactive;
  return s == data::dsEdit || s == data::dsInsert;
}

bool FieldWritable(const data::TField* field) {
  return field && !field->ReadOnly() && field->FieldKind() == data::fkData &&
         field->DataSet()->CanModify();
}

bool TFieldDataLink::CanModify() const { return !readOnly_ && FieldWritable(Field()); }

bool TFieldDataLink::Edit() {
  if (!CanModify()) return false;
  if (!Editing()) source_->Edit();
  // The state is read again because the source may decline to start editing.
  return Editing();
}

void TFieldDataLink::Reset() {
  modified_ = false;
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::UpdateRecord() {
  if (!modified_ || updating_) return;
  // The rollback clears the flag even when OnUpdateData raises. In that case modified_ stays true,
  // so the value is still pending and can be tried again.
  const QScopedValueRollback updating(updating_, true);
  if (OnUpdateData) OnUpdateData();
  modified_ = false;
}

bool TFieldDataLink::TryEdit(QObject* context) {
  bool editing = false;
  RunGuarded(context, [&] { editing = Edit(); });
  return editing;
}

bool TFieldDataLink::TryUpdateRecord(QObject* context) {
  bool written = false;
  RunGuarded(context, [&] {
    UpdateRecord();
    // Skipped when UpdateRecord raises, so the result stays false.
    written = true;
  });
  return written;
}

void TFieldDataLink::DataChange() {
  modified_ = false;
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::EditingChange() {
  if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::ActiveChanged(data::TDataSource&) {
  DataChange();
  EditingChange();
}

void TFieldDataLink::DataSetChanged(data::TDataSource&) { DataChange(); }

void TFieldDataLink::DataSetScrolled(data::TDataSource&) { DataChange(); }

void TFieldDataLink::RecordChanged(data::TDataSource&, data::TField* field) {
  if (updating_) return;  // the control's own write
  // A calculated field may follow any data field of the record, so it is shown again on each.
  const data::TField* own = Field();
  // A null field stands for the whole record.
  if (!field || field == own || (own && own->FieldKind() != data::fkData)) DataChange();
}

void TFieldDataLink::StateChanged(data::TDataSource&) { EditingChange(); }

void TFieldDataLink::LayoutChanged(data::TDataSource&) {
  DataChange();
  EditingChange();
}

void TFieldDataLink::UpdateData(data::TDataSource&) { UpdateRecord(); }

bool IsValidFieldChar(const data::TField& field, QChar c) {
  const data::TFieldType type = field.DataType();
  // Each character is judged alone, so "1-2" passes here though it is no number.
  if (!data::IsNumericType(type)) return true;
  if (c.isDigit() || c == u'+' || c == u'-') return true;
  if (data::IsIntegerType(type)) return false;
  return c == rtl::FormatSettings().DecimalSeparator || c == u'e' || c == u'E';
}

}  // namespace kit
