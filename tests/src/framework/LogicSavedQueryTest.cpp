/*
 * Checks how a saved query becomes the statement a window runs, and the pieces of the audit-date
 * filter. The conditions turn into a WHERE clause scoped to the company, the sort keys into an
 * ORDER BY, and both are spliced into the window's base query. Two tables of cases cover the
 * splice and the clause separately, and one further test runs the whole path on the same dataset.
 * The dataset matters because its field types decide how a value is written or whether it is
 * refused. The last test covers the accepted keys, the end of the date range, and parameter values
 * carried from one statement to the next.
 */
#include <gtest/gtest.h>

#include <QString>

#include "platform/data/Params.h"
#include "platform/data/SClientDataSet.h"
#include "platform/kit/KqbFile.h"
#include "platform/kit/QbeCriteria.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/FiltroConsultas.h"
#include "src/framework/FiltroFecha.h"
#include "tests/server/Printers.h"

namespace {

using namespace framework;

// The splice of a new clause into a base query, company 3.
struct SpliceCase {
  const char* name;
  QString base;
  QString alias;
  QString clause;
  // Empty keeps the sort of the base query, if it has one.
  QString order;
  QString expected;
};

void PrintTo(const SpliceCase& c, std::ostream* os) { *os << c.name; }

// Must stand before the table that copies it, because objects of one source file are initialised
// in the order of their definition.
const QString kNew = QStringLiteral("WHERE COD_EMPR = 3 AND NUM_CUOT>2");

// The splice looks for the company term at the top level of the WHERE, outside quotes and
// parentheses and not behind an OR. From that term to the end of the WHERE the text is replaced,
// which also removes the 1=0 that would keep the result empty. Without such a term the old
// conditions stay and the new clause follows with AND. They get parentheses if they hold an OR:
// AND binds tighter, so A OR B AND COD_EMPR = 3 would let rows of other companies through.
const SpliceCase kSplices[] = {
    {"no WHERE: base, clause, sort", "SELECT * FROM NM_DESDO", "", kNew, "ORDER BY COD_EMPL ASC",
     "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 AND NUM_CUOT>2 ORDER BY COD_EMPL ASC"},
    {"WHERE beginning with the company (blanks aside) is replaced",
     "SELECT * FROM NM_DESDO WHERE COD_EMPR =3", "", kNew, "",
     "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 AND NUM_CUOT>2"},
    {"the window's empty open is dropped", "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 AND 1=0", "",
     kNew, "", "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 AND NUM_CUOT>2"},
    {"conditions before the company stay",
     "SELECT * FROM NM_DESDO WHERE TIP_DESC = 'A' AND COD_EMPR = 3 AND 1=0", "", kNew, "",
     "SELECT * FROM NM_DESDO WHERE TIP_DESC = 'A' AND COD_EMPR = 3 AND NUM_CUOT>2"},
    {"alias-qualified company", "SELECT D.* FROM NM_DESDO D WHERE D.COD_EMPR = 3 AND 1=0", "D",
     "WHERE D.COD_EMPR = 3 AND D.NUM_CUOT>2", "",
     "SELECT D.* FROM NM_DESDO D WHERE D.COD_EMPR = 3 AND D.NUM_CUOT>2"},
    {"a WHERE without the company keeps its conditions",
     "SELECT * FROM NM_DESDO WHERE TIP_DESC = 'A'", "", kNew, "",
     "SELECT * FROM NM_DESDO WHERE TIP_DESC = 'A' AND COD_EMPR = 3 AND NUM_CUOT>2"},
    {"... as one term when they hold an OR",
     "SELECT * FROM NM_DESDO WHERE TIP_DESC = 'A' OR TIP_DESC = 'B'", "", kNew, "",
     "SELECT * FROM NM_DESDO WHERE (TIP_DESC = 'A' OR TIP_DESC = 'B') AND COD_EMPR = 3 AND "
     "NUM_CUOT>2"},
    {"a company after an OR is not continued",
     "SELECT * FROM NM_DESDO WHERE TIP_DESC = 'A' OR COD_EMPR = 3", "", kNew, "",
     "SELECT * FROM NM_DESDO WHERE (TIP_DESC = 'A' OR COD_EMPR = 3) AND COD_EMPR = 3 AND "
     "NUM_CUOT>2"},
    {"a company inside parentheses is not the scope",
     "SELECT * FROM NM_DESDO WHERE (COD_EMPR = 3 OR TIP_DESC = 'A')", "", kNew, "",
     "SELECT * FROM NM_DESDO WHERE (COD_EMPR = 3 OR TIP_DESC = 'A') AND COD_EMPR = 3 AND "
     "NUM_CUOT>2"},
    {"another company's number is not the scope", "SELECT * FROM NM_DESDO WHERE COD_EMPR = 31", "",
     kNew, "", "SELECT * FROM NM_DESDO WHERE COD_EMPR = 31 AND COD_EMPR = 3 AND NUM_CUOT>2"},
    {"the company inside a quoted text is not the scope",
     "SELECT * FROM NM_DESDO WHERE NOM_DESC = 'COD_EMPR = 3'", "", kNew, "",
     "SELECT * FROM NM_DESDO WHERE NOM_DESC = 'COD_EMPR = 3' AND COD_EMPR = 3 AND NUM_CUOT>2"},
    {"ORDER BY without WHERE: the clause goes before it",
     "SELECT * FROM NM_DESDO ORDER BY COD_EMPL", "", kNew, "",
     "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 AND NUM_CUOT>2 ORDER BY COD_EMPL"},
    {"a new sort replaces the base's", "SELECT * FROM NM_DESDO ORDER BY COD_EMPL", "", kNew,
     "ORDER BY FEC_PROC DESC",
     "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 AND NUM_CUOT>2 ORDER BY FEC_PROC DESC"},
    {"GROUP BY without WHERE: the clause goes before it",
     "SELECT COD_CONC, COUNT(*) FROM NM_DESDO GROUP BY COD_CONC", "", kNew, "",
     "SELECT COD_CONC, COUNT(*) FROM NM_DESDO WHERE COD_EMPR = 3 AND NUM_CUOT>2 GROUP BY COD_CONC"},
    {"the base's clauses after its WHERE stay",
     "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 AND 1=0 ORDER BY COD_EMPL LIMIT 100", "", kNew,
     "ORDER BY FEC_PROC DESC",
     "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 AND NUM_CUOT>2 ORDER BY FEC_PROC DESC LIMIT 100"},
    {"the audit-date clause with alias",
     "SELECT D.* FROM NM_DESDO D WHERE D.COD_EMPR = 3 AND 1=0", "D", ClausulaFiltroFecha("D"),
     OrdenFiltroFecha("D"),
     "SELECT D.* FROM NM_DESDO D WHERE D.COD_EMPR = :P_COD_EMPR AND D.ACT_HORA >= "
     ":PDT_ACT_HORA_INIC AND D.ACT_HORA < :PDT_ACT_HORA_FINA ORDER BY D.ACT_HORA"},
    {"the audit-date clause without alias, after the base's own conditions",
     "SELECT * FROM NM_DESDO WHERE TIP_DESC = :PST_TIP_DESC AND COD_EMPR = 3 AND 1=0", "",
     ClausulaFiltroFecha(""), OrdenFiltroFecha(""),
     "SELECT * FROM NM_DESDO WHERE TIP_DESC = :PST_TIP_DESC AND COD_EMPR = :P_COD_EMPR AND "
     "ACT_HORA >= :PDT_ACT_HORA_INIC AND ACT_HORA < :PDT_ACT_HORA_FINA ORDER BY ACT_HORA"},
};

class Splice : public ::testing::TestWithParam<SpliceCase> {};

TEST_P(Splice, PutsTheNewClauseInTheBaseQuery) {
  const SpliceCase& c = GetParam();
  // The "3" locates the old scope in the base. The new scope comes from the clause itself, which
  // is why the audit-date cases end with :P_COD_EMPR where the base had the number.
  EXPECT_EQ(EmpalmarConsulta(c.base, "3", c.alias, c.clause, c.order), c.expected);
}

INSTANTIATE_TEST_SUITE_P(SavedQuery, Splice, ::testing::ValuesIn(kSplices));

// A saved query's WHERE clause and sort over the main dataset's fields, company 3.
struct ClauseCase {
  const char* name;
  // A list of field and value rather than a map: a field may appear twice, and the order shows in
  // the clause.
  QList<QPair<QString, QString>> conditions;
  QString alias;
  QString clause;
  QString error;  // the start of a refusal instead
};

void PrintTo(const ClauseCase& c, std::ostream* os) { *os << c.name; }

// The value's form and the field's type choose the term. Text is quoted with inner quotes doubled,
// so O'NEIL becomes 'O''NEIL', and a % turns the equals sign into like. A number goes in bare, so
// it has to be one: 12 passes, DOCE is refused. A leading comparison follows the field name
// directly. EXPR drops the field name and leaves the rest as the term: COD_EMPL with "EXPRCOD_CONC
// IN (1,2)" gives COD_CONC IN (1,2). A date that still holds mask letters, such as "2012/yy/",
// adds nothing.
const ClauseCase kClauses[] = {
    {"no line: the company alone", {}, "", "WHERE COD_EMPR = 3"},
    {"no line with alias", {}, "D", "WHERE D.COD_EMPR = 3"},
    {"a date mask contributes nothing",
     {{"FEC_INIC", "yyyy/mm/dd"}, {"FEC_INIC", "dd/mm/yy"}, {"FEC_PROC", "2012/yy/"}},
     "",
     "WHERE COD_EMPR = 3"},
    {"an empty value contributes nothing", {{"NOM_EMPL", ""}}, "", "WHERE COD_EMPR = 3"},
    {"comparison", {{"COD_EMPL", ">100"}}, "", "WHERE COD_EMPR = 3 AND COD_EMPL>100"},
    {"text and pattern",
     {{"NOM_EMPL", "JUAN%"}, {"APE_EMPL", "O'NEIL"}},
     "",
     "WHERE COD_EMPR = 3 AND NOM_EMPL like 'JUAN%' and APE_EMPL='O''NEIL'"},
    {"date and date between",
     {{"FEC_INIC", "2012/01/31"}, {"FEC_PROC", "BETWEEN '2012-01-01' AND '2012-01-31'"}},
     "",
     "WHERE COD_EMPR = 3 AND FEC_INIC='2012/01/31' and FEC_PROC BETWEEN '2012-01-01' AND "
     "'2012-01-31'"},
    {"expression", {{"COD_EMPL", "EXPRCOD_CONC IN (1,2)"}}, "",
     "WHERE COD_EMPR = 3 AND COD_CONC IN (1,2)"},
    {"number", {{"NUM_CUOT", "12"}}, "", "WHERE COD_EMPR = 3 AND NUM_CUOT=12"},
    {"the main alias is dropped for texts only",
     {{"D.NOM_EMPL", "JUAN"}, {"D.COD_EMPL", ">5"}, {"E.NOM_EMPL", "ANA"}},
     "D",
     "WHERE D.COD_EMPR = 3 AND NOM_EMPL='JUAN' and D.COD_EMPL>5 and E.NOM_EMPL='ANA'"},
    {"a field the window does not have", {{"COD_XXXX", "1"}}, "", "", "QryPrueba: Campo 'COD_XXXX' no encontrado"},
    {"a name that is not one", {{"COD_EMPL)OR(1", "1"}}, "", "", "QryPrueba: Campo "},
    {"a calculated field", {{"DtfNombre", "JUAN"}}, "", "", "El campo DTFNOMBRE no es una columna"},
    {"a number that is none", {{"NUM_CUOT", "DOCE"}}, "", "",
     "El valor \"DOCE\" del campo NUM_CUOT no es válido: se espera un número."},
    {"SQL after a comparison", {{"COD_EMPL", ">1 OR 1=1"}}, "", "", "El valor \">1 OR 1=1\""},
};

class Clause : public ::testing::TestWithParam<ClauseCase> {
 protected:
  void SetUp() override {
    // The name appears at the start of the unknown-field message, which the refusal cases compare.
    ds_.setObjectName("QryPrueba");
    ds_.AddField("COD_EMPR", data::ftSmallint);
    ds_.AddField("COD_EMPL", data::ftFloat);
    ds_.AddField("NOM_EMPL", data::ftString, 40);
    // A second text type, to show that fixed-length text is quoted like ftString.
    ds_.AddField("APE_EMPL", data::ftFixedChar, 40);
    ds_.AddField("NUM_CUOT", data::ftFloat);
    ds_.AddField("FEC_INIC", data::ftDate);
    ds_.AddField("FEC_PROC", data::ftDateTime);
    // The dataset has this field but the server has no such column, so a lookup by name alone
    // would let it into the SQL.
    ds_.AddField("DtfNombre", data::ftString, 40, data::fkCalculated);
  }
  data::SClientDataSet ds_;
};

TEST_P(Clause, IsTheCompanyAndEveryConditionInFileOrder) {
  const ClauseCase& c = GetParam();
  try {
    EXPECT_EQ(ClausulaConsultaGuardada({c.conditions, {}}, c.alias, "3", ds_), c.clause);
    // Reached when nothing was thrown, so a case that expects a refusal fails here.
    EXPECT_TRUE(c.error.isEmpty());
  } catch (const rtl::Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(c.error)) << e.Message().toStdString();
    // Needed beside the check above: every message starts with an empty string, so an unexpected
    // refusal would otherwise pass.
    EXPECT_FALSE(c.error.isEmpty()) << e.Message().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(SavedQuery, Clause, ::testing::ValuesIn(kClauses));

// Uses the fixture for its fields alone. As a TEST_F it has no parameter, so GetParam() must not
// be called here.
TEST_F(Clause, TheSortIsEveryKeyInOrderOverTheWindowsFields) {
  const kit::KqbQuery consulta{{}, {kit::QbeSortKeyFor("COD_EMPL", "ASC"),
                                    kit::QbeSortKeyFor("FEC_INIC", "DESC NULLS LAST")}};
  EXPECT_EQ(OrdenConsultaGuardada(consulta, ds_), "ORDER BY COD_EMPL ASC,FEC_INIC DESC NULLS LAST");
  // No keys give no ORDER BY at all, which the splice takes as leaving the base's sort alone.
  EXPECT_EQ(OrdenConsultaGuardada({}, ds_), "");
  // Sort names are looked up in the dataset as well, so a key for a field the window lacks stops
  // the query before it is built.
  EXPECT_THROW(OrdenConsultaGuardada({{}, {{"COD_XXXX", false}}}, ds_), rtl::EDatabaseError);
  // The whole statement, as the filter menu runs it.
  EXPECT_EQ(SentenciaConsultaGuardada("SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 AND 1=0",
                                      {{{"COD_EMPL", ">100"}, {"NOM_EMPL", "JUAN"}}, consulta.order},
                                      "", "3", ds_),
            "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 AND COD_EMPL>100 and NOM_EMPL='JUAN' "
            "ORDER BY COD_EMPL ASC,FEC_INIC DESC NULLS LAST");
  // The company code is converted to a number before it goes into the text, so anything else
  // raises the conversion error.
  EXPECT_THROW(SentenciaConsultaGuardada("SELECT * FROM NM_DESDO", {}, "", "3 OR 1=1", ds_),
               rtl::EConvertError);
}

TEST(AuditDate, KeysRangeAndSavedParameters) {
  // Besides digits and the separator, the control characters must pass, or keys such as backspace,
  // tab and enter would stop working in the date box.
  for (QChar c : QStringLiteral("0123456789/\b\t\r\a")) EXPECT_TRUE(TeclaFechaAceptada(c, u'/'));
  for (QChar c : QStringLiteral("a-. x")) EXPECT_FALSE(TeclaFechaAceptada(c, u'/')) << int(c.unicode());
  // The separator is the one passed in: the dash refused above with '/' is accepted here.
  EXPECT_TRUE(TeclaFechaAceptada(u'-', u'-'));

  const rtl::TDateTime enero31 = rtl::EncodeDate(2026, 1, 31);
  // The end is the day after the last one chosen, whatever its time of day: 31 January plus 0.75
  // (18:00) gives 1 February. The clause compares ACT_HORA with "<", so the whole of the 31st is
  // included.
  EXPECT_EQ(FinRangoAuditoria(enero31, enero31 + 0.75).Days(), rtl::EncodeDate(2026, 2, 1).Days());
  try {
    // A start one day after the end is refused rather than swapped.
    FinRangoAuditoria(enero31 + 1, enero31);
    FAIL() << "no refusal";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8(kFechasInconsistentes));
  }

  data::TParams antes;
  antes.CreateParam(data::ftString, "PST_TIP_DESC").SetAsString("A");
  antes.CreateParam(data::ftSmallint, "PSM_COD_CONC").SetAsSmallInt(7);
  antes.CreateParam(data::ftDateTime, "PDT_FEC_PROC").SetAsDateTime(enero31);
  // Not named in the later statement, so restoring has to skip a saved value that has no place to
  // go.
  antes.CreateParam(data::ftInteger, "PIN_OTRO").SetAsInteger(9);
  // Saved before the new statement is parsed, because its parameters start without values.
  const auto guardados = GuardarParametros(antes);
  data::TParams despues;
  // The first name is in lower case to show that parameters are matched regardless of case.
  // P_COD_EMPR was never saved and must stay null, ready for the caller to fill.
  despues.ParseSQL("SELECT * FROM T WHERE A = :pst_tip_desc AND B = :PSM_COD_CONC AND C = "
                   ":PDT_FEC_PROC AND D = :P_COD_EMPR");
  RestaurarParametros(despues, guardados);
  EXPECT_EQ(despues.ParamByName("PST_TIP_DESC").AsString(), "A");
  EXPECT_EQ(despues.ParamByName("PSM_COD_CONC").AsInteger(), 7);
  // The type has to return with the value, since the SQL text says nothing about it.
  EXPECT_EQ(despues.ParamByName("PSM_COD_CONC").DataType(), data::ftSmallint);
  EXPECT_EQ(despues.ParamByName("PDT_FEC_PROC").AsDateTime().Days(), enero31.Days());
  EXPECT_EQ(despues.ParamByName("PDT_FEC_PROC").DataType(), data::ftDateTime);
  EXPECT_TRUE(despues.ParamByName("P_COD_EMPR").IsNull());
  // A date and time is restored as a double, the day count with the time as its fraction; a blob
  // gets Qt's UnknownType.
  EXPECT_EQ(TipoRestauracion(data::ftDateTime), QMetaType::Double);
  EXPECT_EQ(TipoRestauracion(data::ftBlob), QMetaType::UnknownType);
}

}  // namespace
