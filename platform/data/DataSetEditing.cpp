// TDataSet: the edit states: insert, append, edit, post, cancel and delete.
#include "platform/data/DataSet.h"

#include <algorithm>

#include "platform/data/DataErrors.h"
#include "platform/rtl/Exceptions.h"

namespace data {

// ---------------------------------------------------------------- editing

void TDataSet::SetState(TDataSetState state) {
  if (state_ == state) return;
  state_ = state;
  DataEvent(deUpdateState);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  UpdateRecord();
  if (modified_)
    Post();
  else
    Cancel();
}

void TDataSet::UpdateRecord() {
  if (state_ != dsEdit && state_ != dsInsert) Error(Msg(msg::kNotEditing));
  DataEvent(deUpdateRecord);
}

void TDataSet::BeginInsertAppend(bool append) {
  CheckBrowseMode();
  CheckCanModify();
  Call(BeforeInsert, *this);
  Call(BeforeScroll, *this);
  editRec_ = table_.NewRecord();
  editRow_ = kNone;
  insertPos_ = append || view_.empty() ? int(view_.size()) : std::max(cursor_, 0);
  modified_ = false;
  SetState(dsInsert);
  try {
    Call(OnNewRecord, *this);
    CalculateRecord(editRec_, kNone);
  } catch (...) {
    table_.FreeRecord(editRec_);
    editRec_ = kNone;
    modified_ = false;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    throw;
  }
  modified_ = false;
  DataEvent(deDataSetChange);
  Call(AfterInsert, *this);
  Call(AfterScroll, *this);
}

void TDataSet::Append() { BeginInsertAppend(true); }
void TDataSet::Insert() { BeginInsertAppend(false); }

void TDataSet::Edit() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (view_.empty()) return Insert();
  CheckCanModify();
  Call(BeforeEdit, *this);
  editRow_ = CurrentRowId();
  editRec_ = table_.CopyRecord(rows_[editRow_].cur);
  modified_ = false;
  SetState(dsEdit);
  Call(AfterEdit, *this);
}

void TDataSet::CheckRequiredFields() {
  for (const auto& f : fields_) {
    if (f->kind_ != fkData || !f->required_ || !table_.IsNull(editRec_, f->slot_)) continue;
    throw rtl::EDatabaseError(Msg(msg::kFieldRequired).arg(f->DisplayLabel()));
  }
}

void TDataSet::Post() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  UpdateRecord();
  Call(BeforePost, *this);
  InternalBeforePost();
  CheckRequiredFields();
  uint32_t rowId;
  bool changed = true;
  if (state_ == dsInsert) {
    rowId = uint32_t(rows_.size());
    Row row;
    row.cur = editRec_;
    row.status = kInserted;
    row.seq = nextSeq_++;
    rows_.push_back(row);
    insertPos_ = std::clamp(insertPos_, 0, int(view_.size()));
    const int at = insertPos_ < int(view_.size()) ? PositionInOrder(view_[size_t(insertPos_)]) : -1;
    if (at < 0)
      order_.push_back(rowId);
    else
      order_.insert(order_.begin() + at, rowId);
    view_.insert(view_.begin() + insertPos_, rowId);
    cursor_ = insertPos_;
  } else {
    rowId = editRow_;
    Row& row = rows_[rowId];
    bool same = true;
    for (const auto& f : fields_)
      if (f->kind_ == fkData && !table_.Equal(editRec_, row.cur, f->slot_)) same = false;
    if (same) {
      table_.FreeRecord(editRec_);
      changed = false;
    } else {
      if (row.status == kUnmodified) {
        row.orig = row.cur;
        row.status = kModified;
      } else {
        table_.FreeRecord(row.cur);
      }
      row.cur = editRec_;
      row.seq = nextSeq_++;
    }
  }
  editRec_ = kNone;
  editRow_ = kNone;
  modified_ = false;
  bof_ = eof_ = false;
  SetState(dsBrowse);
  rows_[rowId].calcDone = false;
  if (filtered_ && !PassesFilter(rowId)) {
    view_.erase(view_.begin() + cursor_);
    if (cursor_ >= int(view_.size())) cursor_ = int(view_.size()) - 1;
    eof_ = view_.empty();
    bof_ = view_.empty();
  }
  EnsureCalc(CurrentRowId());
  DataEvent(deDataSetChange);
  if (changed && ApplyEachChange()) ApplyRows({rowId});
  Call(AfterPost, *this);
}

void TDataSet::Cancel() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  Call(BeforeCancel, *this);
  const bool wasInsert = state_ == dsInsert;
  table_.FreeRecord(editRec_);
  editRec_ = kNone;
  editRow_ = kNone;
  modified_ = false;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
  Call(AfterCancel, *this);
  if (wasInsert && !IsEmpty()) Call(AfterScroll, *this);
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == dsInsert) return Cancel();
  if (view_.empty()) Error(Msg(msg::kDataSetEmpty));
  CheckCanModify();
  Call(BeforeDelete, *this);
  Call(BeforeScroll, *this);
  if (state_ == dsEdit) {
    table_.FreeRecord(editRec_);
    editRec_ = kNone;
    editRow_ = kNone;
    modified_ = false;
    SetState(dsBrowse);
  }
  const uint32_t rowId = CurrentRowId();
  Row& row = rows_[rowId];
  const bool wasInserted = row.status == kInserted;
  if (wasInserted) {
    table_.FreeRecord(row.cur);
    row.cur = kNone;
    row.status = kDead;
    order_.erase(order_.begin() + PositionInOrder(rowId));
  } else {
    if (row.orig == kNone) row.orig = row.cur;
    row.status = kDeleted;
    row.seq = nextSeq_++;
  }
  view_.erase(view_.begin() + cursor_);
  if (cursor_ >= int(view_.size())) {
    cursor_ = int(view_.size()) - 1;
    eof_ = true;
  } else {
    eof_ = false;
  }
  bof_ = view_.empty();
  EnsureCalc(CurrentRowId());
  DataEvent(deDataSetChange);
  if (!wasInserted && ApplyEachChange()) ApplyRows({rowId});
  Call(AfterDelete, *this);
  Call(AfterScroll, *this);
}

void TDataSet::AppendRecord(const QVariantList& values) {
  Append();
  try {
    for (qsizetype i = 0; i < values.size() && i < FieldCount(); ++i)
      if (values[i].isValid() && fields_[size_t(i)]->kind_ == fkData)
        fields_[size_t(i)]->SetValue(values[i]);
    Post();
  } catch (...) {
    if (state_ == dsInsert) Cancel();
    throw;
  }
}

}  // namespace data
