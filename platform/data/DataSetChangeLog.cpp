// TDataSet: the change log (its kinds, undo, merge), applying it, and the packet that
// carries the rows with their pending changes.
#include "platform/data/DataSet.h"

#include <algorithm>

#include "platform/data/DataErrors.h"
#include "platform/rtl/Exceptions.h"

namespace data {

// This implementation refuses every delta: it raises the missing-provider error instead of
// returning a count, so ApplyRows and ApplyUpdates never reach MergeRows and the changes stay in
// the log.
int TDataSet::InternalApply(const protocol::ApplyRequest&, QString*, int*) {
  Error(Msg(msg::kMissingProvider));
}

// ---------------------------------------------------------------- change log

int TDataSet::ChangeCount() const {
  // Counts rows, not edits: a row edited three times adds one. Rows that are kUnmodified or kDead
  // add nothing, so an inserted row that was later reverted no longer counts.
  return int(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) {
    return r.status == kModified || r.status == kInserted || r.status == kDeleted;
  }));
}

TUpdateStatus TDataSet::UpdateStatus() const {
  // An insert in progress answers before the row under the cursor is looked at.
  if (state_ == dsInsert) return usInserted;
  if (!HasCurrent()) return usUnmodified;
  switch (rows_[CurrentRowId()].status) {
    case kModified:
      return usModified;
    case kInserted:
      return usInserted;
    case kDeleted:
      return usDeleted;
    default:
      return usUnmodified;
  }
}

// Takes back one row's logged change by making the original record current again. It leaves view_
// alone, so the caller must repair it: CancelUpdates rebuilds the view, RevertRecord removes the
// one entry. Rows without a change are left as they are.
void TDataSet::ResetRow(uint32_t rowId) {
  Row& row = rows_[rowId];
  switch (row.status) {
    case kModified:
      table_.FreeRecord(row.cur);
      row.cur = row.orig;
      break;
    case kDeleted:
      // A deleted row holds one record if cur equals orig, two if they differ. Freeing cur when
      // both are the same would destroy the record that the next line puts back.
      if (row.cur != row.orig) table_.FreeRecord(row.cur);
      row.cur = row.orig;
      break;
    case kInserted:
      table_.FreeRecord(row.cur);
      row.cur = kNone;
      // The slot stays in rows_ as kDead, because row ids are indexes into rows_ and removing it
      // would shift the later ones. The row must still be in order_: PositionInOrder gives -1 for
      // a missing one, which is no place to erase.
      row.status = kDead;
      order_.erase(order_.begin() + PositionInOrder(rowId));
      return;
    default:
      return;
  }
  row.orig = kNone;
  row.status = kUnmodified;
  // Calculated values came from the discarded record, so they have to be computed again from the
  // restored one.
  row.calcDone = false;
}

void TDataSet::CancelUpdates() {
  const ActionScope action(*this);
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) {
    Cancel();
    // A handler of the cancel that changed the dataset (began another edit, say) ends it.
    if (!action.Stands()) return;
  }
  // The id is kept because positions change in the rebuild: deleted rows come back and inserted
  // ones go.
  const uint32_t current = CurrentRowId();
  for (uint32_t id = 0; id < rows_.size(); ++id) ResetRow(id);
  RebuildView();
  const auto it = std::find(view_.begin(), view_.end(), current);
  // If the current row was an insert, it is gone and the cursor keeps its position as far as it
  // can: position 4 with three rows left becomes 2. An empty view gives -1.
  MoveTo(it == view_.end() ? std::min(cursor_, int(view_.size()) - 1) : int(it - view_.begin()));
  bof_ = cursor_ <= 0;
  eof_ = view_.empty();
  DataEvent(deDataSetChange);
}

