// The statements of the column sum and the group operations as text, the update's values
// checked against their fields, the FIELD=VALUE text of the row-by-row update, the column
// list, and the update dialog (search box, "Si" without values, its cells).

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/CamposActualizacion.h"
#include "src/framework/FrmGnUpdate.h"
#include "src/framework/GrupoSql.h"
#include "tests/support/FormatSettingsFixtures.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using framework::TAsignacion;

// googletest prints std::string legibly, and it compares directly with the UTF-8 literals of the
// case tables.
std::string Texto(const QString& s) { return s.toStdString(); }

// ---- the column sum ----

struct SumaCase {
  // Becomes the suffix of the test's name, so it has to be unique in the table and made of
  // letters, digits and underscores.
  const char* name;
  const char* sentencia;
  // Alias to put before the summed field; empty when the query has none.
  const char* alias;
  const char* campo;
  const char* esperada;
};
// Without this, googletest would print the parameter of a failed case as raw bytes.
std::ostream& operator<<(std::ostream& os, const SumaCase& c) { return os << c.name; }
class SumStatement : public ::testing::TestWithParam<SumaCase> {};

// The whole text is compared, with its leading space and the line break before FROM, so a change
// in spacing fails here too.
TEST_P(SumStatement, SumsTheFieldOverTheFromPart) {
  const SumaCase& c = GetParam();
  EXPECT_EQ(Texto(framework::SentenciaSuma(QString::fromUtf8(c.sentencia),
                                           QString::fromUtf8(c.alias), QString::fromUtf8(c.campo))),
            c.esperada);
}

