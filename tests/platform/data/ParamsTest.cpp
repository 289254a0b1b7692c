/*
 * Checks how a TParams list is built from the markers in SQL text and how a parameter's type and
 * value respond to writes. The two parameterized suites go through ParsedNames, which parses into
 * a fresh list, so no case sees parameters left by another. The plain tests instead keep one list
 * or parameter and change it step by step, so each expectation depends on the calls before it.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <string>

#include "platform/data/Params.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "tests/platform/rtl/SqlParameterCases.h"

namespace {

using namespace data;

struct ParseCase {
  const char* name;
  const char* sql;
  QStringList names;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failures instead of the raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// The names ParseSQL reads from `sql`, in order.
QStringList ParsedNames(const QString& sql) {
  TParams params;
  params.ParseSQL(sql);
  QStringList names;
  for (int i = 0; i < params.Count(); ++i) names.append(params[i].Name());
  return names;
}

class ParamNames : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParamNames, AreTheMarkersOutsideQuotes) {
  EXPECT_EQ(ParsedNames(GetParam().sql), GetParam().names);
}

// The statements whose parameters the server reads alike (SqlParameterCases.h).
class SharedParamNames : public ::testing::TestWithParam<sqlcases::ParameterCase> {};

TEST_P(SharedParamNames, AreTheOnesTheServerBinds) {
  EXPECT_EQ(ParsedNames(QString::fromUtf16(GetParam().sql)), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(Shared, SharedParamNames, ::testing::ValuesIn(sqlcases::ParameterCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// In InOrderOnce three markers give two names: :p_cod_empr matches :P_COD_EMPR regardless of case,
// and the first spelling and position are kept.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParamNames,
    ::testing::Values(
        ParseCase{"InOrderOnce",
                  "SELECT * FROM BI_EMPLE A WHERE A.COD_EMPR = :P_COD_EMPR\n AND A.COD_EMPL = "
                  ":P_COD_EMPL OR :p_cod_empr = 0",
                  {"P_COD_EMPR", "P_COD_EMPL"}},
        ParseCase{
            "QuotedTextIsNoMarker", "SELECT ':NO', \":TAMPOCO\" FROM T WHERE A = :SI", {"SI"}},
        ParseCase{"CastIsNoMarker", "SELECT A::text FROM T WHERE B = :PIN_RMT", {"PIN_RMT"}},
        ParseCase{"TimeLiteralInQuotes", "WHERE H = '10:15:00' AND D = :PDT_FECHA", {"PDT_FECHA"}},
        ParseCase{"CommentIsNoMarker", "SELECT 1 -- :NO\nFROM T WHERE X = :SI", {"SI"}},
        ParseCase{"LoneColon", "SELECT : FROM T", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Params, ReparsingKeepsValuesAndDeclaredParameters) {
  QObject owner;
  owner.setObjectName("QryEmpleado");
  TParams params(&owner);
  // Created before any parsing, which makes it a declared parameter: it must keep its 3 through
  // both parses. The first parse still orders the list by the text, so P_COD_EMPL comes ahead of
  // it at index 0.
  params.CreateParam(ftSmallint, "P_COD_EMPR").SetAsSmallInt(3);
  params.ParseSQL("SELECT * FROM T WHERE A = :P_COD_EMPL AND B = :P_COD_EMPR AND C = :P_X");
  ASSERT_EQ(params.Count(), 3);
  EXPECT_EQ(params[0].Name(), "P_COD_EMPL");
  EXPECT_EQ(params.ParamByName("p_cod_empr").AsInteger(), 3);
  params.ParamByName("P_X").SetAsString("x");
  // This text names one parameter, yet two remain: P_COD_EMPL from the text and the declared
  // P_COD_EMPR.
  params.ParseSQL("SELECT * FROM T WHERE A = :P_COD_EMPL");
  EXPECT_EQ(params.Count(), 2) << "P_X came from the text and went with it";
  EXPECT_NE(params.FindParam("P_COD_EMPR"), nullptr) << "declared by code";
  try {
    params.ParamByName("P_X");
    FAIL() << "no error";
  } catch (const rtl::EDatabaseError& e) {
    // The prefix is the object name of the owner passed to the constructor.
    EXPECT_EQ(e.Message(), "QryEmpleado: Parámetro 'P_X' no encontrado");
  }
}

TEST(Params, TypedWritesSetTheTypeAndTheWireValueFollowsIt) {
  TParams params;
  TParam& p = params.CreateParam(ftUnknown, "P");
  EXPECT_TRUE(p.IsNull());
  EXPECT_TRUE(rtl::VarIsNull(p.WireValue()));
  p.SetAsSmallInt(7);
  EXPECT_EQ(p.DataType(), ftSmallint);
  EXPECT_EQ(p.WireValue().typeId(), QMetaType::LongLong);
  // The value carries 10:00, but a date parameter holds only the day, so it must equal plain
  // 2026-12-22.
  p.SetAsDate(rtl::EncodeDateTime(2026, 12, 22, 10, 0, 0, 0));
  EXPECT_EQ(p.DataType(), ftDate);
  EXPECT_EQ(p.AsDateTime().Days(), rtl::EncodeDate(2026, 12, 22).Days());
  p.SetDataType(ftFloat);
  p.SetValue(QString("2.5"));
  EXPECT_EQ(p.WireValue().toDouble(), 2.5) << "declared float: text read as a number";
}

}  // namespace
