/*
 * Tests a list and a combo box that keep a code beside each caption. The rule under test is that
 * caption and code share one index through every add, insert, change and delete, and that the
 * selection follows its items. Click handlers are checked as well, including that selecting from
 * code in the combo runs none of them.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/kit/ZsCmbCodigo.h"
#include "platform/kit/ZsListCodigo.h"
#include "platform/rtl/Exceptions.h"

namespace {

using kit::TZsCmbCodigo;
using kit::TZsListCodigo;

// An edit to apply to a three-item list and the captions and codes expected afterwards. The names
// contain spaces, so they serve for printing and not as test names.
struct ListCase {
  const char* name;
  std::function<void(TZsListCodigo&)> edit;  // on a list "Uno"/"1", "Dos"/"2", "Tres"/"3"
  QStringList items, codes;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class CodeList : public ::testing::TestWithParam<ListCase> {};

TEST_P(CodeList, KeepsTheCodesAtTheItemsIndexes) {
  const ListCase& c = GetParam();
  TZsListCodigo list;
  list.Add("Uno", "1");
  list.Add("Dos", "2");
  // Add() returns the index of the new item, 2 for the third.
  EXPECT_EQ(list.Add("Tres", "3"), 2);
  c.edit(list);
  EXPECT_EQ(list.Items(), c.items);
  EXPECT_EQ(list.Codigos(), c.codes);
  // Stops the test on a wrong count, because the loop below uses the list's own indexes on the
  // expected values.
  ASSERT_EQ(list.Count(), c.items.size());
  for (int i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(list.Get(i), c.items[i]);
    EXPECT_EQ(list.Codigo(i), c.codes[i]);
    // Looks the code up in the opposite direction, so the list must agree with itself both from
    // index to code and from code to index.
    EXPECT_EQ(list.IndexOfCodigo(c.codes[i]), c.codes.indexOf(c.codes[i]));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, CodeList,
    ::testing::Values(
        ListCase{"as added", [](TZsListCodigo&) {}, {"Uno", "Dos", "Tres"}, {"1", "2", "3"}},
        ListCase{"delete the middle one",
                 [](TZsListCodigo& l) { l.Delete(1); },
                 {"Uno", "Tres"},
                 {"1", "3"}},
        ListCase{"delete the first then add",
                 [](TZsListCodigo& l) {
                   // Adding after a delete shows that codes move with their items: "Tres" goes
                   // from index 2 to 1, and "Cuatro" takes 2 with its own code.
                   l.Delete(0);
                   l.Add("Cuatro", "4");
                 },
                 {"Dos", "Tres", "Cuatro"},
                 {"2", "3", "4"}},
        ListCase{"put a caption keeps the code",
                 [](TZsListCodigo& l) { l.Put(1, "Segundo"); },
                 {"Uno", "Segundo", "Tres"},
                 {"1", "2", "3"}},
        ListCase{"a new code keeps the caption",
                 [](TZsListCodigo& l) { l.SetCodigo(2, "30"); },
                 {"Uno", "Dos", "Tres"},
                 {"1", "2", "30"}},
        ListCase{"insert at the front",
                 [](TZsListCodigo& l) { l.Insert(0, "Cero", "0"); },
                 {"Cero", "Uno", "Dos", "Tres"},
                 {"0", "1", "2", "3"}},
        // Moving selected items to another list, as the column choosers do.
        ListCase{"move the selected items out, bottom first",
                 [](TZsListCodigo& l) {
                   // Multiple selection has to be on before two items can be selected together.
                   l.SetMultiSelect(true);
                   l.SetSelected(0, true);
                   l.SetSelected(2, true);
                   // Counting down keeps the indexes still to visit valid: deleting 2 leaves 0 and
                   // 1 in place. Counting up would skip the item that slides into each freed
                   // position.
                   for (int i = l.Count() - 1; i >= 0; --i)
                     if (l.Selected(i)) l.Delete(i);
                 },
                 {"Dos"},
                 {"2"}},
        ListCase{"clear", [](TZsListCodigo& l) { l.Clear(); }, {}, {}}));

// Shares a name with the parameterised suite without a clash, since that one is registered as
// Edits/CodeList.
TEST(CodeList, MultipleSelectionFollowsTheItemsThroughADelete) {
  TZsListCodigo list;
  for (const char* c : {"A", "B", "C", "D"}) list.Add(QString("Campo ") + c, c);
  EXPECT_FALSE(list.MultiSelect());
  list.SetMultiSelect(true);
  list.SetSelected(1, true);
  list.SetSelected(3, true);
  EXPECT_EQ(list.SelCount(), 2);
  // Removing the unselected "A" moves every later item up by one, so the selected "B" goes from 1
  // to 0 and "D" from 3 to 2.
  list.Delete(0);
  EXPECT_TRUE(list.Selected(0));  // "B"
  EXPECT_FALSE(list.Selected(1));
  EXPECT_TRUE(list.Selected(2));  // "D"
  EXPECT_EQ(list.Codigo(2), "D");
  // Three items remain, so 3 is just past the end. A bad index throws, while a code that is not
  // found gives -1.
  EXPECT_THROW(list.Delete(3), rtl::Exception);
  EXPECT_THROW(list.Codigo(-1), rtl::Exception);
  EXPECT_THROW(list.Put(5, "x"), rtl::Exception);
  EXPECT_EQ(list.IndexOfCodigo("Z"), -1);
}

TEST(CodeList, ClicksRunTheirHandlers) {
  TZsListCodigo list;
  list.Add("Uno", "1");
  list.Add("Dos", "2");
  // The list needs a size and has to be shown, so that its items have a position to click on.
  list.resize(200, 120);
  list.show();
  int clicks = 0, doubles = 0;
  list.OnClick = [&] { ++clicks; };
  list.OnDblClick = [&] { ++doubles; };
  const QPoint second = list.visualItemRect(list.item(1)).center();
  // The click goes to the viewport because visualItemRect() gives coordinates relative to it and
  // not to the whole widget.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(list.ItemIndex(), 1);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(doubles, 1);
}

TEST(CodeCombo, KeepsCodesAlignedAndRunsHandlersOnlyForTheUsersChoice) {
  TZsCmbCodigo combo;
  std::vector<QString> calls;
  // Each handler notes the current code as it runs, which shows both the order of the calls and
  // that the new selection is already in place.
  combo.OnClick = [&] { calls.push_back("click:" + combo.CodigoActual()); };
  combo.OnChange = [&] { calls.push_back("change:" + combo.CodigoActual()); };
  combo.Add("Empresa Uno", "1");
  combo.Add("Empresa Tres", "3");
  EXPECT_EQ(combo.Add("Todas", "0"), 2);
  EXPECT_EQ(combo.IndexOfCodigo("3"), 1);
  EXPECT_EQ(combo.IndexOfCodigo("9"), -1);
  // Selecting from code (the login company) runs nothing.
  combo.SetItemIndex(combo.IndexOfCodigo("3"));
  EXPECT_EQ(combo.ItemIndex(), 1);
  EXPECT_EQ(combo.Codigo(combo.ItemIndex()), "3");
  EXPECT_TRUE(calls.empty());
  // The user's choice runs OnClick, then OnChange.
  combo.setCurrentIndex(2);
  // Qt emits activated for a choice made by the user and not for setCurrentIndex(), so the test
  // sends the signal itself to play the user's part.
  emit combo.activated(2);
  EXPECT_EQ(calls, (std::vector<QString>{"click:0", "change:0"}));
  // Removes "Empresa Uno", so the codes close up to "3" and "0". SetCodigo() below then replaces
  // the "3" at index 0.
  combo.Delete(0);
  EXPECT_EQ(combo.Codigos(), QStringList({"3", "0"}));
  EXPECT_EQ(combo.Caption(0), "Empresa Tres");
  combo.SetCodigo(0, "4");
  EXPECT_EQ(combo.IndexOfCodigo("4"), 0);
  // Two items are left, so reading index 2 throws. Selecting an index out of range, as below, does
  // not: it clears the selection, and the current code becomes empty.
  EXPECT_THROW(combo.Codigo(2), rtl::Exception);
  combo.SetItemIndex(7);
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(combo.CodigoActual(), "");
  combo.Clear();
  EXPECT_EQ(combo.Count(), 0);
  EXPECT_TRUE(combo.Codigos().isEmpty());
}

}  // namespace
