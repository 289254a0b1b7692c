// TDataSet: the edit states: insert, append, edit, post, cancel and delete.
#include "platform/data/DataSet.h"

#include <algorithm>
#include <utility>

#include "platform/data/DataErrors.h"
#include "platform/rtl/Exceptions.h"

namespace data {

// ---------------------------------------------------------------- editing

bool TDataSet::SwitchState(TDataSetState state) {
  // Tells the caller whether the state really moved, so that Post and Delete can switch first and
  // hold back deUpdateState until rows and cursor agree again.
  if (state_ == state) return false;
  state_ = state;
  Changed();
  return true;
}

void TDataSet::SetState(TDataSetState state) {
  if (SwitchState(state)) DataEvent(deUpdateState);
}

// Frees the copy being edited, not the row's own record. Post moves the record out with
// std::exchange before coming here; otherwise this would free a record that a row has just taken
// over.
void TDataSet::DropEditBuffer() {
  table_.FreeRecord(edit_.rec);
  edit_ = {};
}

void TDataSet::EndEdit() {
  DropEditBuffer();
  SetState(dsBrowse);
}

// Runs the last steps of a change that is already made. If they throw, the rows have still
// changed, so the views are told before the exception goes on; otherwise they would keep showing
// the old rows.
void TDataSet::FinishAndTell(bool stateChanged, const std::function<void()>& finish) {
  const auto tell = [&] {
    if (stateChanged) DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
  };
  try {
    finish();
  } catch (...) {
    tell();
    throw;
  }
  tell();
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  // Asks the views for edits they still hold before modified is tested; in the other order a typed
  // but unwritten value would be cancelled instead of posted.
  UpdateRecord();
  if (edit_.modified)
    Post();
  else
    Cancel();
}

bool TDataSet::PostPendingEdit() {
  CheckBrowseMode();
  // Closed, or editing again: a handler of the post took the dataset elsewhere.
  return Active() && state_ != dsEdit && state_ != dsInsert;
}

void TDataSet::UpdateRecord() {
  if (state_ != dsEdit && state_ != dsInsert) Error(Msg(msg::kNotEditing));
  DataEvent(deUpdateRecord);
}

void TDataSet::BeginInsertAppend(bool append) {
  if (!PostPendingEdit()) return;
  ActionScope action(*this);
  CheckCanModify();
  if (!action.Run(BeforeInsert) || !action.Run(BeforeScroll)) return;
  // Insert places the new row before the current one, Append after the last visible one. With 5
  // visible rows and the cursor at 2, insertPos is 2 for Insert and 5 for Append.
  edit_ = {.rec = table_.NewRecord(),
           .insertPos = append || view_.empty() ? int(view_.size()) : std::max(cursor_, 0)};
  SetState(dsInsert);
  try {
    if (!action.Run(OnNewRecord)) return;
    CalculateRecord(edit_.rec, kNone);
  } catch (...) {
    // The insert is dropped unless a handler already ended it.
    if (action.Stands()) {
      EndEdit();
      DataEvent(deDataSetChange);
    }
    throw;
  }
  // What OnNewRecord filled in does not count as a change, so CheckBrowseMode cancels an insert
  // nobody touched rather than posting it.
  edit_.modified = false;
  DataEvent(deDataSetChange);
  if (action.Run(AfterInsert)) action.Run(AfterScroll);
}

void TDataSet::Append() { BeginInsertAppend(true); }
void TDataSet::Insert() { BeginInsertAppend(false); }

void TDataSet::Edit() {
  ActionScope action(*this);
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) return;
  // With no row to edit, editing turns into inserting, so a caller must be ready for dsInsert
  // afterwards.
  if (view_.empty()) return Insert();
  CheckCanModify();
  if (!action.Run(BeforeEdit)) return;
  const uint32_t rowId = CurrentRowId();
  // The edit works on a copy, and rows_ stays as it was until Post. Cancelling is therefore no
  // more than freeing the copy.
  edit_ = {.rec = table_.CopyRecord(rows_[rowId].cur), .row = rowId};
  SetState(dsEdit);
  action.Run(AfterEdit);
}

// Throws at the first required data field left null. Post calls it before it touches rows_, so the
// edit stays open and the user can fill the field in.
void TDataSet::CheckRequiredFields() {
  for (const auto& f : fields_) {
    if (f->kind_ != fkData || !f->required_ || !table_.IsNull(edit_.rec, f->slot_)) continue;
    throw rtl::EDatabaseError(Msg(msg::kFieldRequired).arg(f->DisplayLabel()));
  }
}

