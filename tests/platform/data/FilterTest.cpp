#include <gtest/gtest.h>

#include <string>

#include "platform/data/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/data/MemoryDataSet.h"

namespace {

using namespace data;
using datatest::MemoryDataSet;

struct FilterCase {
  const char* name;
  const char* filter;
  TFilterOptions options;
  std::vector<int> cods;  // rows that pass, by COD
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name << ": " << c.filter; }

class Filters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filters, LeaveTheRowsThatPass) {
  const FilterCase& c = GetParam();
  MemoryDataSet ds(5);
  ds.Open();
  ds.SetFilterOptions(c.options);
  ds.SetFilter(c.filter);
  ds.SetFiltered(true);
  std::vector<int> cods;
  for (ds.First(); !ds.Eof(); ds.Next()) cods.push_back(ds.FieldByName("COD")->AsInteger());
  EXPECT_EQ(cods, c.cods);
  EXPECT_EQ(ds.RecordCount(), int(c.cods.size()));
}

// Rows: 1 Pérez 10.5 | 2 perales 20 | 3 Gómez (no date) -3.25 | 4 (no name) 0 | 5 PEÑA 100
INSTANTIATE_TEST_SUITE_P(
    Expressions, Filters,
    ::testing::Values(
        FilterCase{"Greater", "cod > 2", 0, {3, 4, 5}},
        FilterCase{"EqualsText", "NOMBRE = 'perales'", 0, {2}},
        FilterCase{"EqualsTextCaseInsensitive", "NOMBRE = 'PERALES'", foCaseInsensitive, {2}},
        FilterCase{"NotEqualLeavesNullsOut", "NOMBRE <> 'perales'", 0, {1, 3, 5}},
        FilterCase{"StarIsAPrefix", "NOMBRE = 'P*'", 0, {1, 5}},
        FilterCase{"StarLiteralWithoutPartialCompare", "NOMBRE = 'P*'", foNoPartialCompare, {}},
        FilterCase{"AndOrParentheses", "(COD = 1 OR COD = 5) AND VALOR > 50", 0, {5}},
        FilterCase{"Not", "NOT (COD <= 3)", 0, {4, 5}},
        FilterCase{"NotOfUnknownStaysOut", "NOT (NOMBRE = 'perales')", 0, {1, 3, 5}},
        FilterCase{"IsNull", "NOMBRE IS NULL", 0, {4}},
        FilterCase{"IsNotNull", "FECHA IS NOT NULL", 0, {1, 2, 4, 5}},
        FilterCase{"NegativeNumbers", "VALOR < -1", 0, {3}},
        FilterCase{"FieldAgainstField", "VALOR > COD", 0, {1, 2, 5}},
        FilterCase{"Arithmetic", "VALOR * 2 >= 40", 0, {2, 5}},
        FilterCase{"Like", "NOMBRE LIKE '%e%'", 0, {1, 2, 3}},
        FilterCase{"LikeCaseInsensitive", "NOMBRE LIKE 'pe%'", foCaseInsensitive, {2, 5}},
        FilterCase{"In", "COD IN (2, 4, 9)", 0, {2, 4}},
        FilterCase{"Upper", "UPPER(NOMBRE) = 'PERALES'", 0, {2}},
        FilterCase{"DateLiteralInShortFormat", "FECHA >= '10/12/2025'", 0, {2, 4, 5}},
        FilterCase{"DateLiteralIso", "FECHA > '2025-12-10'", 0, {4, 5}},
        FilterCase{"QuotedQuote", "NOMBRE = 'O''Hara'", 0, {}},
        FilterCase{"BracketedName", "[COD] = 3", 0, {3}},
        FilterCase{"EmptyFilterPassesAll", "  ", 0, {1, 2, 3, 4, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Filter, BadTextIsRefusedAndTheOldFilterStays) {
  MemoryDataSet ds(5);
  ds.Open();
  ds.SetFilter("COD > 3");
  ds.SetFiltered(true);
  try {
    ds.SetFilter("COD > ");
    FAIL() << "no error";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_TRUE(e.Message().startsWith("QryPrueba: Error en la expresión del filtro: "))
        << e.Message().toStdString();
  }
  EXPECT_EQ(ds.Filter(), "COD > 3");
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_THROW(ds.SetFilter("NO_EXISTE = 1"), rtl::EDatabaseError);
}

TEST(Filter, OnFilterRecordSeesTheCandidateRowInFilterState) {
  MemoryDataSet ds(5);
  ds.Open();
  bool filterState = true;
  ds.SetOnFilterRecord([&](TDataSet& d, bool& accept) {
    filterState = filterState && d.State() == dsFilter;
    accept = d.FieldByName("COD")->AsInteger() % 2 == 1;
  });
  ds.SetFilter("COD > 1");
  ds.SetFiltered(true);
  EXPECT_EQ(ds.RecordCount(), 2) << "3 and 5: both the expression and the handler";
  EXPECT_TRUE(filterState);
  EXPECT_EQ(ds.State(), dsBrowse);
}

TEST(Filter, APostedRowThatNoLongerPassesLeavesTheView) {
  MemoryDataSet ds(5);
  ds.Open();
  ds.SetFilter("VALOR > 0");
  ds.SetFiltered(true);
  ASSERT_EQ(ds.RecordCount(), 3);
  ds.Edit();
  ds.FieldByName("VALOR")->SetAsFloat(-1);
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(ds.FieldByName("COD")->AsInteger(), 2);
  ds.SetFiltered(false);
  EXPECT_EQ(ds.RecordCount(), 5);
}

}  // namespace