// The select list is replaced and the outer ORDER BY dropped, while the part from FROM on keeps
// its letter case. The alias "d" and the field "num_cuot" give "D.NUM_CUOT", in upper case; the
// alias "X.Y" has a dot and is left out. In the last case the search for FROM passes over the one
// in the subquery, and the ORDER BY inside the quoted text does not end the statement.
INSTANTIATE_TEST_SUITE_P(
    Casos, SumStatement,
    ::testing::Values(
        SumaCase{"alias_and_order_by",
                 "SELECT * FROM NM_DESDO D WHERE D.COD_EMPR = 3 ORDER BY D.COD_EMPL", "d",
                 "num_cuot", " SELECT SUM(D.NUM_CUOT)\nFROM NM_DESDO D WHERE D.COD_EMPR = 3"},
        SumaCase{"no_alias_keeps_letter_case_and_parameters",
                 "select * from nm_desdo where cod_empr = :P_COD_EMPR", "", "NUM_CUOT",
                 " SELECT SUM(NUM_CUOT)\nfrom nm_desdo where cod_empr = :P_COD_EMPR"},
        SumaCase{"qualified_alias_gets_no_prefix", "SELECT * FROM NM_DESDO", "X.Y", "NUM_CUOT",
                 " SELECT SUM(NUM_CUOT)\nFROM NM_DESDO"},
        SumaCase{"from_and_order_inside_texts_and_subqueries_are_not_keywords",
                 "SELECT (SELECT MAX(A) FROM T ORDER BY A) M FROM NM_DESDO WHERE X = 'ORDER BY'"
                 " order by 1",
                 "", "NUM_CUOT", " SELECT SUM(NUM_CUOT)\nFROM NM_DESDO WHERE X = 'ORDER BY'"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the group delete ----

struct BorradoCase {
  const char* name;
  const char* sentencia;
  const char* linea;  // the second line, or null when refused
  // Message of the refusal; null in the cases that give a statement.
  const char* error;
};
std::ostream& operator<<(std::ostream& os, const BorradoCase& c) { return os << c.name; }
class DeleteStatement : public ::testing::TestWithParam<BorradoCase> {};

// A case with an expected line checks the two lines generated, one with null checks the refusal.
// The second line starts at the table name, without the word FROM.
TEST_P(DeleteStatement, TurnsTheMainQueryIntoOneDelete) {
  const BorradoCase& c = GetParam();
  if (c.linea) {
    const QStringList lineas = framework::GenerarSqlBorrado(QString::fromUtf8(c.sentencia));
    // Fatal, as both lines are indexed next.
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_EQ(Texto(lineas[0]), " DELETE ");
    EXPECT_EQ(Texto(lineas[1]), c.linea);
  } else {
    // A plain try block instead of EXPECT_THROW, because the message is compared as well. Reaching
    // ADD_FAILURE means that the statement was accepted.
    try {
      framework::GenerarSqlBorrado(QString::fromUtf8(c.sentencia));
      ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(Texto(e.Message()), c.error);
    }
  }
}

// The expected refusals are the framework's own constants, so rewording a message does not break
// the cases; what they check is which of the two rules refused the query.
const char* const kUnaTabla = framework::kConsultaUnaTabla;
const char* const kSinWhere = framework::kConsultaSinWhere;

// A prefix goes only where it is the alias itself, in either letter case: "D." and "d." are
// removed, while "AD.X" and the quoted 'D.Y' stay. The ORDER BY is dropped and the line breaks
// between the parts become spaces. A JOIN or a comma between tables is refused as more than one
// table. A query without WHERE is refused too, and a WHERE that stands in a "--" comment does not
// count as one.
INSTANTIATE_TEST_SUITE_P(
    Casos, DeleteStatement,
    ::testing::Values(
        BorradoCase{"plain", "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3",
                    "NM_DESDO WHERE COD_EMPR = 3", nullptr},
        BorradoCase{"alias_prefixes_go",
                    "SELECT * FROM NM_DESDO D WHERE D.COD_EMPR = 3 AND d.TIP_DESC = 'A'",
                    "NM_DESDO WHERE COD_EMPR = 3 AND TIP_DESC = 'A'", nullptr},
        BorradoCase{"alias_letters_in_texts_and_other_names_stay",
                    "SELECT * FROM NM_DESDO AS D WHERE D.COD_EMPR = 3 AND AD.X = 'D.Y'",
                    "NM_DESDO WHERE COD_EMPR = 3 AND AD.X = 'D.Y'", nullptr},
        BorradoCase{"subquery_keeps_its_alias_references",
                    "SELECT * FROM NM_DESDO D WHERE D.COD_EMPR = 3 AND EXISTS (SELECT 1 FROM "
                    "NM_CONCE C WHERE C.COD_CONC = D.COD_CONC)",
                    "NM_DESDO WHERE D.COD_EMPR = 3 AND EXISTS (SELECT 1 FROM NM_CONCE C "
                    "WHERE C.COD_CONC = D.COD_CONC)",
                    nullptr},
        BorradoCase{"order_by_left_out", "SELECT *\nFROM NM_DESDO\nWHERE COD_EMPR = 3\nORDER BY COD_EMPL",
                    "NM_DESDO WHERE COD_EMPR = 3", nullptr},
        BorradoCase{"lower_case_keeps_its_case", "select * from nm_desdo where cod_empr = :P_COD_EMPR",
                    "nm_desdo where cod_empr = :P_COD_EMPR", nullptr},
        BorradoCase{"join", "SELECT * FROM NM_DESDO D JOIN NM_CONCE C ON C.COD_CONC = D.COD_CONC "
                            "WHERE D.COD_EMPR = 3",
                    nullptr, kUnaTabla},
        BorradoCase{"comma", "SELECT * FROM NM_DESDO D, NM_CONCE C WHERE D.COD_EMPR = 3", nullptr,
                    kUnaTabla},
        BorradoCase{"no_where", "SELECT * FROM NM_DESDO ORDER BY COD_EMPL", nullptr, kSinWhere},
        BorradoCase{"where_only_in_a_text", "SELECT * FROM NM_DESDO D -- WHERE D.X = 1", nullptr,
                    kSinWhere}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GroupStatements, SingleTableTestAndLogTable) {
  EXPECT_TRUE(framework::EsTablaUnica(QStringLiteral("SELECT * FROM NM_DESDO D WHERE D.A = 1")));
  // The comma of an IN list stands after the WHERE and does not separate tables, unlike the one
  // between A and B in the next check.
  EXPECT_TRUE(framework::EsTablaUnica(QStringLiteral("SELECT * FROM NM_DESDO WHERE A IN (1, 2)")));
  EXPECT_FALSE(framework::EsTablaUnica(QStringLiteral("SELECT * FROM A, B WHERE A.X = B.X")));
  EXPECT_FALSE(framework::EsTablaUnica(QStringLiteral("SELECT * FROM A LEFT JOIN B ON 1=1")));
  struct {
    const char* sentencia;
    const char* operacion;
    const char* tabla;
  } const casos[] = {
      {" DELETE \nNM_DESDO WHERE COD_EMPR = 3", "D", "NM_DESDO"},
      {" DELETE \nnm_desdo AS D WHERE D.COD_EMPR = 3", "D", "NM_DESDO"},
      {"DELETE FROM NM_DESDO WHERE 1 = 1", "D", "NM_DESDO"},
      {"Update NM_DESDO set  NUM_CUOT = 1, ACT_USUA = :PST_COD_USUA WHERE COD_EMPR = 1", "E",
       "NM_DESDO"},
  };
  // The table name comes back in upper case and without its alias, whether or not FROM follows
  // DELETE. The first two statements have the shape of GenerarSqlBorrado()'s two lines joined by a
  // line break; the "E" case is an update.
  for (const auto& c : casos)
    EXPECT_EQ(Texto(framework::TablaDelLog(QString::fromUtf8(c.sentencia),
                                           QString::fromLatin1(c.operacion))),
              c.tabla)
        << c.sentencia;
}

// ---- the group update ----

TEST(GroupStatements, UpdateStatementEndsWithTheAuditAssignments) {
  // Has the form ClausulaSet() produces, with "set" and two spaces in front, and is copied into
  // the statement unchanged.
  const QString set = QStringLiteral("set  NOM_DESC = 'ABC',  VAL_CUOT = 10");
  // The alias and its prefixes go and the ORDER BY is dropped, as in the group delete. The three
  // audit assignments are added after the user's own, with parameters whose values have to be
  // supplied when the statement is run.
  EXPECT_EQ(Texto(framework::SentenciaActualizacion(
                QStringLiteral("SELECT * FROM NM_DESDO D\nWHERE D.COD_EMPR = 3\nORDER BY D.SEC_CONC"),
                set)),
            "Update NM_DESDO set  NOM_DESC = 'ABC',  VAL_CUOT = 10, ACT_USUA = :PST_COD_USUA, "
            "ACT_HORA = :PDT_ACT_HORA, ACT_ESTA = :PST_ACT_ESTA WHERE COD_EMPR = 3");
  // Without WHERE the update reaches every row the query selects.
  EXPECT_EQ(Texto(framework::SentenciaActualizacion(QStringLiteral("SELECT * FROM NM_DESDO"), set)),
            "Update NM_DESDO set  NOM_DESC = 'ABC',  VAL_CUOT = 10, ACT_USUA = :PST_COD_USUA, "
            "ACT_HORA = :PDT_ACT_HORA, ACT_ESTA = :PST_ACT_ESTA ");
}

TEST(GroupStatements, ValuesFollowTheParametersOrder) {
  // Four parameter marks but three names: :PDT_F appears twice, and :p_cod_empr is in lower case
  // while its value is given under the upper case name.
  const QString sentencia = QStringLiteral(
      "Update T set  F = :PDT_F, ACT_USUA = :PST_COD_USUA WHERE C = :p_cod_empr AND F > :PDT_F");
  // The values come in the order in which each name first appears, whatever the order of the map.
  // The repeated :PDT_F gives one value, so the result is 7, "U", 3.
  EXPECT_EQ(framework::ValoresEnOrden(sentencia, {{QStringLiteral("P_COD_EMPR"), 3},
                                                  {QStringLiteral("PST_COD_USUA"), QStringLiteral("U")},
                                                  {QStringLiteral("PDT_F"), 7}}),
            (QVariantList{7, QStringLiteral("U"), 3}));
  // A parameter without a value is an error; running the statement with a gap would shift or lose
  // a condition.
  EXPECT_THROW(framework::ValoresEnOrden(sentencia, {}), rtl::Exception);
}

// A dataset with one field of each kind the list and the checks care about.
class UpdateValues : public ::testing::Test {
 protected:
  void SetUp() override {
    // The values in these tests are typed with a decimal comma and as day/month/year. Fixing the
    // settings here makes "-2,5" and "24/12/2026" read the same on any machine.
    rtl::FormatSettings() = testsupport::CommaSettings();
    rtl::FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    ds_.AddField(QStringLiteral("COD_EMPR"), data::ftSmallint);
    // The size of 5 is what the text "SEISSS", with 6 characters, goes over in the test of bad
    // values.
    ds_.AddField(QStringLiteral("NOM_DESC"), data::ftString, 5)->SetDisplayLabel(QStringLiteral("Descripción"));
    ds_.AddField(QStringLiteral("VAL_CUOT"), data::ftFloat)->SetDisplayLabel(QStringLiteral("Valor Cuota"));
    ds_.AddField(QStringLiteral("NUM_ENTE"), data::ftSmallint)->SetDisplayLabel(QStringLiteral("Número"));
    ds_.AddField(QStringLiteral("FEC_PROC"), data::ftDate)->SetDisplayLabel(QStringLiteral("Fecha"));
    ds_.AddField(QStringLiteral("IND_ACTI"), data::ftBoolean)->SetDisplayLabel(QStringLiteral("Activo"));
    // Written in lower case on purpose for the column list: the audit fields have to be recognised
    // whatever their letter case.
    ds_.AddField(QStringLiteral("act_usua"), data::ftString, 8);
    ds_.AddField(QStringLiteral("DTF_NOMB"), data::ftString, 20, data::fkCalculated);
    // Creates the dataset from the fields added above, so they all have to be there before this
    // call.
    ds_.CreateDataSet();
  }
  // Returns the refusal's message, or "aceptado" when the value passes, so both outcomes are
  // compared in the same way. An exception of another type is not caught and fails the test.
  std::string Error(const TAsignacion& a) {
    try {
      framework::ValorValidado(ds_, a);
    } catch (const rtl::EConvertError& e) {
      return Texto(e.Message());
    }
    return "aceptado";
  }
  testsupport::ScopedFormatSettings formatos_;
  data::TClientDataSet ds_;
};

TEST_F(UpdateValues, ColumnListLeavesOutCompanyAuditAndComputedFields) {
  // The list starts with an entry "X" that must be gone afterwards: the list is built anew, not
  // added to.
  framework::TListaCampos lista{{QStringLiteral("X"), {}, {}, {}}};
  framework::PLsGn_GenerarEstructura(ds_, lista);
  QStringList resumen;
  // One text per column, as name/label/type. The type is S for texts, N for numbers and D for
  // dates; the boolean field has none, which is why its entry ends in a slash.
  for (const auto& c : lista) resumen << c.lStNombCampo + u'/' + c.lStDescCampo + u'/' + c.lStTipoCampo;
  EXPECT_EQ(resumen.join(u'|'), QStringLiteral("NOM_DESC/Descripción/S|VAL_CUOT/Valor Cuota/N|"
                                               "NUM_ENTE/Número/N|FEC_PROC/Fecha/D|IND_ACTI/Activo/"));
  framework::PLsGn_LiberarEstructura(lista);
  EXPECT_TRUE(lista.isEmpty());
}

TEST_F(UpdateValues, SetClauseQuotesTextsAndBindsDates) {
  const framework::TClausulaSet c = framework::ClausulaSet(
      ds_, {{QStringLiteral("NOM_DESC"), QStringLiteral("S"), QStringLiteral("ABC")},
            {QStringLiteral("VAL_CUOT"), QStringLiteral("N"), QStringLiteral("10")}});
  EXPECT_EQ(Texto(c.texto), "set  NOM_DESC = 'ABC',  VAL_CUOT = 10");
  // Texts and numbers are written into the statement itself, so there is nothing to bind.
  EXPECT_TRUE(c.valores.isEmpty());
  const framework::TClausulaSet d = framework::ClausulaSet(
      ds_, {{QStringLiteral("NOM_DESC"), QStringLiteral("S"), QStringLiteral("O'R")},
            {QStringLiteral("VAL_CUOT"), QStringLiteral("N"), QStringLiteral("-2,5")},
            {QStringLiteral("FEC_PROC"), QStringLiteral("D"), QStringLiteral("24/12/2026")}});
  // The quote in O'R is doubled, the decimal comma becomes a point, and the date is left as a
  // parameter named PDT_ plus the field.
  EXPECT_EQ(Texto(d.texto), "set  NOM_DESC = 'O''R',  VAL_CUOT = -2.5,  FEC_PROC = :PDT_FEC_PROC");
  // Fatal, so that the date is not read from a missing entry.
  ASSERT_TRUE(d.valores.contains(QStringLiteral("PDT_FEC_PROC")));
  EXPECT_EQ(d.valores[QStringLiteral("PDT_FEC_PROC")].value<rtl::TDateTime>(),
            rtl::EncodeDate(2026, 12, 24));
  // Without assignments the text is empty, not a lone "set", so a caller can tell that there is
  // nothing to update.
  EXPECT_TRUE(framework::ClausulaSet(ds_, {}).texto.isEmpty());
}

TEST_F(UpdateValues, BadValuesAreRefusedWithTheirColumnsLabel) {
  // Numbers fail for letters, a second decimal comma or any trailing text. The integer field
  // refuses "1,5" for its decimals and "40000" for its range, since a smallint ends at 32767. 31
  // February has the right form but is no date. A boolean field and a field the query lacks are
  // refused whatever the value.
  const struct {
    TAsignacion a;
    const char* error;
  } casos[] = {
      {{"VAL_CUOT", "N", "abc"}, "El valor «abc» no es un número válido para el campo Valor Cuota."},
      {{"VAL_CUOT", "N", "1,2,3"}, "El valor «1,2,3» no es un número válido para el campo Valor Cuota."},
      {{"VAL_CUOT", "N", "1; DROP"}, "El valor «1; DROP» no es un número válido para el campo Valor Cuota."},
      {{"NUM_ENTE", "N", "1,5"}, "El campo Número admite solo números enteros; el valor «1,5» no lo es."},
      {{"NUM_ENTE", "N", "40000"}, "El valor «40000» está fuera del rango del campo Número."},
      {{"FEC_PROC", "D", "31/02/2026"},
       "El valor «31/02/2026» no es una fecha válida para el campo Fecha (escríbala como dd/mm/yyyy)."},
      {{"NOM_DESC", "S", "SEISSS"}, "El valor «SEISSS» tiene 6 caracteres y el campo Descripción admite 5."},
      {{"IND_ACTI", "", "S"},
       "El campo Activo no se puede actualizar en grupo (su tipo de dato no lo admite)."},
      {{"NO_HAY", "S", "x"}, "La consulta principal no tiene el campo NO_HAY."},
  };
  for (const auto& c : casos) EXPECT_EQ(Error(c.a), c.error) << Texto(c.a.valor);
  // A sign and a decimal part of zero still make an integer, so "+12,0" passes for the smallint.
  // Below, ",5" passes without a digit before the comma.
  EXPECT_EQ(Error({"NUM_ENTE", "N", "+12,0"}), "aceptado");
  EXPECT_EQ(Error({"VAL_CUOT", "N", ",5"}), "aceptado");
}

TEST(GroupChanges, ValuesWithCommasAreCarriedWhole) {
  // Each value tries a character that has a meaning in the joined text: the comma between pairs,
  // the double quotes around a pair, and the equals sign between name and value.
  const QList<TAsignacion> cambios = {{"NOM_DESC", "S", "PEREZ, JUAN"}, {"VAL_CUOT", "N", "10"},
                                      {"OBS", "S", "dice \"sí\"=no"}};
  const QString texto = framework::UnirCambios(cambios);
  // A pair with a comma or a space in it is quoted as a whole, name included; VAL_CUOT=10 needs no
  // quotes. The third pair is checked by splitting the text again.
  EXPECT_TRUE(texto.startsWith(QStringLiteral("\"NOM_DESC=PEREZ, JUAN\",VAL_CUOT=10,")))
      << Texto(texto);
  const auto pares = framework::SepararCambios(texto);
  ASSERT_EQ(pares.size(), 3);
  EXPECT_EQ(pares[0], (QPair<QString, QString>{"NOM_DESC", "PEREZ, JUAN"}));
  EXPECT_EQ(pares[1], (QPair<QString, QString>{"VAL_CUOT", "10"}));
  // The name ends at the first equals sign, so the later one stays in the value, and the inner
  // quotes come back as they were typed.
  EXPECT_EQ(pares[2], (QPair<QString, QString>{"OBS", "dice \"sí\"=no"}));
  EXPECT_EQ(framework::UnirCambios({{"A", "N", "1"}, {"B", "S", "X"}}), QStringLiteral("A=1,B=X"));
}

// ---- the dialog ----

class UpdateDialog : public UpdateValues {
 protected:
  // Gives the five columns in the order of the dataset, which fixes the grid rows used below: 0
  // NOM_DESC, 1 VAL_CUOT, 2 NUM_ENTE, 3 FEC_PROC, 4 IND_ACTI.
  framework::TListaCampos Lista() {
    framework::TListaCampos lista;
    framework::PLsGn_GenerarEstructura(ds_, lista);
    return lista;
  }
  testsupport::ScopedDialogs dialogs_;
};

TEST_F(UpdateDialog, SearchBoxAndCellsAndAcceptedChanges) {
  framework::TFrmGnUpdate dialogo;
  QString cambios;
  // Queued now and run when FboGn_EstructurarCambios() opens the dialog further down. `d` and
  // `dialogo` are the same window, the second with its own type.
  dialogs_->Drive([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle().left(7), QStringLiteral("Zentia "));
    EXPECT_TRUE(d.windowTitle().endsWith(QStringLiteral(" - Actualización en Grupo.")));
    EXPECT_EQ(d.size(), QSize(602, 220));
    QTableWidget* g = dialogo.StrngGrdUpdate();
    EXPECT_EQ(g->rowCount(), 5);
    EXPECT_EQ(g->horizontalHeaderItem(3)->text(), QStringLiteral("VALOR"));
    EXPECT_FALSE(g->item(0, 1)->flags() & Qt::ItemIsSelectable);  // CAMPO
    EXPECT_FALSE(g->item(0, 2)->flags() & Qt::ItemIsSelectable);  // TIPO
    EXPECT_TRUE(g->item(0, 3)->flags() & Qt::ItemIsEditable);     // VALOR
    // Typing part of a name moves to the row that contains it, in any letter case: "cuo" is found
    // in VAL_CUOT, row 1.
    dialogo.EdtCampos()->setText(QStringLiteral("cuo"));
    EXPECT_EQ(g->currentRow(), 1);
    // A text that is found nowhere leaves the current row where it was.
    dialogo.EdtCampos()->setText(QStringLiteral("nada así"));
    EXPECT_EQ(g->currentRow(), 1);
    // "Si" with no value: refused, the dialog stays open.
    EXPECT_THROW(dialogo.SpeedButton1Click(), rtl::Exception);
    EXPECT_TRUE(d.isVisible());
    // A bad value is refused there too.
    g->item(1, 3)->setText(QStringLiteral("diez"));
    // The handler is called directly, not through a click, so the exception reaches the test
    // instead of Qt's event loop.
    EXPECT_THROW(dialogo.SpeedButton1Click(), rtl::EConvertError);
    EXPECT_TRUE(d.isVisible());
    // The spaces around the number are dropped; the accepted changes below read VAL_CUOT=10.
    g->item(1, 3)->setText(QStringLiteral(" 10 "));
    g->item(0, 3)->setText(QStringLiteral("A, B"));
    dialogo.SpeedButton1Click();
    // The accepted click has set the dialog's result, and handing it back lets the dialog end as
    // it would for a user.
    return d.result();
  });
  ASSERT_TRUE(dialogo.FboGn_EstructurarCambios(Lista(), ds_, cambios));
  // The changes follow the rows of the grid, not the order of typing: row 1 was filled before row
  // 0. The pair with the comma is quoted, and rows left without a value do not appear.
  EXPECT_EQ(Texto(cambios), "\"NOM_DESC=A, B\",VAL_CUOT=10");
  EXPECT_EQ(dialogo.FCAmposBloqueo(), cambios);

  // "No" gives nothing; the update statement comes from the accepted rows.
  dialogs_->Drive([&](QDialog& d) {
    dialogo.SpeedButton2Click();
    return d.result();
  });
  framework::TSentenciaGrupo s;
  // False tells the caller not to run any statement.
  EXPECT_FALSE(dialogo.FboGn_EstructurarUpdate(Lista(), ds_, QStringLiteral("SELECT * FROM T WHERE A = 1"), s));
  dialogs_->Drive([&](QDialog& d) {
    // Row 3 is FEC_PROC. The same dialog object is used again, and the values typed in the first
    // run are not in the statement below, so each opening starts with empty cells.
    dialogo.StrngGrdUpdate()->item(3, 3)->setText(QStringLiteral("01/02/2026"));
    dialogo.SpeedButton1Click();
    return d.result();
  });
  ASSERT_TRUE(dialogo.FboGn_EstructurarUpdate(Lista(), ds_, QStringLiteral("SELECT * FROM T WHERE A = 1"), s));
  EXPECT_EQ(Texto(s.texto),
            "Update T set  FEC_PROC = :PDT_FEC_PROC, ACT_USUA = :PST_COD_USUA, ACT_HORA = "
            ":PDT_ACT_HORA, ACT_ESTA = :PST_ACT_ESTA WHERE A = 1");
  // The date's value is handed over with the statement. The three audit parameters are named in
  // the text but have no value here, so the caller has to add them before running it.
  EXPECT_EQ(s.valores.keys(), QList<QString>{QStringLiteral("PDT_FEC_PROC")});

  // A main query that filters by a parameter of that name keeps it for its own condition:
  // the new date binds to another name, so the update reaches the rows the query selects.
  dialogs_->Drive([&](QDialog& d) {
    dialogo.StrngGrdUpdate()->item(3, 3)->setText(QStringLiteral("01/02/2026"));
    dialogo.SpeedButton1Click();
    return d.result();
  });
  ASSERT_TRUE(dialogo.FboGn_EstructurarUpdate(
      Lista(), ds_,
      QStringLiteral("SELECT * FROM T WHERE FEC_PROC >= :pdt_fec_proc AND B = :PDT_FEC_PROC_1"),
      s));
  // The query already uses PDT_FEC_PROC, written in lower case, and PDT_FEC_PROC_1, so the new
  // date takes the next free name, ending in _2. The query's own conditions keep their parameters
  // as written.
  EXPECT_EQ(Texto(s.texto),
            "Update T set  FEC_PROC = :PDT_FEC_PROC_2, ACT_USUA = :PST_COD_USUA, ACT_HORA = "
            ":PDT_ACT_HORA, ACT_ESTA = :PST_ACT_ESTA WHERE FEC_PROC >= :pdt_fec_proc AND B = "
            ":PDT_FEC_PROC_1");
  // Just the new date is returned; the values of the query's own two parameters still have to come
  // from the caller.
  EXPECT_EQ(s.valores.keys(), QList<QString>{QStringLiteral("PDT_FEC_PROC_2")});
}

}  // namespace
