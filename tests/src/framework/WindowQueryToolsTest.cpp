// The window's saved queries and audit-date filter over the embedded demo server (and
// PostgreSQL): a search stored by the criteria dialog and run again from the filter menu, the
// audit-date filter over today, and the bad input each tool refuses without touching the
// window's query.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "platform/kit/KqbFile.h"
#include "platform/kit/ZSDBQbe.h"
#include "platform/kit/ZSDBQbeDialog.h"
#include "platform/kit/ZsCmbCodigo.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/SqlLexer.h"
#include "src/framework/FiltroFecha.h"
#include "tests/src/framework/WindowFixture.h"
#include "tests/support/TestClock.h"

namespace {

using windowtest::WindowSuite;

// The statement as the engine reads it: its code tokens, words in capitals.
QStringList Tokens(const QString& sql) {
  // Two statements that differ only in the case of their words give the same list, so callers can
  // compare SQL built along two paths. The order of tokens still counts.
  QStringList tokens;
  // Word tokens are taken by value and put in capitals; the other kinds keep their exact text, so
  // "select 'a'" matches "SELECT 'a'" but not "SELECT 'A'".
  for (const rtl::SqlToken& t : rtl::SqlCodeTokens(sql, rtl::SqlEngine::Neutral))
    tokens << (t.kind == rtl::SqlTokenKind::Word ? t.value.toUpper() : t.text(sql).toString());
  return tokens;
}

// The keys of the main dataset's rows, in order.
QStringList Keys(data::TDataSet& ds) {
  QStringList keys;
  // The walk moves the dataset's cursor and leaves it past the last row, so a caller that needs a
  // current record must position it again.
  for (ds.First(); !ds.Eof(); ds.Next()) {
    QStringList key;
    // Five columns are joined into one key per row, in the form 1/E7/20/C3/1. Trimming keeps
    // padding that one engine may add to a text column from counting as a difference.
    for (const char* f : {"COD_EMPR", "COD_EMPL", "NRO_CONT", "COD_CONC", "SEC_CONC"})
      key << ds.FieldByName(QString::fromLatin1(f))->AsString().trimmed();
    keys << key.join(u'/');
  }
  return keys;
}

// Cell and Press work inside a handler given to Dialogos().Drive, while the criteria dialog is
// open. Entrada, Caja and Boton work on the window, so Abrir must have run first. SinCambios wraps
// an action the window has to refuse.
class WindowQueryTools : public WindowSuite {
 protected:
  // Finds the criterion cell of a field. The row is recognised by the tooltip of its field column,
  // which carries the column name of the table, not by the text the user reads there.
  static QTableWidgetItem* Cell(QDialog& d, const QString& field) {
    auto* grid = d.findChild<QTableWidget*>("GrdCriterios");
    for (int row = 0; row < grid->rowCount(); ++row)
      if (grid->item(row, kit::TZSDBQbeDialog::ColCampo)->toolTip() == field)
        return grid->item(row, kit::TZSDBQbeDialog::ColCondicion);
    ADD_FAILURE() << "no row for " << field.toStdString();
    // Callers chain setText on the result, so a missing row yields a dummy item instead of null:
    // the failure is already recorded and the handler can still run on and close the dialog.
    static QTableWidgetItem none;
    return &none;
  }
  static void Press(QDialog& d, const char* button) { d.findChild<QPushButton*>(button)->click(); }

  // The filter menu's entry `caption` after a rebuild; null when there is none.
  QAction* Entrada(const QString& caption) {
    // The click handler is called directly, so the list reflects the files in the folder at this
    // moment. The comparison is with the raw action text, where a literal "&" is written "&&".
    // Inside this class the name Entrada means this method, so the struct has to be written
    // windowtest::Entrada.
    Ventana().TBtnFiltroClick();
    for (QAction* a : Ventana().PpFiltro()->actions())
      if (a->text() == caption) return a;
    return nullptr;
  }

  // Gives null for an unknown object name, as Boton does; the tests use both results directly.
  QLineEdit* Caja(const char* name) { return Ventana().findChild<QLineEdit*>(name); }
  QToolButton* Boton(const char* name) { return Ventana().findChild<QToolButton*>(name); }

