/*
 * Drives data-bound edits, a memo, a radio group and a check box over the in-memory Table and
 * checks both directions: what a control shows when the row, the field or the focus changes, and
 * when user input reaches the field. A test builds its own Table, so it starts on row 1 in browse
 * state with COD 1, "ana", 1000.5, "A" and true. Keys and clicks go in through Qt and the outcome
 * is read from the dataset. The first accepted input moves it to dsEdit, the typed text waits in
 * the control, and leaving the control or calling Post writes it to the field.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <ostream>

#include "platform/kit/DBCheckBox.h"
#include "platform/kit/DBEdit.h"
#include "platform/kit/DBRadioGroup.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/kit/ControlsFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using namespace kit;
using kittest::Table;

// A window with an edit bound to `field` and a second edit to move the focus to.
struct Form {
  // The focus ends on `other`, so a test begins with the bound edit showing its unfocused text.
  // The window has to be active before that, because Qt reports hasFocus() only inside the active
  // window.
  explicit Form(const char* field) {
    edit = new TDBEdit(&window);
    other = new QLineEdit(&window);
    other->move(0, 40);
    edit->SetDataSource(&table.source);
    edit->SetDataField(field);
    window.show();
    QApplication::setActiveWindow(&window);
    Focus(other);
  }
  // Runs the event loop once after the change, so that work queued by the focus move is done
  // before the caller's next check.
  void Focus(QWidget* w) {
    w->setFocus();
    QApplication::processEvents();
  }

  // Declared before the window because members are destroyed in reverse order: the bound edit goes
  // away with the window while the dataset and source it points to still exist.
  Table table;
  QWidget window;
  // Both edits are children of `window`, which deletes them; the pointers own nothing.
  TDBEdit* edit;
  QLineEdit* other;
};

// VALOR is 1000.5 times the row number. Row 1 reads "1,000.50" through the display format and
// "1000.5" while it is being edited; row 2 holds 2001 and reads "2,001.00".
TEST(DBEdit, ShowsTheDisplayTextAndWhileFocusedTheEditText) {
  Form f("VALOR");
  EXPECT_EQ(f.edit->text(), "1,000.50");
  EXPECT_EQ(f.edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  f.Focus(f.edit);
  ASSERT_TRUE(f.edit->hasFocus());
  EXPECT_EQ(f.edit->text(), "1000.5");
  f.Focus(f.other);
  EXPECT_EQ(f.edit->text(), "1,000.50");
  f.table.ds.Next();
  EXPECT_EQ(f.edit->text(), "2,001.00");
  EXPECT_EQ(f.edit->Field(), f.table.Field("VALOR"));
  // A bound control yields its field; a plain QLineEdit yields null, even in the same window.
  EXPECT_EQ(FieldOfActiveControl(f.edit), f.table.Field("VALOR"));
  EXPECT_EQ(FieldOfActiveControl(f.other), nullptr);
}

// One editing scenario. `setup` may be null and runs before the edit gets the focus; `actions`
// runs with the edit focused, and `value` and `state` are compared once it returns.
struct EditCase {
  const char* name;
  const char* field;
  std::function<void(Form&)> setup;
  std::function<void(Form&)> actions;
  QString value;  // the field's text afterwards
  data::TDataSetState state;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class DBEditEditing : public ::testing::TestWithParam<EditCase> {};

// The value is read from the field and not from the edit, so text still waiting in the control
// shows up as the old field value. `dialogs` is created before the form and so outlives it.
TEST_P(DBEditEditing, WritesThroughTheDatasetsStates) {
  const EditCase& c = GetParam();
  testsupport::ScopedDialogs dialogs;
  Form f(c.field);
  if (c.setup) c.setup(f);
  f.Focus(f.edit);
  c.actions(f);
  EXPECT_EQ(f.table.Field(c.field)->Text(), c.value);
  EXPECT_EQ(f.table.ds.State(), c.state);
}

// Selecting everything first makes the first accepted key replace the old text. The text is sent
// as key events, not with setText(), so the control's own key handling decides what gets in.
const auto kRetype = [](Form& f, const char* text) {
  f.edit->selectAll();
  QTest::keyClicks(f.edit, text);
};

// The cases start from row 1, which explains the unchanged values: "ana" for NOMBRE, "1" for COD
// and "2001" for DOBLE (1000.5 times 2).
INSTANTIATE_TEST_SUITE_P(
    Typing, DBEditEditing,
    ::testing::Values(EditCase{"typing puts the dataset in edit; the field waits", "NOMBRE",
                               nullptr, [](Form& f) { kRetype(f, "luis"); }, "ana", data::dsEdit},
                      EditCase{"leaving the edit writes the text", "NOMBRE", nullptr,
                               [](Form& f) {
                                 // Moving the focus away writes the field but does not post the
                                 // row, hence dsEdit at the end.
                                 kRetype(f, "luis");
                                 f.Focus(f.other);
                               },
                               "luis", data::dsEdit},
                      EditCase{"a post writes the pending text", "NOMBRE", nullptr,
                               [](Form& f) {
                                 // The edit still has the focus here, so Post itself has to
                                 // collect the pending text before it stores the row.
                                 kRetype(f, "luis");
                                 f.table.ds.Post();
                               },
                               "luis", data::dsBrowse},
                      EditCase{"Escape brings the field's value back", "NOMBRE", nullptr,
                               [](Form& f) {
                                 // Escape drops the pending text but the case still posts, to show
                                 // that nothing of "luis" is left over to be written.
                                 kRetype(f, "luis");
                                 QTest::keyClick(f.edit, Qt::Key_Escape);
                                 EXPECT_EQ(f.edit->text(), "ana");
                                 f.table.ds.Post();
                               },
                               "ana", data::dsBrowse},
                      EditCase{"without automatic edit the keys are refused", "NOMBRE",
                               [](Form& f) { f.table.source.SetAutoEdit(false); },
                               [](Form& f) {
                                 // The source may not start an edit by itself and nobody called
                                 // Edit(), so the text stays as it was and the dataset stays in
                                 // dsBrowse.
                                 kRetype(f, "luis");
                                 EXPECT_EQ(f.edit->text(), "ana");
                               },
                               "ana", data::dsBrowse},
                      EditCase{"a number field takes no letters", "COD", nullptr,
                               [](Form& f) {
                                 // The "x" is dropped key by key and the digits around it stay, so
                                 // "4x2" arrives as 42.
                                 kRetype(f, "4x2");
                                 f.Focus(f.other);
                               },
                               "42", data::dsEdit},
                      EditCase{"a read-only field is not edited", "NOMBRE",
                               [](Form& f) { f.table.Field("NOMBRE")->SetReadOnly(true); },
                               [](Form& f) {
                                 EXPECT_TRUE(f.edit->isReadOnly());
                                 kRetype(f, "luis");
                               },
                               "ana", data::dsBrowse},
                      EditCase{"a calculated field is not edited", "DOBLE", nullptr,
                               [](Form& f) {
                                 EXPECT_TRUE(f.edit->isReadOnly());
                                 kRetype(f, "7");
                               },
                               "2001", data::dsBrowse},
                      EditCase{"the control's own read-only switch", "NOMBRE",
                               [](Form& f) { f.edit->SetReadOnly(true); },
                               [](Form& f) { kRetype(f, "luis"); }, "ana", data::dsBrowse},
                      EditCase{"a refused value is shown and the text kept", "COD",
                               [](Form& f) {
                                 // The limit lets the initial value 1 pass and refuses the 500
                                 // typed below.
                                 f.table.Field("COD")->OnValidate = [](data::TField& fld) {
                                   if (fld.AsInteger() > 100)
                                     throw rtl::EDatabaseError("Fuera de rango");
                                 };
                               },
                               [](Form& f) {
                                 // Leaving the edit tries to write 500 and the handler throws. The
                                 // field keeps 1, while the dataset stays in dsEdit because typing
                                 // had already opened the edit.
                                 kRetype(f, "500");
                                 f.Focus(f.other);
                                 // Focus() has already processed events once; this second round
                                 // covers a return of the focus that was queued during the first.
                                 QApplication::processEvents();
                                 EXPECT_EQ(f.edit->text(), "500");
                                 EXPECT_TRUE(f.edit->hasFocus()) << "the focus comes back";
                               },
                               "1", data::dsEdit}));

// The limit follows the size of the text field (20) until the edit gets one of its own (8).
// Setting 0 gives up the own limit, and as COD is not a text field, QLineEdit's default of 32767
// applies.
TEST(DBEdit, TakesItsLengthFromATextField) {
  Form f("NOMBRE");
  EXPECT_EQ(f.edit->maxLength(), 20);
  f.edit->SetMaxLength(8);
  EXPECT_EQ(f.edit->maxLength(), 8);
  f.edit->SetDataField("COD");
  f.edit->SetMaxLength(0);
  EXPECT_EQ(f.edit->maxLength(), 32767);
  // Closing the dataset must empty the control and detach its field, so no text of the last row
  // stays on view.
  f.table.ds.Close();
  EXPECT_EQ(f.edit->text(), "");
  EXPECT_EQ(f.edit->Field(), nullptr);
}

// Return is an ordinary character in a memo: it adds a line break, stored in the field as a single
// "\n". Post is called with the memo still focused, so it has to fetch the pending text.
TEST(DBMemo, EditsAndWritesOnPost) {
  Table table;
  QWidget window;
  auto* memo = new TDBMemo(&window);
  memo->SetDataSource(&table.source);
  memo->SetDataField("NOMBRE");
  window.show();
  QApplication::setActiveWindow(&window);
  memo->setFocus();
  EXPECT_EQ(memo->toPlainText(), "ana");
  memo->selectAll();
  QTest::keyClicks(memo, "uno");
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, "dos");
  EXPECT_EQ(table.ds.State(), data::dsEdit);
  table.ds.Post();
  EXPECT_EQ(table.Field("NOMBRE")->AsString(), "uno\ndos");
  // The post left the dataset in dsBrowse, so with automatic edit off the next key must change
  // neither the state nor the text.
  table.source.SetAutoEdit(false);
  QTest::keyClicks(memo, "x");
  EXPECT_EQ(table.ds.State(), data::dsBrowse);
  EXPECT_EQ(memo->toPlainText(), "uno\ndos");
}

// The audit panel's group: "Adicionó", "Modificó", "Temporal" for "A", "M", "T".
struct Audit {
  // Items and values pair up by position, so both lists need the same order. Events are processed
  // after show() so that the buttons have their places when a test compares coordinates.
  Audit() {
    group.SetItems({"Adicionó", "Modificó", "Temporal"});
    group.SetValues({"A", "M", "T"});
    group.SetColumns(3);
    group.SetDataSource(&table.source);
    group.SetDataField("ESTADO");
    group.show();
    QApplication::processEvents();
  }
  // Declared before the group, so the dataset and its source outlive the control bound to them.
  Table table;
  TDBRadioGroup group;
};

// ESTADO alternates "A" and "M" from row to row, so Next() moves the choice from index 0 to 1. "X"
// matches none of the values and gives -1, with no button standing in for it.
TEST(DBRadioGroup, ChecksTheButtonOfTheFieldsValue) {
  Audit a;
  EXPECT_EQ(a.group.ItemIndex(), 0);
  EXPECT_EQ(a.group.Value(), "A");
  a.table.ds.Next();
  EXPECT_EQ(a.group.ItemIndex(), 1);
  // Three columns: the buttons stand side by side.
  const QList<QRadioButton*> buttons = a.group.Buttons();
  ASSERT_EQ(buttons.size(), 3);
  EXPECT_EQ(buttons[0]->y(), buttons[2]->y());
  EXPECT_LT(buttons[0]->x(), buttons[1]->x());
  a.table.ds.Edit();
  a.table.Field("ESTADO")->SetAsString("X");
  EXPECT_EQ(a.group.ItemIndex(), -1);
}

TEST(DBRadioGroup, AChoiceEditsTheRowAndIsWrittenOnPost) {
  Audit a;
  a.group.Buttons()[2]->click();
  EXPECT_EQ(a.table.ds.State(), data::dsEdit);
  EXPECT_EQ(a.group.ItemIndex(), 2);
  a.table.ds.Post();
  EXPECT_EQ(a.table.Field("ESTADO")->AsString(), "T");
  // A refused edit leaves the field's choice shown.
  a.table.source.SetAutoEdit(false);
  // A click checks a radio button in Qt by itself, so after the refused edit the group has to put
  // the mark back on "T", index 2.
  a.group.Buttons()[1]->click();
  EXPECT_EQ(a.group.ItemIndex(), 2);
  EXPECT_EQ(a.table.ds.State(), data::dsBrowse);
}

// `allowGrayed` decides how a null or unmatched value looks: partially checked when true,
// unchecked when false.
struct CheckCase {
  const char* name;
  std::function<void(data::TDataSet&)> value;  // sets the row's values (in edit)
  const char* field;
  bool allowGrayed;
  Qt::CheckState state;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckState : public ::testing::TestWithParam<CheckCase> {};

// No control takes part: CheckStateOf is called directly on the field. Edit() comes first because
// the case's function assigns field values. "S;SI" is a list of accepted texts, so "si" matches
// its second entry whatever the letter case.
TEST_P(CheckState, FollowsTheFieldsValue) {
  const CheckCase& c = GetParam();
  Table table;
  table.ds.Edit();
  c.value(table.ds);
  EXPECT_EQ(CheckStateOf(table.Field(c.field), "S;SI", "N", c.allowGrayed), c.state);
}

// ACTIVO is true on row 1, so the first case sets nothing. The Boolean cases get the same "S;SI"
// and "N" texts as the others, yet follow the field's own true or false.
INSTANTIATE_TEST_SUITE_P(
    Values, CheckState,
    ::testing::Values(
        CheckCase{"Boolean true", [](data::TDataSet&) {}, "ACTIVO", false, Qt::Checked},
        CheckCase{"Boolean false",
                  [](data::TDataSet& d) { d.FieldByName("ACTIVO")->SetAsBoolean(false); }, "ACTIVO",
                  false, Qt::Unchecked},
        CheckCase{"null, grayed allowed",
                  [](data::TDataSet& d) { d.FieldByName("ACTIVO")->Clear(); }, "ACTIVO", true,
                  Qt::PartiallyChecked},
        CheckCase{"null", [](data::TDataSet& d) { d.FieldByName("ACTIVO")->Clear(); }, "ACTIVO",
                  false, Qt::Unchecked},
        CheckCase{"text among the checked values, any case",
                  [](data::TDataSet& d) { d.FieldByName("NOMBRE")->SetAsString("si"); }, "NOMBRE",
                  false, Qt::Checked},
        CheckCase{"text of the unchecked value",
                  [](data::TDataSet& d) { d.FieldByName("NOMBRE")->SetAsString("N"); }, "NOMBRE",
                  true, Qt::Unchecked},
        CheckCase{"other text, grayed allowed",
                  [](data::TDataSet& d) { d.FieldByName("NOMBRE")->SetAsString("quizá"); },
                  "NOMBRE", true, Qt::PartiallyChecked}));

// Row 1 has ESTADO "A", the unchecked value, so the first click stands for "M" and the post stores
// that.
TEST(DBCheckBox, TogglingEditsTheRowAndWritesTheValueOnPost) {
  Table table;
  TDBCheckBox box;
  box.SetDataSource(&table.source);
  box.SetDataField("ESTADO");
  box.SetValueChecked("M");
  box.SetValueUnchecked("A");
  box.show();
  EXPECT_FALSE(box.isChecked());
  box.click();
  EXPECT_EQ(table.ds.State(), data::dsEdit);
  table.ds.Post();
  EXPECT_EQ(table.Field("ESTADO")->AsString(), "M");
  // A Boolean field and a refused edit.
  box.SetDataField("ACTIVO");
  // The box still carries "M" and "A" as its values; a Boolean field ignores them and shows its
  // own true.
  EXPECT_TRUE(box.isChecked());
  box.click();
  table.ds.Post();
  EXPECT_FALSE(table.Field("ACTIVO")->AsBoolean());
  table.source.SetAutoEdit(false);
  // The click would check the box, but the edit is refused, so it must fall back to the field's
  // false.
  box.click();
  EXPECT_FALSE(box.isChecked());
  EXPECT_EQ(table.ds.State(), data::dsBrowse);
}

}  // namespace
