// The expression language of memo texts: parsing, operators, built-in functions, names and
// fields through the context, and the errors a design can hold.
#include <gtest/gtest.h>

#include "platform/report/expr/Expression.h"
#include "platform/rtl/DateTime.h"

namespace report {
namespace {

// Evaluates memo expressions against a small fixed context and compares the results as text. Eval
// chains Expression::Parse, Evaluate and ValueText, so the table of cases can hold plain strings
// on both sides. The context answers three fields, two names and one function, and throws
// EExpressionError for others, which lets the tests reach failed lookups as well as bad syntax.
// Syntax errors are checked with Parse alone, while the other refusals go through Eval and may
// arise at either stage. The last test cuts a memo into literal and expression parts and needs no
// context.
class FixedContext : public ExpressionContext {
 public:
  QVariant FieldValue(const QString& dataSet, const QString& field) override {
    if (dataSet.compare(u"QryDatos", Qt::CaseInsensitive) != 0)
      throw EExpressionError(QStringLiteral("El conjunto de datos «%1» no está disponible").arg(dataSet));
    // Field names compare exactly, unlike the dataset name above, so the cases must write them in
    // capitals.
    if (field == u"NUM_CUOT") return 12.5;
    if (field == u"NOM_EMPL") return QStringLiteral("  Ana María ");
    if (field == u"FEC_PROC") return QVariant::fromValue(rtl::TDateTime(46000.0));
    throw EExpressionError(QStringLiteral("El campo «%1» no existe").arg(field));
  }
  QVariant NameValue(const QString& name) override {
    // Three is odd, so <LINE#> MOD 2 gives 1: the case with <>0 reads True and the one with = 0
    // reads False.
    if (name.compare(u"LINE#", Qt::CaseInsensitive) == 0) return 3;
    if (name == u"gSmCodEmpr") return 7;
    throw EExpressionError(QStringLiteral("Variable desconocida: %1").arg(name));
  }
  // A constant that no sum of NUM_CUOT (12.5) would give, so the SUM case passes only if the call
  // is routed here.
  QVariant AggregateValue(const ExprNode&) override { return 99; }
  QVariant CallFunction(const QString& name, const QVariantList& args) override {
    if (name.compare(u"ValorEscrito", Qt::CaseInsensitive) == 0)
      return QStringLiteral("escrito ") + args.value(0).toString();
    throw EExpressionError(QStringLiteral("Función desconocida: %1").arg(name));
  }
};

QString Eval(const QString& text) {
  FixedContext context;
  return ValueText(Expression::Parse(text).Evaluate(context));
}

struct Case {
  const char* expression;
  const char* expected;
};

class ExpressionValues : public ::testing::TestWithParam<Case> {};

TEST_P(ExpressionValues, EvaluatesAsDesignsExpect) {
  EXPECT_EQ(Eval(QString::fromUtf8(GetParam().expression)), QString::fromUtf8(GetParam().expected))
      << GetParam().expression;
}

// IIF must evaluate only the branch it picks: 1 div 0 throws by itself, yet 'siete' is expected.
// Copy counts from 1 and gives empty text when it starts past the end. Day 46000, counted from
// 30/12/1899, is 09/12/2025.
INSTANTIATE_TEST_SUITE_P(
    Report, ExpressionValues,
    ::testing::Values(
        Case{"1 + 2 * 3", "7"}, Case{"(1 + 2) * 3", "9"}, Case{"7 div 2", "3"}, Case{"7 mod 2", "1"},
        Case{"7 / 2", "3.5"}, Case{"-3 + 1", "-2"}, Case{"-7 div -1", "7"}, Case{"-7 mod -1", "0"},
        Case{"(<LINE#> MOD 2)<>0", "True"}, Case{"(<line#> mod 2) = 0", "False"},
        Case{"not (1 > 2) and (2 >= 2)", "True"}, Case{"(1 = 2) or ('a' < 'b')", "True"},
        Case{"'Nro. ' + 'Cuotas'", "Nro. Cuotas"}, Case{"'It''s'", "It's"},
        Case{"'Cuotas: ' + <QryDatos.\"NUM_CUOT\">", "Cuotas: 12.5"},
        Case{"QryDatos.\"NUM_CUOT\" * 2", "25"},
        Case{"FormatFloat('#,##0.00', 1234.5)", "1,234.50"},
        Case{"FormatDateTime('dd/mm/yyyy', <QryDatos.\"FEC_PROC\">)", "09/12/2025"},
        Case{"Trim(<QryDatos.\"NOM_EMPL\">)", "Ana María"},
        Case{"UpperCase(Trim(QryDatos.\"NOM_EMPL\"))", "ANA MARÍA"},
        Case{"Copy('Descuentos', 1, 5)", "Descu"}, Case{"Copy('abc', 5, 2)", ""},
        Case{"IIF(<gSmCodEmpr> = 7, 'siete', 1 div 0)", "siete"},
        Case{"SUM(<QryDatos.\"NUM_CUOT\">, MasterData1, 1)", "99"},
        Case{"ValorEscrito(1500)", "escrito 1500"}, Case{"iif(true, $10, 0)", "16"}));

TEST(ReportExpressions, RefusesWhatDoesNotParseOrNamesNothing) {
  for (const char* bad : {"1 +", "(1 + 2", "'abierto", "<QryDatos.\"X\"", "1 2", "", "Copy(1,"}) {
    EXPECT_THROW(Expression::Parse(QString::fromUtf8(bad)), EExpressionError) << bad;
  }
  // The lowest 64-bit integer divided by -1 would be 9223372036854775808, one more than the type
  // holds, and 1e300 fits no integer either. Both must be caught before the C++ operation, whose
  // behaviour would be undefined.
  for (const char* unknown : {"NoExiste(1)", "<gStNada>", "<Otra.\"CAMPO\">", "1 div 0", "Copy('a')",
                              "(-9223372036854775807 - 1) div -1", "1e300 mod -1", "Round(1e300)"}) {
    EXPECT_THROW(Eval(QString::fromUtf8(unknown)), EExpressionError) << unknown;
  }
  // A hostile depth is refused instead of exhausting the stack.
  EXPECT_THROW(Expression::Parse(QString(5000, u'(') + u'1' + QString(5000, u')')), EExpressionError);
  // So is a chain of operators long enough that evaluating or freeing its tree would.
  EXPECT_THROW(Expression::Parse(QStringLiteral("1") + QStringLiteral("+1").repeated(200000)), EExpressionError);
  // The limit on chains must still leave room for long but ordinary ones: 1 plus 500 ones is 501.
  EXPECT_EQ(Eval(QStringLiteral("1") + QStringLiteral("+1").repeated(500)), QStringLiteral("501"));
}

TEST(ReportExpressions, MemoTextSplitsAtBracketsOutsideQuotes) {
  const QList<MemoPart> parts = SplitMemoText(QStringLiteral("NIT: [QryGnEmpre.\"NIT_EMPR\"] ['[x]'] fin"));
  // The five parts count the single space between the two bracketed pieces, which is parts[2].
  ASSERT_EQ(parts.size(), 5);
  EXPECT_EQ(parts[0].text, QStringLiteral("NIT: "));
  EXPECT_TRUE(parts[1].expression);
  EXPECT_EQ(parts[1].text, QStringLiteral("QryGnEmpre.\"NIT_EMPR\""));
  // The inner brackets stand within quotes, so the first ] does not end the expression.
  EXPECT_EQ(parts[3].text, QStringLiteral("'[x]'"));
  EXPECT_EQ(parts[4].text, QStringLiteral(" fin"));
  EXPECT_THROW(SplitMemoText(QStringLiteral("Página: [PAGE#")), EExpressionError);
}

}  // namespace
}  // namespace report
