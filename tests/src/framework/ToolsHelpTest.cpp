// Help, calculator, about box and the hint panel: the help folder from help.ini, the
// program's document from GN_PROGR of the embedded demo server, the error page, and PD
// following the mouse.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/data/SClientDataSet.h"
#include "platform/kit/FrmGnAcerc.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/Help.h"
#include "src/framework/HintPanel.h"
#include "tests/support/EmbeddedDemo.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using testsupport::RecordingShell;

// Nine lines, the long heading being two joined literals. Index 6 is the paragraph that carries
// the detail, and the tests below replace or read just that one.
const QStringList kPaginaError = {
    "<html>",
    "\t<head>",
    "\t\t<title>Zentia HCM</title>",
    "\t</head>",
    "\t<body bgcolor=\"#cbdbea\">",
    "\t  <h1><font face=\"Arial\" size=\"3\"><b>No fue posible localizar el archivo de ayuda "
    "seleccionado</b></font></h1>",
    "\t  <p><font face=\"Arial\" size=\"2\"></font>",
    "\t</body>",
    "</html>",
};

// Drops the one empty piece left by the final line break and keeps blank lines inside the page, so
// line positions stay true. An unreadable file gives an empty list.
QStringList Lineas(const QString& ruta) {
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lineas = QString::fromUtf8(f.readAll()).split('\n');
  if (!lineas.isEmpty() && lineas.back().isEmpty()) lineas.removeLast();
  return lineas;
}

// The temporary dataset of the window over the embedded demo server, and help.ini rewritten
// by each case.
class HelpTools : public testsupport::EmbeddedDemoSuite {
 protected:
  // The dataset needs its connection and provider before a query can run through it. The home
  // folder is shared by the cases, so a help.ini or error page left by an earlier one is removed;
  // an old page would spoil the check that none was written.
  void SetUp() override {
    conexion_ = Connect();
    cds_.setObjectName("CdsTemporal");
    cds_.SetRemoteServer(conexion_.get());
    cds_.SetProviderName("DtsPTemporal");
    QFile::remove(Home().file("Version/help.ini"));
    QFile::remove(Home().file("zdblocal/errayuda.html"));
  }
  void TearDown() override { QFile::remove(Home().file("Version/help.ini")); }

  static void HelpIni(const char* contenido) { Home().write("Version/help.ini", contenido); }

  // Declared before the dataset, so it is destroyed after it and the dataset never outlives the
  // connection it points to.
  std::unique_ptr<data::SDCOMConnection> conexion_;
  data::SClientDataSet cds_;
  testsupport::ScopedShell shell_;
};

struct HelpCase {
  const char* name;
  const char* helpIni;  // null: no help.ini at all
  const char* program;
  const char* opened;  // relative to ZENTIA_HOME, or absolute / a URL when it starts so
  bool errorPage;
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

class HelpDocuments : public HelpTools, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpDocuments, OpenTheProgramsDocumentFromTheHelpFolderOrTheErrorPage) {
  const HelpCase& c = GetParam();
  if (c.helpIni) HelpIni(c.helpIni);
  // The settings lead to a folder called "Ayudas", while the disk has "ayudas". The
  // ZentiaFolderAnyCase case passes only if the lookup ignores case.
  Home().write("web/ayudas/.keep", "");  // a help folder spelled in lower case on disk

  // The document is where the settings say, unless the case is about a missing one.
  const bool enCasa = !QString::fromLatin1(c.opened).startsWith('/') &&
                      !QString::fromLatin1(c.opened).contains("://") && !c.errorPage;
  // Creates the expected document for local cases. URLs and error-page cases are left without one;
  // for the web server the address is opened with no local file behind it.
  if (enCasa) Home().write(c.opened, "%PDF-1.4\n");
  const framework::TAyudaAbierta ayuda = framework::AbrirAyuda(cds_, c.program);
  const QString& ruta = ayuda.ruta;
  // Stays empty for the error-page cases too: the page itself was opened, so there is nothing
  // further to tell the user.
  EXPECT_TRUE(ayuda.problema.isEmpty()) << ayuda.problema.toStdString();
  // The code goes in as a parameter, and both sides are upper-cased. That is how "znmemple" finds
  // its row, and the document then takes the row's spelling, ZNmEmple.pdf.
  EXPECT_EQ(cds_.CommandText(),
            " select * from gn_progr  where upper (cod_prog) = upper(:P_COD_PROG) ");
  const QString esperada =
      QString::fromLatin1(c.opened).startsWith('/') || QString::fromLatin1(c.opened).contains("://")
          ? QString::fromLatin1(c.opened)
          : Home().file(c.opened);
  EXPECT_EQ(ruta, esperada);
  ASSERT_EQ(shell_->calls().size(), 1u);
  EXPECT_EQ(shell_->calls()[0],
            (RecordingShell::Call{RecordingShell::Kind::OpenDocument, esperada, {}}));
  // The page is written only when it is needed, so a document that was found leaves no
  // errayuda.html behind.
  EXPECT_EQ(QFile::exists(Home().file("zdblocal/errayuda.html")), c.errorPage);
  if (c.errorPage) {
    EXPECT_EQ(Lineas(ruta), kPaginaError);
  }
}

