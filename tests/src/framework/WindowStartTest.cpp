// The maintenance window's start-up over the embedded demo server: the login results and the
// access check, the rights of each user type on the window's controls, the menus and status
// panels the start-up fills.

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "platform/data/Field.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/data/Transport.h"
#include "platform/kit/RemoteFunction.h"
#include "platform/kit/ZNavegador.h"
#include "platform/kit/ZNotas.h"
#include "platform/kit/ZSDBQbe.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "platform/kit/ZsCmbCodigo.h"
#include "platform/rtl/FormatSettings.h"
#include "server/AppServer.h"
#include "src/framework/HintPanel.h"
#include "tests/src/framework/WindowFixture.h"

namespace windowtest {
namespace {

using kit::TNavButtonSet;
using WindowStart = WindowSuite;

// Looks up a menu action by object name, not by its caption. An unknown name gives null, which the
// callers do not test for.
QAction* Accion(framework::TfrmFormaMaestro& w, const char* name) {
  return w.MainMenu()->findChild<QAction*>(QString::fromLatin1(name));
}

// Searches the whole window, since the buttons are spread over several bars and panels.
QToolButton* Boton(framework::TfrmFormaMaestro& w, const char* name) {
  return w.findChild<QToolButton*>(QString::fromLatin1(name));
}

// ---- login results and the access check ----

struct CasoLogin {
  // Becomes the last part of the test's name, so it must be unique within the list and made of
  // letters and digits only, as GoogleTest requires.
  const char* nombre;
  Entrada entrada;
  const char* mensaje;  // the start of the text the user is shown
  bool terminacion;     // the host is asked to close the module
};

class WindowLogin : public WindowSuite, public ::testing::WithParamInterface<CasoLogin> {};

TEST_P(WindowLogin, EndsWithItsMessage) {
  const CasoLogin& c = GetParam();
  // The start-up runs while the window is being shown, so messages and termination requests are
  // complete when Abrir returns.
  auto& w = Abrir(c.entrada);
  ASSERT_FALSE(Mensajes().isEmpty());
  EXPECT_TRUE(Mensajes().first().contains(QString::fromUtf8(c.mensaje)))
      << Mensajes().first().toStdString();
  // Counts the signal instead of noting that it came, so a second request to the host would fail
  // as well.
  EXPECT_EQ(Terminaciones(), c.terminacion ? 1 : 0);
  // Nothing was opened: the window stays, empty.
  EXPECT_FALSE(w.Iniciada());
  EXPECT_FALSE(Maestro().Active());
  EXPECT_EQ(w.cmbEmpresa()->Count(), 0);
}

// The second argument is the company number followed by the letter of the user type: "1D" is
// company 1, type D. Without a password the default of Entrada stays, which is the one the demo
// users share.
Entrada Con(const char* usuario, const char* empresaTipo, const char* password = nullptr) {
  Entrada e;
  e.usuario = QString::fromLatin1(usuario);
  e.empresaTipo = QString::fromLatin1(empresaTipo);
  if (password) e.password = QString::fromLatin1(password);
  return e;
}

// Each case stops the start-up at a different point: wrong password, no type letter after the
// company number, no user name, blocked user. Only the blocked user makes the window ask the host
// to close the module.
INSTANTIATE_TEST_SUITE_P(
    Casos, WindowLogin,
    ::testing::Values(CasoLogin{"ClaveErrada", Con("JPEREZ", "1D", "otra-clave"),
                                "Error al iniciar sesión: ", false},
                      CasoLogin{"SinTipoDeUsuario", Con("JPEREZ", "1"), "Tipo de Usuario Invalido",
                                false},
                      // The server refuses an empty user before the window's own check can see it.
                      CasoLogin{"SinUsuario", Con("", "1D"), "Error al iniciar sesión: ", false},
                      CasoLogin{"Bloqueado", Con("CRUIZ", "1C"),
                                "Zentia\rUsuario bloqueado por el administrador.", true}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(WindowStart, UserWithoutCompaniesIsToldAndTheWindowStaysEmpty) {
  Connect();  // the demo database exists from here on
  // Copies the row of JPEREZ under a new code, so CLA_USUA comes along and the default password of
  // Entrada also works for SINEMPR. The login then succeeds and the start-up gets as far as
  // looking for companies, of which this user has none.
  Sql(
      QStringLiteral("INSERT INTO GN_USUAR (ACT_USUA, ACT_HORA, ACT_ESTA, COD_USUA, "
                     "NOM_USUA, CLA_USUA, TIP_USUA, IND_BLOQ, MEN_BLOQ, COD_IDIO) "
                     "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, 'SINEMPR', 'SIN EMPRESAS', CLA_USUA, "
                     "'C', 'N', NULL, COD_IDIO FROM GN_USUAR WHERE COD_USUA = 'JPEREZ'"));
  auto& w = Abrir(Con("SINEMPR", "1C"));
  // The messages are already recorded, so the user can go at once; deleting the row before the
  // first ASSERT keeps an early exit from leaving it behind.
  Sql(QStringLiteral("DELETE FROM GN_USUAR WHERE COD_USUA = 'SINEMPR'"));
  ASSERT_EQ(Mensajes().size(), 1);
  EXPECT_EQ(Mensajes().first(), QStringLiteral("El Usuario \"SINEMPR\" no tiene permisos para "
                                               "la(s) empresa(s) del sistema."));
  // Unlike the blocked user, this one only gets the message; the host is not asked to close the
  // module.
  EXPECT_EQ(Terminaciones(), 0);
  EXPECT_EQ(w.cmbEmpresa()->Count(), 0);
  EXPECT_FALSE(Maestro().Active());
}

// ---- a user of each type ----

struct CasoTipo {
  const char* nombre;
  Entrada entrada;
  TNavButtonSet navegador;  // the navigator's buttons left visible
  bool soloLectura;
  bool impresion;
  // The group delete entry itself, followed by its two variants, logged by record and logged in
  // the general log. The next line holds the same three for the group update.
  bool borradoGrupo, borrLogRegistro, borrLogGeneral;
  bool actualizacionGrupo, actuLogRegistro, actuLogGeneral;
  int columnasAuditoria;  // audit columns in the grid
};

class WindowUserType : public WindowSuite, public ::testing::WithParamInterface<CasoTipo> {};

// Opens the window as one type of user and compares each right with the controls it governs.
// Navigator buttons and group entries are hidden when the right is missing, while the printing and
// export controls stay in sight but disabled.
TEST_P(WindowUserType, RightsShapeTheControls) {
  const CasoTipo& c = GetParam();
  auto& w = Abrir(c.entrada);
  ASSERT_TRUE(w.Iniciada()) << Mensajes().join(u'|').toStdString();
  EXPECT_EQ(w.Navegador()->VisibleButtons().Bits(), c.navegador.Bits());
  // The window keeps its own copy of the button set; it has to agree with what the navigator
  // shows.
  EXPECT_EQ(w.BtnNavigator(), c.navegador.Bits());
  EXPECT_EQ(Maestro().ReadOnly(), c.soloLectura);
  EXPECT_TRUE(w.DBQbe1()->isEnabled());
  // One flag governs the whole row, the help button and both exports included, and the matching
  // menu entries below follow it.
  for (const char* b : {"SpBImprimir", "SpBPreliminar", "SpdBttnGraph", "SpdBttnReportes",
                        "SpBAyuda", "SpExportaExcel", "spAccessExport"})
    EXPECT_EQ(Boton(w, b)->isEnabled(), c.impresion) << b;
  EXPECT_EQ(Accion(w, "Imprimir1")->isEnabled(), c.impresion);
  EXPECT_EQ(Accion(w, "ExportaraExcel1")->isEnabled(), c.impresion);
  EXPECT_EQ(Accion(w, "MnuReportes")->isEnabled(), c.impresion);
  // Visibility is what is compared here, since a user without the right does not see the entry at
  // all.
  EXPECT_EQ(Accion(w, "MnuBorradoGrupo")->isVisible(), c.borradoGrupo);
  EXPECT_EQ(Accion(w, "MnuBorradoGrupoLogRegistro")->isVisible(), c.borrLogRegistro);
  EXPECT_EQ(Accion(w, "MnuBorradoGrupoLogGeneral")->isVisible(), c.borrLogGeneral);
  EXPECT_EQ(Accion(w, "MnuActualizacionGrupo")->isVisible(), c.actualizacionGrupo);
  EXPECT_EQ(Accion(w, "MnuActualizacionGrupoLogRegistro")->isVisible(), c.actuLogRegistro);
  EXPECT_EQ(Accion(w, "MnuActualizacionGrupoLogGeneral")->isVisible(), c.actuLogGeneral);
  int auditoria = 0;
  // Counts grid columns by field name, whatever its case, so that ACT_HORA and act_hora both
  // count. Types that may not see the audit data must have none of them.
  for (int i = 0; i < w.DBGFrm()->Columns().Count(); ++i)
    if (w.DBGFrm()->Columns()[i]->FieldName().startsWith(QStringLiteral("act_"),
                                                         Qt::CaseInsensitive))
      ++auditoria;
  EXPECT_EQ(auditoria, c.columnasAuditoria);
}

const TNavButtonSet kTodos = TNavButtonSet::All();
// The buttons left to a user who can look but not change: they move between records, without
// insert, edit or delete.
const TNavButtonSet kMoverse{kit::nbFirst, kit::nbPrior, kit::nbNext, kit::nbLast};

// The values of a row follow the field order of CasoTipo. Six booleans stand side by side at the
// end, so a field moved or added there shifts their meaning without any complaint when building.
INSTANTIATE_TEST_SUITE_P(
    Casos, WindowUserType,
    ::testing::Values(
        // D: every record right; the group rights from the text (all granted to JPEREZ).
        CasoTipo{"Director", Con("JPEREZ", "1D"), kTodos, false, true, true, true, true, true, true,
                 true, 0},
        // C with SNSSSSNNS: no insert; group delete by general log, group update by record.
        CasoTipo{"Consulta", Con("MLOPEZ", "1C"), kTodos - TNavButtonSet{kit::nbInsert}, false,
                 true, true, false, true, true, true, false, 0},
        // A: looks and prints, sees the audit columns.
        CasoTipo{"Auditor", Con("AUDITOR", "1A"), kMoverse, true, true, false, false, false, false,
                 false, false, 3}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---- what the start-up fills ----

TEST_F(WindowStart, EmptyOpenForTheLoginCompany) {
  // The default start is JPEREZ with "1D"; the selector and the session below must both arrive at
  // company 1 from that text.
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'|').toStdString();
  EXPECT_EQ(w.cmbEmpresa()->CodigoActual(), QStringLiteral("1"));
  EXPECT_EQ(session::EmpresaActual(), 1);
  // Active and empty together: the dataset is open, so its columns are known to the grid, but no
  // record has been read yet.
  EXPECT_TRUE(Maestro().Active());
  EXPECT_TRUE(Maestro().IsEmpty());
  EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Panel4"))->text(), QStringLiteral("0"));
  EXPECT_FALSE(w.Navegador()->AdditionalButton()->isEnabled());
  EXPECT_FALSE(w.dtsFrm()->AutoEdit());
  EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("pnlPrograma"))->text(),
            QStringLiteral("ZZaRadid"));
  EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("pnlUsuario"))->text(),
            QStringLiteral("usuario:JPEREZ"));
  EXPECT_FALSE(w.findChild<QLabel*>(QStringLiteral("pnlEmpresa"))->text().isEmpty());
  // The session's rights text replaced the company and type.
  EXPECT_EQ(session::Sesion().gStEmpresaTipo, QStringLiteral("1DSSSSSSSSS"));
  EXPECT_EQ(session::Sesion().gStTipoUsua, QStringLiteral("D"));
  // The base query is the statement of the empty open.
  EXPECT_EQ(w.SqlBase(), Maestro().CommandText());
  // A condition that no row meets is what makes the first open return columns without rows.
  EXPECT_TRUE(w.SqlBase().contains(QStringLiteral("1=0")));
}

TEST_F(WindowStart, MenusStandWhereTheSuiteExpectsThem) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  QStringList principal;
  for (QAction* a : w.MainMenu()->actions()) principal << a->text();
  // Captions are compared with their "&", which marks the shortcut letter. The position of this
  // menu is looked up rather than fixed, so menus added before it do not matter as long as the
  // help menu comes straight after it.
  const int parametros = principal.indexOf(QStringLiteral("&Parámetros"));
  ASSERT_GE(parametros, 0);
  EXPECT_EQ(principal.value(parametros + 1), QStringLiteral("&?"));
  EXPECT_EQ(principal.mid(0, 3),
            (QStringList{QStringLiteral("&Edición"), QStringLiteral("E&xportar"),
                         QStringLiteral("&Herramientas")}));

