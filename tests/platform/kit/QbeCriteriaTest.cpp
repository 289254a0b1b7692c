/*
 * Follows a search from the text typed in a dialog, or the value stored in a saved query, to the
 * SQL that is run. QbeCriterionFor gives the value to store and its condition, QbeExtraText joins
 * conditions and sort keys, and KqueryStatement works that text and the company condition into the
 * statement. KqbCondition rebuilds a condition from a stored value, while MainTableAlias and
 * HasWhereClause read from a statement what such calls need to know. Nearly everything is a table
 * of rows run by one parameterised body. Results are compared as whole strings, so blanks and
 * letter case count, and a refusal arrives as an exception.
 */
#include <gtest/gtest.h>

#include <QString>
#include <optional>

#include "platform/kit/QbeCriteria.h"
#include "platform/rtl/Exceptions.h"
#include "tests/server/Printers.h"

namespace {

using namespace kit;
using data::TFieldType;

// It has no WHERE of its own, so the tests that use it pass false for that argument.
const QString kBase = QStringLiteral("SELECT * FROM NM_DESDO");

// One criterion typed in the dialog, what it stores and the statement Kquery runs for it
// (base statement, company 3, no statement WHERE of its own).
struct CriterionCase {
  const char* name;
  // The field gives the type, which selects the rule, and the label shown in most refusals, such
  // as "Concepto". The refusal of a BETWEEN names COD_EMPL instead.
  QbeField field;
  QString column;  // as written; empty: the field name
  QString typed;
  QbeOptions options;
  // A plain text is stored as typed, O'BRIEN with its single quote, and is quoted only in the
  // condition. Comparisons and BETWEEN are stored with their literals already quoted: >M becomes
  // >'M'.
  QString value;      // stored in the saved query
  QString statement;  // what Kquery runs; empty: no condition (the company condition alone)
  QString error;      // a refusal instead; nothing runs
};

void PrintTo(const CriterionCase& c, std::ostream* os) { *os << c.name; }

// One field for each kind of rule: text, number with decimals, whole number, date and yes/no.
const QbeField kNombre{"NOM_EMPL", "Nombre", data::ftString};
const QbeField kCodEmpl{"COD_EMPL", "Identificación", data::ftFloat};
// A whole-number type, so 1.5 is refused here while COD_EMPL, a float, accepts +12,5 and stores
// 12.5.
const QbeField kCodConc{"COD_CONC", "Concepto", data::ftSmallint};
const QbeField kFecProc{"FEC_PROC", "Fecha Proceso", data::ftDateTime};
const QbeField kActivo{"IND_ACTI", "Activo", data::ftBoolean};
// With no date format set, dates are read year first and the untouched mask is yyyy/mm/dd.
const QbeOptions kPlain{};
const QbeOptions kUpper{{}, true};
// The format changes only how a typed date and its mask are read. 31/01/2012 is still stored as
// 2012-01-31, the same as 2012/01/31 under kPlain.
const QbeOptions kDayFirst{"dd/MM/yyyy", false};

// The statement expected for company 3. Scoped("COD_EMPL=12.5") gives SELECT * FROM NM_DESDO WHERE
// COD_EMPR = 3 AND COD_EMPL=12.5, and an empty condition leaves out the AND as well.
QString Scoped(const QString& condition) {
  return kBase + QStringLiteral(" WHERE COD_EMPR = 3") +
         (condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition);
}

// These rows call Scoped, which reads kBase, and copy the fields above. Objects at this level are
// initialised from top to bottom, so the table has to stay below them. An equality on a text drops
// the alias, whereas like and BETWEEN keep it. An expression with an OR at its top level gets
// parentheses: AND binds tighter, so COD_EMPR = 3 AND COD_CONC = 1 OR 1=1 would return the rows of
// every company.
const CriterionCase kCriteria[] = {
    {"empty field gives nothing", kNombre, {}, "   ", kPlain, "", Scoped("")},
    {"untouched date mask gives nothing", kFecProc, {}, "yyyy/mm/dd", kPlain, "", Scoped("")},
    {"mask of the date format gives nothing",
     kFecProc,
     {},
     "dd/mm/yyyy",
     kDayFirst,
     "",
     Scoped("")},
    {"text literal", kNombre, {}, " JUAN ", kPlain, "JUAN", Scoped("NOM_EMPL='JUAN'")},
    {"quote inside a text literal is doubled",
     kNombre,
     {},
     "O'BRIEN' OR '1'='1",
     kPlain,
     "O'BRIEN' OR '1'='1",
     Scoped("NOM_EMPL='O''BRIEN'' OR ''1''=''1'")},
    {"text literal drops the alias", kNombre, "D.NOM_EMPL", "JUAN", kPlain, "JUAN",
     Scoped("NOM_EMPL='JUAN'")},
    {"upper-case setting upper-cases texts",
     kNombre,
     {},
     "juan",
     kUpper,
     "JUAN",
     Scoped("NOM_EMPL='JUAN'")},
    {"pattern", kNombre, "D.NOM_EMPL", "JUAN%", kPlain, "JUAN%", Scoped("D.NOM_EMPL like 'JUAN%'")},
    {"quote inside a pattern is doubled",
     kNombre,
     {},
     "D'A%",
     kPlain,
     "D'A%",
     Scoped("NOM_EMPL like 'D''A%'")},
    {"number", kCodEmpl, {}, "71234567", kPlain, "71234567", Scoped("COD_EMPL=71234567")},
    {"decimal comma becomes a point",
     kCodEmpl,
     {},
     "+12,5",
     kPlain,
     "12.5",
     Scoped("COD_EMPL=12.5")},
    {"non-number in a number field",
     kCodConc,
     {},
     "1 OR 1=1",
     kPlain,
     "",
     "",
     "El valor '1 OR 1=1' no es un número válido para el campo Concepto."},
    {"decimals in an integer field",
     kCodConc,
     {},
     "1.5",
     kPlain,
     "",
     "",
     "El valor '1.5' no es un número válido para el campo Concepto."},
    {"yes in a yes/no field", kActivo, {}, "s", kPlain, "TRUE", Scoped("IND_ACTI=TRUE")},
    {"no in a yes/no field", kActivo, {}, "No", kPlain, "FALSE", Scoped("IND_ACTI=FALSE")},
    {"yes/no comparison", kActivo, {}, "<>1", kPlain, "<>TRUE", Scoped("IND_ACTI<>TRUE")},
    {"other text in a yes/no field",
     kActivo,
     {},
     "2",
     kPlain,
     "",
     "",
     "El valor '2' no es válido para el campo Activo: escriba S o N."},
    {"comparison with a number", kCodEmpl, {}, ">100", kPlain, ">100", Scoped("COD_EMPL>100")},
    {"two-character operator", kCodConc, {}, "<= 105", kPlain, "<=105", Scoped("COD_CONC<=105")},
    {"comparison with a non-number",
     kCodConc,
     {},
     ">1;DELETE FROM NM_DESDO",
     kPlain,
     "",
     "",
     "El valor '1;DELETE FROM NM_DESDO' no es un número válido para el campo Concepto."},
    {"comparison without a value",
     kNombre,
     {},
     "<>",
     kPlain,
     "",
     "",
     "Falta el valor a comparar en el campo Nombre."},
    {"comparison with a text is quoted", kNombre, {}, ">M", kPlain, ">'M'", Scoped("NOM_EMPL>'M'")},
    {"comparison with a quoted text keeps one literal",
     kNombre,
     {},
     "<>'O''B'",
     kPlain,
     "<>'O''B'",
     Scoped("NOM_EMPL<>'O''B'")},
    {"date in the mask's order",
     kFecProc,
     {},
     "2012/01/31",
     kPlain,
     "2012-01-31",
     Scoped("FEC_PROC='2012-01-31'")},
    {"date in the date format's order",
     kFecProc,
     {},
     "31/01/2012",
     kDayFirst,
     "2012-01-31",
     Scoped("FEC_PROC='2012-01-31'")},
    {"date that does not exist",
     kFecProc,
     {},
     "2012/02/30",
     kPlain,
     "",
     "",
     "El valor '2012/02/30' no es una fecha válida para el campo Fecha Proceso (yyyy/mm/dd)."},
    {"text in a date field",
     kFecProc,
     {},
     "ayer",
     kPlain,
     "",
     "",
     "El valor 'ayer' no es una fecha válida para el campo Fecha Proceso (yyyy/mm/dd)."},
    {"comparison with a date",
     kFecProc,
     {},
     ">=2012/01/01",
     kPlain,
     ">='2012-01-01'",
     Scoped("FEC_PROC>='2012-01-01'")},
    {"dates between", kFecProc, "D.FEC_PROC", "between 2012/01/01 and 2012/1/31", kPlain,
     "BETWEEN '2012-01-01' AND '2012-01-31'",
     Scoped("D.FEC_PROC BETWEEN '2012-01-01' AND '2012-01-31'")},
    {"numbers between",
     kCodEmpl,
     {},
     "BETWEEN 1 AND 5",
     kPlain,
     "BETWEEN 1 AND 5",
     Scoped("COD_EMPL BETWEEN 1 AND 5")},
    {"SQL after a between is refused",
     kCodEmpl,
     {},
     "BETWEEN 1 AND 5 OR 1=1",
     kPlain,
     "",
     "",
     "El valor \"BETWEEN 1 AND 5 OR 1=1\" del campo COD_EMPL no es válido: se espera BETWEEN "
     "valor AND valor, cada valor como literal (se espera un número)."},
    {"an OR in an expression cannot widen the company",
     kCodConc,
     {},
     "EXPRCOD_CONC = 1 OR 1=1",
     kPlain,
     "EXPRCOD_CONC = 1 OR 1=1",
     Scoped("(COD_CONC = 1 OR 1=1)")},
    {"expression",
     kCodConc,
     {},
     "EXPRCOD_CONC IN (101,102)",
     kPlain,
     "EXPRCOD_CONC IN (101,102)",
     Scoped("COD_CONC IN (101,102)")},
    {"EXPR not at the start",
     kNombre,
     {},
     "MEXPRESS",
     kPlain,
     "",
     "",
     "El valor del campo Nombre contiene EXPR: una expresión se escribe con EXPR al comienzo."},
};

class Criterion : public ::testing::TestWithParam<CriterionCase> {};

TEST_P(Criterion, StoresItsValueAndKqueryRunsItsCondition) {
  const CriterionCase& c = GetParam();
  const QString column = c.column.isEmpty() ? c.field.name : c.column;
  // Stays empty when the text is refused, which is how the checks below know that there is nothing
  // more to compare.
  std::optional<QbeCriterion> criterion;
  QString error;
  try {
    // Only a conversion error counts as a refusal; any other exception escapes and fails the case.
    criterion = QbeCriterionFor(c.field, column, c.typed, c.options);
  } catch (const rtl::EConvertError& e) {
    error = e.Message();
  }
  // Compared for every row, so an unexpected refusal shows its message and a missing one shows up
  // as an empty text.
  EXPECT_EQ(error, c.error);
  if (!criterion) return;
  EXPECT_EQ(criterion->value, c.value);
  // An empty condition means no condition, so it becomes an empty list and not a list holding one
  // empty string.
  const QStringList conditions =
      criterion->condition.isEmpty() ? QStringList() : QStringList{criterion->condition};
  // The final true makes the extra text begin with AND, because the company condition has already
  // opened the WHERE.
  EXPECT_EQ(KqueryStatement(kBase, "3", {}, false, QbeExtraText(conditions, {}, true)),
            c.statement);
}

// No name generator is given, so gtest numbers these cases and PrintTo supplies the readable name.
// Row names here may therefore hold any characters.
INSTANTIATE_TEST_SUITE_P(Qbe, Criterion, ::testing::ValuesIn(kCriteria));

// What Kquery runs for a statement, a company and an extra text.
struct KqueryCase {
  const char* name;
  QString statement;
  // A text that must hold a number; blanks around it are ignored, so " 3 " works as 3. Both "" and
  // "0" add no company condition.
  QString company;
  QString alias;
  // Tells whether the company condition is joined with AND or has to open a WHERE. The caller
  // states it; for these rows it comes from the table and not from HasWhereClause.
  bool hasWhere;
  // Brings its own leading word, which has to fit what comes before it. For company 0 on a
  // statement without WHERE the row passes " WHERE 1=0", and elsewhere " AND 1=0".
  QString extra;
  QString expected;
};

void PrintTo(const KqueryCase& c, std::ostream* os) { *os << c.name; }

// The new conditions go before the first clause that may follow a WHERE, such as GROUP BY, LIMIT,
// FOR UPDATE or UNION, and words inside quotes or comments are not taken for clauses. A sort in
// the extra text replaces the statement's own but keeps its LIMIT: ORDER BY COD_EMPL LIMIT 100
// becomes ORDER BY FEC_PROC DESC LIMIT 100. A top-level OR already in the statement is put in
// parentheses, so that the company condition applies to both of its sides.
const KqueryCase kKqueries[] = {
    {"company scope and an empty result", kBase, "3", "", false, " AND 1=0",
     "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 AND 1=0"},
    {"empty text runs it for the company alone", kBase, "3", "", false, "",
     "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3"},
    {"company 0 adds no condition", kBase, "0", "", false, " WHERE 1=0",
     "SELECT * FROM NM_DESDO WHERE 1=0"},
    {"no company adds no condition", "SELECT COD_CONC, NOM_CONC FROM NM_CONCE WHERE COD_EMPR = 3",
     "", "", true, " AND 1=0",
     "SELECT COD_CONC, NOM_CONC FROM NM_CONCE WHERE COD_EMPR = 3 AND 1=0"},
    {"company after the statement's own conditions", "SELECT * FROM NM_DESDO WHERE TIP_DESC = 'A'",
     " 3 ", "", true, " AND NUM_CUOT>2",
     "SELECT * FROM NM_DESDO WHERE TIP_DESC = 'A' AND COD_EMPR = 3 AND NUM_CUOT>2"},
    {"alias qualifies the company", "SELECT D.* FROM NM_DESDO D", "3", "D", false, " AND 1=0",
     "SELECT D.* FROM NM_DESDO D WHERE D.COD_EMPR = 3 AND 1=0"},
    {"conditions go before the statement's ORDER BY", "SELECT * FROM NM_DESDO ORDER BY COD_EMPL",
     "3", "", false, " AND 1=0",
     "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 AND 1=0 ORDER BY COD_EMPL"},
    {"a sort of the search replaces the statement's", "SELECT * FROM NM_DESDO ORDER BY COD_EMPL",
     "3", "", false, " AND SEC_CONC=1 ORDER BY FEC_PROC DESC",
     "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 AND SEC_CONC=1 ORDER BY FEC_PROC DESC"},
    {"conditions go before GROUP BY",
     "SELECT COD_CONC, COUNT(*) FROM NM_DESDO GROUP BY COD_CONC ORDER BY COD_CONC", "2", "", false,
     " AND NUM_CUOT>1",
     "SELECT COD_CONC, COUNT(*) FROM NM_DESDO WHERE COD_EMPR = 2 AND NUM_CUOT>1 GROUP BY COD_CONC "
     "ORDER BY COD_CONC"},
    {"ORDER BY inside a quoted text is no clause", "SELECT 'ORDER BY' AS X FROM NM_DESDO", "1", "",
     false, "", "SELECT 'ORDER BY' AS X FROM NM_DESDO WHERE COD_EMPR = 1"},
    {"ORDER BY after an escaped quote", "SELECT * FROM NM_DESDO WHERE A = E'\\'' ORDER BY COD_EMPL",
     "3", "", true, "", "SELECT * FROM NM_DESDO WHERE A = E'\\'' AND COD_EMPR = 3 ORDER BY COD_EMPL"},
    {"ORDER BY with a comment between its words", "SELECT * FROM NM_DESDO ORDER /* x */ BY COD_EMPL",
     "3", "", false, "", "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 ORDER /* x */ BY COD_EMPL"},
    {"a line comment at the end does not swallow the scope", "SELECT * FROM NM_DESDO -- todos", "3",
     "", false, " AND 1=0", "SELECT * FROM NM_DESDO -- todos\n WHERE COD_EMPR = 3 AND 1=0"},
    {"conditions go before LIMIT", "SELECT * FROM NM_DESDO LIMIT 100", "3", "", false, " AND 1=0",
     "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 AND 1=0 LIMIT 100"},
    {"a sort goes before LIMIT and OFFSET", "SELECT * FROM NM_DESDO D LIMIT 10 OFFSET 5", "3", "D",
     false, " ORDER BY COD_EMPL ASC",
     "SELECT * FROM NM_DESDO D WHERE D.COD_EMPR = 3 ORDER BY COD_EMPL ASC LIMIT 10 OFFSET 5"},
    {"a sort replaces the statement's and keeps its LIMIT",
     "SELECT * FROM NM_DESDO ORDER BY COD_EMPL LIMIT 100", "3", "", false,
     " AND SEC_CONC=1 ORDER BY FEC_PROC DESC",
     "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 AND SEC_CONC=1 ORDER BY FEC_PROC DESC LIMIT 100"},
    {"conditions go before FOR UPDATE", "SELECT * FROM NM_DESDO WHERE TIP_DESC = 'A' FOR UPDATE", "3",
     "", true, "", "SELECT * FROM NM_DESDO WHERE TIP_DESC = 'A' AND COD_EMPR = 3 FOR UPDATE"},
    {"conditions go before FETCH", "SELECT * FROM NM_DESDO FETCH FIRST 5 ROWS ONLY", "3", "", false,
     "", "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 FETCH FIRST 5 ROWS ONLY"},
    {"the first query of a UNION is scoped before the UNION",
     "SELECT COD_EMPL FROM NM_DESDO UNION SELECT COD_EMPL FROM NM_DESDO", "3", "", false, " AND 1=0",
     "SELECT COD_EMPL FROM NM_DESDO WHERE COD_EMPR = 3 AND 1=0 UNION SELECT COD_EMPL FROM NM_DESDO"},
    {"a top-level OR is one term before the company",
     "SELECT * FROM NM_DESDO WHERE TIP_DESC = 'A' OR TIP_DESC = 'B'", "3", "", true, " AND 1=0",
     "SELECT * FROM NM_DESDO WHERE (TIP_DESC = 'A' OR TIP_DESC = 'B') AND COD_EMPR = 3 AND 1=0"},
    {"an OR inside parentheses stays as it is",
     "SELECT * FROM NM_DESDO WHERE (TIP_DESC = 'A' OR TIP_DESC = 'B')", "3", "", true, "",
     "SELECT * FROM NM_DESDO WHERE (TIP_DESC = 'A' OR TIP_DESC = 'B') AND COD_EMPR = 3"},
    {"an OR before a line comment is closed after the comment's line",
     "SELECT * FROM NM_DESDO WHERE A = 1 OR B = 2 -- x", "3", "", true, "",
     "SELECT * FROM NM_DESDO WHERE (A = 1 OR B = 2 -- x\n) AND COD_EMPR = 3"},
};

class Kquery : public ::testing::TestWithParam<KqueryCase> {};

TEST_P(Kquery, ScopesTheStatementAndAppendsTheText) {
  const KqueryCase& c = GetParam();
  EXPECT_EQ(KqueryStatement(c.statement, c.company, c.alias, c.hasWhere, c.extra), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Qbe, Kquery, ::testing::ValuesIn(kKqueries));

// The company is written into the statement as a bare number, without quotes, so a text such as "3
// OR 1=1" has to be refused before the statement is built.
TEST(KqueryCompany, ACompanyThatIsNoNumberNeverReachesTheStatement) {
  try {
    KqueryStatement(kBase, "3 OR 1=1", {}, false, {});
    // Reached only when nothing was thrown. By default FAIL returns from the test rather than
    // throwing, so the handler below does not hide it.
    FAIL() << "no refusal";
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), "El código de empresa '3 OR 1=1' no es un número.");
  }
}