// A missing file, a missing key and the literal value ERROR all fall back to the local "Ayuda"
// folder. A configured server gets "Ayudas" appended instead, with a trailing slash already in the
// setting not doubled. A program without a row gives the error page, not an exception.
INSTANTIATE_TEST_SUITE_P(
    Help, HelpDocuments,
    ::testing::Values(
        HelpCase{"NoHelpIni", nullptr, "ZZaRadid", "Ayuda/ZZaRadid.pdf", false},
        HelpCase{"KeyMissing", "[AYUDAS]\nOtra=1\n", "ZZaRadid", "Ayuda/ZZaRadid.pdf", false},
        HelpCase{"LiterallyError", "[AYUDAS]\nServidorWeb=ERROR\n", "ZZaRadid",
                 "Ayuda/ZZaRadid.pdf", false},
        HelpCase{"ZentiaFolderAnyCase", "[AYUDAS]\nServidorWeb=C:\\Zentia\\Web\\\n", "ZZaRadid",
                 "web/ayudas/ZZaRadid.pdf", false},
        HelpCase{"WebServer", "[AYUDAS]\nServidorWeb=http://intranet/zentia/\n", "ZNmEmple",
                 "http://intranet/zentia/Ayudas/ZNmEmple.pdf", false},
        HelpCase{"ProgramCodeInAnyCase", nullptr, "znmemple", "Ayuda/ZNmEmple.pdf", false},
        HelpCase{"NoDocument", "[AYUDAS]\nServidorWeb=\\\\srvayuda\\zentia\n", "ZNmContr",
                 "zdblocal/errayuda.html", true},
        HelpCase{"NoProgramRow", nullptr, "ZNoExis", "zdblocal/errayuda.html", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelpTools, AMissingDocumentComesFromTheInstalledHelpOrSaysWhatIsMissing) {
  HelpIni("[AYUDAS]\nServidorWeb=\\\\srvayuda\\zentia\n");  // a share not mounted here
  // The build ships this program's document.
  framework::TAyudaAbierta ayuda = framework::AbrirAyuda(cds_, "ZZaRadid");
  // The configured folder is tried first. When the document is not there, the copy installed with
  // the program is opened and no problem is reported.
  EXPECT_EQ(ayuda.ruta, framework::CarpetaAyudaInstalada() + "/ZZaRadid.pdf");
  EXPECT_TRUE(QFile::exists(ayuda.ruta));
  EXPECT_TRUE(ayuda.problema.isEmpty()) << ayuda.problema.toStdString();
  ASSERT_EQ(shell_->calls().size(), 1u);
  EXPECT_EQ(shell_->calls()[0].target, ayuda.ruta);

  // Nowhere to be found: nothing is opened, and the reason names the file and the folder.
  shell_->clear();
  // The shell's calls were cleared just before, so an empty list now shows that this second
  // request opened nothing.
  ayuda = framework::AbrirAyuda(cds_, "ZNmEmple");
  EXPECT_TRUE(shell_->calls().empty());
  EXPECT_EQ(ayuda.problema,
            "No se encontró el documento de ayuda \"ZNmEmple.pdf\": no está en la carpeta de "
            "ayudas (/mnt/srvayuda/zentia/Ayudas) ni entre las ayudas instaladas con el "
            "programa.");
  // The page is still written and its path returned, but the caller is told through problema
  // instead of having the page opened.
  EXPECT_EQ(ayuda.ruta, Home().file("zdblocal/errayuda.html"));
  // value(6) gives an empty string when the page is shorter, so the check fails instead of reading
  // past the end.
  EXPECT_TRUE(Lineas(ayuda.ruta).value(6).contains("ZNmEmple.pdf"));
}

TEST_F(HelpTools, ADocumentNoProgramOpensSaysSo) {
  Home().write("Ayuda/ZZaRadid.pdf", "%PDF-1.4\n");
  // The recording shell now reports failure, as when no program is registered for the document.
  // The path stays that of the document, and no error page takes its place.
  shell_->setResult(false);
  const framework::TAyudaAbierta ayuda = framework::AbrirAyuda(cds_, "ZZaRadid");
  EXPECT_EQ(ayuda.ruta, Home().file("Ayuda/ZZaRadid.pdf"));
  EXPECT_EQ(ayuda.problema, "No fue posible mostrar el documento de ayuda \"" + ayuda.ruta +
                                "\": no hay un programa instalado que abra los documentos PDF.");
}

TEST_F(HelpTools, HelpFolderFollowsTheSettings) {
  EXPECT_EQ(framework::CarpetaAyuda(), Home().file("Ayuda"));
  HelpIni("[AYUDAS]\nServidorWeb=\\\\srv\\comp\\docs\n");
  // A share \\srv\comp\docs is read as /mnt/srv/comp/docs, and "Ayudas" is added. The local
  // default checked above is "Ayuda", without the final s.
  EXPECT_EQ(framework::CarpetaAyuda(), "/mnt/srv/comp/docs/Ayudas");
}

TEST_F(HelpTools, ErrorPageCarriesTheDetailEscapedAndFailsWithoutItsFolder) {
  // The detail is escaped before it goes into the page: angle brackets and the ampersand as named
  // entities, and ñ by its character number, 241. The page declares no character set, so plain
  // ASCII keeps the accents readable.
  const QString ruta = framework::EscribirPaginaErrorAyuda("Falta <ZZaRadid.pdf> & año");
  QStringList esperadas = kPaginaError;
  esperadas[6] =
      "\t  <p><font face=\"Arial\" size=\"2\">Falta &lt;ZZaRadid.pdf&gt; &amp; a&#241;o</font>";
  EXPECT_EQ(Lineas(ruta), esperadas);
  // Rewritten whole each time.
  framework::EscribirPaginaErrorAyuda(QString());
  // Writing again without a detail gives back the plain page, so nothing of the longer earlier
  // text remains at the end.
  EXPECT_EQ(Lineas(ruta), kPaginaError);

  // From here on the home is a new one without zdblocal. The writer does not create the folder; it
  // raises an error instead.
  testsupport::TempHome vacia;  // no zdblocal folder
  EXPECT_THROW(framework::EscribirPaginaErrorAyuda(QString()), rtl::EInOutError);
}

TEST_F(HelpTools, DocumentNameLeavingTheHelpFolderGivesTheErrorPage) {
  // The programs table is kept by the suite's administration, not through this module: the
  // row is changed in the database file itself.
  {
    // A separate named connection keeps this edit apart from the one the demo server uses. The
    // inner block makes the database and query objects go away before removeDatabase, which Qt
    // requires to drop a connection that is no longer in use.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "programas");
    db.setDatabaseName(DatabaseFile());
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    q.prepare("UPDATE GN_PROGR SET RTF_HELP = ? WHERE COD_PROG = 'ZNmConce'");
    // Two steps up from the help folder and into the data folder. The name must be refused before
    // it is joined to a path, so the error page is opened rather than the database file.
    q.addBindValue(QString("..\\..\\zdblocal\\zentia.db"));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("programas");
  const QString ruta = framework::AbrirAyuda(cds_, "ZNmConce").ruta;
  EXPECT_EQ(ruta, Home().file("zdblocal/errayuda.html"));
  const QStringList lineas = Lineas(ruta);
  ASSERT_EQ(lineas.size(), 9);
  EXPECT_EQ(lineas[6],
            "\t  <p><font face=\"Arial\" size=\"2\">El documento de ayuda del programa no es "
            "v&#225;lido: ..\\..\\zdblocal\\zentia.db</font>");
}

TEST(CalculatorTool, StartsTheConfiguredProgramThroughTheShell) {
  testsupport::ScopedShell shell;
  // Removes a value inherited from the environment, so the first call has to use the default,
  // gnome-calculator.
  qunsetenv("ZENTIA_CALCULATOR");
  EXPECT_TRUE(framework::AbrirCalculadora());
  // Spaces and a semicolon in the value must have no meaning. The whole text reaches the shell as
  // one program name with no arguments, so the tail can neither become an option nor run as a
  // second command.
  qputenv("ZENTIA_CALCULATOR", "kcalc --no-such; rm -rf /");
  EXPECT_TRUE(framework::AbrirCalculadora());
  qunsetenv("ZENTIA_CALCULATOR");
  ASSERT_EQ(shell->calls().size(), 2u);
  EXPECT_EQ(shell->calls()[0].target, "gnome-calculator");
  EXPECT_EQ(shell->calls()[1].target, "kcalc --no-such; rm -rf /")
      << "one program name, never split";
  EXPECT_TRUE(shell->calls()[1].arguments.isEmpty());

  shell->setResult(false);
  EXPECT_FALSE(framework::AbrirCalculadora()) << "a calculator that does not start says so";
}

TEST(AboutTool, ShowsTheSixValuesModallyAndRestoresTheCursor) {
  testsupport::ScopedDialogs dialogos;
  QStringList vistos;
  // Runs when the modal dialog opens and returns its result, so the test does not wait for a user.
  // If another kind of dialog came up, the cast would give null, the list would stay empty and the
  // comparison below would fail.
  dialogos->Drive([&](QDialog& d) {
    if (auto* box = qobject_cast<kit::TFrmGnAcerc*>(&d)) vistos = box->Valores();
    return int(kit::mrOk);
  });
  QWidget ventana;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // The argument order is not the display order: the version "7.2" is passed third but shown
  // fourth, after the date that follows it here.
  framework::MostrarAcercaDe(&ventana, "Maestro Descuentos", "ZZaRadid", "7.2", "2026-01-15",
                             "2026-12-22", "3.1.4");
  EXPECT_EQ(vistos, (QStringList{"Maestro Descuentos", "ZZaRadid", "2026-01-15", "7.2",
                                 "2026-12-22", "3.1.4"}));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  ASSERT_EQ(dialogos->Prompts().size(), 1u);
  EXPECT_EQ(dialogos->Prompts()[0].kind, testsupport::ScriptedDialogs::Kind::Modal);
}

TEST(HintPanelTool, PanelShowsTheHintUnderTheMouseAndRestsAfterLeaving) {
  QWidget ventana;
  auto* layout = new QVBoxLayout(&ventana);
  auto* filtrar = new QToolButton;
  filtrar->setToolTip("Filtrar por fecha de auditoría");
  auto* exportar = new QToolButton;
  exportar->setToolTip("Exportar a Excel");
  auto* sinHint = new QToolButton;
  auto* pd = new QLabel;
  // The casts give the braced list a single element type, which the range-for needs since it mixes
  // buttons and a label. The list of three buttons below needs none.
  for (QWidget* w : {static_cast<QWidget*>(filtrar), static_cast<QWidget*>(exportar),
                     static_cast<QWidget*>(sinHint), static_cast<QWidget*>(pd)})
    layout->addWidget(w);
  auto* panel = new framework::THintPanel(pd);
  // The label pd is left out on purpose: moving onto it later must count as leaving the buttons.
  for (QWidget* w : {filtrar, exportar, sinHint}) panel->Vigilar(w);
  ventana.resize(200, 200);
  ventana.show();
  // Mouse moves reach the widgets only once the window is on screen, so the rest is pointless if
  // this fails.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
  EXPECT_EQ(pd->text(), "Zentia HCM");

  // Moves to the middle of the control and runs the event loop, so that the enter and leave events
  // are handled before the text is read.
  const auto sobre = [&](QWidget* w) {
    QTest::mouseMove(w, w->rect().center());
    QCoreApplication::processEvents();
  };
  sobre(filtrar);
  EXPECT_EQ(pd->text(), "Filtrar por fecha de auditoría");
  sobre(exportar);
  EXPECT_EQ(pd->text(), "Exportar a Excel");
  sobre(pd);  // left the button for a control that is not watched
  EXPECT_EQ(pd->text(), "Zentia HCM");
  sobre(exportar);
  // Coming straight from a button with a hint, the earlier text must not stay behind when the new
  // control has none.
  sobre(sinHint);  // a control without a hint: the resting text
  EXPECT_EQ(pd->text(), "Zentia HCM");

  // The text can also be set directly, without the mouse. An empty text means going back to the
  // resting one, not a blank panel.
  panel->MostrarAyuda("Copiar Registro");
  EXPECT_EQ(pd->text(), "Copiar Registro");
  panel->MostrarAyuda(QString());
  EXPECT_EQ(pd->text(), "Zentia HCM");
}

}  // namespace