  auto* herramientas = w.MainMenu()->findChild<QMenu*>(QStringLiteral("Herramientas1"));
  QStringList items;
  // A separator has no useful text, so it is written as "-" to make the grouping part of the
  // comparison.
  for (QAction* a : herramientas->actions())
    items << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(items, (QStringList{"&Correo", "-", "&Reportes", "&Graficas", "Combinación con &Word",
                                "-", "&Sumatoria Columna", "Calculadora"}));
  EXPECT_FALSE(Accion(w, "zzz1")->isVisible());
  EXPECT_FALSE(Accion(w, "N3")->isVisible());
  // The program has process flags.
  EXPECT_TRUE(Accion(w, "MnuIGnDigif")->isEnabled());
  // These flags are why the entry checked just above is enabled.
  EXPECT_TRUE(w.BanderasPrograma().contains(QStringLiteral("CUOTAS_MAXIMAS")));
  EXPECT_TRUE(Accion(w, "InfoBde")->text().startsWith(QStringLiteral("    Motor :")));
  // The protocol shown is the one the host handed over in Entrada, here its default.
  EXPECT_TRUE(Accion(w, "InfoBde")->text().endsWith(QStringLiteral("     Protocolo: DCOM")));
}

TEST_F(WindowStart, ServerDateFormatReachesTheApplicationAndTheQueryButtons) {
  // The workstation writes dates its own way; the host's date was written that way too.
  rtl::FormatSettings().ShortDateFormat = QStringLiteral("yyyy/mm/dd");
  Entrada e;
  // Year first, as in the workstation's format. Day 22 cannot be taken for a month, so a mix-up of
  // the two would show.
  e.fechaHost = QStringLiteral("2026/12/22 10:30:00");
  auto& w = Abrir(e);
  ASSERT_TRUE(w.Iniciada());
  EXPECT_EQ(rtl::FormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
  EXPECT_EQ(w.DBQbe1()->FormatoFecha(), QStringLiteral("dd/mm/yyyy"));
  // The date was read with the workstation's format and written again with the server's:
  // 2026/12/22 became 22/12/2026, with the time unchanged. It has to be read before the format is
  // replaced, because the new one expects the day first.
  EXPECT_EQ(session::Sesion().gStFechaHost, QStringLiteral("22/12/2026 10:30:00"));
}

TEST_F(WindowStart, AnEmptyServerDateFormatLeavesOneFormatForAll) {
  // A server that sends no date format: the workstation's stays, and the query buttons
  // write dates the way the application reads them.
  if (Demo().Postgres()) GTEST_SKIP() << "the server of this run is the suite's own";
  // A second server over the same database file, different in that its date format is empty.
  server::ServerOptions opciones;
  opciones.database = QStringLiteral("sqlite:") + DatabaseFile();
  opciones.demoData = true;
  opciones.shortDateFormat.clear();
  auto servidor = std::make_shared<server::AppServer>(opciones);
  // Takes the place of the embedded server at the local path. Abrir leaves the server name empty,
  // so the window connects to this one.
  server::ServeEmbedded(data::EmbeddedTransport::LocalDatabasePath(), servidor);
  rtl::FormatSettings().ShortDateFormat = QStringLiteral("yyyy/mm/dd");
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada()) << Mensajes().join(u'|').toStdString();
  EXPECT_EQ(rtl::FormatSettings().ShortDateFormat, QStringLiteral("yyyy/mm/dd"));
  // The query buttons have to follow the application's format; with another one they would write
  // dates that the application reads differently or not at all.
  EXPECT_EQ(w.DBQbe1()->FormatoFecha(), QStringLiteral("yyyy/mm/dd"));
  // Closes the window and the data module while the local server object is still in scope;
  // TearDown would do it only after the test body has ended.
  Cerrar();
}