// The main table's alias, and whether a statement has a WHERE clause of its own.
struct StatementCase {
  const char* name;
  QString statement;
  // Given back in capitals, so "nm_desdo d" yields "D"; empty when the table has no alias.
  QString alias;  // of NM_DESDO
  // Counts only a WHERE of the first query at its top level, not one in a sub-query, in a name or
  // text between quotes, in a comment or after a UNION.
  bool hasWhere;
};

void PrintTo(const StatementCase& c, std::ostream* os) { *os << c.name; }

// Many rows put a clause word right after the table name. Were LIMIT taken for an alias, the
// company condition would become LIMIT.COD_EMPR = 3. The UNION row has to answer false because its
// first query has no WHERE yet, and a condition joined there with AND would not be valid SQL.
const StatementCase kStatements[] = {
    {"plain table", "SELECT * FROM NM_DESDO", "", false},
    {"alias and a condition", "select d.* from nm_desdo d where d.cod_empr = 3", "D", true},
    {"second table of the list", "SELECT * FROM NM_CONCE C, NM_DESDO AS D WHERE C.X = D.X", "D",
     true},
    {"alias before ORDER BY without WHERE", "SELECT * FROM NM_DESDO D ORDER BY COD_EMPL", "D",
     false},
    {"join without alias", "SELECT * FROM NM_DESDO INNER JOIN NM_CONCE C ON C.X = NM_DESDO.X", "",
     false},
    {"WHERE inside a sub-query only", "SELECT * FROM (SELECT * FROM NM_DESDO WHERE COD_EMPR = 1) X",
     "", false},
    {"WHERE inside quotes and comments", "SELECT 'WHERE' FROM NM_DESDO -- WHERE\n/* WHERE */", "",
     false},
    {"WHERE inside a backtick name", "SELECT `WHERE` FROM NM_DESDO", "", false},
    {"qualified table", "SELECT * FROM ZENTIA.NM_DESDO Z WHERE Z.COD_EMPR = 1", "Z", true},
    {"WHERE on a later line", "SELECT *\nFROM NM_DESDO T\nWHERE T.COD_EMPR = 1", "T", true},
    {"LIMIT is no alias", "SELECT * FROM NM_DESDO LIMIT 100", "", false},
    {"alias before LIMIT", "SELECT * FROM NM_DESDO D LIMIT 100", "D", false},
    {"OFFSET is no alias", "SELECT * FROM NM_DESDO OFFSET 5", "", false},
    {"FETCH is no alias", "SELECT * FROM NM_DESDO FETCH FIRST 5 ROWS ONLY", "", false},
    {"FOR is no alias", "SELECT * FROM NM_DESDO FOR UPDATE", "", false},
    {"WINDOW is no alias", "SELECT SUM(NUM_CUOT) OVER W FROM NM_DESDO WINDOW W AS ()", "", false},
    {"RETURNING is no alias", "DELETE FROM NM_DESDO RETURNING COD_EMPL", "", false},
    {"UNION is no alias and the WHERE after it is the other query's",
     "SELECT * FROM NM_DESDO UNION SELECT * FROM NM_DESDO X WHERE X.COD_EMPR = 1", "", false},
    {"INTERSECT and EXCEPT are no alias", "SELECT * FROM NM_DESDO INTERSECT SELECT * FROM NM_DESDO",
     "", false},
    {"EXCEPT is no alias", "SELECT * FROM NM_DESDO EXCEPT SELECT * FROM NM_DESDO", "", false},
    {"GROUP BY is no alias", "SELECT COD_CONC FROM NM_DESDO GROUP BY COD_CONC", "", false},
    {"HAVING is no alias", "SELECT COD_CONC FROM NM_DESDO HAVING COUNT(*) > 1", "", false},
};

