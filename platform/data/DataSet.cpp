/*
 * Connects a dataset's fields to the cells of its record table, computes calculated and lookup
 * fields, and tells the data sources about changes. ActiveRecord picks the record to use: one lent
 * by an ActiveRecordScope first, then the edit buffer, then the row under the cursor. WriteField
 * converts and validates a value before StoreCell puts it in the edit buffer, then recalculates
 * and notifies. Calculated values are computed lazily, with calcDone marking the rows that have
 * them. ActionScope objects form a stack through action_, by which Changed tells a running action
 * that a handler or listener altered the dataset.
 */
#include "platform/data/DataSet.h"

#include <QScopeGuard>
#include <algorithm>

#include "platform/data/DataErrors.h"
#include "platform/data/DataSource.h"
#include "platform/data/FilterExpression.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

namespace data {

TDataSet::TDataSet(QObject* parent) : QObject(parent) {}

TDataSet::~TDataSet() {
  // The list holds plain pointers, so a source that outlives the dataset must have its link
  // cleared here.
  for (TDataSource* s : sources_) s->dataset_ = nullptr;
}

// ---------------------------------------------------------------- fields

void TDataSet::Error(const QString& message) const { DatabaseError(message, this); }

void TDataSet::CheckInactive() const {
  if (Active()) Error(Msg(msg::kDataSetOpen));
}

void TDataSet::CheckActive() const {
  if (!Active()) Error(Msg(msg::kDataSetClosed));
}

void TDataSet::CheckCanModify() const {
  if (readOnly_) Error(Msg(msg::kDataSetReadOnly));
}

TField* TDataSet::MakeField(const QString& name, TFieldType type, int size, TFieldKind kind,
                            bool persistent) {
  // FindField ignores letter case, so "Total" and "TOTAL" count as duplicates.
  if (FindField(name)) Error(Msg(msg::kDuplicateField).arg(name));
  std::unique_ptr<TField> f(new TField(this, name, type, size, kind));
  f->persistent_ = persistent;
  fields_.push_back(std::move(f));
  // The field is held by unique_ptr, so this pointer stays good when fields_ grows, until the
  // field itself is removed.
  return fields_.back().get();
}

TField* TDataSet::AddField(const QString& name, TFieldType type, int size, TFieldKind kind) {
  CheckInactive();
  // Fields made from an earlier result give way to declared ones.
  std::erase_if(fields_, [](const std::unique_ptr<TField>& f) { return !f->persistent_; });
  // The fields made from a result are gone by now, so only another declared field can clash with
  // this name.
  TField* f = MakeField(name, type, size, kind, true);
  DataEvent(deLayoutChange);
  return f;
}

TField* TDataSet::AddLookupField(const QString& name, TFieldType type, int size,
                                 const QString& keyFields, TDataSet* lookupDataSet,
                                 const QString& lookupKeyFields, const QString& resultField) {
  TField* f = AddField(name, type, size, fkLookup);
  // CalculateRecord reads these settings when it computes a row; several key fields are separated
  // by ";".
  f->SetKeyFields(keyFields);
  f->SetLookupDataSet(lookupDataSet);
  f->SetLookupKeyFields(lookupKeyFields);
  f->SetLookupResultField(resultField);
  return f;
}

void TDataSet::ClearFields() {
  CheckInactive();
  fields_.clear();
  DataEvent(deLayoutChange);
}

TField* TDataSet::FindField(const QString& name) const {
  for (const auto& f : fields_)
    if (f->name_.compare(name, Qt::CaseInsensitive) == 0) return f.get();
  return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const {
  if (TField* f = FindField(name)) return f;
  Error(Msg(msg::kFieldNotFound).arg(name));
}

QStringList TDataSet::FieldNames() const {
  QStringList names;
  for (const auto& f : fields_) names.append(f->name_);
  return names;
}

// ---------------------------------------------------------------- values

QVariant TDataSet::ReadCell(uint32_t rec, const TField& f) const {
  // No record, a field without a column (negative slot) and a null cell all read as Null.
  if (rec == kNone || f.slot_ < 0 || table_.IsNull(rec, f.slot_)) return rtl::Null();
  switch (f.type_) {
    case ftSmallint:
    case ftShortint:
    case ftByte:
    case ftInteger:
    case ftWord:
      return int(table_.Int(rec, f.slot_));
    case ftLargeint:
    case ftLongWord:
      // Not narrowed to int: an unsigned 32-bit value such as 4000000000 would not fit.
      return table_.Int(rec, f.slot_);
    case ftFloat:
    case ftCurrency:
    case ftSingle:
      return table_.Double(rec, f.slot_);
    case ftDate:
    case ftTime:
    case ftDateTime:
      return QVariant::fromValue(rtl::TDateTime(table_.Double(rec, f.slot_)));
    case ftBoolean:
      return table_.Bool(rec, f.slot_);
    case ftBlob:
    case ftGraphic:
      return table_.Bytes(rec, f.slot_).toByteArray();
    default:
      return table_.Text(rec, f.slot_).toString();
  }
}

// The column's storage kind decides the write, not the field's type. WriteField and
// CalculateRecord therefore pass non-null values through the field's Convert first. Without a
// record or a column the call does nothing.
void TDataSet::StoreCell(uint32_t rec, const TField& f, const QVariant& v) {
  if (rec == kNone || f.slot_ < 0) return;
  if (rtl::VarIsEmptyOrNull(v)) return table_.SetNull(rec, f.slot_);
  switch (table_.Kind(f.slot_)) {
    case CellKind::Text:
      return table_.SetText(rec, f.slot_, v.toString());
    case CellKind::Bytes:
      return table_.SetBytes(rec, f.slot_, v.toByteArray());
    case CellKind::Double:
      // A TDateTime is stored as its count of days, which ReadCell wraps in a TDateTime again for
      // the date and time types.
      return table_.SetDouble(rec, f.slot_,
                              v.typeId() == qMetaTypeId<rtl::TDateTime>()
                                  ? v.value<rtl::TDateTime>().Days()
                                  : v.toDouble());
    case CellKind::Bool:
      return table_.SetBool(rec, f.slot_, v.toBool());
    default:
      return table_.SetInt(rec, f.slot_, v.toLongLong());
  }
}

TDataSet::ActiveRecordScope::ActiveRecordScope(TDataSet& ds, uint32_t rec, uint32_t rowId)
    : ActiveRecordScope(ds, rec, rowId, ds.state_) {}

TDataSet::ActiveRecordScope::ActiveRecordScope(TDataSet& ds, uint32_t rec, uint32_t rowId,
                                               TDataSetState state)
    : ds_(ds), savedRec_(ds.override_), savedRow_(ds.overrideRow_), savedState_(ds.state_) {
  ds_.state_ = state;
  ds_.override_ = rec;
  ds_.overrideRow_ = rowId;
}

TDataSet::ActiveRecordScope::~ActiveRecordScope() {
  ds_.state_ = savedState_;
  ds_.override_ = savedRec_;
  ds_.overrideRow_ = savedRow_;
}

TDataSet::ActionScope::ActionScope(TDataSet& ds) : ds_(ds), outer_(ds.action_) {
  // Checked before action_ is set: when a constructor throws, its destructor does not run, and
  // action_ would be left pointing at a dead object.
  if (ds.state_ == dsCalcFields || ds.state_ == dsFilter) ds.Error(Msg(msg::kRowBeingComputed));
  ds_.action_ = this;
}

TDataSet::ActionScope::~ActionScope() { ds_.action_ = outer_; }

template <typename F>
void TDataSet::ActionScope::Wait(F&& f) {
  // A counter, not a flag, because waits on one action can overlap: a handler that writes a field
  // makes DataEvent wait on the same action again. The guard lowers it also when `f` throws.
  ++waiting_;
  const auto done = qScopeGuard([this] { --waiting_; });
  f();
}

bool TDataSet::ActionScope::Run(const Event& handler) {
  // An ended action stays ended, so later handlers are skipped. A handler that is not set counts
  // as run.
  if (ended_) return false;
  if (handler) Wait([&] { handler(ds_); });
  return !ended_;
}

void TDataSet::Changed() {
  bool ends = false;
  // Walks from the innermost action outwards. If a post's handler starts a move, the move is not
  // waiting when it reports its change, so it goes on, while the waiting post and every action
  // outside it end.
  for (ActionScope* a = action_; a; a = a->outer_) {
    ends = ends || a->waiting_ > 0;
    if (ends) a->ended_ = true;
  }
}

uint32_t TDataSet::ActiveRecord() const {
  // The lent record comes first, so that another row can be read or calculated in the middle of an
  // edit.
  if (override_ != kNone) return override_;
  if (state_ == dsEdit || state_ == dsInsert) return edit_.rec;
  return HasCurrent() ? rows_[CurrentRowId()].cur : kNone;
}

const QVariant* TDataSet::ValidatingValue(const TField* field) const {
  return validatingField_ == field ? &validatingValue_ : nullptr;
}

void TDataSet::WriteField(TField& field, const QVariant& value) {
  if (state_ == dsCalcFields) {
    // While calculating, only calculated and lookup fields may be written. The value goes to the
    // lent record without validation or events and does not mark the edit as modified.
    if (field.kind_ == fkData) Error(Msg(msg::kNotEditing));
    StoreCell(override_, field, field.Convert(value));
    return;
  }
  if (state_ != dsEdit && state_ != dsInsert) Error(Msg(msg::kNotEditing));
  // Calculated and lookup fields take values only while they are computed.
  if (field.readOnly_ || field.kind_ != fkData)
    throw rtl::EDatabaseError(Msg(msg::kFieldReadOnly).arg(field.DisplayLabel()));
  const QVariant typed = field.Convert(value);
  // A handler that writes its own field skips validation here, which would otherwise recurse
  // without end. If it then returns normally, the value first given is stored over what it wrote.
  if (field.OnValidate && validatingField_ != &field) {
    // Kept because the handler may write another field that has its own OnValidate; the outer
    // validation then gets its field and value back.
    const TField* savedField = validatingField_;
    const QVariant savedValue = validatingValue_;
    validatingField_ = &field;
    validatingValue_ = typed;
    // A refused value never reaches the record; what the handler itself wrote to the field
    // (clearing it, say) stays.
    const auto restore = qScopeGuard([&] {
      validatingField_ = savedField;
      validatingValue_ = savedValue;
    });
    field.OnValidate(field);
  }
  StoreCell(edit_.rec, field, typed);
  if (field.kind_ == fkData) {
    edit_.modified = true;
    // The edit buffer is not a stored row, so no row id is passed and no calcDone flag is touched.
    // This runs before OnChange, so that handler sees the new calculated values.
    if (autoCalcFields_ && HasCalcFields()) CalculateRecord(edit_.rec, kNone);
  }
  if (field.OnChange) field.OnChange(field);
  DataEvent(deFieldChange, &field);
}

// ---------------------------------------------------------------- calculated fields

bool TDataSet::HasCalcFields() const {
  return std::any_of(fields_.begin(), fields_.end(),
                     [](const auto& f) { return f->kind_ != fkData; });
}

void TDataSet::CalculateRecord(uint32_t rec, uint32_t rowId) {
  if (rec == kNone || !HasCalcFields()) return;
  const ActiveRecordScope calculating(*this, rec, rowId, dsCalcFields);
  for (auto& f : fields_)
    if (f->kind_ != fkData) table_.SetNull(rec, f->slot_);
  // Marked before computing, so that EnsureCalc returns at once if the calculation comes back to
  // this row. The catch below clears the mark, and the next read tries again.
  if (rowId != kNone) rows_[rowId].calcDone = true;
  try {
    for (auto& f : fields_) {
      if (f->kind_ != fkLookup || !f->lookupDataSet_ || f->keyFields_.isEmpty()) continue;
      auto* lookup = qobject_cast<TDataSet*>(f->lookupDataSet_.data());
      // A skipped lookup field keeps the Null set above.
      if (!lookup || !lookup->Active()) continue;
      QVariantList keys;
      // "A; B" gives the keys A and B. A single key is passed to Lookup as a plain value, several
      // as a list.
      for (const QString& k : f->keyFields_.split(u';', Qt::SkipEmptyParts))
        keys.append(FieldByName(k.trimmed())->Value());
      const QVariant v = lookup->Lookup(
          f->lookupKeyFields_, keys.size() == 1 ? keys[0] : QVariant(keys), f->lookupResultField_);
      StoreCell(rec, *f, rtl::VarIsEmptyOrNull(v) ? v : f->Convert(v));
    }
    // Runs after the lookups, so the handler can use their results.
    if (OnCalcFields) OnCalcFields(*this);
  } catch (...) {
    if (rowId != kNone) rows_[rowId].calcDone = false;
    throw;
  }
}

void TDataSet::EnsureCalc(uint32_t rowId) {
  if (rowId == kNone || rowId >= rows_.size() || rows_[rowId].calcDone) return;
  if (!HasCalcFields()) return;
  CalculateRecord(rows_[rowId].cur, rowId);
}

void TDataSet::EnsureActiveCalc() {
  // Reading a field from within a calculation must not start another one.
  if (state_ == dsCalcFields) return;
  if (override_ != kNone) return EnsureCalc(overrideRow_);
  // Edits and inserts are left out, since WriteField recalculates their buffer as data fields are
  // set.
  if (state_ == dsBrowse && HasCurrent()) EnsureCalc(CurrentRowId());
}

// ---------------------------------------------------------------- views

void TDataSet::DisableControls() { ++disableCount_; }

void TDataSet::EnableControls() {
  // A call without a matching DisableControls is ignored, so the count never goes below zero.
  if (disableCount_ == 0) return;
  if (--disableCount_ > 0) return;
  // The flags are copied and cleared before any listener runs, because one may disable the
  // controls again and gather new pending events.
  const bool state = pendingState_, change = pendingChange_;
  pendingState_ = pendingChange_ = false;
  if (state) DataEvent(deUpdateState);
  if (change) DataEvent(deDataSetChange);
}

int TDataSet::ViewCount() const { return int(view_.size()) + (state_ == dsInsert ? 1 : 0); }

int TDataSet::ViewRow() const {
  if (state_ == dsInsert) return edit_.insertPos;
  return HasCurrent() ? cursor_ : -1;
}

void TDataSet::WithRow(int row, const std::function<void()>& read) {
  uint32_t rec = kNone, rowId = kNone;
  if (state_ == dsInsert && row == edit_.insertPos) {
    rec = edit_.rec;
  } else {
    // Rows below the pending insert are shifted by one: with insertPos 2, view row 3 is view_[2],
    // while view row 1 is still view_[1].
    const int index = state_ == dsInsert && row > edit_.insertPos ? row - 1 : row;
    if (index < 0 || index >= int(view_.size())) return;  // no such row: nothing to read
    rowId = view_[size_t(index)];
    rec = state_ == dsEdit && rowId == edit_.row ? edit_.rec : rows_[rowId].cur;
    // With the edit buffer as the record, the row id is withheld; otherwise EnsureActiveCalc would
    // calculate the stored row instead of the buffer being read.
    if (rec == edit_.rec) rowId = kNone;
  }
  const ActiveRecordScope reading(*this, rec, rowId);
  read();
}

QVariant TDataSet::RowValue(int row, const TField* field) {
  QVariant v = rtl::Null();
  if (field) WithRow(row, [&] { v = field->Value(); });
  return v;
}

QString TDataSet::RowDisplayText(int row, const TField* field) {
  QString s;
  if (field) WithRow(row, [&] { s = field->DisplayText(); });
  return s;
}

void TDataSet::DataEvent(TDataEvent event, TField* field) {
  if (disableCount_ > 0) {
    // State changes are remembered as one flag and deUpdateRecord is dropped. Every other event,
    // even a field or layout change, becomes a single deDataSetChange in EnableControls.
    if (event == deUpdateState)
      pendingState_ = true;
    else if (event != deUpdateRecord)
      pendingChange_ = true;
    return;
  }
  const auto tell = [&] {
    // A listener may add or remove sources, so the loop runs over a copy and checks that each
    // source is still registered before calling it. One added meanwhile does not hear this event.
    const std::vector<TDataSource*> sources = sources_;
    for (TDataSource* s : sources)
      if (std::find(sources_.begin(), sources_.end(), s) != sources_.end())
        s->DataEvent(event, field);
  };
  // The running action waits on the listeners as on a handler.
  if (action_)
    action_->Wait(tell);
  else
    tell();
}

void TDataSet::AddDataSource(TDataSource* source) {
  // Registering a source twice has no effect, so it hears each event once.
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
    sources_.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) { std::erase(sources_, source); }

}  // namespace data