  // Runs `accion` and checks that the main dataset kept its statement and rows.
  template <typename F>
  void SinCambios(F accion) {
    // Statement, rows and message count are taken before the action, so the dataset must already
    // be open with the query that has to survive. Reading the keys also moves the cursor to the
    // end.
    const QString antes = Maestro().CommandText();
    const QStringList filas = Keys(Maestro());
    const qsizetype mensajes = Mensajes().size();
    accion();
    // One new message, no more and no less: a refusal that stays silent fails here, and so does
    // one that is reported twice.
    EXPECT_EQ(Mensajes().size(), mensajes + 1) << Mensajes().join(u'|').toStdString();
    EXPECT_EQ(Maestro().CommandText(), antes);
    EXPECT_TRUE(Maestro().Active());
    // Keys keeps the row order, so a refused query that left the same rows sorted differently
    // would be caught too.
    EXPECT_EQ(Keys(Maestro()), filas);
  }
};

TEST_F(WindowQueryTools, ASearchStoredByTheDialogRunsFromTheFilterMenuAsOneStatement) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  // The handler has to be in place before the click further down opens the dialog. It fills in the
  // criteria, stores them under a name and then runs them, so the stored file and the executed
  // statement come from the same input.
  Dialogos().Drive([&](QDialog& d) {
    Cell(d, "NUM_CUOT")->setText(" >= 2 ");
    // The count checked below has no condition on NRO_CONT, so this criterion must not drop any
    // row.
    Cell(d, "NRO_CONT")->setText("%");
    d.findChild<QComboBox*>("CmbOrden_COD_EMPL")->setCurrentIndex(2);
    d.findChild<QComboBox*>("CmbConsulta")->setCurrentText("Dos cuotas o más");
    Press(d, "BtnGuardar");
    Press(d, "BtnEjecutar");
    // The code returned is the one the dialog's own button handling has set, not one chosen by the
    // test.
    return d.result();
  });
  w.DBQbe1()->Click();
  // Text and rows of the dialog's search are kept here, because the next search replaces both in
  // the same dataset.
  const QString delDialogo = Maestro().CommandText();
  const QStringList filas = Keys(Maestro());
  ASSERT_FALSE(filas.isEmpty());
  // Counts the rows straight in the database, without the window's query building. Company 1 comes
  // from the "1D" of the default start.
  EXPECT_EQ(qsizetype(Sql("SELECT COUNT(*) FROM NM_DESDO WHERE COD_EMPR = 1 AND NUM_CUOT >= 2")
                          .toInt()),
            filas.size());

  // Another search in between, then the stored one from the menu.
  w.ConsultarEmpresa();
  QAction* entrada = Entrada("Dos cuotas o más");
  ASSERT_NE(entrada, nullptr);
  entrada->trigger();
  // Compared as tokens because the two paths may write the same statement with different letter
  // case; the key comparison that follows then covers the rows and their order.
  EXPECT_EQ(Tokens(Maestro().CommandText()), Tokens(delDialogo))
      << Maestro().CommandText().toStdString() << "\n" << delDialogo.toStdString();
  EXPECT_EQ(Keys(Maestro()), filas);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'|').toStdString();
  EXPECT_EQ(Dialogos().Unanswered(), 0);
}

TEST_F(WindowQueryTools, UnderTheCompanyZeroASavedQueryRunsForTheCompanyZero) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  // No criteria and a single order entry. The false after COD_EMPL comes out as ASC in the
  // statement expected below.
  kit::WriteKqb(kit::KqbPath(w.DBQbe1()->CarpetaConsultas(), "Todas"), {{}, {{"COD_EMPL", false}}});
  kit::TZsCmbCodigo* cmb = w.cmbEmpresa();
  ASSERT_GE(cmb->IndexOfCodigo("0"), 0);
  cmb->SetItemIndex(cmb->IndexOfCodigo("0"));
  // Setting the index in code is followed by an explicit call of the change handler, the same
  // steps Elegir takes.
  kit::RunGuarded(&w, [&w] { w.cmbEmpresaChange(); });
  // Changing the company leaves the dataset without rows, so what is counted at the end can come
  // only from the menu entry.
  ASSERT_TRUE(Maestro().IsEmpty());
  QAction* entrada = Entrada("Todas");
  ASSERT_NE(entrada, nullptr);
  entrada->trigger();
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'|').toStdString();
  // The base query holds only the empty open; the saved query starts from the window's own
  // statement, for the one current company: "0", as the selector, the session and the rules.
  EXPECT_EQ(Maestro().CommandText(),
            "SELECT * FROM NM_DESDO WHERE COD_EMPR = 0 ORDER BY COD_EMPL ASC");
  EXPECT_EQ(Maestro().RecordCount(), Sql("SELECT COUNT(*) FROM NM_DESDO WHERE COD_EMPR = 0").toInt());
}

