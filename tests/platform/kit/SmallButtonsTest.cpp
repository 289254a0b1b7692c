/*
 * Tests the small buttons of the kit, starting with the function that puts an hour and minute into
 * a date-time value. The hour button is then driven through a data source and a one-record
 * dataset: a click opens a dialog, and the accepted time goes into the field and leaves the
 * dataset in edit state. Dialog answers are scripted before the click that needs them, because the
 * click does not return until the dialog is finished. The last test registers buttons in a
 * component list and looks them up by object name and class name.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QTimeEdit>
#include <QWidget>
#include <ostream>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/kit/SmallButtons.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZListComponents.h"
#include "platform/rtl/DateTime.h"
#include "tests/platform/kit/PackageTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

struct HourCase {
  const char* name;
  double value;
  int hour, minute;
  double expected;
};

void PrintTo(const HourCase& c, std::ostream* os) { *os << c.name; }

class Hour : public ::testing::TestWithParam<HourCase> {};

TEST_P(Hour, ReplacesTheTimeAndKeepsTheDate) {
  const HourCase& c = GetParam();
  EXPECT_NEAR(kit::ConHora(c.value, c.hour, c.minute), c.expected, 1e-9);
}

// The whole part of a value is the day and the size of its fraction is the time, even for negative
// values. So -1.25 is day -1 at 06:00, and setting 12:00 gives -1.5; simply adding half a day to
// -1 would give -0.5, which is noon of day 0.
INSTANTIATE_TEST_SUITE_P(Cases, Hour,
                         ::testing::Values(HourCase{"a date at midnight", 46000.0, 6, 0, 46000.25},
                                           HourCase{"an earlier time replaced", 46000.75, 12, 0,
                                                    46000.5},
                                           HourCase{"a pure time value", 0.25, 18, 0, 0.75},
                                           HourCase{"before 1899-12-30", -1.25, 12, 0, -1.5}),
                         kittest::CaseName());

TEST(HourButton, WritesTheChosenHourIntoItsFieldPuttingTheDatasetInEdit) {
  testsupport::ScopedDialogs dialogs;
  QWidget window;
  data::TClientDataSet ds;
  ds.AddField("HOR_INIC", data::ftDateTime);
  ds.CreateDataSet();
  ds.AppendRecord({QVariant::fromValue(rtl::TDateTime(46000.25))});
  data::TDataSource source;
  source.SetDataSet(&ds);
  auto* button = new kit::TZsHora(&window);
  button->SetDataSource(&source);
  // The name is given in lower case although the field was added as HOR_INIC, so the lookup must
  // ignore case.
  button->SetDatField("hor_inic");
  int clicks = 0;
  button->OnClick = [&] { ++clicks; };

  dialogs->Cancel();
  button->click();
  EXPECT_EQ(ds.State(), data::dsBrowse) << "a cancelled choice changes nothing";

  QTime proposed;
  // The function acts as the user: it notes the time the dialog opens with, enters 14:30 and
  // returns the OK result. The note is checked after the click, where 0.25 of a day must have
  // appeared as 06:00.
  dialogs->Drive([&](QDialog& d) {
    auto* edit = d.findChild<QTimeEdit*>("EdtHora");
    proposed = edit->time();
    edit->setTime(QTime(14, 30));
    return int(kit::mrOk);
  });
  button->click();
  EXPECT_EQ(proposed, QTime(6, 0)) << "the field's hour is proposed";
  EXPECT_EQ(ds.State(), data::dsEdit);
  // 14:30 is 14.5 of 24 hours, and the day 46000 must be unchanged. The tolerance absorbs the
  // rounding of the division.
  EXPECT_NEAR(ds.FieldByName("HOR_INIC")->AsDateTime(), 46000.0 + 14.5 / 24, 1e-9);
  // The handler ran for the cancelled click as well as for the accepted one.
  EXPECT_EQ(clicks, 2);
}

// A field that cannot take the hour asks for none and leaves the dataset as it was.
TEST(HourButton, AsksNothingForAReadOnlyField) {
  testsupport::ScopedDialogs dialogs;
  QWidget window;
  data::TClientDataSet ds;
  ds.AddField("HOR_INIC", data::ftDateTime);
  ds.CreateDataSet();
  ds.AppendRecord({QVariant::fromValue(rtl::TDateTime(46000.25))});
  ds.FieldByName("HOR_INIC")->SetReadOnly(true);
  data::TDataSource source;
  source.SetDataSet(&ds);
  auto* button = new kit::TZsHora(&window);
  button->SetDataSource(&source);
  button->SetDatField("HOR_INIC");
  button->click();
  EXPECT_TRUE(dialogs->Prompts().empty());
  EXPECT_EQ(ds.State(), data::dsBrowse);
}

TEST(StartupButtons, AreRecognisedByTheirClassAndCarryTheirGlyph) {
  QWidget window;
  kit::TZListComponents list;
  auto* divisions = new kit::TZsDivPol(&window);
  divisions->setObjectName("ZsDivPol1");
  auto* hour = new kit::TZsHora(&window);
  hour->setObjectName("ZsHora1");
  auto* level = new kit::TZNivel(&window);
  level->setObjectName("ZNivel1");
  for (QObject* o : {static_cast<QObject*>(divisions), static_cast<QObject*>(hour),
                     static_cast<QObject*>(level)})
    list.Add(o);
  EXPECT_TRUE(list.ItemIs("ZsDivPol1", "TZsDivPol"));
  EXPECT_TRUE(list.ItemIs("ZsHora1", "TZsHora"));
  EXPECT_TRUE(list.ItemIs("ZNivel1", "TZNivel"));
  EXPECT_FALSE(list.ItemIs("ZNivel1", "TZsHora"));
  EXPECT_EQ(window.findChildren<kit::TZsDivPol*>().size(), 1);
  // The search by base class finds the buttons of the different kinds together, and the object
  // name in the message tells which one lacks its icon.
  for (QToolButton* b : window.findChildren<QToolButton*>()) {
    EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
  }
  int clicks = 0;
  level->OnClick = [&] { ++clicks; };
  level->click();
  divisions->click();  // no handler: nothing happens
  EXPECT_EQ(clicks, 1);
}

}  // namespace
