#pragma once
// TDataSet: rows and fields with a cursor, the edit states, events, filters, bookmarks and
// a change log. Rows live in a compact record table (RecordTable.h); each row keeps its
// current values, its values as read once it changes, and its change kind. Fields read
// and write the active record: the current row, the edit buffer while editing, or, while
// calculated fields are computed (dsCalcFields) or a row is filtered (dsFilter), that row.
//
// Events are std::function members taking the dataset. An EAbort (or any exception)
// thrown by a Before handler cancels the action and leaves the state as it was; it reaches
// the caller unchanged.
//
// Handlers run between an action's steps, and so do the data sources' listeners. One that
// changes the dataset there (closes, opens, reloads or empties it, ends or begins an edit,
// moves to another record, deletes a row, or filters, sorts or undoes the rows) ends the
// action: it takes no further step and runs no further handler, so no After handler runs for
// a step that did not happen and nothing is applied to a row that is gone or to another row;
// the dataset stays as the handler left it. A handler that only reads the dataset or writes
// the edit's fields leaves the action alone. Close is one exception, and the pending edit a
// move, an insert, a sort or a filter posts first is another: see there.
// Calculated fields and filters only read: an action started while a row is computed
// (dsCalcFields) or filtered (dsFilter) raises EDatabaseError
// "<dataset>: No se puede realizar esta operación mientras se calcula o se filtra un registro".
//
// The implementation is split by concern: DataSet.cpp (fields, cell values, the active
// record, calculated fields, notifications), DataSetCursor.cpp (moving, bookmarks, locate,
// the rows' order and filter), DataSetEditing.cpp (the edit states), DataSetLoad.cpp
// (binding fields to a result, the loader, open and close) and DataSetChangeLog.cpp (the
// change log, applying it, the packet form).

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/data/DataPacket.h"
#include "platform/data/Field.h"
#include "platform/data/FieldDefs.h"
#include "platform/data/RecordTable.h"
#include "platform/data/RowSink.h"
#include "protocol/Messages.h"

namespace data {

class FilterExpression;
class TDataSource;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;
enum TFilterOption : unsigned { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = unsigned;

// What a dataset tells its data sources.
enum TDataEvent {
  deFieldChange,    // a field of the current record changed (info: the field)
  deRecordChange,   // the current record changed as a whole
  deDataSetChange,  // rows changed: views re-read everything
  deDataSetScroll,  // the cursor moved
  deLayoutChange,   // fields were added, removed or changed
  deUpdateRecord,   // a post is coming: controls write their pending edits
  deUpdateState,    // the state changed
};

// A row's place that survives inserts, deletes and filters (until the dataset closes or
// its rows are replaced).
struct TBookmark {
  uint32_t row = RecordTable::kNone;
  quint64 generation = 0;
  bool IsNull() const { return row == RecordTable::kNone; }
  bool operator==(const TBookmark&) const = default;
};

class TDataSet : public QObject {
  Q_OBJECT

 public:
  using Event = std::function<void(TDataSet&)>;
  using FilterRecordEvent = std::function<void(TDataSet&, bool& accept)>;
  // A refused apply: the message and the index of the failing change.
  using ReconcileErrorEvent = std::function<void(TDataSet&, const QString& message, int row)>;

  explicit TDataSet(QObject* parent = nullptr);
  ~TDataSet() override;

  // ---- fields ----
  // Declares a persistent field (dataset closed). Data fields bind to the result column of
  // the same name on open; declaring any field turns off the fields made from the result.
  TField* AddField(const QString& name, TFieldType type, int size = 0, TFieldKind kind = fkData);
  // Declares a lookup field: `keyFields` of this dataset matched against `lookupKeyFields`
  // of `lookupDataSet` give `resultField`.
  TField* AddLookupField(const QString& name, TFieldType type, int size, const QString& keyFields,
                         TDataSet* lookupDataSet, const QString& lookupKeyFields,
                         const QString& resultField);
  // Removes every persistent field (dataset closed).
  void ClearFields();
  int FieldCount() const { return int(fields_.size()); }
  TField* Fields(int index) const { return fields_[size_t(index)].get(); }
  // The field named `name` (letter case ignored); EDatabaseError
  // "<dataset>: Campo '<name>' no encontrado" when there is none.
  TField* FieldByName(const QString& name) const;
  // The field named `name`, or null.
  TField* FindField(const QString& name) const;
  // The names of the fields, in order.
  QStringList FieldNames() const;
  // Definitions used by CreateDataSet when no fields were declared.
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  const TFieldDefs& FieldDefs() const { return fieldDefs_; }

