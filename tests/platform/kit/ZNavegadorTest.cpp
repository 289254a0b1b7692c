/*
 * Tests the navigator bar at two levels. The state cases pass flags straight to NavButtonsEnabled
 * and need no widget; the rest show a TZNavegador over the fixture's table, click its buttons or
 * move the dataset behind its back, and look at the dataset and the buttons afterwards. Enabled
 * buttons are gathered into a set and compared through its bits. Dialogs are scripted where a
 * click must stay silent or must show an error.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <ostream>

#include "platform/kit/ZNavegador.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/kit/ControlsFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using namespace kit;
using kittest::Table;

// Enabled buttons as a set, for readable expectations.
TNavButtonSet EnabledSet(const std::array<bool, kNavButtonCount>& enabled) {
  TNavButtonSet s;
  // A button's enum value doubles as its index. The loop covers the nine standard buttons; the
  // additional one lies outside this count.
  for (int i = 0; i < kNavButtonCount; ++i)
    if (enabled[size_t(i)]) s = s + TNavButtonSet{TNavigateBtn(i)};
  return s;
}

struct StateCase {
  const char* name;
  TNavigatorState state;
  TNavButtonSet enabled;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class NavigatorState : public ::testing::TestWithParam<StateCase> {};

TEST_P(NavigatorState, EnablesTheButtonsThatMakeSense) {
  EXPECT_EQ(EnabledSet(NavButtonsEnabled(GetParam().state)).Bits(), GetParam().enabled.Bits());
}

const TNavButtonSet kMoves{nbFirst, nbPrior, nbNext, nbLast};

// Going by the cases, the six flags say: bar enabled, dataset open, at the start, at the end, may
// be modified, being edited. An empty dataset is at the start and the end at once, which turns off
// all four moves; Delete goes too, while Insert and Edit stay. Editing swaps Edit for Post and
// Cancel but keeps the moves.
INSTANTIATE_TEST_SUITE_P(
    States, NavigatorState,
    ::testing::Values(
        StateCase{"closed dataset", {true, false, true, true, true, false}, {}},
        StateCase{"navigator disabled", {false, true, false, false, true, false}, {}},
        StateCase{"first row",
                  {true, true, true, false, true, false},
                  {nbNext, nbLast, nbInsert, nbDelete, nbEdit}},
        StateCase{"middle row",
                  {true, true, false, false, true, false},
                  kMoves + TNavButtonSet{nbInsert, nbDelete, nbEdit}},
        StateCase{"last row",
                  {true, true, false, true, true, false},
                  {nbFirst, nbPrior, nbInsert, nbDelete, nbEdit}},
        StateCase{"empty dataset", {true, true, true, true, true, false}, {nbInsert, nbEdit}},
        StateCase{"editing",
                  {true, true, false, false, true, true},
                  kMoves + TNavButtonSet{nbInsert, nbDelete, nbPost, nbCancel}},
        StateCase{"read-only dataset", {true, true, false, false, false, false}, kMoves}));

// A navigator shown over the fixture's table.
struct Navigator {
  Navigator() {
    nav.SetDataSource(&table.source);
    nav.show();
    // Handles the events that showing the bar has queued, so tests start from a settled widget.
    QApplication::processEvents();
  }
  // Reads the real buttons. A Qt child of a disabled widget counts as disabled itself, so
  // disabling the whole bar gives an empty set here.
  TNavButtonSet Enabled() const {
    TNavButtonSet s;
    for (int i = 0; i < kNavButtonCount; ++i)
      if (nav.Button(TNavigateBtn(i))->isEnabled()) s = s + TNavButtonSet{TNavigateBtn(i)};
    return s;
  }
  void Click(TNavigateBtn b) { nav.Button(b)->click(); }

  // Declared before the bar, so it is destroyed after it and the bar's data source outlives the
  // bar.
  Table table;
  TZNavegador nav;
};

TEST(Navigator, ButtonsAreNamedNavButtonsWithTheDefaultHints) {
  Navigator n;
  const QList<TNavButton*> buttons = n.nav.findChildren<TNavButton*>();
  // The nine standard buttons plus the additional one, which is there from the start even though
  // it is hidden.
  ASSERT_EQ(buttons.size(), 10);
  QStringList names, hints;
  for (int i = 0; i < kNavButtonCount; ++i) {
    names << n.nav.Button(TNavigateBtn(i))->objectName();
    hints << n.nav.Button(TNavigateBtn(i))->toolTip();
  }
  EXPECT_EQ(names, QStringList({"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete",
                                "nbEdit", "nbPost", "nbCancel"}));
  EXPECT_EQ(BtnHintOpcion().size(), 12);
  EXPECT_EQ(hints, BtnHintOpcion().mid(0, 9));
  EXPECT_TRUE(n.nav.Hints().isEmpty());  // the framework fills an empty list with the defaults
  // The empty second text does not blank the hint: that button falls back to its default.
  n.nav.SetHints({"Primero", "", "Siguiente"});
  EXPECT_EQ(n.nav.Button(nbFirst)->toolTip(), "Primero");
  EXPECT_EQ(n.nav.Button(nbPrior)->toolTip(), "Registro Anterior");
  EXPECT_EQ(n.nav.Button(nbNext)->toolTip(), "Siguiente");
  EXPECT_FALSE(n.nav.Button(nbFirst)->icon().isNull());
}

TEST(Navigator, VisibleButtonsHideTheOthers) {
  Navigator n;
  EXPECT_EQ(n.nav.VisibleButtons(), TNavButtonSet::All());
  // As rights without insert and delete hide them, then without queries.
  const TNavButtonSet shown = TNavButtonSet::All() - TNavButtonSet{nbInsert, nbDelete};
  n.nav.SetVisibleButtons(shown);
  EXPECT_EQ(n.nav.VisibleButtons(), shown);
  // isVisible also depends on the parent being shown, which is why the Navigator constructor shows
  // the bar.
  for (int i = 0; i < kNavButtonCount; ++i)
    EXPECT_EQ(n.nav.Button(TNavigateBtn(i))->isVisible(), shown.Contains(TNavigateBtn(i))) << i;
  n.nav.SetVisibleButtons(shown - kMoves);
  EXPECT_FALSE(n.nav.Button(nbFirst)->isVisible());
  EXPECT_TRUE(n.nav.Button(nbPost)->isVisible());
}

// One click from a prepared position. The table starts on the first of three rows; `before` may
// move or edit it, or be null. `recNo` is -1 while a new row is being inserted.
struct ClickCase {
  const char* name;
  std::function<void(Navigator&)> before;
  TNavigateBtn button;
  data::TDataSetState state;
  int recNo;
  int records;
  TNavButtonSet enabled;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class NavigatorClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(NavigatorClick, ActsOnTheDatasetAndFollowsItsState) {
  const ClickCase& c = GetParam();
  testsupport::ScopedDialogs dialogs;
  Navigator n;
  // Calling an empty std::function throws, and several cases pass nullptr here.
  if (c.before) c.before(n);
  n.Click(c.button);
  EXPECT_EQ(n.table.ds.State(), c.state);
  EXPECT_EQ(n.table.ds.RecNo(), c.recNo);
  EXPECT_EQ(n.table.ds.RecordCount(), c.records);
  EXPECT_EQ(n.Enabled().Bits(), c.enabled.Bits());
  EXPECT_TRUE(dialogs->Prompts().empty()) << "the navigator asked something";
}

// Both sets are built from `kMoves` and must stay below it: within one file, variables at
// namespace scope that need run-time initialisation get it in order of definition.
const TNavButtonSet kBrowseMiddle = kMoves + TNavButtonSet{nbInsert, nbDelete, nbEdit};
const TNavButtonSet kEditing = kMoves + TNavButtonSet{nbInsert, nbDelete, nbPost, nbCancel};

// Delete on row 2 of 3 lets the following row take its place, giving row 2 of 2. Next and Last
// stay enabled there, although the Last case turns them off, so the row number alone does not
// decide. Insert keeps the count at 3, since the new row is not posted yet.
INSTANTIATE_TEST_SUITE_P(
    Buttons, NavigatorClick,
    ::testing::Values(ClickCase{"Next", nullptr, nbNext, data::dsBrowse, 2, 3, kBrowseMiddle},
                      ClickCase{"Last",
                                nullptr,
                                nbLast,
                                data::dsBrowse,
                                3,
                                3,
                                {nbFirst, nbPrior, nbInsert, nbDelete, nbEdit}},
                      ClickCase{"Prior after Last", [](Navigator& n) { n.table.ds.Last(); },
                                nbPrior, data::dsBrowse, 2, 3, kBrowseMiddle},
                      ClickCase{"First",
                                [](Navigator& n) { n.table.ds.Last(); },
                                nbFirst,
                                data::dsBrowse,
                                1,
                                3,
                                {nbNext, nbLast, nbInsert, nbDelete, nbEdit}},
                      ClickCase{
                          "Edit", nullptr, nbEdit, data::dsEdit, 1, 3,
                          TNavButtonSet{nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel}},
                      ClickCase{"Insert", [](Navigator& n) { n.table.ds.Next(); }, nbInsert,
                                data::dsInsert, -1, 3, kEditing},
                      ClickCase{"Post",
                                [](Navigator& n) {
                                  n.table.ds.Next();
                                  n.table.ds.Edit();
                                  n.table.Field("NOMBRE")->SetAsString("zoe");
                                },
                                nbPost, data::dsBrowse, 2, 3, kBrowseMiddle},
                      ClickCase{"Cancel",
                                [](Navigator& n) {
                                  n.table.ds.Next();
                                  // The pending row makes Cancel available; cancelling drops it
                                  // and returns to row 2 with the count still at 3.
                                  n.table.ds.Insert();
                                },
                                nbCancel, data::dsBrowse, 2, 3, kBrowseMiddle},
                      ClickCase{"Delete asks nothing", [](Navigator& n) { n.table.ds.Next(); },
                                nbDelete, data::dsBrowse, 2, 2, kBrowseMiddle},
                      ClickCase{"a refused insert changes nothing and says nothing",
                                [](Navigator& n) {
                                  n.table.ds.Next();
                                  n.nav.SetSound(false);
                                  // Abort throws an exception that cancels quietly: the dataset
                                  // stays in browse on row 2 and no dialog may appear.
                                  n.table.ds.BeforeInsert = [](data::TDataSet&) { rtl::Abort(); };
                                },
                                nbInsert, data::dsBrowse, 2, 3, kBrowseMiddle}));

TEST(Navigator, TheButtonsFollowTheDatasetWhateverMovesIt) {
  Navigator n;
  n.table.ds.Last();
  EXPECT_FALSE(n.nav.Button(nbNext)->isEnabled());
  n.table.ds.Edit();
  EXPECT_TRUE(n.nav.Button(nbPost)->isEnabled());
  n.table.ds.Cancel();
  n.table.ds.Close();
  EXPECT_EQ(n.Enabled().Bits(), 0u);
  n.table.ds.CreateDataSet();  // open and empty
  EXPECT_EQ(n.Enabled().Bits(), (TNavButtonSet{nbInsert, nbEdit}).Bits());
  // On an empty dataset only Insert and Edit were left, and both need the right to modify. The
  // next check is zero for two reasons, the disabled bar and the read-only data; once the bar is
  // enabled again, read-only alone must keep it at zero.
  n.table.ds.SetReadOnly(true);
  n.nav.setEnabled(false);
  EXPECT_EQ(n.Enabled().Bits(), 0u);
  n.nav.setEnabled(true);
  EXPECT_EQ(n.Enabled().Bits(), 0u);
}

TEST(Navigator, TheAdditionalButtonIsTheWindowsAndTheClicksReportTheButton) {
  Navigator n;
  TNavButton* extra = n.nav.AdditionalButton();
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->objectName(), "nbAdicional");
  // isVisibleTo tells whether the button would show along with the bar. It starts hidden and
  // appears once it has been given a caption and a glyph.
  EXPECT_FALSE(extra->isVisibleTo(&n.nav));
  n.nav.SetAdditionalCaption("Detalle");
  n.nav.SetAdditionalGlyph("lista");
  EXPECT_TRUE(extra->isVisibleTo(&n.nav));
  EXPECT_EQ(extra->text(), "Detalle");
  EXPECT_FALSE(extra->icon().isNull());
  int clicks = 0;
  extra->OnClick = [&] { ++clicks; };
  std::vector<TNavigateBtn> reported;
  n.nav.OnClick = [&](TNavigateBtn b) { reported.push_back(b); };
  // One click reaches two handlers: the button's own, which counts it, and the bar's, which is
  // told nbAdicional.
  extra->click();
  EXPECT_EQ(clicks, 1);
  // The window disables it on an empty dataset; the dataset's events leave that alone.
  extra->setEnabled(false);
  n.table.ds.EmptyDataSet();
  n.table.ds.Insert();
  EXPECT_FALSE(extra->isEnabled());
  // The insert above has enabled Cancel; a disabled Qt button ignores click(), and nothing would
  // be reported.
  n.Click(nbCancel);
  EXPECT_EQ(reported, (std::vector<TNavigateBtn>{nbAdicional, nbCancel}));
  n.nav.SetTag(1);
  EXPECT_EQ(n.nav.Tag(), 1);
}

TEST(Navigator, AnErrorInAnActionIsShownByTheWindow) {
  testsupport::ScopedDialogs dialogs;
  Navigator n;
  n.table.ds.Edit();
  // The error comes before the record is posted, so the dataset stays in edit with the changes
  // still pending. It must not escape from the click: unlike Abort, it ends in a dialog with its
  // message.
  n.table.ds.BeforePost = [](data::TDataSet&) { throw rtl::EDatabaseError("Campo requerido"); };
  n.Click(nbPost);
  ASSERT_EQ(dialogs->Prompts().size(), 1u);
  EXPECT_EQ(dialogs->Prompts()[0].text, "Campo requerido");
  EXPECT_EQ(n.table.ds.State(), data::dsEdit);
}

}  // namespace
