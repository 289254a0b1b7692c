/*
 * Presses a date button bound to the FECHA field and checks which date its calendar opens on, what
 * ends up in the field and what state the dataset is left in. A table of cases supplies the
 * starting condition and the user's choice, and one shared body runs them all. A scripted handler
 * plays the user and has to be queued before the click, because the click is what opens the
 * dialog. The clock is fixed at 2026-12-22 09:30, so opening on today has a known answer.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QPushButton>
#include <functional>
#include <memory>
#include <ostream>

#include "platform/kit/ZsFecha.h"
#include "tests/platform/kit/ControlsFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestClock.h"

namespace {

using kittest::Table;

struct DateCase {
  const char* name;
  std::function<void(Table&, kit::TZsFecha&)> setup;
  bool choose;       // the user picks 2026-03-15 and accepts
  QDate shownFirst;  // the date the calendar opens on (null: not shown)
  QDate written;     // FECHA afterwards
  data::TDataSetState state;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of its raw bytes.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class DateButton : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateButton, PicksADateIntoTheField) {
  const DateCase& c = GetParam();
  testsupport::ScopedClock clock(
      std::make_shared<testsupport::FixedClock>(rtl::EncodeDateTime(2026, 12, 22, 9, 30, 0, 0)));
  testsupport::ScopedDialogs dialogs;
  Table table;
  kit::TZsFecha button;
  button.SetDataSource(&table.source);
  button.SetDatField("FECHA");
  // Two cases pass nullptr, which makes an empty std::function; calling one would throw
  // std::bad_function_call.
  if (c.setup) c.setup(table, button);
  // Stays null when the handler never runs, which is how the read-only case proves that no
  // calendar opened.
  QDate shown;
  dialogs->Drive([&](QDialog& d) {
    auto* calendar = d.findChild<QCalendarWidget*>("Calendario");
    EXPECT_NE(calendar, nullptr);
    shown = calendar->selectedDate();
    if (!c.choose) return int(kit::mrCancel);
    calendar->setSelectedDate(QDate(2026, 3, 15));
    d.findChild<QPushButton*>("btnAceptar")->click();
    return d.result();
  });
  button.click();
  EXPECT_EQ(shown, c.shownFirst);
  EXPECT_EQ(rtl::ToQDate(table.Field("FECHA")->AsDateTime()), c.written);
  EXPECT_EQ(table.ds.State(), c.state);
  // The check on the QDate above cannot see a time of day; this one fails if the clock's 09:30
  // reached the field.
  if (c.written == QDate(2026, 3, 15)) {
    EXPECT_EQ(table.Field("FECHA")->AsDateTime(), rtl::EncodeDate(2026, 3, 15));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DateButton,
    ::testing::Values(DateCase{"the chosen date is written and the row edited", nullptr, true,
                               QDate(2026, 1, 1), QDate(2026, 3, 15), data::dsEdit},
                      DateCase{"cancelling changes nothing", nullptr, false, QDate(2026, 1, 1),
                               QDate(2026, 1, 1), data::dsBrowse},
                      DateCase{"an empty field opens on today",
                               [](Table& t, kit::TZsFecha&) {
                                 // The row must be in edit before its field is cleared, so in this
                                 // case dsEdit is already set before the click.
                                 t.ds.Edit();
                                 t.Field("FECHA")->Clear();
                               },
                               true, QDate(2026, 12, 22), QDate(2026, 3, 15), data::dsEdit},
                      DateCase{"without automatic edit nothing is written",
                               [](Table& t, kit::TZsFecha&) { t.source.SetAutoEdit(false); }, true,
                               QDate(2026, 1, 1), QDate(2026, 1, 1), data::dsBrowse},
                      DateCase{"a read-only dataset shows no calendar",
                               [](Table& t, kit::TZsFecha&) { t.ds.SetReadOnly(true); }, true,
                               QDate(), QDate(2026, 1, 1), data::dsBrowse},
                      DateCase{"an empty dataset gets a new row with the date",
                               [](Table& t, kit::TZsFecha&) { t.ds.EmptyDataSet(); }, true,
                               QDate(2026, 12, 22), QDate(2026, 3, 15), data::dsInsert}));

TEST(DateButton, ShowsTheDateGlyph) {
  kit::TZsFecha button;
  EXPECT_FALSE(button.icon().isNull());
}

}  // namespace