TEST_F(WindowQueryTools, TheMenuListsEveryQueryByNameAndShowsAnAmpersandAsItIs) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  const QString carpeta = w.DBQbe1()->CarpetaConsultas();
  QStringList esperados;
  // Files are written from 14 down to 1 while the expected list is built from the front, so
  // creation order is the reverse of name order. The two-digit padding makes both sorts agree:
  // "Consulta 02" stands before "Consulta 10", which "Consulta 2" would not.
  for (int i = 14; i >= 1; --i) {
    const QString caption = QStringLiteral("Consulta %1").arg(i, 2, 10, QLatin1Char('0'));
    kit::WriteKqb(kit::KqbPath(carpeta, caption), {{{"NUM_CUOT", QString::number(i)}}, {}});
    esperados.prepend(caption);
  }
  w.TBtnFiltroClick();
  QStringList vistos;
  // The menu may hold entries that are not saved queries; the prefix leaves them out of the
  // comparison.
  for (QAction* a : w.PpFiltro()->actions())
    if (a->text().startsWith("Consulta ")) vistos << a->text();
  EXPECT_EQ(vistos, esperados);
  EXPECT_EQ(w.CarpetaConsultas(), carpeta);
  // A file made by hand with "&" in its name is shown and opened as it is named.
  QFile::copy(kit::KqbPath(carpeta, "Consulta 03"), carpeta + "/Tres & más.kqb");
  w.TBtnFiltroClick();
  bool hallada = false;
  // Qt takes a single "&" in an action's text as the mark of a shortcut letter; doubled, it is
  // drawn as one "&".
  for (QAction* a : w.PpFiltro()->actions()) hallada = hallada || a->text() == "Tres && más";
  EXPECT_TRUE(hallada);
}

TEST_F(WindowQueryTools, BadSavedQueriesAreRefusedAndTheQueryStays) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  // Replaces the empty open with a real company query, so that SinCambios has a statement and rows
  // to compare.
  w.ConsultarEmpresa();
  const QString carpeta = w.DBQbe1()->CarpetaConsultas();
  kit::WriteKqb(kit::KqbPath(carpeta, "Campo ajeno"), {{{"NOM_EMPL", "JUAN"}}, {}});
  kit::WriteKqb(kit::KqbPath(carpeta, "No numerica"), {{{"NUM_CUOT", "DOCE"}}, {}});
  // NUM_CUOT is numeric, so the whole text has to be a number. "1 OR 1=1" starts with one but is
  // refused with the same message as "DOCE".
  kit::WriteKqb(kit::KqbPath(carpeta, "Inyectada"), {{{"NUM_CUOT", "1 OR 1=1"}}, {}});
  kit::WriteKqb(kit::KqbPath(carpeta, "Orden ajeno"), {{}, {{"NOM_EMPL", false}}});
  // Written now so that the menu can list it; the loop deletes it between the listing and the
  // click.
  kit::WriteKqb(kit::KqbPath(carpeta, "Borrada"), {{}, {}});
  // The field exists and the value opens with EXPR, so the criterion gets as far as the server,
  // which knows no column NO_EXISTE. This case shows that the former query also survives a failure
  // that comes after the window's own checks.
  kit::WriteKqb(kit::KqbPath(carpeta, "Columna inexistente"),
                {{{"NUM_CUOT", "EXPRNO_EXISTE = 1"}}, {}});
  QFile orden(carpeta + "/Orden con SQL.kqb");
  ASSERT_TRUE(orden.open(QIODevice::WriteOnly));
  // WriteKqb takes an order as a field and a flag, which leaves no room for extra text, so this
  // file is written by hand. The field itself is valid; what follows the direction is what gets
  // the order refused.
  orden.write("[ORDER]\r\n1=COD_EMPL   DESC; DELETE FROM NM_DESDO\r\n");
  orden.close();
  QFile vacia(carpeta + "/Vacia.kqb");
  ASSERT_TRUE(vacia.open(QIODevice::WriteOnly));
  vacia.close();
  const struct {
    const char* caption;
    const char* mensaje;
  } casos[] = {{"Campo ajeno", "Campo 'NOM_EMPL' no encontrado"},
               {"No numerica", "no es válido: se espera un número"},
               {"Inyectada", "no es válido: se espera un número"},
               {"Orden ajeno", "Campo 'NOM_EMPL' no encontrado"},
               {"Vacia", "está vacía o no es una consulta"},
               {"Columna inexistente", ""},  // the server's own message
               {"Orden con SQL", "El orden guardado para el campo COD_EMPL no es válido"},
               {"Borrada", "ya no existe"}};
  for (const auto& c : casos) {
    QAction* entrada = Entrada(QString::fromUtf8(c.caption));
    ASSERT_NE(entrada, nullptr) << c.caption;
    // Entrada has already rebuilt the menu, so the action exists while its file is gone, as when
    // another program deletes it with the menu open.
    if (QString::fromUtf8(c.caption) == "Borrada") QFile::remove(kit::KqbPath(carpeta, "Borrada"));
    SinCambios([&] { entrada->trigger(); });
    EXPECT_TRUE(Mensajes().last().contains(QString::fromUtf8(c.mensaje)))
        << c.caption << ": " << Mensajes().last().toStdString();
  }
}

