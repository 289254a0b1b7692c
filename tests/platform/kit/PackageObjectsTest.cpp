/*
 * Exercises two kit lists that live as children of a window: the run-time components found by name
 * and class, and the detail exports with their titles, SQL and datasets. Parameterised tables
 * cover the lookups and the titles, and two longer tests follow objects through their lifetime.
 * Those check that freed components and datasets are forgotten, and that the globals gRntmComps
 * and gExportarConDetalle become null when the window that owns their list is destroyed.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <memory>
#include <ostream>

#include "platform/data/SClientDataSet.h"
#include "platform/kit/SmallButtons.h"
#include "platform/kit/ZDatasetToExportList.h"
#include "platform/kit/ZListComponents.h"
#include "platform/kit/ZPField.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/kit/PackageTestSupport.h"
#include "tests/server/Printers.h"

namespace {

using kit::TZListComponents;

// The run-time components a maintenance window registers at creation.
class RuntimeComponents {
 public:
  // Everything created here is a child of window, so nothing is deleted by hand. The global is
  // repointed by each new RuntimeComponents, so it refers to the latest one built.
  RuntimeComponents() {
    list = new TZListComponents(&window);
    kit::gRntmComps = list;
    auto* menu = new QMenu(&window);
    menu->setObjectName("MnuParametros");
    auto* flags = new QAction(&window);
    flags->setObjectName("MnuIGnDigif");
    auto* lookup = new kit::TZPField(&window);
    lookup->setObjectName("ZPFldCodEmpl");
    auto* divisions = new kit::TZsDivPol(&window);
    divisions->setObjectName("ZsDivPol1");
    auto* language = new QObject(&window);
    language->setObjectName("ZLngDefiZentia");
    // The casts give the braced list a single element type, without which the loop does not
    // compile; language is already a QObject pointer.
    for (QObject* o : {static_cast<QObject*>(menu), static_cast<QObject*>(flags),
                       static_cast<QObject*>(lookup), static_cast<QObject*>(divisions), language}) {
      list->Add(o);
    }
  }
  // Destroying this member frees the list and the components with it, so `list` must not be used
  // after that.
  QWidget window;
  TZListComponents* list;
};

// found and is are checked separately: an unrelated class still finds the object by name but
// answers false.
struct ItemCase {
  const char* name;
  const char* item;       // the name asked for
  const char* className;  // the class asked for
  const char* found;      // the objectName found, "" for none
  bool is;
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class ItemLookup : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ItemLookup, FindsByNameAndTellsTheClass) {
  const ItemCase& c = GetParam();
  RuntimeComponents window;
  QObject* item = window.list->ItemByName(c.item);
  // A missing item becomes a null QString, which compares equal to the table's "".
  EXPECT_EQ(item ? item->objectName() : QString(), QString::fromLatin1(c.found));
  EXPECT_EQ(window.list->ItemIs(c.item, c.className), c.is);
}

// Both names are compared without regard to letter case, and the class matches with or without
// "kit::" and through its bases: a TZPField also counts as a QToolButton. An empty name finds
// nothing, even when the class asked for is QObject, the base of every component.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemLookup,
    ::testing::Values(
        ItemCase{"menu item by its name", "MnuIGnDigif", "QAction", "MnuIGnDigif", true},
        ItemCase{"name in another letter case", "mnuigndigif", "QAction", "MnuIGnDigif", true},
        ItemCase{"name with blanks around", " MnuParametros ", "QMenu", "MnuParametros", true},
        ItemCase{"kit class without namespace", "ZPFldCodEmpl", "TZPField", "ZPFldCodEmpl", true},
        ItemCase{"kit class with namespace", "ZPFldCodEmpl", "kit::TZPField", "ZPFldCodEmpl", true},
        ItemCase{"class name in another case", "ZsDivPol1", "tzsdivpol", "ZsDivPol1", true},
        ItemCase{"a base class", "ZPFldCodEmpl", "QToolButton", "ZPFldCodEmpl", true},
        ItemCase{"an unrelated class", "ZPFldCodEmpl", "QAction", "ZPFldCodEmpl", false},
        ItemCase{"a sibling kit class", "ZsDivPol1", "TZNivel", "ZsDivPol1", false},
        ItemCase{"a plain component", "ZLngDefiZentia", "QObject", "ZLngDefiZentia", true},
        ItemCase{"a name nobody has", "NoExiste", "QObject", "", false},
        ItemCase{"an empty name", "", "QObject", "", false}),
    kittest::CaseName());

TEST(RuntimeComponentList, FreedComponentsDropOutAndTheListGoesWithItsWindow) {
  auto window = std::make_unique<RuntimeComponents>();
  TZListComponents& list = *window->list;
  // The five components the constructor added; the list does not count itself.
  EXPECT_EQ(list.Count(), 5);
  list.Add(list.ItemByName("MnuIGnDigif"));  // registered twice
  list.Add(nullptr);
  // Neither the repeated component nor the null pointer changed the count.
  EXPECT_EQ(list.Count(), 5);
  EXPECT_TRUE(list.ItemIs<kit::TZsDivPol>("ZsDivPol1"));
  EXPECT_FALSE(list.ItemIs<kit::TZNivel>("ZsDivPol1"));

  // The component is deleted behind the list's back. Qt also takes it off the window's children,
  // so the window does not free it a second time.
  delete list.ItemByName("ZPFldCodEmpl");
  EXPECT_EQ(list.ItemByName("ZPFldCodEmpl"), nullptr);
  EXPECT_FALSE(list.ItemIs("ZPFldCodEmpl", "TZPField"));
  EXPECT_EQ(list.Count(), 4);

  // Shows that the global was set beforehand; otherwise the null check after the reset would prove
  // nothing.
  ASSERT_EQ(kit::gRntmComps.data(), &list);
  // The list dies with the window, so the `list` reference must not be used from here on.
  window.reset();
  EXPECT_TRUE(kit::gRntmComps.isNull()) << "the global still points at a freed list";
}

struct TitlesCase {
  const char* name;
  QStringList leading;
  // How many of the leading texts to use. It is limited to those that exist: 5 with the single
  // text "A" gives just "A", and -1 gives none.
  int count;
  QStringList entries;
  QStringList expected;
};

void PrintTo(const TitlesCase& c, std::ostream* os) { *os << c.name; }

class Titles : public ::testing::TestWithParam<TitlesCase> {};

TEST_P(Titles, LeadingTextsThenTheEntriesTitles) {
  const TitlesCase& c = GetParam();
  kit::TZDatasetToExportList list;
  // Only titles matter here, so every entry shares one dummy statement and has no dataset.
  for (const QString& title : c.entries) list.Add(title, "SELECT 1", nullptr);
  EXPECT_EQ(list.Count(), c.entries.size());
  EXPECT_EQ(list.Titulos(c.leading, c.count), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Titles,
    ::testing::Values(TitlesCase{"standard choice then details",
                                 {"Exportación estándar"},
                                 1,
                                 {"Contratos", "Conceptos"},
                                 {"Exportación estándar", "Contratos", "Conceptos"}},
                      TitlesCase{"only the first leading texts counted",
                                 {"Exportación estándar", "Otra"},
                                 1,
                                 {"Contratos"},
                                 {"Exportación estándar", "Contratos"}},
                      TitlesCase{"count beyond the leading texts", {"A"}, 5, {"B"}, {"A", "B"}},
                      TitlesCase{"no leading texts", {"A"}, 0, {"B", "C"}, {"B", "C"}},
                      TitlesCase{"negative count", {"A"}, -1, {"B"}, {"B"}},
                      TitlesCase{
                          "no entries", {"Exportación estándar"}, 1, {}, {"Exportación estándar"}}),
    kittest::CaseName());

TEST(DetailExportList, EntriesKeepTheirPartsPrepareAndGoWithTheWindow) {
  auto window = std::make_unique<QWidget>();
  auto* list = new kit::TZDatasetToExportList(window.get());
  kit::gExportarConDetalle = list;
  auto* detail = new data::SClientDataSet(window.get());
  detail->setObjectName("CdsDetalle");
  kit::TZDatasetToExport* prepared = nullptr;
  // The reference is kept while a second entry is added and used again afterwards, so Add must not
  // move the entries already in the list.
  kit::TZDatasetToExport& entry =
      list->Add("Contratos", "SELECT * FROM NM_CONTR", detail, [&](kit::TZDatasetToExport& e) {
        prepared = &e;
        e.SetSQL(e.SQL() + " WHERE 1=1");
      });
  list->Add("Sin evento", "SELECT 2", nullptr);

  EXPECT_EQ(entry.Titulo(), "Contratos");
  EXPECT_EQ(entry.DataSet(), detail);
  list->Items(1).Preparar();  // no event: nothing happens
  entry.Preparar();
  // The handler received the entry itself and not a copy, which is why its change to the SQL shows
  // up in Items(0) below.
  EXPECT_EQ(prepared, &entry);
  EXPECT_EQ(list->Items(0).SQL(), "SELECT * FROM NM_CONTR WHERE 1=1");
  // With two entries the valid positions are 0 and 1; both ends of the range are tried.
  EXPECT_THROW(list->Items(2), rtl::Exception);
  EXPECT_THROW(list->Items(-1), rtl::Exception);

  // The entry does not own its dataset: freeing it elsewhere must leave the entry with a null
  // pointer.
  delete detail;
  EXPECT_EQ(entry.DataSet(), nullptr) << "an entry keeps a freed dataset";
  // `entry` referred to this position and must not be used any more.
  list->Delete(0);
  EXPECT_EQ(list->Titulos({}, 0), QStringList{"Sin evento"});

  window.reset();
  EXPECT_TRUE(kit::gExportarConDetalle.isNull());
}

}  // namespace