TEST_F(WindowStart, ToolsNotInThisVersionSaySo) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  for (const char* b : {"SpBImprimir", "SpBPreliminar"}) {
    // Forgets the message of the previous button, so that the count of one below belongs to this
    // click alone.
    Dialogos().Clear();
    QTest::mouseClick(Boton(w, b), Qt::LeftButton);
    ASSERT_EQ(Mensajes().size(), 1) << b;
    EXPECT_EQ(Mensajes().first(), QString::fromUtf8(framework::kFuncionNoDisponible)) << b;
  }
}

TEST_F(WindowStart, NewerServerIsReachedThroughSetAppserver) {
  Entrada e;
  // The protocol alone decides which server is used: with HTTP the connection gets the identifier,
  // name and public token from the session's "Net" fields, not those of the DCOM server that Abrir
  // also fills in.
  e.protocolo = QStringLiteral("HTTP");
  auto& w = Abrir(e);
  ASSERT_TRUE(w.Iniciada()) << Mensajes().join(u'|').toStdString();
  EXPECT_TRUE(w.DCOMCnction()->ComputerName().isEmpty());
  EXPECT_EQ(w.DCOMCnction()->ServerGUID(), session::Sesion().gStServerGuidNet);
  EXPECT_EQ(w.DCOMCnction()->ServerName(), QStringLiteral("ZZaRadidBD.ZZaRadid"));
  EXPECT_EQ(w.DCOMCnction()->PublicToken(), session::Sesion().gStServerPublicT);
  EXPECT_EQ(w.DCOMCnction()->AppServerProtocol(), QStringLiteral("HTTP"));
  EXPECT_TRUE(Accion(w, "InfoBde")->text().endsWith(QStringLiteral("     Protocolo: HTTP")));
}