void TDataSet::RevertRecord() {
  const ActionScope action(*this);
  CheckActive();
  // With an edit open, only that edit is cancelled; a change already logged for the row stays
  // until the next call.
  if (state_ == dsEdit || state_ == dsInsert) return Cancel();
  if (!HasCurrent()) return;
  const uint32_t id = CurrentRowId();
  // Read before ResetRow, which turns kInserted into kDead.
  const bool inserted = rows_[id].status == kInserted;
  ResetRow(id);
  if (inserted) {
    view_.erase(view_.begin() + cursor_);
    // MoveTo reports a change only when the row id differs before and after its own move. Here the
    // erase has already put another row under the cursor: with view {7, 8, 9} and the cursor on 8,
    // it now stands on 9 and MoveTo(1) sees no difference. Hence the explicit call.
    Changed();
    MoveTo(std::min(cursor_, int(view_.size()) - 1));
    eof_ = view_.empty();
  }
  // A reverted modification does not pass through MoveTo, so its calculated fields are refreshed
  // here.
  EnsureCalc(CurrentRowId());
  DataEvent(deDataSetChange);
}

// The opposite of ResetRow: the pending values become the base that later changes are measured
// against, and the originals are freed. Ids of unchanged or dead rows may be in the list and are
// skipped. No event is raised; that is left to the caller.
void TDataSet::MergeRows(const std::vector<uint32_t>& rowIds) {
  for (uint32_t id : rowIds) {
    Row& row = rows_[id];
    switch (row.status) {
      case kModified:
        table_.FreeRecord(row.orig);
        row.orig = kNone;
        row.status = kUnmodified;
        break;
      case kInserted:
        row.status = kUnmodified;
        break;
      case kDeleted:
        // As in ResetRow, orig and cur may be one record, which must be freed only once.
        if (row.cur != row.orig) table_.FreeRecord(row.orig);
        table_.FreeRecord(row.cur);
        row.cur = row.orig = kNone;
        row.status = kDead;
        order_.erase(order_.begin() + PositionInOrder(id));
        break;
      default:
        break;
    }
  }
}

// Accepts every pending change locally without sending anything; afterwards CancelUpdates has
// nothing left to undo.
void TDataSet::MergeChangeLog() {
  CheckActive();
  std::vector<uint32_t> ids(rows_.size());
  for (uint32_t i = 0; i < ids.size(); ++i) ids[i] = i;
  MergeRows(ids);
}

// Turns the listed rows into a request, in the order of rowIds. Columns and value lists are built
// from the same cols, so value i of a row belongs to column i. Only fkData fields take part. Rows
// without a change are skipped, so the delta can come out empty.
protocol::ApplyRequest TDataSet::BuildDelta(const std::vector<uint32_t>& rowIds) const {
  protocol::ApplyRequest delta;
  delta.provider = DeltaProvider();
  delta.table = DeltaTable();
  std::vector<const TField*> cols;
  for (const auto& f : fields_) {
    if (f->kind_ != fkData) continue;
    cols.push_back(f.get());
    delta.columns.append(protocol::UpdateColumn{
        f->name_, ToWireType(f->type_), (f->providerFlags_ & pfInUpdate) != 0,
        (f->providerFlags_ & pfInWhere) != 0, (f->providerFlags_ & pfInKey) != 0});
  }
  auto values = [&](uint32_t rec) {
    QVariantList out;
    out.reserve(qsizetype(cols.size()));
    for (const TField* f : cols) out.append(ReadCell(rec, *f));
    return out;
  };
  for (uint32_t id : rowIds) {
    const Row& row = rows_[id];
    protocol::DeltaRow d;
    switch (row.status) {
      case kInserted:
        d.kind = protocol::ChangeKind::Insert;
        d.current = values(row.cur);
        break;
      case kModified:
        d.kind = protocol::ChangeKind::Modify;
        d.original = values(row.orig);
        d.current = values(row.cur);
        // One flag per column, true where the two records differ in that field's slot.
        for (const TField* f : cols) d.changed.append(!table_.Equal(row.orig, row.cur, f->slot_));
        break;
      case kDeleted:
        d.kind = protocol::ChangeKind::Delete;
        // Only the original values go out; if the row was edited before it was deleted, the edited
        // values are not sent.
        d.original = values(row.orig);
        break;
      default:
        continue;
    }
    delta.rows.append(std::move(d));
  }
  return delta;
}

