// Handlers and listeners that change the dataset while one of its actions runs: the action
// stops where the handler left the dataset, never touching a row that is gone or another row.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "tests/platform/data/EventLog.h"
#include "tests/platform/data/MemoryDataSet.h"

namespace {

using namespace data;
using datatest::EventLog;
using datatest::MemoryDataSet;

// Where the dataset (rows COD 1, 2, 3) is when the action starts: on row 2 browsing, editing
// it (modified), inserting before it, or closed after that.
enum class Setup { Browse, Edited, Inserting, Closed };

// What the handler does, once.
enum class Doing {
  Close,
  Empty,        // EmptyDataSet
  Reload,       // Close and Open, with two rows
  Cancel,       // the edit or insert
  Move,         // First
  DeleteOther,  // goes to the last row, deletes it and comes back
  Read,         // a lookup, a view row and the current record: the action goes on
  Write,        // a field of the edit: the action goes on
  Merge,        // accepts the change log: the action goes on
  Edit,         // begins an edit of the current row
};

// Each case leaves by `return` with a void expression, so a case can run a step and exit without
// falling through. The change goes through the dataset's public calls, which means it can post a
// pending edit or raise events of its own while the outer action is still running.
void Do(Doing doing, MemoryDataSet& ds) {
  switch (doing) {
    case Doing::Close:
      return ds.Close();
    case Doing::Empty:
      return ds.EmptyDataSet();
    case Doing::Reload:
      ds.Close();
      // Two rows instead of three make a reload visible in the results: the cases that end on one
      // expect 2 rows, 0 changes and COD 1 current, which the old rows could not give.
      ds.SetRows(2);
      return ds.Open();
    case Doing::Cancel:
      return ds.Cancel();
    case Doing::Move:
      return ds.First();
    case Doing::DeleteOther: {
      // The bookmark is taken before Last moves the cursor, and the row it marks must not be the
      // last one or Delete would remove it. On an edited row, Last posts the edit first, so
      // PostBeforePostDeleteOther ends with 2 changes: the posted edit and the deletion.
      const TBookmark here = ds.GetBookmark();
      ds.Last();
      ds.Delete();
      return ds.GotoBookmark(here);
    }
    case Doing::Read:
      // These checks need the rows with COD 1 and COD 3 to be in place still, so Read fits only
      // events raised before either of them goes. The last read drops its string through the cast
      // to void, since the function returns nothing.
      EXPECT_EQ(ds.Lookup("COD", 3, "NOMBRE").toString(), "Gómez");
      EXPECT_EQ(ds.RowValue(0, ds.FieldByName("COD")).toInt(), 1);
      return (void)ds.FieldByName("NOMBRE")->AsString();
    case Doing::Write:
      return ds.FieldByName("NOMBRE")->SetAsString("Otro");
    case Doing::Merge:
      return ds.MergeChangeLog();
    case Doing::Edit:
      return ds.Edit();
  }
}

// Call this before attaching a log or a listener, otherwise the events of the setup count as the
// action's. Open leaves the cursor on COD 1 and Next takes it to COD 2, so there is a row on
// either side of the one acted on.
void Prepare(Setup setup, MemoryDataSet& ds) {
  ds.Open();
  ds.Next();
  switch (setup) {
    case Setup::Browse:
      return;
    case Setup::Edited:
      ds.Edit();
      // Writing a field makes the edit a modified one, so that leaving the row has something to
      // post. The Inserting setup writes nothing.
      return ds.FieldByName("NOMBRE")->SetAsString("Cambiado");
    case Setup::Inserting:
      return ds.Insert();
    case Setup::Closed:
      return ds.Close();
  }
}

// Rows have COD 1 or higher, so 0 is free to mean that no row is current. The test on Active comes
// first and keeps RecNo and the field from being read on a closed dataset. An insert under way
// also gives 0, as the cases that end in dsInsert expect.
int CurrentCod(const TDataSet& ds) {
  return ds.Active() && ds.RecNo() > 0 ? ds.FieldByName("COD")->AsInteger() : 0;
}

// The rows left read whole, and the dataset takes a new row.
void ExpectUsable(TDataSet& ds) {
  if (!ds.Active()) return;
  // Some cases end in dsEdit or dsInsert. The pending record has to be settled before counting, or
  // the count taken next could change when First leaves the row.
  ds.CheckBrowseMode();
  const int rows = ds.RecordCount();
  int seen = 0;
  // The walk is compared with the count taken before it, so a row skipped, repeated or still
  // counted after its removal shows up. The COD check catches a row that is listed but has lost
  // its values, as an empty field would read 0.
  for (ds.First(); !ds.Eof(); ds.Next()) {
    EXPECT_GT(ds.FieldByName("COD")->AsInteger(), 0);
    ++seen;
  }
  EXPECT_EQ(seen, rows);
  ds.AppendRecord({9, "nueva", rtl::Null(), 1.0});
  EXPECT_EQ(ds.RecordCount(), rows + 1);
  // AppendRecord has to insert and post in one go, so a dataset left in dsInsert means that the
  // action cut short still holds something open.
  EXPECT_EQ(ds.State(), dsBrowse);
}

// Does `doing` to `ds` the first time it is called, unlogged.
std::function<void()> Once(Doing doing, MemoryDataSet& ds, EventLog& log) {
  // The flag is set before the change runs, so a change that raises the same event again returns
  // at once instead of recursing: with Close inside BeforeClose, the inner Close calls this a
  // second time. The flag lives in the lambda, so a copy made before the first call would have a
  // flag of its own. `ds` and `log` are held by reference and must outlive it.
  return [doing, &ds, &log, done = false]() mutable {
    if (std::exchange(done, true)) return;
    log.paused = true;
    // The guard resumes the log on every way out, including an exception from the change. Without
    // it, the events that the action raises afterwards would be missing from the text compared.
    const auto resume = qScopeGuard([&] { log.paused = false; });
    Do(doing, ds);
  };
}

// Turns a plain member function into the same callable type as the lambdas in the tables, which
// are needed for actions that take arguments or whose result is checked, such as Locate.
std::function<void(TDataSet&)> Act(void (TDataSet::*action)()) {
  return [action](TDataSet& ds) { (ds.*action)(); };
}

// The cases fill this by position, so a field added or moved here changes the meaning of each row
// in the table.
struct MidCase {
  const char* name;
  Setup setup;
  // A pointer to the event member rather than a handler: the test uses it to pick the event on its
  // own dataset, after the log has hooked it.
  TDataSet::Event TDataSet::*handler;
  Doing doing;
  std::function<void(TDataSet&)> action;
  const char* events;  // the action's own events: where it stopped
  // This and the numbers below describe the dataset once the action has returned. A closed dataset
  // is expected to report dsInactive, 0 rows and 0 changes.
  TDataSetState state;
  int rows, changes, cod;  // cod 0: no current row
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures in place
// of the raw bytes of the struct. It must stay in the namespace of the type to be found.
void PrintTo(const MidCase& c, std::ostream* os) { *os << c.name; }

class HandlerChangesTheDataSet : public ::testing::TestWithParam<MidCase> {};

TEST_P(HandlerChangesTheDataSet, TheActionStopsWhereTheHandlerLeftIt) {
  const MidCase& c = GetParam();
  MemoryDataSet ds(3);
  Prepare(c.setup, ds);
  EventLog log;
  // Attached after Prepare, so the log starts with the action, and before the handler is wrapped
  // below, so there is a logging handler to wrap.
  log.Attach(ds);
  TDataSet::Event& handler = ds.*(c.handler);
  // The capture copies the log's handler before the assignment replaces it, so `record` calls the
  // old one and not this lambda. It runs before the change, which puts the event in the log even
  // when the change then closes the dataset.
  handler = [record = handler, once = Once(c.doing, ds, log)](TDataSet& d) mutable {
    record(d);
    once();
  };
  c.action(ds);
  // The log is compared before ExpectUsable, whose scrolling and appending raise events too. The
  // wrapped handler is still attached by then, but its one change is spent and it only records.
  EXPECT_EQ(log.Text(), c.events);
  EXPECT_EQ(ds.State(), c.state);
  EXPECT_EQ(ds.RecordCount(), c.rows);
  EXPECT_EQ(ds.ChangeCount(), c.changes);
  EXPECT_EQ(CurrentCod(ds), c.cod);
  ExpectUsable(ds);
}

// One case a line.
// clang-format off
using D = TDataSet;
using S = Setup;
using H = Doing;
// What an insert raises up to OnNewRecord. A case that expects exactly this says the handler
// stopped the insert there; one that runs to its end adds AfterInsert and AfterScroll, as
// InsertOnNewRecordWrite does.
constexpr const char* kInsertTo = "BeforeInsert BeforeScroll OnNewRecord";

// The last four values are state, rows, changes and COD. In DeleteBeforeDeleteDeleteOther the
// cursor is on COD 2, the handler deletes COD 3 and comes back: 2 rows, 1 change, COD 2. The outer
// Delete stops although its row is still current, for otherwise 1 row would be left. In
// PostBeforePostMove the handler's First posts the edit itself, unlogged, so there is 1 change and
// the cursor is on COD 1, yet the log ends at BeforePost because the outer Post has nothing left
// to do.
INSTANTIATE_TEST_SUITE_P(
    Actions, HandlerChangesTheDataSet,
    ::testing::Values(
        // Delete
        MidCase{"DeleteBeforeDeleteClose", S::Browse, &D::BeforeDelete, H::Close, Act(&D::Delete), "BeforeDelete", dsInactive, 0, 0, 0},
        MidCase{"DeleteBeforeDeleteEmpty", S::Browse, &D::BeforeDelete, H::Empty, Act(&D::Delete), "BeforeDelete", dsBrowse, 0, 0, 0},
        MidCase{"DeleteBeforeDeleteReload", S::Browse, &D::BeforeDelete, H::Reload, Act(&D::Delete), "BeforeDelete", dsBrowse, 2, 0, 1},
        MidCase{"DeleteBeforeDeleteMove", S::Browse, &D::BeforeDelete, H::Move, Act(&D::Delete), "BeforeDelete", dsBrowse, 3, 0, 1},
        MidCase{"DeleteBeforeDeleteDeleteOther", S::Browse, &D::BeforeDelete, H::DeleteOther, Act(&D::Delete), "BeforeDelete", dsBrowse, 2, 1, 2},
        MidCase{"DeleteBeforeDeleteCancelsTheEdit", S::Edited, &D::BeforeDelete, H::Cancel, Act(&D::Delete), "BeforeDelete", dsBrowse, 3, 0, 2},
        MidCase{"DeleteBeforeScrollClose", S::Browse, &D::BeforeScroll, H::Close, Act(&D::Delete), "BeforeDelete BeforeScroll", dsInactive, 0, 0, 0},
        MidCase{"DeleteBeforeScrollEmpty", S::Browse, &D::BeforeScroll, H::Empty, Act(&D::Delete), "BeforeDelete BeforeScroll", dsBrowse, 0, 0, 0},
        MidCase{"DeleteAfterDeleteClose", S::Browse, &D::AfterDelete, H::Close, Act(&D::Delete), "BeforeDelete BeforeScroll AfterDelete", dsInactive, 0, 0, 0},
        MidCase{"DeleteAfterDeleteMove", S::Browse, &D::AfterDelete, H::Move, Act(&D::Delete), "BeforeDelete BeforeScroll AfterDelete", dsBrowse, 2, 1, 1},
        // Edit
        MidCase{"EditBeforeEditClose", S::Browse, &D::BeforeEdit, H::Close, Act(&D::Edit), "BeforeEdit", dsInactive, 0, 0, 0},
        MidCase{"EditBeforeEditEmpty", S::Browse, &D::BeforeEdit, H::Empty, Act(&D::Edit), "BeforeEdit", dsBrowse, 0, 0, 0},
        MidCase{"EditBeforeEditReload", S::Browse, &D::BeforeEdit, H::Reload, Act(&D::Edit), "BeforeEdit", dsBrowse, 2, 0, 1},
        MidCase{"EditBeforeEditMove", S::Browse, &D::BeforeEdit, H::Move, Act(&D::Edit), "BeforeEdit", dsBrowse, 3, 0, 1},
        MidCase{"EditBeforeEditDeleteOther", S::Browse, &D::BeforeEdit, H::DeleteOther, Act(&D::Edit), "BeforeEdit", dsBrowse, 2, 1, 2},
        // Insert and Append
        MidCase{"InsertBeforeInsertClose", S::Browse, &D::BeforeInsert, H::Close, Act(&D::Insert), "BeforeInsert", dsInactive, 0, 0, 0},
        MidCase{"InsertBeforeInsertEmpty", S::Browse, &D::BeforeInsert, H::Empty, Act(&D::Insert), "BeforeInsert", dsBrowse, 0, 0, 0},
        MidCase{"InsertBeforeInsertMove", S::Browse, &D::BeforeInsert, H::Move, Act(&D::Insert), "BeforeInsert", dsBrowse, 3, 0, 1},
        MidCase{"InsertBeforeScrollReload", S::Browse, &D::BeforeScroll, H::Reload, Act(&D::Insert), "BeforeInsert BeforeScroll", dsBrowse, 2, 0, 1},
        MidCase{"InsertOnNewRecordClose", S::Browse, &D::OnNewRecord, H::Close, Act(&D::Insert), kInsertTo, dsInactive, 0, 0, 0},
        MidCase{"InsertOnNewRecordEmpty", S::Browse, &D::OnNewRecord, H::Empty, Act(&D::Insert), kInsertTo, dsBrowse, 0, 0, 0},
        MidCase{"InsertOnNewRecordCancel", S::Browse, &D::OnNewRecord, H::Cancel, Act(&D::Insert), kInsertTo, dsBrowse, 3, 0, 2},
        MidCase{"InsertOnNewRecordMove", S::Browse, &D::OnNewRecord, H::Move, Act(&D::Insert), kInsertTo, dsBrowse, 3, 0, 1},
        MidCase{"InsertAfterInsertCancel", S::Browse, &D::AfterInsert, H::Cancel, Act(&D::Insert), "BeforeInsert BeforeScroll OnNewRecord AfterInsert", dsBrowse, 3, 0, 2},
        MidCase{"AppendOnNewRecordReload", S::Browse, &D::OnNewRecord, H::Reload, Act(&D::Append), kInsertTo, dsBrowse, 2, 0, 1},
        MidCase{"InsertWhileEditingBeforePostClose", S::Edited, &D::BeforePost, H::Close, Act(&D::Insert), "BeforePost", dsInactive, 0, 0, 0},
        // Post
        MidCase{"PostBeforePostClose", S::Edited, &D::BeforePost, H::Close, Act(&D::Post), "BeforePost", dsInactive, 0, 0, 0},
        MidCase{"PostBeforePostReload", S::Edited, &D::BeforePost, H::Reload, Act(&D::Post), "BeforePost", dsBrowse, 2, 0, 1},
        MidCase{"PostBeforePostMove", S::Edited, &D::BeforePost, H::Move, Act(&D::Post), "BeforePost", dsBrowse, 3, 1, 1},
        MidCase{"PostBeforePostDeleteOther", S::Edited, &D::BeforePost, H::DeleteOther, Act(&D::Post), "BeforePost", dsBrowse, 2, 2, 2},
        MidCase{"PostInsertBeforePostClose", S::Inserting, &D::BeforePost, H::Close, Act(&D::Post), "BeforePost", dsInactive, 0, 0, 0},
        // Cancel
        MidCase{"CancelBeforeCancelClose", S::Edited, &D::BeforeCancel, H::Close, Act(&D::Cancel), "BeforeCancel", dsInactive, 0, 0, 0},
        MidCase{"CancelBeforeCancelEmpty", S::Edited, &D::BeforeCancel, H::Empty, Act(&D::Cancel), "BeforeCancel", dsBrowse, 0, 0, 0},
        MidCase{"CancelBeforeCancelMove", S::Edited, &D::BeforeCancel, H::Move, Act(&D::Cancel), "BeforeCancel", dsBrowse, 3, 1, 1},
        MidCase{"CancelInsertAfterCancelMove", S::Inserting, &D::AfterCancel, H::Move, Act(&D::Cancel), "BeforeCancel AfterCancel", dsBrowse, 3, 0, 1},
        // Scrolls
        MidCase{"NextBeforeScrollClose", S::Browse, &D::BeforeScroll, H::Close, Act(&D::Next), "BeforeScroll", dsInactive, 0, 0, 0},
        MidCase{"NextBeforeScrollEmpty", S::Browse, &D::BeforeScroll, H::Empty, Act(&D::Next), "BeforeScroll", dsBrowse, 0, 0, 0},
        MidCase{"NextBeforeScrollReload", S::Browse, &D::BeforeScroll, H::Reload, Act(&D::Next), "BeforeScroll", dsBrowse, 2, 0, 1},
        MidCase{"NextBeforeScrollMove", S::Browse, &D::BeforeScroll, H::Move, Act(&D::Next), "BeforeScroll", dsBrowse, 3, 0, 1},
        MidCase{"NextBeforeScrollDeleteOther", S::Browse, &D::BeforeScroll, H::DeleteOther, Act(&D::Next), "BeforeScroll", dsBrowse, 2, 1, 2},
        MidCase{"PriorBeforeScrollReload", S::Browse, &D::BeforeScroll, H::Reload, Act(&D::Prior), "BeforeScroll", dsBrowse, 2, 0, 1},
        MidCase{"LastBeforeScrollClose", S::Browse, &D::BeforeScroll, H::Close, Act(&D::Last), "BeforeScroll", dsInactive, 0, 0, 0},
        MidCase{"FirstBeforeScrollEmpty", S::Browse, &D::BeforeScroll, H::Empty, Act(&D::First), "BeforeScroll", dsBrowse, 0, 0, 0},
        MidCase{"MoveByBeforeScrollReload", S::Browse, &D::BeforeScroll, H::Reload, [](D& ds) { EXPECT_EQ(ds.MoveBy(1), 0); }, "BeforeScroll", dsBrowse, 2, 0, 1},
        MidCase{"LocateBeforeScrollReload", S::Browse, &D::BeforeScroll, H::Reload, [](D& ds) { EXPECT_FALSE(ds.Locate("COD", 3)); }, "BeforeScroll", dsBrowse, 2, 0, 1},
        MidCase{"LocateBeforeScrollEmpty", S::Browse, &D::BeforeScroll, H::Empty, [](D& ds) { EXPECT_FALSE(ds.Locate("COD", 3)); }, "BeforeScroll", dsBrowse, 0, 0, 0},
        MidCase{"SetRecNoBeforeScrollReload", S::Browse, &D::BeforeScroll, H::Reload, [](D& ds) { ds.SetRecNo(3); }, "BeforeScroll", dsBrowse, 2, 0, 1},
        MidCase{"NextWhileEditingBeforePostClose", S::Edited, &D::BeforePost, H::Close, Act(&D::Next), "BeforePost", dsInactive, 0, 0, 0},
        // The pending edit a move, an insert, a sort or a filter posts first is an action of its
        // own: the action goes on from where its handlers leave the dataset, unless they close it
        MidCase{"NextWhileEditingBeforePostCancel", S::Edited, &D::BeforePost, H::Cancel, Act(&D::Next), "BeforePost BeforeScroll AfterScroll", dsBrowse, 3, 0, 3},
        MidCase{"InsertWhileEditingBeforePostCancel", S::Edited, &D::BeforePost, H::Cancel, Act(&D::Insert), "BeforePost BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll", dsInsert, 3, 0, 0},
        MidCase{"LocateWhileEditingBeforePostCancel", S::Edited, &D::BeforePost, H::Cancel, [](D& ds) { EXPECT_TRUE(ds.Locate("COD", 3)); }, "BeforePost BeforeScroll AfterScroll", dsBrowse, 3, 0, 3},
        MidCase{"LocateWhileEditingBeforePostClose", S::Edited, &D::BeforePost, H::Close, [](D& ds) { EXPECT_FALSE(ds.Locate("COD", 3)); }, "BeforePost", dsInactive, 0, 0, 0},
        MidCase{"SortWhileEditingBeforePostClose", S::Edited, &D::BeforePost, H::Close, [](D& ds) { ds.SortRows("NOMBRE", false); }, "BeforePost", dsInactive, 0, 0, 0},
        MidCase{"SortWhileEditingBeforePostReload", S::Edited, &D::BeforePost, H::Reload, [](D& ds) { ds.SortRows("NOMBRE", true); }, "BeforePost", dsBrowse, 2, 0, 1},
        MidCase{"NextWhileEditingAfterPostEdit", S::Edited, &D::AfterPost, H::Edit, Act(&D::Next), "BeforePost AfterPost", dsEdit, 3, 1, 2},
        MidCase{"InsertWhileEditingAfterPostEdit", S::Edited, &D::AfterPost, H::Edit, Act(&D::Insert), "BeforePost AfterPost", dsEdit, 3, 1, 2},
        MidCase{"FilterWhileEditingBeforePostClose", S::Edited, &D::BeforePost, H::Close, [](D& ds) { ds.SetFilter("COD > 1"); ds.SetFiltered(true); }, "BeforePost", dsInactive, 0, 0, 0},
        // Open and Close
        MidCase{"OpenBeforeOpenOpens", S::Closed, &D::BeforeOpen, H::Reload, Act(&D::Open), "BeforeOpen", dsBrowse, 2, 0, 1},
        MidCase{"OpenAfterOpenClose", S::Closed, &D::AfterOpen, H::Close, Act(&D::Open), "BeforeOpen AfterOpen", dsInactive, 0, 0, 0},
        MidCase{"OpenAfterOpenDeleteOther", S::Closed, &D::AfterOpen, H::DeleteOther, Act(&D::Open), "BeforeOpen AfterOpen", dsBrowse, 2, 1, 1},
        MidCase{"CloseBeforeCloseClose", S::Browse, &D::BeforeClose, H::Close, Act(&D::Close), "BeforeClose", dsInactive, 0, 0, 0},
        MidCase{"CloseBeforeCloseCancelsTheEdit", S::Edited, &D::BeforeClose, H::Cancel, Act(&D::Close), "BeforeClose AfterClose", dsInactive, 0, 0, 0},
        MidCase{"CloseBeforeCloseReload", S::Browse, &D::BeforeClose, H::Reload, Act(&D::Close), "BeforeClose AfterClose", dsInactive, 0, 0, 0},
        // Handlers that leave the dataset as it was: the action goes on to its end
        MidCase{"NextBeforeScrollRead", S::Browse, &D::BeforeScroll, H::Read, Act(&D::Next), "BeforeScroll AfterScroll", dsBrowse, 3, 0, 3},
        MidCase{"PostBeforePostWrite", S::Edited, &D::BeforePost, H::Write, Act(&D::Post), "BeforePost AfterPost", dsBrowse, 3, 1, 2},
        MidCase{"InsertOnNewRecordWrite", S::Browse, &D::OnNewRecord, H::Write, Act(&D::Insert), "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll", dsInsert, 3, 0, 0},
        MidCase{"DeleteAfterDeleteMerge", S::Browse, &D::AfterDelete, H::Merge, Act(&D::Delete), "BeforeDelete BeforeScroll AfterDelete AfterScroll", dsBrowse, 2, 0, 3},
        MidCase{"DeleteBeforeDeleteRead", S::Browse, &D::BeforeDelete, H::Read, Act(&D::Delete), "BeforeDelete BeforeScroll AfterDelete AfterScroll", dsBrowse, 2, 1, 3}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---------------------------------------------------------------- listeners

// Applies each post and delete at once, keeping the deltas it was given.
class ApplyingDataSet : public MemoryDataSet {
 public:
  using MemoryDataSet::MemoryDataSet;
  // Holds copies, so the test can read a delta after the listener has emptied or closed the
  // dataset.
  std::vector<protocol::ApplyRequest> applied;

 protected:
  // With this on, a post or delete reaches InternalApply within the action itself, which lets a
  // test see whether the change went out before a listener interfered.
  bool ApplyEachChange() const override { return true; }
  // Accepts whatever it is given: it returns 0, leaves both pointers unwritten and touches no
  // rows. The cases expect the change to stand after that.
  int InternalApply(const protocol::ApplyRequest& delta, QString*, int*) override {
    applied.push_back(delta);
    return 0;
  }
};

// Also filled by position, but `doing` comes before `setup` here, the reverse of MidCase. Both are
// scoped enums, so a swapped pair does not compile.
struct ListenerCase {
  const char* name;
  bool onStateChange;  // else OnDataChange
  Doing doing;
  Setup setup;
  std::function<void(TDataSet&)> action;
  const char* events;
  TDataSetState state;
  int rows, cod;
};

void PrintTo(const ListenerCase& c, std::ostream* os) { *os << c.name; }

class ListenerChangesTheDataSet : public ::testing::TestWithParam<ListenerCase> {};

// The change is applied before the views hear of it; a listener that then changes the
// dataset ends the action: no After handler runs.
TEST_P(ListenerChangesTheDataSet, TheChangeIsAppliedAndTheActionStops) {
  const ListenerCase& c = GetParam();
  ApplyingDataSet ds(3);
  Prepare(c.setup, ds);
  EventLog log;
  log.Attach(ds);
  TDataSource source;
  // The source is connected before its callback is set, so a notice raised by the connection
  // itself cannot use up the single change. It is declared after the dataset and therefore
  // destroyed first, while the dataset it points to still exists.
  source.SetDataSet(&ds);
  auto once = Once(c.doing, ds, log);
  if (c.onStateChange)
    source.OnStateChange = [&](TDataSource&) { once(); };
  else
    source.OnDataChange = [&](TDataSource&, TField*) { once(); };
  c.action(ds);
  // An assertion that ends the test, because the next lines index the first delta. Exactly one is
  // wanted: none would mean the listener got in before the change was applied, two that it was
  // applied twice.
  ASSERT_EQ(ds.applied.size(), 1u);
  EXPECT_EQ(ds.applied[0].rows.size(), 1);
  // Value 0 is COD. The delta still has to name row 2 when the listener has since moved the cursor
  // to row 1 or closed the dataset.
  EXPECT_EQ(ds.applied[0].rows[0].original.value(0).toInt(), 2) << "the row acted on";
  EXPECT_EQ(log.Text(), c.events);
  EXPECT_EQ(ds.State(), c.state);
  EXPECT_EQ(ds.RecordCount(), c.rows);
  EXPECT_EQ(CurrentCod(ds), c.cod);
}

// One case a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Listeners, ListenerChangesTheDataSet,
    ::testing::Values(
        ListenerCase{"PostStateChangeClose", true, H::Close, S::Edited, Act(&D::Post), "BeforePost", dsInactive, 0, 0},
        ListenerCase{"PostDataChangeEmpty", false, H::Empty, S::Edited, Act(&D::Post), "BeforePost", dsBrowse, 0, 0},
        ListenerCase{"DeleteDataChangeClose", false, H::Close, S::Browse, Act(&D::Delete), "BeforeDelete BeforeScroll", dsInactive, 0, 0},
        ListenerCase{"DeleteDataChangeMove", false, H::Move, S::Browse, Act(&D::Delete), "BeforeDelete BeforeScroll", dsBrowse, 2, 1},
        ListenerCase{"DeleteWhileEditingStateChangeClose", true, H::Close, S::Edited, Act(&D::Delete), "BeforeDelete BeforeScroll", dsInactive, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---------------------------------------------------------------- computing a row

struct ComputingCase {
  const char* name;
  bool filter;  // else calculated fields
  // Runs inside the handler, so the refusal has to travel as an exception through the handler and
  // out of the call that caused the computing.
  std::function<void(TDataSet&)> change;
};

void PrintTo(const ComputingCase& c, std::ostream* os) { *os << c.name; }

class ChangeWhileComputing : public ::testing::TestWithParam<ComputingCase> {};

// Calculated fields and filters only read: a handler that would change the dataset while
// a row is computed is refused, and the dataset stays as it was.
TEST_P(ChangeWhileComputing, IsRefusedAndTheDataSetStays) {
  const ComputingCase& c = GetParam();
  MemoryDataSet ds(3);
  ds.AddField("COD", ftInteger);
  // A calculated field gives OnCalcFields something to compute. The fields are added before Open,
  // and COD is among them because the closing check reads it.
  ds.AddField("X", ftString, 10, fkCalculated);
  // Stays false during Open, which may compute rows too: a change attempted there would throw
  // outside the try block.
  bool armed = false;
  const auto handler = [&](TDataSet& d) {
    // Disarmed before the change is tried, so the handler is harmless if it is called again,
    // whether by the change itself or by the checks after the error.
    if (std::exchange(armed, false)) c.change(d);
  };
  if (c.filter)
    ds.SetOnFilterRecord([&](TDataSet& d, bool&) { handler(d); });
  else
    ds.OnCalcFields = handler;
  ds.Open();
  armed = true;
  try {
    // Each branch makes the dataset compute a row while armed: turning the filter on tests the
    // rows, and moving to the next one fills in its calculated field. The filter handler leaves
    // its bool argument as it came.
    if (c.filter)
      ds.SetFiltered(true);
    else
      ds.Next();
    ADD_FAILURE() << "no error";
  } catch (const rtl::EDatabaseError& e) {
    // The text tells this refusal from other database errors the same call could raise, so
    // rewording the message means changing this fragment as well.
    EXPECT_TRUE(e.Message().contains("mientras se calcula o se filtra un registro"))
        << e.Message().toStdString();
  }
  EXPECT_EQ(ds.State(), dsBrowse);
  // Turning the filter on failed halfway, so the count must still be that of all three rows and
  // not of those tested before the error.
  EXPECT_EQ(ds.RecordCount(), 3);
  EXPECT_GT(ds.FieldByName("COD")->AsInteger(), 0);
}

// Each change runs in a separate test with a new dataset, so a refusal that left damage could not
// hide behind the next case.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeWhileComputing,
    ::testing::Values(ComputingCase{"CalcClose", false, [](TDataSet& d) { d.Close(); }},
                      ComputingCase{"CalcNext", false, [](TDataSet& d) { d.Next(); }},
                      ComputingCase{"CalcEdit", false, [](TDataSet& d) { d.Edit(); }},
                      ComputingCase{"CalcEmpty", false, [](TDataSet& d) { d.EmptyDataSet(); }},
                      ComputingCase{"FilterClose", true, [](TDataSet& d) { d.Close(); }},
                      ComputingCase{"FilterDelete", true, [](TDataSet& d) { d.Delete(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The append is what gives the test its force. On an empty dataset there is no row for a bookmark
// to match, but with one row back, a bookmark that only kept the position of the first row would
// look valid again.
TEST(DataSetBookmarks, EmptyingTheDataSetInvalidatesThem) {
  MemoryDataSet ds(3);
  ds.Open();
  const TBookmark first = ds.GetBookmark();
  ds.EmptyDataSet();
  ds.AppendRecord({9, "nueva", rtl::Null(), 1.0});
  EXPECT_FALSE(ds.BookmarkValid(first)) << "the new row is not the row it marked";
}

}  // namespace

// A new filter puts the cursor on a row before anyone hears of the rows it leaves: the
// listeners and the move to the first row's handlers never see a row that is gone.
TEST(DataSetFilter, ItsListenersAndHandlersSeeTheCursorOnAVisibleRow) {
  MemoryDataSet ds(5);
  ds.Open();
  // Puts the cursor on COD 5, which the filter hides, so turning it on has to find another row.
  // Setting the filter text alone does not apply it; SetFiltered does.
  ds.Last();
  ds.SetFilter("COD < 3");
  std::vector<int> seen;
  TDataSource source;
  source.SetDataSet(&ds);
  source.OnDataChange = [&](TDataSource&, TField*) {
    seen.push_back(ds.FieldByName("COD")->AsInteger());
  };
  ds.BeforeScroll = [&](TDataSet& d) {
    seen.push_back(d.FieldByName("COD")->AsInteger());
    d.Edit();  // ends the move: the edit is of the row the cursor is on
  };
  ds.SetFiltered(true);
  // COD 1 and 2 pass the filter. Both callbacks write to the same list, so a 5 in it would mean
  // that one of them ran with the cursor still on the hidden row.
  EXPECT_EQ(seen, (std::vector<int>{1, 1})) << "the row current before was filtered out";
  EXPECT_EQ(ds.State(), dsEdit);
  EXPECT_EQ(ds.RecNo(), 1);
  ds.Cancel();
  // Removed before the filter is switched and Locate scrolls, or each move would begin another
  // edit and stop.
  ds.BeforeScroll = nullptr;
  ds.SetFiltered(false);
  ds.Locate("COD", 2);
  // Drops what the listener recorded while the filter was turned off and the cursor moved to COD
  // 2, so the first entry comes from the new filter.
  seen.clear();
  ds.SetFilter("COD > 1");
  ds.SetFiltered(true);
  EXPECT_EQ(seen.front(), 2) << "the current row passes and stays current while they hear";
  // A listener that closes the dataset ends the filter's move to the first row.
  ds.SetFiltered(false);
  source.OnDataChange = [&](TDataSource&, TField*) { ds.Close(); };
  // The listener closes the dataset in the middle of SetFiltered, which must then notice there are
  // no rows to move over and return without an error.
  EXPECT_NO_THROW(ds.SetFiltered(true));
  EXPECT_FALSE(ds.Active());
}

// A listener or handler that begins an edit while an action that drops or undoes rows runs:
// the edit is never left on a row that is gone, and it posts.
TEST(DataSetEdits, BegunWhileTheRowsAreDroppedOrUndoneAreOfARowThatStays) {
  {
    MemoryDataSet ds(3);
    Prepare(Setup::Edited, ds);
    TDataSource source;
    source.SetDataSet(&ds);
    source.OnStateChange = [&, done = false](TDataSource&) mutable {
      // The state is tested first, so a notice in another state does not spend the flag. The flag
      // also matters later: Post brings the dataset back to dsBrowse, and without it the listener
      // would begin a new edit there.
      if (ds.State() == dsBrowse && !std::exchange(done, true)) ds.Edit();
    };
    ds.EmptyDataSet();
    ASSERT_EQ(ds.State(), dsInsert) << "the listener heard of an empty dataset: Edit inserts";
    ds.FieldByName("COD")->SetAsInteger(7);
    ds.Post();
    // The three old rows are gone and only the one inserted by the listener's Edit is left, which
    // shows that the post did not bring back or overwrite an old row.
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(CurrentCod(ds), 7);
  }
  {
    MemoryDataSet ds(3);
    ds.Open();
    // The appended row exists only as a logged change, so undoing the updates would remove it.
    // That makes it the row on which an edit left open would be stranded.
    ds.AppendRecord({4, "nueva", rtl::Null(), 1.0});
    ds.Edit();
    ds.FieldByName("NOMBRE")->SetAsString("cambiada");
    ds.AfterCancel = [done = false](TDataSet& d) mutable {
      if (!std::exchange(done, true)) d.Edit();
    };
    // Cancelling the pending edit raises AfterCancel, whose Edit opens the same row again. The
    // undo has to stop there, since going on would take the row away from under the new edit.
    ds.CancelUpdates();
    ASSERT_EQ(ds.State(), dsEdit) << "the handler's edit ends the undo";
    // The one change is the append; the edit begun by the handler is not counted until it is
    // posted.
    EXPECT_EQ(ds.ChangeCount(), 1);
    ds.FieldByName("NOMBRE")->SetAsString("otra");
    ds.Post();
    // Three loaded rows plus the appended one, which stayed and took the new value.
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.FieldByName("NOMBRE")->AsString(), "otra");
  }
}
