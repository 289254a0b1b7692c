/*
 * Keeps the list of columns a data grid shows and calls OnChanged after a change to it. While
 * customized_ is false, FieldsChanged throws the columns away and makes them again from the
 * dataset's visible fields; once it is true they are kept. TColumn looks its field up by name when
 * asked, and its setters report through the collection. The collection owns the columns, so a
 * TColumn pointer dies when its column is rebuilt, deleted or cleared.
 */
#include "platform/kit/DBGridColumns.h"

#include "platform/rtl/Exceptions.h"

namespace kit {

// ---------------------------------------------------------------- TColumnTitle

QString TColumnTitle::Caption() const {
  if (caption_) return *caption_;
  if (const data::TField* f = column_.Field()) return f->DisplayLabel();
  return column_.FieldName();
}

void TColumnTitle::SetCaption(const QString& caption) {
  caption_ = caption;
  column_.Changed();
}

void TColumnTitle::RestoreDefaults() {
  caption_.reset();
  column_.Changed();
}

// ---------------------------------------------------------------- TColumn

TColumn::TColumn(TDBGridColumns& columns) : columns_(columns) {}

void TColumn::SetFieldName(const QString& name) {
  fieldName_ = name;
  field_ = nullptr;
  fieldIndex_ = -1;
  Changed();
}

// The cached pointer is compared with the dataset's own before it is dereferenced, so a field
// destroyed since the last call is not touched.
data::TField* TColumn::Field() const {
  data::TDataSet* ds = columns_.DataSet();
  if (!ds || !ds->Active() || fieldName_.isEmpty()) return nullptr;
  // The field found last time, while it is still the dataset's field at that place.
  if (fieldIndex_ >= 0 && fieldIndex_ < ds->FieldCount() && ds->Fields(fieldIndex_) == field_ &&
      field_->FieldName().compare(fieldName_, Qt::CaseInsensitive) == 0)
    return field_;
  field_ = ds->FindField(fieldName_);
  fieldIndex_ = field_ ? field_->Index() : -1;
  return field_;
}

void TColumn::SetWidth(int width) {
  width_ = width;
  Changed();
}

void TColumn::SetVisible(bool visible) {
  visible_ = visible;
  Changed();
}

void TColumn::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  Changed();
}

int TColumn::Index() const {
  for (int i = 0; i < columns_.Count(); ++i)
    if (columns_.Items(i) == this) return i;
  return -1;
}

void TColumn::Changed() const { columns_.Changed(); }

// ---------------------------------------------------------------- TDBGridColumns

TColumn* TDBGridColumns::Items(int index) const {
  if (index < 0 || index >= Count())
    throw rtl::Exception(QStringLiteral("Índice de lista fuera de límites (%1)").arg(index));
  return items_[size_t(index)].get();
}

TColumn* TDBGridColumns::Add() {
  customized_ = true;
  // Each column is allocated on its own, so earlier TColumn pointers stay valid when the vector
  // grows.
  items_.push_back(std::make_unique<TColumn>(*this));
  Changed();
  return items_.back().get();
}

void TDBGridColumns::Delete(int index) {
  Items(index);  // checks the index
  customized_ = true;
  items_.erase(items_.begin() + index);
  Changed();
}

void TDBGridColumns::Clear() {
  customized_ = true;
  items_.clear();
  Changed();
}

void TDBGridColumns::SetState(TDBGridColumnsState state) {
  customized_ = state == csCustomized;
  if (!customized_) {
    items_.clear();
    MakeFromFields();
  }
  Changed();
}

void TDBGridColumns::RebuildColumns() {
  items_.clear();
  MakeFromFields();
  customized_ = true;
  Changed();
}

int TDBGridColumns::IndexOfField(const data::TField* field) const {
  if (!field) return -1;
  for (int i = 0; i < Count(); ++i)
    if (items_[size_t(i)]->FieldName().compare(field->FieldName(), Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

void TDBGridColumns::FieldsChanged() {
  // The grid's own columns stay, but it is still told, since their fields and default captions may
  // have changed.
  if (customized_) return Changed();
  items_.clear();
  MakeFromFields();
  Changed();
}

// Appends without clearing, so callers empty items_ first. With five fields, two of them hidden,
// there are three columns, so a column's index need not match its field's. A closed dataset gives
// no columns.
void TDBGridColumns::MakeFromFields() {
  data::TDataSet* ds = DataSet();
  if (!ds || !ds->Active()) return;
  for (int i = 0; i < ds->FieldCount(); ++i) {
    const data::TField* f = ds->Fields(i);
    if (!f->Visible()) continue;
    auto column = std::make_unique<TColumn>(*this);
    // Set directly, because SetFieldName would call OnChanged for a list still being built.
    column->fieldName_ = f->FieldName();
    items_.push_back(std::move(column));
  }
}

void TDBGridColumns::Changed() const {
  if (OnChanged) OnChanged();
}

}  // namespace kit
