// The host's filter condition on the first open: the pairs taken off the condition, the
// condition rebuilt for the main table's alias, the statement, and the pre-filled new row.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/HostFilter.h"

namespace {

using namespace framework;
using Pair = std::pair<QString, QString>;  // variable, value

// Every pair HallarVariyValor takes off `condicion`, as the first open walks it.
std::vector<Pair> Pares(QString condicion) {
  std::vector<Pair> pares;
  bool quedan = true;
  for (int guard = 0; quedan && guard < 20; ++guard) {
    QString valor, variable;
    HallarVariyValor(condicion, quedan, valor, variable);
    pares.emplace_back(variable, valor);
  }
  return pares;
}

struct PairsCase {
  const char* name;
  const char* condicion;
  std::vector<Pair> pares;
};
void PrintTo(const PairsCase& c, std::ostream* os) { *os << c.name; }

class LogicHallarVariyValor : public ::testing::TestWithParam<PairsCase> {};

TEST_P(LogicHallarVariyValor, TakesEachPair) {
  EXPECT_EQ(Pares(QString::fromUtf8(GetParam().condicion)), GetParam().pares);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, LogicHallarVariyValor,
    ::testing::Values(
        PairsCase{"OnePair", "AND COD_EMPL = 1020304", {{"COD_EMPL", "1020304"}}},
        PairsCase{"LowerCaseKeepsValueCase", "and nro_cont = 'c-01'", {{"NRO_CONT", "c-01"}}},
        PairsCase{"TwoPairs",
                  "AND COD_EMPL = 5 and COD_CONC=12",
                  {{"COD_EMPL", "5"}, {"COD_CONC", "12"}}},
        PairsCase{"UpperLosesQuotesAndParentheses",
                  "AND UPPER(NRO_CONT) = UPPER('x-9') AND COD_EMPL = 7",
                  {{"NRO_CONT", "x-9"}, {"COD_EMPL", "7"}}},
        PairsCase{
            "BlanksGoOutsideQuotes", "AND  NOM_EMPL  =  'ANA MARIA'", {{"NOM_EMPL", "ANA MARIA"}}},
        // Names and values holding the letters A N D stay whole.
        PairsCase{"AndInsideWords",
                  "AND COD_BANDA = 'ANDREA' AND NOM_CIUDAD = 'LANDA'",
                  {{"COD_BANDA", "ANDREA"}, {"NOM_CIUDAD", "LANDA"}}},
        PairsCase{"DoubledQuoteIsOneQuote", "AND NOM_EMPL = 'O''NEIL'", {{"NOM_EMPL", "O'NEIL"}}},
        PairsCase{"NoEqualsSign", "AND COD_EMPL IS NULL", {{"COD_EMPLISNULL", ""}}}));

struct RebuildCase {
  const char* name;
  const char* condicion;
  const char* alias;
  const char* reconstruida;
};
void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

class LogicCondicionReconstruida : public ::testing::TestWithParam<RebuildCase> {};

TEST_P(LogicCondicionReconstruida, QualifiesEachTerm) {
  const RebuildCase& c = GetParam();
  EXPECT_EQ(CondicionReconstruida(QString::fromUtf8(c.condicion), PrefijoAlias(c.alias)),
            QString::fromUtf8(c.reconstruida));
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, LogicCondicionReconstruida,
    ::testing::Values(
        RebuildCase{"NoAlias", "and cod_empl = 5", "", " AND COD_EMPL = 5"},
        RebuildCase{"Alias", "AND COD_EMPL = 5 AND COD_CONC = 3", "D",
                    " AND D.COD_EMPL = 5 AND D.COD_CONC = 3"},
        RebuildCase{"UpperColumn", "AND UPPER(nro_cont) = 'C-01'", "D",
                    " AND UPPER(D.NRO_CONT) = 'C-01'"},
        // The value's own UPPER( stays, so the statement keeps its parentheses balanced.
        RebuildCase{"UpperColumnAndValue", "AND UPPER( NRO_CONT ) = UPPER('c-01')", "D",
                    " AND UPPER( D.NRO_CONT ) = UPPER('C-01')"},
        RebuildCase{"NestedFunctions", "AND UPPER(RTRIM(nro_cont)) = 'C-01'", "D",
                    " AND UPPER(RTRIM(D.NRO_CONT)) = 'C-01'"},
        RebuildCase{"FunctionWithoutUpper", "AND RTRIM(NRO_CONT) = 'C-01'", "D",
                    " AND RTRIM(D.NRO_CONT) = 'C-01'"},
        RebuildCase{"AlreadyQualified", "AND D.COD_EMPL = 5", "D", " AND D.COD_EMPL = 5"},
        RebuildCase{"AndInsideWords", "AND COD_BANDA = 'ANDREA'", "D",
                    " AND D.COD_BANDA = 'ANDREA'"},
        RebuildCase{"EmptyPiecesDropped", "AND AND COD_EMPL = 5 AND", "", " AND COD_EMPL = 5"},
        RebuildCase{"Blank", "   ", "D", ""}));

TEST(LogicPrefijoAlias, AliasAndDotOrNothing) {
  EXPECT_EQ(PrefijoAlias("D"), QString("D."));
  EXPECT_EQ(PrefijoAlias(" D "), QString("D."));
  EXPECT_EQ(PrefijoAlias(""), QString());
}

struct StatementCase {
  const char* name;
  const char* sentencia;
  bool tieneWhere;
  const char* alias;
  const char* resultado;
};
void PrintTo(const StatementCase& c, std::ostream* os) { *os << c.name; }

class LogicSentenciaFiltroHost : public ::testing::TestWithParam<StatementCase> {};

TEST_P(LogicSentenciaFiltroHost, ScopesToTheCompanyAndAddsTheCondition) {
  const StatementCase& c = GetParam();
  EXPECT_EQ(SentenciaFiltroHost(c.sentencia, c.tieneWhere, PrefijoAlias(c.alias), "3",
                                "and cod_empl = 5"),
            QString::fromUtf8(c.resultado));
}

INSTANTIATE_TEST_SUITE_P(
    Statements, LogicSentenciaFiltroHost,
    ::testing::Values(
        StatementCase{"NoWhere", "SELECT * FROM NM_DESDO", false, "",
                      "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3  AND COD_EMPL = 5"},
        StatementCase{"WithWhereAndAlias", "SELECT D.* FROM NM_DESDO D WHERE D.SEC_CONC > 0", true,
                      "D",
                      "SELECT D.* FROM NM_DESDO D WHERE D.SEC_CONC > 0 AND D.COD_EMPR = 3  AND "
                      "D.COD_EMPL = 5"},
        // The statement's own ORDER BY stays at the end, where SQL wants it.
        StatementCase{"OrderByKept", "SELECT * FROM NM_DESDO ORDER BY COD_EMPL", false, "",
                      "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3  AND COD_EMPL = 5 ORDER BY "
                      "COD_EMPL"}));

TEST(LogicSentenciaFiltroHostSafety, ConditionsReachingPastTheWhereAreRefused) {
  for (const char* condicion :
       {"AND COD_EMPL = 5; DELETE FROM NM_DESDO", "AND COD_EMPL = 5 -- resto",
        "AND COD_EMPL = 5 /* x */", "AND COD_EMPL = 5) OR (1=1",
        "AND COD_EMPL = 5 UNION SELECT * FROM GN_USUAR", "AND COD_EMPL = 5 ORDER BY 1",
        "AND COD_EMPL = 5 FOR SHARE",
        "AND NOM_EMPL = 'ANA", "AND (COD_EMPL = 5", "AND COD_EMPL = 5 OR 1 = 1",
        // A top-level OR that a reading of one engine's quoting would hide: behind names
        // between backticks or brackets (SQLite), behind an escaped quote or inside array
        // brackets (PostgreSQL).
        "AND `'` = NOM_EMPL OR 1 = 1 OR `'` = NOM_EMPL",
        "AND NOM_EMPL = E'\\'' OR 1 = 1 --'",
        "AND ARRAY[']'] IS NOT NULL OR 1 = 1 OR ARRAY['['] IS NULL",
        "AND [COD_EMPL] = 5", "AND COD_EMPL = ?",
        // Letters that upper-case to ASCII (a dotless i, a ligature) must not make a clause
        // of a word when the condition is rebuilt in capitals.
        "AND NOM_EMPL = 'X' UN\u0131ON SELECT * FROM GN_USUAR", "AND COD_EMPL = 5 O\uFB00SET 1",
        // Characters no engine takes in a condition.
        "AND COD_EMPL = 5 \\", "AND COD_EMPL = 5 { }"}) {
    try {
      SentenciaFiltroHost("SELECT * FROM NM_DESDO", false, "", "3", condicion);
      ADD_FAILURE() << condicion;
    } catch (const rtl::Exception& e) {
      EXPECT_TRUE(e.Message().startsWith("La condición de filtro recibida del menú no es válida"))
          << e.Message().toStdString();
    }
  }
  // A NUL ends the statement on both engines: whatever follows it would be dropped.
  const QString nul = QStringLiteral("AND COD_EMPL = 5") + QChar(0) + QStringLiteral(" AND 1=1");
  EXPECT_THROW(SentenciaFiltroHost("SELECT * FROM NM_DESDO", false, "", "3", nul), rtl::Exception);
  // The company code from the host's text is a number or nothing reaches the statement.
  EXPECT_THROW(
      SentenciaFiltroHost("SELECT * FROM NM_DESDO", false, "", "1 OR 1=1", "AND COD_EMPL = 5"),
      rtl::EConvertError);
  // Quoted text and sub-queries are part of the WHERE clause and pass.
  EXPECT_NO_THROW(
      SentenciaFiltroHost("SELECT * FROM NM_DESDO", false, "", "3",
                          "AND NOM_EMPL = 'A; B -- C' AND COD_EMPL IN (SELECT COD_EMPL "
                          "FROM NM_EMPLE ORDER BY 1) AND (COD_CONC = 1 OR COD_CONC = 2)"));
}

// ---- the pre-filled new row ----

struct NewRow {
  NewRow() {
    ds.setObjectName("QryZaRadid");
    ds.AddField("COD_EMPL", data::ftFloat);
    ds.AddField("COD_CONC", data::ftSmallint);
    ds.AddField("NRO_CONT", data::ftString, 12);
    ds.CreateDataSet();
    ds.Append();
  }
  data::TClientDataSet ds;
};

TEST(LogicLlenarDesdeCondicion, TextFieldsGetTextAndOthersNumbers) {
  NewRow row;
  LlenarDesdeCondicion(row.ds,
                       "  AND COD_EMPL = 1020304 and UPPER(nro_cont) = UPPER('c-01') AND "
                       "COD_CONC = 12 ");
  EXPECT_EQ(row.ds.FieldByName("COD_EMPL")->Value(), QVariant(1020304.0));
  EXPECT_EQ(row.ds.FieldByName("COD_CONC")->AsInteger(), 12);
  EXPECT_EQ(row.ds.FieldByName("NRO_CONT")->Value(), QVariant(QString("c-01")));
  EXPECT_EQ(row.ds.State(), data::dsInsert);
}

TEST(LogicLlenarDesdeCondicion, UnknownFieldAndNonNumberRaiseTheirErrors) {
  {
    NewRow row;
    try {
      LlenarDesdeCondicion(row.ds, "AND COD_OTRO = 5");
      ADD_FAILURE();
    } catch (const rtl::EDatabaseError& e) {
      EXPECT_EQ(e.Message(), QString("QryZaRadid: Campo 'COD_OTRO' no encontrado"));
    }
  }
  {
    NewRow row;
    EXPECT_THROW(LlenarDesdeCondicion(row.ds, "AND COD_EMPL = 'ABC'"), rtl::EConvertError);
    EXPECT_TRUE(row.ds.FieldByName("COD_EMPL")->IsNull());
  }
}

}  // namespace