void TDataSet::Post() {
  ActionScope action(*this);
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  UpdateRecord();
  // A handler that ended the edit (cancelled it, emptied the dataset) left nothing to post;
  // the subclass's own writes run fields' handlers too.
  if (!action.Run(BeforePost) || !action.Run([this](TDataSet&) { InternalBeforePost(); })) return;
  CheckRequiredFields();
  uint32_t rowId;
  bool changed = true;
  if (state_ == dsInsert) {
    // A row's id is its index in rows_. Deleted rows keep their place there, so the ids held by
    // order_ and view_ stay valid.
    rowId = uint32_t(rows_.size());
    Row row;
    row.cur = std::exchange(edit_.rec, kNone);
    row.status = kInserted;
    row.seq = nextSeq_++;
    rows_.push_back(row);
    const int pos = std::clamp(edit_.insertPos, 0, int(view_.size()));
    // Translates a position among the visible rows into one among all rows. With order_ 0,1,2,3,
    // view_ 1,3 and pos 1, the new row 4 goes before row 3: order_ becomes 0,1,2,4,3 and view_
    // 1,4,3.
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
    // An edit that leaves every data field equal keeps the row's status and sequence number, and
    // nothing is applied.
    bool same = true;
    for (const auto& f : fields_)
      if (f->kind_ == fkData && !table_.Equal(edit_.rec, row.cur, f->slot_)) same = false;
    if (same) {
      changed = false;  // the copy goes with the buffer
    } else {
      // The first change keeps the values as read in orig. A later change, or one to an inserted
      // row, frees the record it replaces, so orig never holds an intermediate version.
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
  DropEditBuffer();
  SwitchState(dsBrowse);
  FinishAndTell(true, [&] {
    rows_[rowId].calcDone = false;
    // A posted row that fails the filter leaves the view. The cursor keeps its index and so lands
    // on the next row, or steps back from the end: with 4 rows and cursor 3 it becomes 2, with a
    // single row -1.
    if (filtered_ && !PassesFilter(rowId)) {
      view_.erase(view_.begin() + cursor_);
      if (cursor_ >= int(view_.size())) cursor_ = int(view_.size()) - 1;
      eof_ = view_.empty();
      bof_ = view_.empty();
    }
    EnsureCalc(CurrentRowId());
    if (changed && ApplyEachChange()) ApplyRows({rowId});
  });
  action.Run(AfterPost);
}

void TDataSet::Cancel() {
  ActionScope action(*this);
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  if (!action.Run(BeforeCancel)) return;
  // Read before EndEdit, which sets the state to dsBrowse.
  const bool wasInsert = state_ == dsInsert;
  EndEdit();
  DataEvent(deDataSetChange);
  if (action.Run(AfterCancel) && wasInsert && !IsEmpty()) action.Run(AfterScroll);
}

void TDataSet::Delete() {
  ActionScope action(*this);
  CheckActive();
  // A record being inserted is not in rows_ yet, so deleting it is the same as cancelling.
  if (state_ == dsInsert) return Cancel();
  if (view_.empty()) Error(Msg(msg::kDataSetEmpty));
  CheckCanModify();
  if (!action.Run(BeforeDelete) || !action.Run(BeforeScroll)) return;
  const bool edited = state_ == dsEdit;
  if (edited) {
    DropEditBuffer();
    SwitchState(dsBrowse);
  }
  const uint32_t rowId = CurrentRowId();
  Row& row = rows_[rowId];
  const bool wasInserted = row.status == kInserted;
  // A row added since loading leaves nothing to apply, so its record is freed and it drops out of
  // order_. It stays in rows_ as kDead, because erasing it would shift the ids of later rows.
  if (wasInserted) {
    table_.FreeRecord(row.cur);
    row.cur = kNone;
    row.status = kDead;
    order_.erase(order_.begin() + PositionInOrder(rowId));
  } else {
    // An unmodified row gets the same record as both cur and orig; a modified one already has its
    // original values there.
    if (row.orig == kNone) row.orig = row.cur;
    row.status = kDeleted;
    row.seq = nextSeq_++;
  }
  view_.erase(view_.begin() + cursor_);
  // The cursor now points at the row that followed. Deleting the last of 3 rows moves it from 2 to
  // 1 and sets eof_.
  if (cursor_ >= int(view_.size())) {
    cursor_ = int(view_.size()) - 1;
    eof_ = true;
  } else {
    eof_ = false;
  }
  bof_ = view_.empty();
  Changed();
  FinishAndTell(edited, [&] {
    EnsureCalc(CurrentRowId());
    if (!wasInserted && ApplyEachChange()) ApplyRows({rowId});
  });
  if (action.Run(AfterDelete)) action.Run(AfterScroll);
}

void TDataSet::AppendRecord(const QVariantList& values) {
  Append();
  try {
    // Values go to fields by position. Invalid values and calculated fields are skipped, and
    // values beyond the last field are ignored.
    for (qsizetype i = 0; i < values.size() && i < FieldCount(); ++i)
      if (values[i].isValid() && fields_[size_t(i)]->kind_ == fkData)
        fields_[size_t(i)]->SetValue(values[i]);
    Post();
  } catch (...) {
    // Drops the half-filled record. The state is tested because Post may fail after the row is
    // stored, when there is no insert left to cancel.
    if (state_ == dsInsert) Cancel();
    throw;
  }
}

}  // namespace data