TEST_F(WindowStart, FormViewShowsOneEditPerFieldAndSwitchesBack) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  auto* forma = Boton(w, "SpeedButton1");
  // One button switches both ways: the first click puts the form view in place of the grid, the
  // second brings the grid back.
  QTest::mouseClick(forma, Qt::LeftButton);
  // isHidden reads the widget's own state, so the result does not depend on whether the parents
  // are on screen.
  EXPECT_FALSE(w.ScBFrm()->isHidden());
  EXPECT_TRUE(w.DBGFrm()->isHidden());
  // Each edit is named DBE followed by its field, which lets a single field be looked for.
  EXPECT_NE(w.ScBFrm()->findChild<QWidget*>(QStringLiteral("DBECOD_EMPL")), nullptr);
  EXPECT_NE(w.ScBFrm()->findChild<QWidget*>(QStringLiteral("DBENUM_CUOT")), nullptr);
  // The audit columns have their own panel.
  EXPECT_EQ(w.ScBFrm()->findChild<QWidget*>(QStringLiteral("DBEACT_USUA")), nullptr);
  QTest::mouseClick(forma, Qt::LeftButton);
  EXPECT_TRUE(w.ScBFrm()->isHidden());
  EXPECT_FALSE(w.DBGFrm()->isHidden());
}