TEST_F(WindowQueryTools, WithoutTheQueryRightTheFilterToolsAreOff) {
  windowtest::Entrada e;
  e.usuario = QStringLiteral("MLOPEZ");
  e.empresaTipo = QStringLiteral("1C");
  // First opening with the right in place: it proves that the buttons are enabled for this user,
  // so their disabled state later can only come from the changed right.
  ASSERT_TRUE(Abrir(e).Iniciada()) << Mensajes().join(u'|').toStdString();
  EXPECT_TRUE(Boton("TBtnFiltro")->isEnabled());
  EXPECT_TRUE(Boton("SpFiltroFecha")->isEnabled());
  CerrarVentana();
  // The right has to change before the next Abrir, since the window reads it during its start-up.
  // CerrarVentana has freed the old window but kept the data module.
  Sql("UPDATE GN_PERUS SET PER_CONS = 'N' WHERE COD_USUA = 'MLOPEZ' AND COD_PROG = 'ZZaRadid'");
  auto& w = Abrir(e);
  // Restored before the next ASSERT, which could leave the test early and let the changed right
  // stay in the database.
  Sql("UPDATE GN_PERUS SET PER_CONS = 'S' WHERE COD_USUA = 'MLOPEZ' AND COD_PROG = 'ZZaRadid'");
  ASSERT_TRUE(w.Iniciada()) << Mensajes().join(u'|').toStdString();
  EXPECT_FALSE(w.DBQbe1()->isEnabled());
  EXPECT_FALSE(Boton("TBtnFiltro")->isEnabled());
  EXPECT_FALSE(Boton("SpFiltroFecha")->isEnabled());
}

TEST_F(WindowQueryTools, TheAuditDateFilterOverTodayShowsTheRowsChangedFromMidnightOn) {
  // The clock is fixed before the window opens, so the dates offered by the filter panel and the
  // literals below speak of the same day, whenever the tests run.
  testsupport::ScopedClock reloj(
      std::make_shared<testsupport::FixedClock>(rtl::EncodeDateTime(2026, 3, 10, 15, 30, 0, 0)));
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  // Moves every row out of the range first; the updates after it then place rows on both sides of
  // each limit. Midnight of the 10th and 23:59:59 that day belong to the filter, while one second
  // before and the midnight after do not.
  Sql("UPDATE NM_DESDO SET ACT_HORA = '2020-01-01'");
  Sql("UPDATE NM_DESDO SET ACT_HORA = '2026-03-10' WHERE COD_EMPR = 1 AND SEC_CONC = 1");
  Sql("UPDATE NM_DESDO SET ACT_HORA = '2026-03-10 23:59:59' WHERE COD_EMPR = 1 AND SEC_CONC = 2");
  Sql("UPDATE NM_DESDO SET ACT_HORA = '2026-03-09 23:59:59' WHERE COD_EMPR = 1 AND SEC_CONC = 3");
  Sql("UPDATE NM_DESDO SET ACT_HORA = '2026-03-11' WHERE COD_EMPR = 1 AND SEC_CONC = 4");
  // Rows of another company with a date inside the range: they would raise the count if the filter
  // forgot the company.
  Sql("UPDATE NM_DESDO SET ACT_HORA = '2026-03-10' WHERE COD_EMPR = 2");
  const int hoy =
      Sql("SELECT COUNT(*) FROM NM_DESDO WHERE COD_EMPR = 1 AND SEC_CONC IN (1, 2)").toInt();
  // Without a row to find, the comparisons below would hold for an empty result as well.
  ASSERT_GT(hoy, 0);

  auto* panel = w.findChild<QWidget*>("PnlFecFilt");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isHidden());
  Boton("SpFiltroFecha")->click();
  EXPECT_TRUE(panel->isVisible());
  const QString texto = rtl::DateToStr(rtl::EncodeDate(2026, 3, 10));
  EXPECT_EQ(Caja("EdtFecIfil")->text(), texto);
  // Both boxes start on the same day, which still covers 24 hours because the end day is included
  // whole.
  EXPECT_EQ(Caja("EdtFecFfil")->text(), texto);
  Boton("SpFecFiltr")->click();
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'|').toStdString();
  EXPECT_TRUE(panel->isHidden());
  EXPECT_EQ(Maestro().RecordCount(), hoy);
  for (Maestro().First(); !Maestro().Eof(); Maestro().Next()) {
    EXPECT_EQ(Maestro().FieldByName("COD_EMPR")->AsInteger(), 1);
    EXPECT_GE(Maestro().FieldByName("ACT_HORA")->AsDateTime().Days(),
              rtl::EncodeDate(2026, 3, 10).Days());
  }
  // The dates and the company travel as typed parameters, never in the text.
  EXPECT_EQ(Maestro().CommandText(),
            "SELECT * FROM NM_DESDO WHERE COD_EMPR = :P_COD_EMPR AND ACT_HORA >= "
            ":PDT_ACT_HORA_INIC AND ACT_HORA < :PDT_ACT_HORA_FINA ORDER BY ACT_HORA");
  EXPECT_EQ(Maestro().Params().ParamByName("PDT_ACT_HORA_INIC").DataType(), data::ftDateTime);
  // The user typed the 10th as the end; the parameter is the following midnight, used with "<", so
  // 23:59:59 of the 10th is inside and 00:00 of the 11th is not.
  EXPECT_EQ(Maestro().Params().ParamByName("PDT_ACT_HORA_FINA").AsDateTime().Days(),
            rtl::EncodeDate(2026, 3, 11).Days());
  EXPECT_EQ(Maestro().Params().ParamByName("P_COD_EMPR").DataType(), data::ftSmallint);

  // Applied again over a two-day range, from the base query again, not narrowing.
  Boton("SpFiltroFecha")->click();
  // Only the start moves, from the 10th to the 9th. That adds the rows with SEC_CONC 3, stamped
  // 23:59:59 on the 9th; a filter laid over the previous result could not bring them back.
  Caja("EdtFecIfil")->setText(rtl::DateToStr(rtl::EncodeDate(2026, 3, 9)));
  Boton("SpFecFiltr")->click();
  EXPECT_EQ(Maestro().RecordCount(),
            Sql("SELECT COUNT(*) FROM NM_DESDO WHERE COD_EMPR = 1 AND SEC_CONC IN (1, 2, 3)")
                .toInt());
}

