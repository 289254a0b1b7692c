// The lookup window over the embedded demo server, driven as a user would drive it.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "platform/kit/FrmGnAcerc.h"
#include "platform/kit/ZSDBQbe.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "platform/kit/ZsCmbCodigo.h"
#include "src/auxiliary/CapturaReglas.h"
#include "tests/src/auxiliary/CaptureFixture.h"

namespace capturetest {
namespace {

using auxiliary::TCaptura;

// Reads from the record the dataset stands on at the moment of the call. Expected values must
// therefore be taken before a click or key moves the cursor, and before the lookup closes its
// query.
QString Texto(data::TDataSet& ds, const char* campo) {
  return ds.FieldByName(QString::fromLatin1(campo))->AsString();
}

// Picks column `index` in the column chooser as the user does.
void ElegirColumna(TCaptura& w, int index) {
  w.CmbCampos()->SetItemIndex(index);
  // A Qt combo box emits activated for a choice made by the user and not for an index set from
  // code, so the helper moves the index first and then raises the signal itself.
  emit w.CmbCampos()->activated(index);
}

// Follows one accepted row from the lookup query into the edited dataset. The driver only runs
// once EjecutarCaptura shows the window, so everything above that call is preparation, and
// everything below it checks what was left behind.
TEST_F(CaptureSuite, AcceptingARowCopiesItIntoTheEditedRecordWithTheTagRaised) {
  data::TField* empleado = Editado().FieldByName(QStringLiteral("COD_EMPL"));
  empleado->SetTag(7);
  int tagAlAsignar = 0;
  // The handler runs during the assignment itself, the only moment at which the raised tag can be
  // seen. Reading the tag after the call would show the restored value.
  empleado->OnChange = [&](data::TField& f) { tagAlAsignar = f.Tag(); };

  QString esperadoEmpl, esperadoCont;
  // Queued before EjecutarCaptura because the modal show takes its answer from the queue. The
  // lambda captures by reference, so the two expected strings it fills can be read once the call
  // has returned.
  Conducir([&](TCaptura& w) {
    EXPECT_EQ(w.windowTitle(), QStringLiteral(" Lista de Empleados"));
    EXPECT_EQ(w.size(), QSize(721, 409));
    // The fixture fixes the clock at 15 March 2026, and the version text is built from the year:
    // 26.0 and then 2026.
    EXPECT_EQ(w.LblVersion()->text(), QStringLiteral("Versión 26.0 2026"));
    EXPECT_FALSE(w.ZSDBQbe1()->autoRaise());
    EXPECT_TRUE(w.BitBtnAceptar()->isEnabled());
    EXPECT_TRUE(w.BitBtnAceptar()->isDefault());
    // The column chooser: the titles as captions, the column names as codes.
    EXPECT_EQ(w.CmbCampos()->Codigos(),
              (QStringList{"COD_EMPL", "NRO_CONT", "NOM_EMPL", "APE_EMPL"}));
    EXPECT_EQ(w.CmbCampos()->Caption(2), QStringLiteral("Nombres"));
    EXPECT_EQ(w.CmbCampos()->ItemIndex(), 0);
    EXPECT_EQ(w.DBGrid1()->Columns().Items(0)->Title().Caption(), QStringLiteral("Identificación"));
    // Moves to another row than the one the window opened on, so that a copy which ignored the
    // user's position would not go unnoticed.
    w.CdsTmp()->SetRecNo(3);
    esperadoEmpl = Texto(*w.CdsTmp(), "COD_EMPL");
    esperadoCont = Texto(*w.CdsTmp(), "NRO_CONT");
    QTest::mouseClick(w.BitBtnAceptar(), Qt::LeftButton);
    // Hands back the result the click gave the dialog. The test thus checks that the accept button
    // closed the window with a positive answer, instead of supplying that answer itself.
    return w.result();
  });

  ASSERT_TRUE(Ventana().EjecutarCaptura(Boton()));
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'|').toStdString();
  EXPECT_EQ(Texto(Editado(), "COD_EMPL"), esperadoEmpl);
  EXPECT_EQ(Texto(Editado(), "NRO_CONT"), esperadoCont);
  // The tag was 7 before the copy and reads 1007 inside OnChange, so the copy adds 1000 while it
  // assigns. A change handler can use this to tell a looked-up value from a typed one. The next
  // check shows 7 again afterwards.
  EXPECT_EQ(tagAlAsignar, 1007);
  EXPECT_EQ(empleado->Tag(), 7);
  EXPECT_EQ(Boton().Valores(), (QStringList{esperadoEmpl, esperadoCont}));
  // The query is closed by the time the call returns, which is why the driver had to read the
  // expected texts while the window was still up.
  EXPECT_FALSE(Ventana().CdsTmp()->Active());
  // Opened empty first, then with every row.
  ASSERT_EQ(Sentencias().size(), 2);
  EXPECT_EQ(Sentencias()[0], kEmpleados + QStringLiteral(" AND 1=0"));
  EXPECT_EQ(Sentencias()[1], kEmpleados);
  EXPECT_EQ(auxiliary::Captura(), &Ventana());
}

TEST_F(CaptureSuite, CancelCopiesNothing) {
  // A value from an earlier lookup is put in first, so the test can tell a list left alone from
  // one that was emptied.
  Boton().SetValores({QStringLiteral("antes")});
  Conducir([](TCaptura& w) {
    QTest::mouseClick(w.BitBtnCancelar(), Qt::LeftButton);
    return w.result();
  });
  // The cancel result reaches the caller as false. The edited record is still in insert state with
  // a null COD_EMPL, so nothing was assigned on the way out.
  EXPECT_FALSE(Ventana().EjecutarCaptura(Boton()));
  EXPECT_TRUE(Editado().FieldByName(QStringLiteral("COD_EMPL"))->IsNull());
  EXPECT_EQ(Boton().Valores(), QStringList{QStringLiteral("antes")});
  EXPECT_FALSE(Ventana().CdsTmp()->Active());
}

TEST_F(CaptureSuite, DoubleClickOnARowAccepts) {
  QString esperado;
  Conducir([&](TCaptura& w) {
    QTableView* grid = w.DBGrid1();
    // Model rows count from 0, so index(1, 0) is the first column of the second row, not the row
    // the cursor starts on.
    const QRect celda = grid->visualRect(grid->model()->index(1, 0));
    // The single click moves the dataset to the row. Only then does the next line read the
    // expected code, and the double click that follows accepts that same row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, celda.center());
    esperado = Texto(*w.CdsTmp(), "COD_EMPL");
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, celda.center());
    return kit::mrCancel;  // the driver's own answer does not undo the acceptance
  });
  EXPECT_TRUE(Ventana().EjecutarCaptura(Boton()));
  EXPECT_FALSE(esperado.isEmpty());
  EXPECT_EQ(Texto(Editado(), "COD_EMPL"), esperado);
}

