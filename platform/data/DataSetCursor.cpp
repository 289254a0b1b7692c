// TDataSet: the cursor over the visible rows, bookmarks, locate and lookup, and the view's
// order and filter.
#include "platform/data/DataSet.h"

#include <algorithm>

#include "platform/data/DataErrors.h"
#include "platform/data/FilterExpression.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SpanishOrder.h"
#include "platform/rtl/Variants.h"

namespace data {

// ---------------------------------------------------------------- cursor

void TDataSet::MoveTo(int position) {
  // Brings any position into range: with five rows, 9 becomes 4 and -3 becomes 0; an empty view
  // gives -1. It neither sets bof_ and eof_ nor raises scroll events, so each caller does what it
  // needs of that afterwards.
  const uint32_t was = CurrentRowId();
  cursor_ = view_.empty() ? -1 : std::clamp(position, 0, int(view_.size()) - 1);
  if (CurrentRowId() != was) Changed();
  EnsureCalc(CurrentRowId());
}

void TDataSet::Scrolled() { DataEvent(deDataSetScroll); }

// The scrolling methods share this order: post the open edit, run BeforeScroll, move, set the
// flags, then notify. If Run(BeforeScroll) returns false, the cursor and flags stay as they were.
// Listeners therefore see the new row and flags together.
void TDataSet::First() {
  if (!PostPendingEdit()) return;
  ActionScope action(*this);
  if (!action.Run(BeforeScroll)) return;
  MoveTo(0);
  bof_ = true;
  // With a single row eof_ stays false, so a loop that runs until the end still visits that row.
  eof_ = view_.empty();
  Scrolled();
  action.Run(AfterScroll);
}

void TDataSet::Last() {
  if (!PostPendingEdit()) return;
  ActionScope action(*this);
  if (!action.Run(BeforeScroll)) return;
  MoveTo(int(view_.size()) - 1);
  eof_ = true;
  bof_ = view_.empty();
  Scrolled();
  action.Run(AfterScroll);
}

// Returns the signed number of rows really moved, which can be less than asked for.
int TDataSet::MoveBy(int distance) {
  if (!PostPendingEdit()) return 0;
  ActionScope action(*this);
  if (distance == 0 || !action.Run(BeforeScroll)) return 0;
  const int size = int(view_.size());
  if (size == 0) {
    bof_ = eof_ = true;
    return 0;
  }
  const int target = cursor_ + distance;
  int moved;
  // eof_ is set by trying to pass the last row, not by reaching it. With five rows and the cursor
  // at 3, MoveBy(1) moves to 4 and leaves eof_ false; a second MoveBy(1) has target 5, moves 0 and
  // sets eof_. From 3, MoveBy(4) moves 1 and sets eof_ at once. The start works the same way with
  // bof_.
  if (target >= size) {
    moved = size - 1 - cursor_;
    eof_ = true;
    bof_ = false;
  } else if (target < 0) {
    moved = -cursor_;
    bof_ = true;
    eof_ = false;
  } else {
    moved = distance;
    bof_ = eof_ = false;
  }
  // An attempt to pass an end from the end row has run BeforeScroll and changed the flags, but
  // raises neither the scroll event nor AfterScroll.
  if (moved != 0) {
    MoveTo(cursor_ + moved);
    Scrolled();
    action.Run(AfterScroll);
  }
  return moved;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::RecNo() const {
  // Record numbers start at 1 and count visible rows; -1 means there is no row in the view to
  // number, or an insert is in progress.
  if (state_ == dsInsert || !HasCurrent()) return -1;
  return cursor_ + 1;
}

void TDataSet::SetRecNo(int recNo) {
  if (!PostPendingEdit()) return;
  ActionScope action(*this);
  if (view_.empty()) return;
  // Out-of-range numbers go to the nearest end: with five rows, 0 gives index 0 and 9 gives index
  // 4. Asking for the current row runs no handlers and leaves bof_ and eof_ alone.
  const int target = std::clamp(recNo, 1, int(view_.size())) - 1;
  if (target == cursor_ || !action.Run(BeforeScroll)) return;
  MoveTo(target);
  bof_ = eof_ = false;
  Scrolled();
  action.Run(AfterScroll);
}

// Counts the rows in view_, so filtered-out and deleted rows are not included.
int TDataSet::RecordCount() const { return Active() ? int(view_.size()) : 0; }
bool TDataSet::IsEmpty() const { return view_.empty() && state_ != dsInsert; }

// A linear search that gives -1 for a row no longer in order_. ResetRow and MergeRows use the
// result directly for an erase, so they depend on the row being there.
int TDataSet::PositionInOrder(uint32_t rowId) const {
  const auto it = std::find(order_.begin(), order_.end(), rowId);
  return it == order_.end() ? -1 : int(it - order_.begin());
}

TBookmark TDataSet::GetBookmark() const {
  if (!HasCurrent()) return {};
  // Holds the row id, not the position, so sorting or refiltering does not make it point at
  // another row.
  return TBookmark{CurrentRowId(), generation_};
}

bool TDataSet::BookmarkValid(const TBookmark& b) const {
  // The generation and the range are checked before rows_ is indexed with b.row.
  if (b.IsNull() || b.generation != generation_ || b.row >= rows_.size()) return false;
  const RowStatus s = rows_[b.row].status;
  if (s == kDeleted || s == kDead) return false;
  // A row that exists but is hidden by the filter does not count as valid, because the cursor
  // could not stand on it.
  return std::find(view_.begin(), view_.end(), b.row) != view_.end();
}

void TDataSet::GotoBookmark(const TBookmark& b) {
  if (!PostPendingEdit()) return;
  ActionScope action(*this);
  if (!BookmarkValid(b)) Error(Msg(msg::kRecordNotFound));
  if (!action.Run(BeforeScroll)) return;
  MoveTo(int(std::find(view_.begin(), view_.end(), b.row) - view_.begin()));
  bof_ = eof_ = false;
  Scrolled();
  action.Run(AfterScroll);
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
  // A null bookmark sorts before any other, and two nulls are equal.
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
  // Positions come from order_, so rows hidden by the filter can still be compared. A row not
  // found there has -1 and sorts first.
  const int pa = PositionInOrder(a.row), pb = PositionInOrder(b.row);
  return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

// ---------------------------------------------------------------- locate

bool TDataSet::RowMatches(uint32_t rowId, const std::vector<TField*>& keys,
                          const QVariantList& values, TLocateOptions options) {
  const Qt::CaseSensitivity cs =
      (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  // While this scope lives, the key fields read rowId's record, so rows can be compared without
  // moving the cursor.
  const ActiveRecordScope comparing(*this, rows_[rowId].cur, rowId);
  for (size_t i = 0; i < keys.size(); ++i) {
    const QVariant want = values[qsizetype(i)];
    const QVariant have = keys[i]->Value();
    const bool wantNull = rtl::VarIsEmptyOrNull(want), haveNull = rtl::VarIsEmptyOrNull(have);
    // Null matches only null, whatever the options.
    if (wantNull || haveNull) {
      if (wantNull != haveNull) return false;
      continue;
    }
    if (IsTextType(keys[i]->type_)) {
      const QString a = have.toString(), b = want.toString();
      // With loPartialKey the row's text must begin with the wanted text: "Ana" finds "Anabel".
      // This holds for each text key, not just the last one.
      if ((options & loPartialKey) ? !a.startsWith(b, cs) : a.compare(b, cs) != 0) return false;
      continue;
    }
    if (keys[i]->type_ == ftBoolean) {
      if (have.toBool() != want.toBool()) return false;
    } else if (IsBinaryType(keys[i]->type_)) {
      if (have.toByteArray() != want.toByteArray()) return false;
    } else {
      const double a = have.typeId() == qMetaTypeId<rtl::TDateTime>()
                           ? have.value<rtl::TDateTime>().Days()
                           : have.toDouble();
      const double b = want.typeId() == qMetaTypeId<rtl::TDateTime>()
                           ? want.value<rtl::TDateTime>().Days()
                           : want.toDouble();
      if (a != b) return false;
    }
  }
  return true;
}

// Returns a position in view_, not a row id, or -1. Only visible rows are searched, the first
// match in view order wins, and the cursor does not move.
int TDataSet::FindRow(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) {
  CheckActive();
  std::vector<TField*> keys;
  for (const QString& name : keyFields.split(u';', Qt::SkipEmptyParts))
    keys.push_back(FieldByName(name.trimmed()));
  if (keys.empty()) return -1;
  QVariantList values;
  // A single key may be given as a bare value or as a list of one.
  if (keys.size() == 1)
    values = {keyValues.typeId() == QMetaType::QVariantList && keyValues.toList().size() == 1
                  ? keyValues.toList().first()
                  : keyValues};
  else
    values = keyValues.toList();
  // Too few or too many values find nothing rather than raising an error.
  if (size_t(values.size()) != keys.size()) return -1;
  for (size_t i = 0; i < keys.size(); ++i) {
    // Values are converted once here instead of for each row. Text is left as given and nulls stay
    // null for RowMatches to handle.
    if (rtl::VarIsEmptyOrNull(values[qsizetype(i)]) || IsTextType(keys[i]->type_)) continue;
    try {
      values[qsizetype(i)] = keys[i]->Convert(values[qsizetype(i)]);
    } catch (const rtl::Exception&) {
      return -1;  // a value that cannot be of the field's type matches nothing
    }
  }
  for (size_t i = 0; i < view_.size(); ++i)
    if (RowMatches(view_[i], keys, values, options)) return int(i);
  return -1;
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) {
  if (!PostPendingEdit()) return false;
  ActionScope action(*this);
  // The search comes before BeforeScroll, so a miss runs no scroll handlers, although an open edit
  // has already been posted by then.
  const int found = FindRow(keyFields, keyValues, options);
  if (found < 0 || !action.Run(BeforeScroll)) return false;
  MoveTo(found);
  bof_ = eof_ = false;
  Scrolled();
  action.Run(AfterScroll);
  return true;
}

QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues,
                          const QString& resultFields) {
  // Unlike Locate, this posts nothing and leaves the cursor where it is; the match is exact and
  // case-sensitive.
  const int found = FindRow(keyFields, keyValues, 0);
  if (found < 0) return rtl::Null();
  const uint32_t rowId = view_[size_t(found)];
  const ActiveRecordScope reading(*this, rows_[rowId].cur, rowId);
  const QStringList names = resultFields.split(u';', Qt::SkipEmptyParts);
  // One result field gives its plain value; several give a list in the order of the names.
  if (names.size() == 1) return FieldByName(names[0].trimmed())->Value();
  QVariantList out;
  for (const QString& n : names) out.append(FieldByName(n.trimmed())->Value());
  return out;
}

// ---------------------------------------------------------------- filters

void TDataSet::CompileFilter() {
  // The old filter is dropped first, so if parsing or a field lookup fails no expression is left.
  // SetFilter and SetFiltered repair the state after such a failure.
  filterExpr_.reset();
  filterFields_.clear();
  if (filter_.trimmed().isEmpty()) return;
  std::unique_ptr<FilterExpression> expr;
  try {
    expr = FilterExpression::Parse(filter_);
  } catch (const FilterSyntaxError& e) {
    Error(Msg(msg::kFilterError).arg(e.Message()));
  }
  // Gathered in a local list so that the expression and its fields are stored together or not at
  // all. Position i must match FieldNames(), since PassesFilter looks fields up by that index.
  std::vector<TField*> fields;
  for (const QString& name : expr->FieldNames()) fields.push_back(FieldByName(name));
  filterExpr_ = std::move(expr);
  filterFields_ = std::move(fields);
}

bool TDataSet::PassesFilter(uint32_t rowId) {
  if (!filtered_ || (!filterExpr_ && !onFilterRecord_)) return true;
  const ActiveRecordScope filtering(*this, rows_[rowId].cur, rowId, dsFilter);
  bool accept = true;
  if (filterExpr_) {
    FilterExpression::Options o;
    o.caseInsensitive = (filterOptions_ & foCaseInsensitive) != 0;
    // The option is a negative one: partial comparison is on unless foNoPartialCompare is set.
    o.partialCompare = (filterOptions_ & foNoPartialCompare) == 0;
    accept = filterExpr_->Matches([&](int i) { return filterFields_[size_t(i)]->Value(); }, o);
  }
  // The handler sees only rows the expression accepted, so it can narrow the result but not bring
  // back a refused row.
  if (accept && onFilterRecord_) onFilterRecord_(*this, accept);
  return accept;
}

void TDataSet::SortRows(const QString& fieldName, bool descending) {
  FieldByName(fieldName);  // an unknown name is refused before the edit is posted
  if (!PostPendingEdit()) return;
  const ActionScope action(*this);
  // Found again: a handler of the post may have reloaded the dataset, with new fields.
  TField* field = FieldByName(fieldName);
  const uint32_t current = CurrentRowId();
  // Indexed by row id and filled once, so the comparisons below read no records. Entries left
  // unset, such as calculated fields of deleted rows, sort as null.
  std::vector<QVariant> values(rows_.size());
  for (uint32_t id : order_) {
    const Row& row = rows_[id];
    // A row deleted in the change log sorts by the values a cancel brings back; its
    // calculated fields are not computed.
    if (row.status == kDeleted) {
      if (field->kind_ == fkData) values[id] = ReadCell(row.orig, *field);
      continue;
    }
    if (field->kind_ != fkData) EnsureCalc(id);
    values[id] = ReadCell(rows_[id].cur, *field);
  }
  const QCollator collator = rtl::OrdenEspanol();
  const TFieldType type = field->DataType();
  const bool dates = type == ftDate || type == ftDateTime || type == ftTime;
  const bool numeric = dates || IsNumericType(type);
  const auto number = [dates](const QVariant& v) {
    return dates ? rtl::VarToDateTime(v).Days() : rtl::VarToDouble(v);
  };
  const auto compare = [&](uint32_t a, uint32_t b) {
    const QVariant &x = values[a], &y = values[b];
    const bool nx = rtl::VarIsEmptyOrNull(x), ny = rtl::VarIsEmptyOrNull(y);
    // Nulls come first in ascending order and, as the arguments are swapped, last in descending
    // order.
    if (nx || ny) return nx == ny ? 0 : (nx ? -1 : 1);
    if (numeric) {
      const double dx = number(x), dy = number(y);
      return dx < dy ? -1 : (dx > dy ? 1 : 0);
    }
    return collator.compare(x.toString().trimmed(), y.toString().trimmed());
  };
  // Sorting order_ also places the hidden rows, which appear in the right spot once the filter is
  // lifted. Swapping the arguments, instead of reversing the result, keeps rows with equal values
  // in their earlier order in both directions; sorting by name and then by city leaves names in
  // order within each city.
  std::stable_sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
    return descending ? compare(b, a) < 0 : compare(a, b) < 0;
  });
  RebuildView();
  // The same row stays current: the cursor follows it before anyone hears of the new order,
  // and no scroll happens.
  const bool found = StayOn(current);
  bof_ = !found;
  eof_ = !found && view_.empty();
  DataEvent(deDataSetChange);
}

// Falls back to the first row when rowId is no longer visible. The result tells SortRows how to
// set bof_ and eof_, which are not touched here.
bool TDataSet::StayOn(uint32_t rowId) {
  const auto it = std::find(view_.begin(), view_.end(), rowId);
  const bool found = it != view_.end();
  MoveTo(found ? int(it - view_.begin()) : 0);
  return found;
}

// Fills view_ from order_ but does not adjust cursor_, which may now stand on another row or past
// the end. Callers take the current row id beforehand and reposition afterwards. Deleted rows are
// left out before the filter is asked.
void TDataSet::RebuildView() {
  Changed();
  view_.clear();
  view_.reserve(order_.size());
  for (uint32_t id : order_)
    if (rows_[id].status != kDeleted && PassesFilter(id)) view_.push_back(id);
}

void TDataSet::Refilter() {
  if (!Active() || !PostPendingEdit()) return;
  const ActionScope action(*this);
  const uint32_t current = CurrentRowId();
  // Compiled before the view is touched, so a faulty filter text throws while the old rows are
  // still in place.
  CompileFilter();
  RebuildView();
  // The cursor is on a visible row before anyone hears of the rows: the listeners and the
  // handlers of the move to the first row never read a row the filter left out.
  StayOn(current);
  bof_ = cursor_ <= 0;
  eof_ = view_.empty();
  DataEvent(deDataSetChange);
  // The cursor ends on the first row with the usual scroll events, unless a listener changed the
  // dataset in the meantime.
  if (action.Stands()) First();
}

void TDataSet::SetFilter(const QString& filter) {
  if (filter_ == filter) return;
  const QString old = filter_;
  filter_ = filter;
  // Without an active filter the text is only stored; a mistake in it shows when SetFiltered
  // compiles it.
  if (Active() && filtered_) {
    try {
      Refilter();
    } catch (...) {
      // A text refused by CompileFilter leaves view_ as it was, so compiling the old text again
      // makes the expression fit the rows on view.
      filter_ = old;
      CompileFilter();
      throw;
    }
  }
}

void TDataSet::SetFiltered(bool filtered) {
  if (filtered_ == filtered) return;
  filtered_ = filtered;
  if (!Active()) return;
  try {
    Refilter();
  } catch (...) {
    // If switching on fails, the flag goes back to false and PassesFilter accepts every row, so
    // the rebuild restores the unfiltered view with the same row current. The caller still gets
    // the exception.
    filtered_ = !filtered;
    filterExpr_.reset();
    const uint32_t current = CurrentRowId();
    RebuildView();
    StayOn(current);
    throw;
  }
}

void TDataSet::SetFilterOptions(TFilterOptions options) {
  filterOptions_ = options;
  // PassesFilter reads the options row by row as it runs, so a change takes effect only when the
  // view is built again.
  if (Active() && filtered_) Refilter();
}

void TDataSet::SetOnFilterRecord(FilterRecordEvent handler) {
  onFilterRecord_ = std::move(handler);
  // While filtering is off the handler is only stored, and the view needs no rebuilding.
  if (Active() && filtered_) Refilter();
}

}  // namespace data