TEST_F(WindowQueryTools, TheAuditDateFilterRefusesBadDatesAndKeepsTheQuery) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  w.ConsultarEmpresa();
  // Keyboard focus and the check made on leaving a box depend on the window being the active one.
  QApplication::setActiveWindow(&w);
  Boton("SpFiltroFecha")->click();
  auto* inicio = Caja("EdtFecIfil");
  auto* fin = Caja("EdtFecFfil");
  const rtl::TDateTime hoy = rtl::Date();

  // Letters are not taken; the date separator is.
  inicio->clear();
  inicio->setFocus();
  // With "/" as separator the keys are 1, a, /, x, 2 and the box ends up with "1/2". The separator
  // is read from the settings, so the test holds for other formats.
  QTest::keyClicks(inicio, QStringLiteral("1a") + rtl::FormatSettings().DateSeparator + "x2");
  EXPECT_EQ(inicio->text(), QStringLiteral("1") + rtl::FormatSettings().DateSeparator + "2");

  // Start tomorrow, end today: each date is valid alone and only their order is wrong.
  inicio->setText(rtl::DateToStr(hoy + 1));
  fin->setText(rtl::DateToStr(hoy));
  SinCambios([&] { Boton("SpFecFiltr")->click(); });
  EXPECT_TRUE(Mensajes().last().contains(QString::fromUtf8(framework::kFechasInconsistentes)));
  // The panel stays open so the user can correct the dates; after a successful filter it is
  // hidden.
  EXPECT_TRUE(w.findChild<QWidget*>("PnlFecFilt")->isVisible());

  // The start is still tomorrow, yet the message expected is the one for an invalid date: the
  // order of two dates means nothing until both can be read.
  fin->setText("99");
  SinCambios([&] { Boton("SpFecFiltr")->click(); });
  EXPECT_TRUE(Mensajes().last().contains(QString::fromUtf8(framework::kFechaNoValidaAplicar)));

  // Leaving a box with no date in it: the box keeps the focus, with the capital "V".
  fin->setFocus();
  QApplication::processEvents();
  // Counted after the pending events have run, so that only the message caused by leaving the box
  // is measured. The box still holds "99".
  const qsizetype antes = Mensajes().size();
  inicio->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  ASSERT_EQ(Mensajes().size(), antes + 1);
  EXPECT_TRUE(Mensajes().last().contains(QString::fromUtf8(framework::kFechaNoValidaSalida)));
}

}  // namespace