// The empty first open, by whether the statement has a condition of its own.
struct CasoVacio {
  const char* nombre;
  // The lines of the statement as they are set on the button. The check joins them with line
  // breaks, which is how the window's command text holds them.
  QStringList query;
  // The text the window must add for the empty open, with its leading blank.
  QString condicion;
  friend void PrintTo(const CasoVacio& c, std::ostream* os) { *os << c.nombre; }
};

class CaptureEmptyOpen : public CaptureSuite, public ::testing::WithParamInterface<CasoVacio> {};

// With the tag at 1, a query by example comes up over the lookup window. Cancelling it must leave
// the window on the empty first open, with its columns known and no row to accept.
TEST_P(CaptureEmptyOpen, TheQueryByExampleComesBeforeAnyRow) {
  const CasoVacio& caso = GetParam();
  Boton().SQL() = caso.query;
  Boton().SetTitulos({});
  // The tag decides whether the query by example is offered. Tests that leave it alone see a
  // single window and go straight on to the full statement.
  Boton().SetTag(1);
  bool vaciaEnQbe = false;
  Conducir([&](TCaptura& w) {
    // The query by example was answered (cancelled) while the window was shown: no rows.
    EXPECT_TRUE(vaciaEnQbe);
    EXPECT_TRUE(w.CdsTmp()->Active());
    EXPECT_TRUE(w.CdsTmp()->IsEmpty());
    EXPECT_FALSE(w.BitBtnAceptar()->isEnabled());
    // Without titles, the column names are the captions.
    EXPECT_EQ(w.CmbCampos()->Caption(0), w.CdsTmp()->Fields(0)->FieldName());
    // With no rows the column's type still decides: a number stays, a letter is put back.
    QTest::keyClicks(w.edtBusqueda(), QStringLiteral("1a"));
    // The 1 is accepted first. The text 1a cannot be converted to the column's type, so the edit
    // goes back to the last text that could.
    EXPECT_EQ(w.edtBusqueda()->text(), QStringLiteral("1"));
    return kit::mrCancel;
  });
  // Queued second because the lookup window is the first dialog to be shown. Its answer is
  // nevertheless given before the first driver's checks run, since the query by example opens
  // during that window's show. This is why vaciaEnQbe is already set there.
  Dialogos().Drive([&](QDialog&) {
    vaciaEnQbe = Ventana().CdsTmp()->Active() && Ventana().CdsTmp()->IsEmpty();
    return kit::mrCancel;
  });
  EXPECT_FALSE(Ventana().EjecutarCaptura(Boton()));
  ASSERT_EQ(Ventanas().size(), 2);
  EXPECT_EQ(Ventanas()[1], QStringLiteral("ZSDBQbeDialog"));
  // One statement only: after a cancel the full query is not run, so the empty open is the last
  // thing sent to the server.
  ASSERT_EQ(Sentencias().size(), 1);
  EXPECT_EQ(Sentencias()[0], caso.query.join(u'\n') + caso.condicion);
}

