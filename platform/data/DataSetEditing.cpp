// TDataSet: the edit states: insert, append, edit, post, cancel and delete.
#include "platform/data/DataSet.h"

#include <algorithm>
#include <utility>

#include "platform/data/DataErrors.h"
#include "platform/rtl/Exceptions.h"

namespace data {

// ---------------------------------------------------------------- editing

void TDataSet::SetState(TDataSetState state) {
  if (state_ == state) return;
  state_ = state;
  DataEvent(deUpdateState);
}

void TDataSet::DropEditBuffer() {
  table_.FreeRecord(edit_.rec);
  edit_ = {};
}

void TDataSet::EndEdit() {
  DropEditBuffer();
  SetState(dsBrowse);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  UpdateRecord();
  if (edit_.modified)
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
  edit_ = {.rec = table_.NewRecord(),
           .insertPos = append || view_.empty() ? int(view_.size()) : std::max(cursor_, 0)};
  SetState(dsInsert);
  try {
    Call(OnNewRecord, *this);
    CalculateRecord(edit_.rec, kNone);
  } catch (...) {
    EndEdit();
    DataEvent(deDataSetChange);
    throw;
  }
  edit_.modified = false;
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
  const uint32_t rowId = CurrentRowId();
  edit_ = {.rec = table_.CopyRecord(rows_[rowId].cur), .row = rowId};
  SetState(dsEdit);
  Call(AfterEdit, *this);
}

void TDataSet::CheckRequiredFields() {
  for (const auto& f : fields_) {
    if (f->kind_ != fkData || !f->required_ || !table_.IsNull(edit_.rec, f->slot_)) continue;
    throw rtl::EDatabaseError(Msg(msg::kFieldRequired).arg(f->DisplayLabel()));
  }
}

void TDataSet::Post() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  UpdateRecord();
  Call(BeforePost, *this);
  InternalBeforePost();
  // A handler that ended the edit (cancelled it, emptied the dataset) left nothing to post.
  if (state_ != dsEdit && state_ != dsInsert) return;
  CheckRequiredFields();
  uint32_t rowId;
  bool changed = true;
  if (state_ == dsInsert) {
    rowId = uint32_t(rows_.size());
    Row row;
    row.cur = std::exchange(edit_.rec, kNone);
    row.status = kInserted;
    row.seq = nextSeq_++;
    rows_.push_back(row);
    const int pos = std::clamp(edit_.insertPos, 0, int(view_.size()));
    const int at = pos < int(view_.size()) ? PositionInOrder(view_[size_t(pos)]) : -1;
    if (at < 0)
      order_.push_back(rowId);
    else
      order_.insert(order_.begin() + at, rowId);
    view_.insert(view_.begin() + pos, rowId);
    cursor_ = pos;
  } else {
    rowId = edit_.row;
    Row& row = rows_[rowId];
    bool same = true;
    for (const auto& f : fields_)
      if (f->kind_ == fkData && !table_.Equal(edit_.rec, row.cur, f->slot_)) same = false;
    if (same) {
      changed = false;  // the copy goes with the buffer
    } else {
      if (row.status == kUnmodified) {
        row.orig = row.cur;
        row.status = kModified;
      } else {
        table_.FreeRecord(row.cur);
      }
      row.cur = std::exchange(edit_.rec, kNone);
      row.seq = nextSeq_++;
    }
  }
  bof_ = eof_ = false;
  EndEdit();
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
  EndEdit();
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
  if (state_ == dsEdit) EndEdit();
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