class Statement : public ::testing::TestWithParam<StatementCase> {};

TEST_P(Statement, FindsTheAliasAndTheWhereClause) {
  const StatementCase& c = GetParam();
  // The table is asked for in capitals but is found in any letter case, behind a schema name as in
  // ZENTIA.NM_DESDO Z, and anywhere in the FROM list.
  EXPECT_EQ(MainTableAlias(c.statement, "NM_DESDO"), c.alias);
  EXPECT_EQ(HasWhereClause(c.statement), c.hasWhere);
}

INSTANTIATE_TEST_SUITE_P(Qbe, Statement, ::testing::ValuesIn(kStatements));

// A stored value turned into its condition by the filter menu's rules, or refused.
struct StoredCase {
  const char* name;
  QString column;
  // Decides what the value may hold: 1 OR 1=1 is refused for a number, while similar words in a
  // text field are accepted because they end up inside one quoted literal.
  TFieldType type;
  QString value;
  // The main table's alias, the only qualifier that is removed. With "D", d.nom_empl becomes
  // NOM_EMPL but E.NOM_EMPL keeps its E.
  QString alias;
  QString condition;  // empty with `refused` false: no condition
  // Last and false by default, so the rows that expect a condition can leave it out.
  bool refused = false;
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

// Stored values are checked again before use, since they need not come from the dialog. A date
// literal passes unchanged, 2012/01/31 staying as it is, whereas a typed one is rewritten with
// dashes. An expression has to remain a single condition: 1=1) OR (1=1 would close the parentheses
// put around it, and a semicolon, a comment, a UNION, an ORDER BY or a parameter is refused as
// well.
const StoredCase kStored[] = {
    {"the main alias is dropped", "D.NOM_EMPL", data::ftString, "JUAN", "D", "NOM_EMPL='JUAN'"},
    {"in any letter case", "d.nom_empl", data::ftString, "JUAN", "D", "NOM_EMPL='JUAN'"},
    {"another table's alias stays", "E.NOM_EMPL", data::ftString, "JUAN", "D", "E.NOM_EMPL='JUAN'"},
    {"without alias the qualifier stays", "E.NOM_EMPL", data::ftString, "JUAN", "",
     "E.NOM_EMPL='JUAN'"},
    {"quotes are doubled", "NOM_EMPL", data::ftString, "O'BRIEN' OR '1'='1", "",
     "NOM_EMPL='O''BRIEN'' OR ''1''=''1'"},
    {"pattern", "NOM_EMPL", data::ftString, "JUAN%", "", "NOM_EMPL like 'JUAN%'"},
    {"date literal", "FEC_INIC", data::ftDate, "2012/01/31", "", "FEC_INIC='2012/01/31'"},
    {"date mask", "FEC_INIC", data::ftDate, "yyyy/mm/dd", "", ""},
    {"empty value", "COD_EMPL", data::ftFloat, "", "", ""},
    {"date between", "FEC_INIC", data::ftDateTime, "BETWEEN '2012-01-01' AND '2012-01-31'", "",
     "FEC_INIC BETWEEN '2012-01-01' AND '2012-01-31'"},
    {"number comparison", "COD_EMPL", data::ftFloat, ">100", "", "COD_EMPL>100"},
    {"negative number", "COD_EMPL", data::ftFloat, "-5", "", "COD_EMPL=-5"},
    {"text comparison", "NOM_EMPL", data::ftString, "<'M'", "", "NOM_EMPL<'M'"},
    {"numbers between", "SEC_CONC", data::ftInteger, "NOT BETWEEN 1 AND 3", "",
     "SEC_CONC NOT BETWEEN 1 AND 3"},
    {"expression", "COD_CONC", data::ftSmallint, "EXPRCOD_CONC IN (1,2)", "", "COD_CONC IN (1,2)"},
    {"an OR in an expression is one term", "COD_CONC", data::ftSmallint,
     "EXPRCOD_CONC = 1 OR COD_CONC = 2", "", "(COD_CONC = 1 OR COD_CONC = 2)"},
    {"yes or no", "IND_ACTI", data::ftBoolean, "TRUE", "", "IND_ACTI=TRUE"},
    {"SQL after a number", "COD_EMPL", data::ftFloat, "1 OR 1=1", "", "", true},
    {"SQL after a comparison", "COD_EMPL", data::ftFloat, ">1 OR 1=1", "", "", true},
    {"a name where a number goes", "COD_EMPL", data::ftFloat, ">COD_EMPR", "", "", true},
    {"SQL after a text comparison", "NOM_EMPL", data::ftString, "<'M' OR 'A'='A'", "", "", true},
    {"SQL after a between", "SEC_CONC", data::ftInteger, "BETWEEN 1 AND 3 OR 1=1", "", "", true},
    {"an unclosed quote in a date between", "FEC_INIC", data::ftDate, "BETWEEN '2012-01-01", "", "",
     true},
    {"yes or no with SQL", "IND_ACTI", data::ftBoolean, "1=1", "", "", true},
    {"an expression leaving its parentheses", "COD_CONC", data::ftSmallint, "EXPR1=1) OR (1=1", "",
     "", true},
    {"a second statement", "COD_CONC", data::ftSmallint, "EXPRCOD_CONC=1; DELETE FROM NM_DESDO", "",
     "", true},
    {"a comment", "COD_CONC", data::ftSmallint, "EXPRCOD_CONC=1 --", "", "", true},
    {"a UNION", "COD_CONC", data::ftSmallint, "EXPRCOD_CONC=1 UNION SELECT * FROM GN_USUAR", "", "",
     true},
    {"a sort", "COD_CONC", data::ftSmallint, "EXPRCOD_CONC=1 ORDER BY 1", "", "", true},
    {"a parameter", "COD_CONC", data::ftSmallint, "EXPRCOD_CONC=:P_COD_EMPR", "", "", true},
    {"EXPR not at the start", "COD_CONC", data::ftSmallint, "1EXPR", "", "", true},
};

class Stored : public ::testing::TestWithParam<StoredCase> {};

TEST_P(Stored, BecomesItsConditionOrIsRefused) {
  const StoredCase& c = GetParam();
  try {
    // When the value is refused this call throws, so neither this comparison nor the next check
    // takes place.
    EXPECT_EQ(KqbCondition(c.column, c.type, c.value, c.alias), c.condition);
    EXPECT_FALSE(c.refused);
  } catch (const rtl::EConvertError& e) {
    // Together with the check after the call this tests the flag both ways: a row fails if it is
    // refused unexpectedly or accepted when it should not be.
    EXPECT_TRUE(c.refused) << e.Message().toStdString();
    // Only the beginning is compared, because what follows the colon depends on the reason. The
    // column appears as stored, with any alias.
    EXPECT_TRUE(e.Message().startsWith("El valor \"" + c.value + "\" del campo " + c.column +
                                       " no es válido: "))
        << e.Message().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Qbe, Stored, ::testing::ValuesIn(kStored));

// The direction is tidied before use: " desc  nulls last " loses its outer and doubled blanks and
// becomes DESC NULLS LAST, and an empty one becomes ASC.
TEST(QbeOrder, TheStoredDirectionIsKeptAndNothingElsePasses) {
  EXPECT_EQ(QbeOrderBy({QbeSortKeyFor("FEC_PROC", " desc  nulls last "),
                        QbeSortKeyFor("COD_EMPL", ""), QbeSortKeyFor("NUM_CUOT", "ASC NULLS FIRST")}),
            "ORDER BY FEC_PROC DESC NULLS LAST,COD_EMPL ASC,NUM_CUOT ASC NULLS FIRST");
  // Four ways to be wrong: a second statement, a second column, NULLS without FIRST or LAST, and
  // an unknown word.
  for (const char* bad : {"DESC; DELETE FROM NM_DESDO", "DESC, COD_EMPR", "NULLS", "UP"}) {
    try {
      QbeSortKeyFor("FEC_PROC", bad);
      // Not fatal, unlike FAIL, so the remaining texts are still tried.
      ADD_FAILURE() << bad;
    } catch (const rtl::Exception& e) {
      EXPECT_TRUE(e.Message().startsWith("El orden guardado para el campo FEC_PROC no es válido"));
    }
  }
}

TEST(QbeOrder, SortKeysInTheOrderChosenWithoutBlankAfterTheComma) {
  // The second member of a key is true for descending. Keys keep the order of the list, as the
  // first one sorts before the others.
  EXPECT_EQ(QbeOrderBy({{"COD_EMPL", false}, {"FEC_PROC", true}}),
            "ORDER BY COD_EMPL ASC,FEC_PROC DESC");
  // Without conditions neither WHERE nor AND is written, and the sort stands alone. The leading
  // blank lets the text be added straight to the end of a statement.
  EXPECT_EQ(QbeExtraText({}, {{"COD_EMPL", false}}, false), " ORDER BY COD_EMPL ASC");
  // With false as the last argument the text opens its own WHERE, whereas the criterion tests pass
  // true and get AND.
  EXPECT_EQ(QbeExtraText({"A=1", "B=2"}, {}, false), " WHERE A=1 AND B=2");
}

}  // namespace