// Sends just these rows and throws if they are refused, where ApplyUpdates returns the error
// count. The merge comes last, so a refusal leaves the rows pending and they can be sent again.
void TDataSet::ApplyRows(const std::vector<uint32_t>& rowIds) {
  const protocol::ApplyRequest delta = BuildDelta(rowIds);
  if (delta.rows.isEmpty()) return;
  QString error;
  int errorRow = -1;
  if (InternalApply(delta, &error, &errorRow) > 0) {
    lastApplyError_ = error;
    throw rtl::EDatabaseError(error);
  }
  lastApplyError_.clear();
  MergeRows(rowIds);
}

int TDataSet::ApplyUpdates(int maxErrors) {
  (void)maxErrors;  // the server applies all changes or none: any refusal keeps them all
  CheckBrowseMode();
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < rows_.size(); ++id) {
    const RowStatus s = rows_[id].status;
    if (s == kModified || s == kInserted || s == kDeleted) ids.push_back(id);
  }
  if (ids.empty()) return 0;
  // Changes are sent by seq, not by row id: row 5 with seq 1 goes before row 2 with seq 3. Equal
  // seq values keep id order.
  std::stable_sort(ids.begin(), ids.end(),
                   [&](uint32_t a, uint32_t b) { return rows_[a].seq < rows_[b].seq; });
  const protocol::ApplyRequest delta = BuildDelta(ids);
  QString error;
  int errorRow = -1;
  const int errors = InternalApply(delta, &error, &errorRow);
  if (errors > 0) {
    lastApplyError_ = error;
    // The log is still whole when the handler runs, since MergeRows is reached only without
    // errors.
    if (OnReconcileError) OnReconcileError(*this, error, errorRow);
    return errors;
  }
  lastApplyError_.clear();
  MergeRows(ids);
  DataEvent(deDataSetChange);
  return 0;
}

void TDataSet::EmptyDataSet() {
  const ActionScope action(*this);
  CheckActive();
  CheckCanModify();
  // The edit goes with the rows, before anyone hears of either.
  const bool edited = SwitchState(dsBrowse);
  FinishAndTell(edited, [this] { DropRows(); });
}

// ---------------------------------------------------------------- packets

DataPacket TDataSet::ToPacket() const {
  DataPacket p;
  std::vector<const TField*> cols;
  for (const auto& f : fields_) {
    if (f->kind_ != fkData) continue;
    cols.push_back(f.get());
    TFieldDef& d = p.fields.Add(f->name_, f->type_, f->size_, f->required_);
    d.ReadOnly = f->readOnly_;
  }
  auto values = [&](uint32_t rec) {
    QVariantList out;
    for (const TField* f : cols) out.append(ReadCell(rec, *f));
    return out;
  };
  // Walks order_ rather than view_, so rows hidden by the filter and deleted rows are included, in
  // the current sort order.
  for (uint32_t id : order_) {
    const Row& row = rows_[id];
    DataPacketRow pr;
    switch (row.status) {
      case kUnmodified:
        pr.values = values(row.cur);
        break;
      case kInserted:
        pr.status = usInserted;
        pr.values = values(row.cur);
        break;
      case kModified:
        pr.status = usModified;
        pr.values = values(row.cur);
        pr.original = values(row.orig);
        break;
      case kDeleted:
        pr.status = usDeleted;
        // For a deleted row the original record travels in values, and original stays empty.
        pr.values = values(row.orig);
        break;
      case kDead:
        continue;
    }
    p.rows.append(std::move(pr));
  }
  return p;
}

}  // namespace data