TEST_F(WindowStart, DigiFlagsShowsTheProgramsFlags) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  QStringList vistas;
  // Installed before the menu entry is triggered, because the dialog is answered while that call
  // is still running. Cancel closes it without accepting anything.
  Dialogos().Drive([&](QDialog& d) {
    vistas << d.objectName();
    return int(kit::mrCancel);
  });
  Accion(w, "MnuIGnDigif")->trigger();
  // Comparing the whole list also shows that a single dialog was opened.
  EXPECT_EQ(vistas, QStringList{QStringLiteral("DlgDigiflags")});
}

TEST_F(WindowStart, RemoteFunctionReportsAFailedCall) {
  auto& w = Abrir();
  // Both outputs start with a leftover value, to show that a failed call fills in the error and
  // clears the result instead of leaving what the caller had.
  QString error = QStringLiteral("anterior");
  QVariant salida = QStringLiteral("anterior");
  const int resultado =
      w.ExecRemoteFunction(QStringLiteral("MetodoInexistente"), QVariant(), error, salida);
  // A method the server does not have is reported through the return code and the error text; no
  // exception reaches the caller.
  EXPECT_EQ(resultado, kit::kRemoteCallFailed);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_NE(error, QStringLiteral("anterior"));
  EXPECT_FALSE(salida.isValid());
}

