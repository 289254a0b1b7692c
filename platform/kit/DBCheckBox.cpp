/*
 * Binds a check box to a field through link_: a change of data calls Load, which takes the state
 * from CheckStateOf, and a click goes through nextCheckState, which marks the link modified. The
 * field gets its value later, in OnUpdateData. Load sets the state without passing through
 * nextCheckState, so showing a record does not count as an edit.
 */
#include "platform/kit/DBCheckBox.h"

namespace kit {

namespace {

// Only the list's entries are trimmed, so text must come in trimmed; the list "S; Si" matches
// "si".
bool OneOf(const QString& text, const QString& values) {
  for (const QString& v : values.split(u';'))
    if (text.compare(v.trimmed(), Qt::CaseInsensitive) == 0) return true;
  return false;
}

QString FirstOf(const QString& values) { return values.section(u';', 0, 0).trimmed(); }

}  // namespace

Qt::CheckState CheckStateOf(const data::TField* field, const QString& valueChecked,
                            const QString& valueUnchecked, bool allowGrayed) {
  const Qt::CheckState other = allowGrayed ? Qt::PartiallyChecked : Qt::Unchecked;
  if (!field) return Qt::Unchecked;
  if (field->IsNull()) return other;
  if (field->DataType() == data::ftBoolean) return field->AsBoolean() ? Qt::Checked : Qt::Unchecked;
  const QString text = field->Text().trimmed();
  // A text found in both lists counts as checked.
  if (OneOf(text, valueChecked)) return Qt::Checked;
  if (OneOf(text, valueUnchecked)) return Qt::Unchecked;
  return other;
}

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent) {
  link_.OnDataChange = [this] { Load(); };
  link_.OnUpdateData = [this] {
    data::TField* f = link_.Field();
    if (!f) return;
    // The partial state stands for null, so it empties the field rather than writing a text.
    if (checkState() == Qt::PartiallyChecked)
      f->Clear();
    else if (f->DataType() == data::ftBoolean)
      f->SetAsBoolean(isChecked());
    else
      f->SetText(FirstOf(isChecked() ? valueChecked_ : valueUnchecked_));
  };
  Load();
}

void TDBCheckBox::SetValueChecked(const QString& value) {
  valueChecked_ = value;
  Load();
}

void TDBCheckBox::SetValueUnchecked(const QString& value) {
  valueUnchecked_ = value;
  Load();
}

void TDBCheckBox::SetAllowGrayed(bool allow) {
  allowGrayed_ = allow;
  setTristate(allow);
  Load();
}

void TDBCheckBox::Load() {
  setCheckState(CheckStateOf(link_.Field(), valueChecked_, valueUnchecked_, allowGrayed_));
}

void TDBCheckBox::nextCheckState() {
  // Edit mode is entered before the toggle, so that a reload on the way cannot undo the click.
  if (!link_.Editing() && !link_.TryEdit(this)) return;
  QCheckBox::nextCheckState();
  link_.Modified();
}

void TDBCheckBox::focusOutEvent(QFocusEvent* event) {
  QCheckBox::focusOutEvent(event);
  if (link_.IsModified()) link_.TryUpdateRecord(this);
}

}  // namespace kit