// The added condition starts with AND when the statement has a WHERE of its own, in any case and
// on any line, and with WHERE otherwise. For the two-line case the result ends in "where COD_EMPR
// = 1 AND 1=0". Choosing the wrong word would give a statement the server cannot parse.
INSTANTIATE_TEST_SUITE_P(Capture, CaptureEmptyOpen,
                         ::testing::Values(CasoVacio{"ConCondicion", {kEmpleados}, " AND 1=0"},
                                           CasoVacio{"SinCondicion",
                                                     {"SELECT COD_CONC, NOM_CONC FROM NM_CONCE"},
                                                     " WHERE 1=0"},
                                           CasoVacio{"CondicionEnMinusculasEnOtraLinea",
                                                     {"SELECT COD_CONC, NOM_CONC FROM NM_CONCE",
                                                      "where COD_EMPR = 1"},
                                                     " AND 1=0"},
                                           // A WHERE of a sub-query or a quoted text is not
                                           // the statement's own.
                                           CasoVacio{"CondicionSoloEnUnaSubconsulta",
                                                     {"SELECT COD_CONC, NOM_CONC FROM (SELECT * "
                                                      "FROM NM_CONCE WHERE COD_EMPR = 1) C"},
                                                     " WHERE 1=0"},
                                           CasoVacio{"WhereEntreComillas",
                                                     {"SELECT COD_CONC, 'WHERE' AS NOM_CONC",
                                                      "FROM NM_CONCE"},
                                                     " WHERE 1=0"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The counterpart of the cancelled case: the same two dialogs in the same order, but the query by
// example is answered with OK, so the full statement runs as the second one.
TEST_F(CaptureSuite, QueryByExampleRunWithoutConditionsShowsEveryRow) {
  Boton().SetTag(1);
  Conducir([](TCaptura& w) {
    EXPECT_FALSE(w.CdsTmp()->IsEmpty());
    EXPECT_TRUE(w.BitBtnAceptar()->isEnabled());
    return kit::mrCancel;
  });
  Dialogos().Drive([](QDialog&) { return kit::mrOk; });  // the query by example, run as it is
  EXPECT_FALSE(Ventana().EjecutarCaptura(Boton()));
  // Both queued drivers must have been used. A driver left over would mean that one of the two
  // dialogs was not shown.
  EXPECT_EQ(Dialogos().Pending(), 0);
  ASSERT_EQ(Sentencias().size(), 2);
  EXPECT_EQ(Sentencias()[1], kEmpleados);
}

TEST_F(CaptureSuite, TitlesThatDoNotMatchTheColumnsAreReportedAndTheNamesStay) {
  Boton().SQL() = QStringList{
      QStringLiteral("SELECT COD_CONC, NOM_CONC, TIP_CONC FROM NM_CONCE WHERE COD_EMPR = 1")};
  Boton().SetVariables({QStringLiteral("COD_CONC")});
  // Four titles for three columns. The mismatch rejects the whole list, so even the second column,
  // which has a title at its own position, keeps its name NOM_CONC.
  Boton().SetTitulos({QStringLiteral("Código"), QStringLiteral("Concepto"), QStringLiteral("Tipo"),
                      QStringLiteral("Sobrante")});
  Conducir([](TCaptura& w) {
    EXPECT_EQ(w.DBGrid1()->Columns().Items(1)->Title().Caption(), QStringLiteral("NOM_CONC"));
    EXPECT_EQ(w.CmbCampos()->Caption(1), QStringLiteral("NOM_CONC"));
    return kit::mrCancel;
  });
  Ventana().EjecutarCaptura(Boton());
  ASSERT_FALSE(Mensajes().isEmpty());
  // The number of messages is left open on purpose; what counts is that there is at least one and
  // that each has this text.
  for (const QString& m : Mensajes())
    EXPECT_EQ(m, QStringLiteral("[Error en TITULOS][Falta definicion de titulos]"));
}

TEST_F(CaptureSuite, SearchAsYouTypeMatchesTheStartInAnyCaseAndRejectsWrongTypes) {
  // Names in mixed case, first in the statement's order.
  const QString audit = QStringLiteral(
      "INSERT INTO BI_EMPLE (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NOM_EMPL) "
      "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, 1, %1, '%2' FROM GN_USUAR WHERE COD_USUA = 'JPEREZ'");
  const QStringList nombres = {"ANA", "pablo", "pEnelope", "Pedro"};
  // The first arg call fills %1 with the codes 1 to 4 and the second fills %2 with the name. The
  // order matters, because each arg call replaces the lowest marker still present.
  for (int i = 0; i < nombres.size(); ++i) Sql(audit.arg(i + 1).arg(nombres[i]));
  Boton().SQL() = QStringList{QStringLiteral(
      "SELECT COD_EMPL, NOM_EMPL FROM BI_EMPLE WHERE COD_EMPR = 1 ORDER BY COD_EMPL")};
  Boton().SetVariables({QStringLiteral("COD_EMPL")});
  Boton().SetDestino({QStringLiteral("COD_EMPL")});
  Boton().SetTitulos({});
  Conducir([](TCaptura& w) {
    data::SClientDataSet& q = *w.CdsTmp();
    ElegirColumna(w, 1);
    // In code order, ANA and pablo do not start with pe in any case, so the search stops at
    // pEnelope, before Pedro.
    QTest::keyClicks(w.edtBusqueda(), QStringLiteral("pe"));
    EXPECT_EQ(Texto(q, "NOM_EMPL"), QStringLiteral("pEnelope"));
    // The edit now holds peD. That no longer fits pEnelope, so the search moves on to Pedro.
    QTest::keyClicks(w.edtBusqueda(), QStringLiteral("D"));
    EXPECT_EQ(Texto(q, "NOM_EMPL"), QStringLiteral("Pedro"));

    // Another column clears both edits; a letter on a number puts the previous text back.
    w.edtValor()->setText(QStringLiteral("x"));
    ElegirColumna(w, 0);
    EXPECT_TRUE(w.edtBusqueda()->text().isEmpty());
    EXPECT_TRUE(w.edtValor()->text().isEmpty());
    QTest::keyClicks(w.edtBusqueda(), QStringLiteral("2"));
    EXPECT_EQ(Texto(q, "COD_EMPL"), QStringLiteral("2"));
    w.edtValor()->setText(QStringLiteral("algo"));
    QTest::keyClicks(w.edtBusqueda(), QStringLiteral("a"));
    EXPECT_EQ(w.edtBusqueda()->text(), QStringLiteral("2"));
    // A rejected letter restores the search text but still clears the value edit, so the two edits
    // do not keep answers to different searches.
    EXPECT_TRUE(w.edtValor()->text().isEmpty());

    // Search by value: the value goes into the incremental search, which finds it.
    ElegirColumna(w, 1);
    w.edtValor()->setText(QStringLiteral("PAB"));
    QTest::mouseClick(w.SpeedButton1(), Qt::LeftButton);
    EXPECT_EQ(w.edtBusqueda()->text(), QStringLiteral("PAB"));
    EXPECT_EQ(Texto(q, "NOM_EMPL"), QStringLiteral("pablo"));
    return kit::mrCancel;
  });
  Ventana().EjecutarCaptura(Boton());
  // Removes the rows with codes 1 to 4 that the test inserted. It stands before the ASSERT below,
  // which would leave the test early on a failure and skip the clean-up. Further test rows need
  // codes under 10 to be covered.
  Sql(QStringLiteral("DELETE FROM BI_EMPLE WHERE COD_EMPR = 1 AND COD_EMPL < 10"));
  EXPECT_TRUE(Mensajes().isEmpty());
  // The empty condition goes before the statement's own ordering.
  ASSERT_FALSE(Sentencias().isEmpty());
  EXPECT_EQ(Sentencias()[0],
            QStringLiteral("SELECT COD_EMPL, NOM_EMPL FROM BI_EMPLE WHERE COD_EMPR = 1 AND 1=0 "
                           "ORDER BY COD_EMPL"));
}

TEST_F(CaptureSuite, AnEmptyVariableLineStopsTheCopyAndTheWindowStillClosesWithOk) {
  // The second line holds only blanks, which counts as empty. Destino still names both fields, so
  // it is the variable list that stops the copy.
  Boton().SetVariables({QStringLiteral("COD_EMPL"), QStringLiteral("  ")});
  QString esperado;
  Conducir([&](TCaptura& w) {
    esperado = Texto(*w.CdsTmp(), "COD_EMPL");
    QTest::mouseClick(w.BitBtnAceptar(), Qt::LeftButton);
    return w.result();
  });
  EXPECT_TRUE(Ventana().EjecutarCaptura(Boton()));
  // The line number in the message counts from 1. The first line was already copied by then and is
  // not taken back: COD_EMPL has its value, NRO_CONT stays null, and Valores holds one item.
  EXPECT_EQ(Mensajes(), QStringList{QStringLiteral("[Error en VARIABLES][Linea (2) vacia ]")});
  EXPECT_EQ(Texto(Editado(), "COD_EMPL"), esperado);
  EXPECT_TRUE(Editado().FieldByName(QStringLiteral("NRO_CONT"))->IsNull());
  EXPECT_EQ(Boton().Valores(), QStringList{esperado});
}

TEST_F(CaptureSuite, TheLookUpFieldIsHandedBackOrItsAbsenceReported) {
  QString nombre;
  // Used for both runs. Each run overwrites nombre with the name on the row being accepted, read
  // before the click because the query is closed afterwards.
  const auto aceptar = [&](TCaptura& w) {
    nombre = Texto(*w.CdsTmp(), "NOM_EMPL");
    QTest::mouseClick(w.BitBtnAceptar(), Qt::LeftButton);
    return w.result();
  };
  Boton().SetLookUpField(QStringLiteral("NOM_EMPL"));
  Conducir(aceptar);
  EXPECT_TRUE(Ventana().EjecutarCaptura(Boton()));
  EXPECT_EQ(Boton().ValorLookUp(), nombre);
  EXPECT_TRUE(Mensajes().isEmpty());

  // A column of another table, which the employee statement does not select. The error is
  // reported, but it does not turn the acceptance into a failure.
  Boton().SetLookUpField(QStringLiteral("NOM_CONC"));
  Conducir(aceptar);
  EXPECT_TRUE(Ventana().EjecutarCaptura(Boton()));
  // Shown for every destination line the copy handles.
  ASSERT_FALSE(Mensajes().isEmpty());
  for (const QString& m : Mensajes())
    EXPECT_EQ(m.toStdString(),
              " Error de parametrización de componente [ZPFldCodEmpl] campo "
              "LookUpField [NOM_CONC] no encontrado en query de consulta ");
  // The copy went on.
  EXPECT_FALSE(Editado().FieldByName(QStringLiteral("NRO_CONT"))->IsNull());
}

TEST_F(CaptureSuite, ABlankShortDateFormatBecomesTheDefault) {
  rtl::FormatSettings().ShortDateFormat = QStringLiteral("  ");
  Conducir([](TCaptura& w) {
    // Checked while the window is up, so the default must be in place before the query by example
    // can format a date with it. The check after the call shows that the shared settings were
    // changed too, not just the window's component.
    EXPECT_EQ(w.ZSDBQbe1()->FormatoFecha(), QStringLiteral("dd/MM/yyyy"));
    return kit::mrCancel;
  });
  Ventana().EjecutarCaptura(Boton());
  EXPECT_EQ(rtl::FormatSettings().ShortDateFormat, QStringLiteral("dd/MM/yyyy"));
}

TEST_F(CaptureSuite, AFailingStatementLeavesTheQueryClosedAndShowsNoWindow) {
  Boton().SQL() = QStringList{QStringLiteral("SELECT NO_EXISTE FROM NM_CONCE")};
  // No driver is queued: the column does not exist, so the empty first open already fails, before
  // the window is shown. The exception reaches the caller, and the query must not stay open behind
  // it.
  EXPECT_ANY_THROW(Ventana().EjecutarCaptura(Boton()));
  EXPECT_FALSE(Ventana().CdsTmp()->Active());
  EXPECT_TRUE(Ventanas().isEmpty());
}

TEST_F(CaptureSuite, HelpAndAboutBoxFromTheLookupWindow) {
  Conducir([this](TCaptura& w) {
    QTest::mouseClick(w.BitBtnAyuda(), Qt::LeftButton);
    EXPECT_EQ(Shell().calls().size(), 1u);
    QStringList valores;
    // Queued from inside the running driver, because the about box opens over the lookup window.
    // It has to be in the queue before the click, which shows the box modally.
    Dialogos().Drive([&](QDialog& d) {
      valores = static_cast<kit::TFrmGnAcerc&>(d).Valores();
      return kit::mrOk;
    });
    QTest::mouseClick(w.ImgZentia(), Qt::LeftButton);
    // value() gives an empty text for a missing item, so a short list fails the comparison instead
    // of reading past the end. The second item is the program code that the fixture put in the
    // session.
    EXPECT_EQ(valores.value(0), QStringLiteral(" Lista de Empleados"));
    EXPECT_EQ(valores.value(1), QStringLiteral("ZZaRadid"));
    // The lookup's rows were not touched by the help.
    EXPECT_FALSE(w.CdsTmp()->IsEmpty());
    return kit::mrCancel;
  });
  Ventana().EjecutarCaptura(Boton());
  EXPECT_EQ(Ventana().ImgZentia()->toolTip(), QStringLiteral("Acerca de Zentia"));
}

TEST_F(CaptureSuite, TheMostRecentLiveWindowIsTheModulesLookup) {
  ASSERT_EQ(auxiliary::Captura(), &Ventana());
  {
    // The newer window takes over while it lives. When the block destroys it, the lookup must fall
    // back to the fixture's window, not to null or to the one just destroyed.
    TCaptura otra;
    EXPECT_EQ(auxiliary::Captura(), &otra);
  }
  EXPECT_EQ(auxiliary::Captura(), &Ventana());
}

// What the search as you type accepts, by column type.
struct CasoTipo {
  const char* texto;
  data::TFieldType tipo;
  bool acepta;
};

// These rules are plain functions, so the test needs neither the fixture nor the server.
TEST(CaptureRules, SearchTextsByColumnType) {
  rtl::TFormatSettings formato;
  // Puts the day first, so 31/12/2026 is a date while 12/31/2026 would need a month 31 and is
  // refused.
  formato.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  const CasoTipo casos[] = {
      {"pe", data::ftString, true},       {"12", data::ftInteger, true},
      {"1a", data::ftInteger, false},     {"1.5", data::ftSmallint, false},
      {"1.5", data::ftFloat, true},       {"x", data::ftFloat, false},
      {"31/12/2026", data::ftDate, true}, {"12/31/2026", data::ftDate, false},
      {"true", data::ftBoolean, true},    {"si", data::ftBoolean, false},
  };
  for (const CasoTipo& c : casos)
    EXPECT_EQ(auxiliary::BusquedaConvertible(QString::fromUtf8(c.texto), c.tipo, formato), c.acepta)
        << c.texto << " as " << data::FieldTypeName(c.tipo).toStdString();
  // The short year keeps its leading zero: 2009 gives 09.0 and then 2009.
  EXPECT_EQ(auxiliary::TextoVersion(rtl::EncodeDate(2009, 1, 2)),
            QStringLiteral("Versión 09.0 2009"));
  EXPECT_EQ(auxiliary::FormatoFechaCaptura(QStringLiteral("  ")), QStringLiteral("dd/MM/yyyy"));
}

}  // namespace
}  // namespace capturetest