  // ---- state ----
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool active);
  // Runs BeforeOpen, loads the rows, moves to the first row, runs AfterOpen and AfterScroll.
  // A BeforeOpen handler that opened the dataset itself leaves nothing to load.
  void Open();
  // Runs BeforeClose, drops rows and made-from-result fields (an edit is lost), AfterClose.
  // Whatever a BeforeClose handler did (posting, cancelling, a reload) is closed with the
  // rest; one that closed the dataset itself leaves nothing to close: Close returns there.
  void Close();
  TDataSetState State() const { return state_; }
  // True once a field of the edit buffer was set.
  bool Modified() const { return edit_.modified; }

  // ---- navigation ----
  // A pending edit is posted first (an unmodified one cancelled), as the runtime does, as an
  // action of its own: the move starts from wherever the post's handlers leave the dataset
  // (a BeforePost that cancels the edit, say), and not at all when they close it or begin
  // another edit. A move is BeforeScroll, the cursor moves, AfterScroll; a BeforeScroll
  // handler that moves, empties or closes the dataset ends it there, leaving the cursor where
  // the handler put it.
  void First();
  void Last();
  void Next();
  void Prior();
  // Moves `distance` rows (negative: back); returns how many rows it moved.
  int MoveBy(int distance);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  // The current row's 1-based number among the visible rows; -1 when there is none or a new
  // row is being inserted.
  int RecNo() const;
  // Moves to row `recNo` (clamped to the visible rows).
  void SetRecNo(int recNo);
  // Visible rows (the pending insert not counted).
  int RecordCount() const;
  bool IsEmpty() const;
  TBookmark GetBookmark() const;
  // Moves to the bookmarked row; EDatabaseError "<dataset>: Registro no encontrado" when it is
  // gone or filtered out.
  void GotoBookmark(const TBookmark& bookmark);
  bool BookmarkValid(const TBookmark& bookmark) const;
  // -1, 0 or 1 by the rows' order; a null bookmark comes first.
  int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;
  // Moves to the first visible row whose `keyFields` (";"-separated) equal `keyValues` (one
  // value, or a QVariantList for several fields); true when found and moved to (false too
  // when a BeforeScroll handler ended the move). Partial keys match text fields by prefix.
  bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = 0);
  // The `resultFields` value(s) of the first row matching exactly, without moving; Null when
  // none matches. Several result fields give a QVariantList.
  QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);
  // Puts the rows read in the order of `fieldName` (descending when asked; equal values keep
  // their order, nulls first; numbers and dates by value, texts in Spanish alphabetical order),
  // without reading them again. A pending edit is posted first, as before a move; the current
  // row stays current (no scroll events; listeners hear one data change with the cursor
  // already on it). Rows deleted in the change log keep their place in the order by their
  // original values.
  void SortRows(const QString& fieldName, bool descending);

  // ---- editing ----
  // New row at the end / before the current row: BeforeInsert, BeforeScroll, OnNewRecord,
  // AfterInsert, AfterScroll. A pending edit is posted first, as before a move. A Before
  // handler that moves, empties or closes the dataset leaves no new row; an OnNewRecord or
  // AfterInsert handler that does so, or cancels, ends the insert there.
  void Append();
  void Insert();
  // BeforeEdit, AfterEdit; on an empty dataset it inserts. A BeforeEdit handler that moves,
  // empties or closes the dataset leaves no edit.
  void Edit();
  // Controls write their edits, BeforePost, required fields, the row is written (and applied
  // when the dataset applies each change, before the views hear of it), AfterPost. A
  // BeforePost handler that ends the edit itself (Cancel, EmptyDataSet, Close, a move)
  // leaves nothing to post: Post returns there.
  void Post();
  // BeforeCancel, the edit is dropped, AfterCancel (and AfterScroll after an insert). A
  // BeforeCancel handler that ends the edit itself (posting it, a move, Close) leaves
  // nothing to drop.
  void Cancel();
  // BeforeDelete, BeforeScroll, the row goes (and is applied when the dataset applies each
  // change, before the views hear of it), AfterDelete, AfterScroll. A Before handler that
  // ends the edit, moves to another record, deletes one, empties or closes the dataset ends
  // the delete: Delete itself removes no row.
  void Delete();
  // Posts a modified edit, cancels an unmodified one.
  void CheckBrowseMode();
  // Lets the data sources write their controls' pending edits.
  void UpdateRecord();
  // Appends a row with `values` by field position and posts it.
  void AppendRecord(const QVariantList& values);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool CanModify() const { return Active() && !readOnly_; }
  bool AutoCalcFields() const { return autoCalcFields_; }
  void SetAutoCalcFields(bool on) { autoCalcFields_ = on; }

  // ---- views ----
  // Stops notifying data sources until the matching EnableControls; nests.
  void DisableControls();
  // Ends one DisableControls; the last one notifies the views once if anything happened.
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }
  // Rows a view shows: the visible rows plus a row being inserted.
  int ViewCount() const;
  // The current row's index among the view rows (-1 when none).
  int ViewRow() const;
  // Field values of view row `row` read without moving the cursor (no events); calculated
  // fields of that row are computed on first read. Null / "" for a row that does not exist.
  QVariant RowValue(int row, const TField* field);
  QString RowDisplayText(int row, const TField* field);
  // Runs `read` with view row `row` as the active record (no events); not at all when there
  // is no such row.
  void WithRow(int row, const std::function<void()>& read);

  // ---- filters ----
  const QString& Filter() const { return filter_; }
  // Sets the filter text; applied at once when the dataset is open and Filtered (also on
  // open): a text that does not parse raises EDatabaseError
  // "<dataset>: Error en la expresión del filtro: ..." and the previous filter stays.
  void SetFilter(const QString& filter);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool filtered);
  TFilterOptions FilterOptions() const { return filterOptions_; }
  void SetFilterOptions(TFilterOptions options);
  // Also decides which rows pass while Filtered.
  void SetOnFilterRecord(FilterRecordEvent handler);
  // Evaluates the filter again over every row (a pending edit is posted first, as before a
  // move) and goes to the first row.
  void Refilter();

  // ---- change log ----
  // Rows with a pending change (inserted, modified or deleted).
  int ChangeCount() const;
  // The current row's change kind.
  TUpdateStatus UpdateStatus() const;
  // Undoes every pending change.
  void CancelUpdates();
  // Undoes the current row's pending change.
  void RevertRecord();
  // Accepts every pending change locally: the log is emptied.
  void MergeChangeLog();
  // Sends the pending changes where they belong; returns the number of refused changes (0 =
  // all applied and merged). Nothing is applied when one is refused; the log stays.
  // `maxErrors` -1 means no limit. A dataset without a provider raises EDatabaseError.
  int ApplyUpdates(int maxErrors = -1);
  // The message of the last refused apply ("" after a successful one).
  const QString& LastApplyError() const { return lastApplyError_; }
  // Deletes every row and the change log; the dataset stays open, its bookmarks mark nothing.
  void EmptyDataSet();

  // ---- data packets ----
  // The fields, rows and pending changes as a packet (data fields only).
  DataPacket ToPacket() const;

  // ---- events ----
  Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  Event BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  Event BeforePost, AfterPost, BeforeCancel, AfterCancel;
  Event BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  Event OnNewRecord, OnCalcFields;
  ReconcileErrorEvent OnReconcileError;

  // ---- internal links (fields and data sources) ----
  // The record fields read and write now (RecordTable::kNone when there is none).
  uint32_t ActiveRecord() const;
  const RecordTable& Table() const { return table_; }

 protected:
  // Loads the rows; the default raises "Falta el proveedor de datos o el paquete de datos".
  // Subclasses fill the rows through Loader() or LoadPacket().
  virtual void InternalOpen();
  // Applies `delta`; returns the refused changes (0 or more) and sets `error`. The default
  // raises "Falta el proveedor de datos o el paquete de datos".
  virtual int InternalApply(const protocol::ApplyRequest& delta, QString* error, int* errorRow);
  // Runs in Post after BeforePost, before the required fields are checked.
  virtual void InternalBeforePost() {}
  // True when each post and delete is applied at once.
  virtual bool ApplyEachChange() const { return false; }
  // The provider's name and table for the delta.
  virtual QString DeltaProvider() const { return {}; }
  virtual QString DeltaTable() const { return {}; }

  // A sink that binds the fields to the columns it is given and stores the rows it receives.
  RowSink& Loader();
  // Stores a packet's fields (as field definitions when none were declared) and rows.
  void LoadPacket(const DataPacket& packet);
  // Binds fields to `defs` as an open binds them to result columns, with no rows.
  void BindToDefinitions(const TFieldDefs& defs);
  // Opens in memory from FieldDefs or the declared fields (CreateDataSet).
  void OpenInMemory();
  // Runs `body` between the dataset's before/after open handling, as Open does.
  void OpenWith(const std::function<void()>& load);

 private:
  friend class TField;
  friend class TDataSource;
  friend class DataSetLoader;

  static constexpr uint32_t kNone = RecordTable::kNone;

  enum RowStatus : uint8_t { kUnmodified, kModified, kInserted, kDeleted, kDead };
  struct Row {
    uint32_t cur = RecordTable::kNone;
    uint32_t orig = RecordTable::kNone;
    uint32_t seq = 0;
    RowStatus status = kUnmodified;
    bool calcDone = false;
  };
  struct Binding {
    int slot = -1;
    TFieldType type = ftUnknown;
  };
  // The record being edited or inserted, as one value so that ending an edit forgets all of
  // it at once (EndEdit, DropEditBuffer).
  struct EditBuffer {
    uint32_t rec = kNone;  // a copy of the row, or the new record; owned until Post takes it
    uint32_t row = kNone;  // the row being edited; kNone while inserting
    int insertPos = -1;    // view index of the pending insert
    bool modified = false;
  };
  // Makes `rec` (of row `rowId`, kNone for none) the active record, and `state` the state
  // when given, until the scope ends; then the previous ones come back, however it ends. No
  // event is sent either way.
  class ActiveRecordScope {
   public:
    ActiveRecordScope(TDataSet& ds, uint32_t rec, uint32_t rowId);
    ActiveRecordScope(TDataSet& ds, uint32_t rec, uint32_t rowId, TDataSetState state);
    ~ActiveRecordScope();
    Q_DISABLE_COPY_MOVE(ActiveRecordScope)

   private:
    TDataSet& ds_;
    const uint32_t savedRec_, savedRow_;
    const TDataSetState savedState_;
  };

  // One action (open, close, a move, insert, edit, post, cancel, delete, emptying...) while
  // it runs; actions nest, a handler's own action inside the one that ran the handler. The
  // action runs its handlers through Run, and the data sources hear of it meanwhile: while
  // either runs the action waits on it. A change of the dataset (Changed) ends the innermost
  // waiting action and every action around that one; so a change a handler or a listener
  // makes ends the action that ran it, and an action's own changes end none of its own.
  // Refuses to start while a row is computed or filtered.
  class ActionScope {
   public:
    explicit ActionScope(TDataSet& ds);
    ~ActionScope();
    Q_DISABLE_COPY_MOVE(ActionScope)
    // Runs `handler` (when there is one) unless the action has ended; true while it stands.
    bool Run(const Event& handler);
    // False once a handler or a listener changed the dataset.
    bool Stands() const { return !ended_; }

   private:
    friend class TDataSet;
    // Runs `f` as a handler or listener of the action.
    template <typename F>
    void Wait(F&& f);
    TDataSet& ds_;
    ActionScope* const outer_;
    int waiting_ = 0;  // handlers or listeners running for it now
    bool ended_ = false;
  };
  // The dataset's state, rows or current record changed: ends the running actions that wait
  // on a handler or a listener, and those around them.
  void Changed();

  // fields
  TField* MakeField(const QString& name, TFieldType type, int size, TFieldKind kind,
                    bool persistent);
  // Binds the fields to `columns`. Without declared fields they are made first: from `defs`
  // when given (their exact types and flags; the wire types are coarser), else from `columns`.
  void BindFields(const QList<protocol::Column>& columns, const TFieldDefs* defs = nullptr);
  void CheckInactive() const;
  void CheckActive() const;
  void CheckCanModify() const;
  [[noreturn]] void Error(const QString& message) const;

  // cursor
  bool HasCurrent() const { return cursor_ >= 0 && cursor_ < int(view_.size()); }
  uint32_t CurrentRowId() const {
    return HasCurrent() ? view_[size_t(cursor_)] : RecordTable::kNone;
  }
  void MoveTo(int position);
  void Scrolled();
  int PositionInOrder(uint32_t rowId) const;
  void RebuildView();
  // Puts the cursor on `rowId` when it is visible, else on the first row; true when visible.
  bool StayOn(uint32_t rowId);
  bool PassesFilter(uint32_t rowId);
  void CompileFilter();

  // calculated fields
  bool HasCalcFields() const;
  void CalculateRecord(uint32_t rec, uint32_t rowId);
  void EnsureCalc(uint32_t rowId);
  void EnsureActiveCalc();

  // editing
  // Makes `state` the state; true when it changed. SetState also tells the data sources.
  bool SwitchState(TDataSetState state);
  void SetState(TDataSetState state);
  // Frees the edit buffer's record (unless Post took it) and forgets the edit.
  void DropEditBuffer();
  // Ends an edit or insert: the buffer is dropped and the state returns to browse.
  void EndEdit();
  // CheckBrowseMode before a move, an insert, a sort or a filter, outside their own action:
  // they start from wherever the post's handlers leave the dataset; false when those closed it
  // or began another edit.
  bool PostPendingEdit();
  // Runs the rest of a post, a delete or an emptying (`finish`: the row's calculated fields,
  // its apply; dropping the rows), then tells the data sources that the state (when
  // `stateChanged`) and the rows changed, also when `finish` fails: the views hear of the row
  // once it is applied or refused.
  void FinishAndTell(bool stateChanged, const std::function<void()>& finish);
  void BeginInsertAppend(bool append);
  void CheckRequiredFields();
  void WriteField(TField& field, const QVariant& typedValue);
  QVariant ReadCell(uint32_t rec, const TField& field) const;
  void StoreCell(uint32_t rec, const TField& field, const QVariant& typedValue);
  const QVariant* ValidatingValue(const TField* field) const;
  void ApplyRows(const std::vector<uint32_t>& rowIds);
  protocol::ApplyRequest BuildDelta(const std::vector<uint32_t>& rowIds) const;
  void MergeRows(const std::vector<uint32_t>& rowIds);
  void DropRows();
  void ResetRow(uint32_t rowId);

  // notifications
  void DataEvent(TDataEvent event, TField* field = nullptr);
  void AddDataSource(TDataSource* source);
  void RemoveDataSource(TDataSource* source);

  bool RowMatches(uint32_t rowId, const std::vector<TField*>& keys, const QVariantList& values,
                  TLocateOptions options);
  int FindRow(const QString& keyFields, const QVariant& keyValues, TLocateOptions options);

  std::vector<std::unique_ptr<TField>> fields_;
  TFieldDefs fieldDefs_;
  RecordTable table_;
  std::vector<Row> rows_;
  std::vector<uint32_t> order_;  // every row but dead ones, in display order
  std::vector<uint32_t> view_;   // visible rows, in display order
  std::vector<Binding> loadMap_;
  std::unique_ptr<RowSink> loader_;
  int cursor_ = -1;
  bool bof_ = true, eof_ = true;
  TDataSetState state_ = dsInactive;
  EditBuffer edit_;
  // The record an ActiveRecordScope lends (calculating, filtering, locating, reading a view
  // row) and its row.
  uint32_t override_ = RecordTable::kNone;
  uint32_t overrideRow_ = RecordTable::kNone;
  ActionScope* action_ = nullptr;  // the innermost running action
  const TField* validatingField_ = nullptr;
  QVariant validatingValue_;
  quint64 generation_ = 1;
  uint32_t nextSeq_ = 1;
  bool readOnly_ = false;
  bool autoCalcFields_ = true;
  int disableCount_ = 0;
  bool pendingChange_ = false, pendingState_ = false;
  QString filter_;
  bool filtered_ = false;
  TFilterOptions filterOptions_ = 0;
  FilterRecordEvent onFilterRecord_;
  std::unique_ptr<FilterExpression> filterExpr_;
  std::vector<TField*> filterFields_;
  QString lastApplyError_;
  std::vector<TDataSource*> sources_;
};

}  // namespace data