TEST_F(WindowStart, TheLogoShowsTheAboutBox) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  QMap<QString, QString> etiquetas;
  // The labels are read inside the handler, while the dialog still exists; only the copied texts
  // are used afterwards.
  Dialogos().Drive([&](QDialog& d) {
    for (const char* n : {"LblPrograma", "LblVersionHost", "LblVersionServidor"})
      etiquetas[QString::fromLatin1(n)] = d.findChild<QLabel*>(QString::fromLatin1(n))->text();
    return int(kit::mrOk);
  });
  QTest::mouseClick(w.findChild<QLabel*>(QStringLiteral("ImgZentia")), Qt::LeftButton);
  // Stays at zero if the click opened no dialog, and then the messages shown are printed to help
  // find out why.
  ASSERT_EQ(etiquetas.size(), 3) << Mensajes().join(u'|').toStdString();
  EXPECT_EQ(etiquetas["LblPrograma"], QStringLiteral("ZZaRadid"));
  EXPECT_EQ(etiquetas["LblVersionHost"], QStringLiteral("8.1"));
  EXPECT_FALSE(etiquetas["LblVersionServidor"].isEmpty());
}

TEST_F(WindowStart, PDShowsTheHintOfTheButtonUnderTheMouse) {
  auto& w = Abrir();
  auto* pd = w.findChild<QLabel*>(QStringLiteral("PD"));
  // The resting text is there before any button has been touched, and each pass of the loop must
  // return to it.
  EXPECT_EQ(pd->text(), QString::fromLatin1(framework::kTextoReposoPD));
  for (const auto& [boton, hint] : {std::pair{"SpeedButton2", "Copiar Registro"},
                                    std::pair{"SpExportaExcel", "Exportar Excel"}}) {
    // Enter and Leave are sent straight to the button, so the result does not depend on where the
    // real mouse pointer is.
    QEvent entrar(QEvent::Enter);
    QApplication::sendEvent(Boton(w, boton), &entrar);
    EXPECT_EQ(pd->text(), QString::fromUtf8(hint));
    QEvent salir(QEvent::Leave);
    QApplication::sendEvent(Boton(w, boton), &salir);
    EXPECT_EQ(pd->text(), QString::fromLatin1(framework::kTextoReposoPD));
  }
}

TEST_F(WindowStart, AModalWindowDisablesTheGrid) {
  auto& w = Abrir();
  // The modal state belongs to the whole application, so every BeginModal needs its EndModal. The
  // check in between is an EXPECT, which does not leave the test and so cannot skip it.
  kit::TApplication::Instance().BeginModal();
  EXPECT_FALSE(w.DBGFrm()->isEnabled());
  kit::TApplication::Instance().EndModal();
  EXPECT_TRUE(w.DBGFrm()->isEnabled());
}

TEST_F(WindowStart, TwoWindowsGiveTheApplicationsTitleBackInAnyOrder) {
  Abrir();
  // Taken after the first window is open, so this is the title that the two further windows must
  // give back.
  const QString antes = kit::TApplication::Instance().Title();
  const auto ventana = [](const char* titulo) {
    auto w = std::make_unique<framework::TfrmFormaMaestro>();
    // The title is set before the window is shown, so it is already there when the start-up runs.
    w->NotasZentia()->SetTituloForma(QString::fromLatin1(titulo));
    w->show();
    return w;
  };
  auto a = ventana("Ventana A");
  auto b = ventana("Ventana B");
  EXPECT_EQ(kit::TApplication::Instance().Title(), "Ventana B");
  // The older window goes first: the newer one's title stays while it is open.
  a.reset();
  EXPECT_EQ(kit::TApplication::Instance().Title(), "Ventana B");
  b.reset();
  // The title from before both windows, not "Ventana A": if the second window simply put back the
  // title it had found on opening, the name of a window already freed would remain.
  EXPECT_EQ(kit::TApplication::Instance().Title(), antes);
}

}  // namespace
}  // namespace windowtest
