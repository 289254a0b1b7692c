// The maintenance window over the demo data: the company change and its colours, the host's
// filter on the first open, record copy and paste, the grid's keys and the delete question,
// the grid colours at close and help.

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include "platform/data/Field.h"
#include "platform/kit/Colors.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/KqbFile.h"
#include "platform/kit/ZNavegador.h"
#include "platform/kit/ZSDBQbe.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "platform/kit/ZsCmbCodigo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/IniFile.h"
#include "platform/win/ZentiaPath.h"
#include "src/framework/GridColorMenu.h"
#include "src/framework/Help.h"
#include "tests/src/framework/WindowFixture.h"

namespace windowtest {
namespace {

using WindowData = WindowSuite;

QVariant ColorDe(framework::TfrmFormaMaestro& w, const char* panel) {
  return w.findChild<QLabel*>(QString::fromLatin1(panel))->property("Color");
}

TEST_F(WindowData, CompanyChangeColoursAndTheZeroCompany) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  const kit::TNavButtonSet todos = kit::TNavButtonSet::All();
  struct Paso {
    const char* empresa;
    kit::TColor color;   // the status panels
    int numero;          // the company as a number
    const char* sesion;  // the session's company code
    bool insertar;       // Insert on the navigator
  } pasos[] = {{"1", kit::clBtnFace, 1, "1", true},  {"2", kit::clInfoBk, 2, "2", true},
               {"1", kit::clBtnFace, 1, "1", true},  {"0", kit::clBtnFace, 0, "0", false},
               {"0", kit::clBtnFace, 0, "0", false}, {"3", kit::clInfoBk, 3, "3", true}};
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.empresa);
    Elegir(w, QString::fromLatin1(p.empresa));
    for (const char* panel : {"Panel4", "PD", "pnlUsuario", "pnlPrograma", "pnlEmpresa"})
      EXPECT_EQ(ColorDe(w, panel).toInt(), p.color) << panel;
    EXPECT_EQ(session::EmpresaActual(), p.numero);
    EXPECT_EQ(session::Sesion().gStCodiEmpr, QString::fromLatin1(p.sesion));
    EXPECT_EQ(w.Navegador()->VisibleButtons().Contains(kit::nbInsert), p.insertar);
    // Every company opens empty until the user asks for rows.
    EXPECT_TRUE(Maestro().Active());
    EXPECT_TRUE(Maestro().IsEmpty());
  }
  EXPECT_EQ(w.Navegador()->VisibleButtons(), todos);
}

TEST_F(WindowData, CompanyChangeKeepsTheRowBeingTyped) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  // A new row the server refuses (no key): the change of company is undone.
  Maestro().Append();
  Maestro().FieldByName("NUM_CUOT")->SetValue(4.0);
  Elegir(w, QStringLiteral("2"));
  EXPECT_FALSE(Mensajes().isEmpty());
  EXPECT_EQ(w.cmbEmpresa()->CodigoActual(), QStringLiteral("1"));
  EXPECT_EQ(session::EmpresaActual(), 1);
  // The refused row is still there, with its change pending, for the user to correct.
  ASSERT_FALSE(Maestro().IsEmpty());
  EXPECT_EQ(Maestro().ChangeCount(), 1);
  EXPECT_EQ(Maestro().FieldByName("NUM_CUOT")->AsFloat(), 4.0);
  Maestro().CancelUpdates();
}

// ---- the host's filter ----

// An employee of company 1 with deductions, and one without.
QString EmpleadoCon() {
  return WindowSuite::Sql(QStringLiteral("SELECT MIN(COD_EMPL) FROM NM_DESDO WHERE "
                                         "COD_EMPR = 1"))
      .toString();
}
QString EmpleadoSin() {
  return WindowSuite::Sql(
             QStringLiteral("SELECT MIN(E.COD_EMPL) FROM BI_EMPLE E WHERE E.COD_EMPR = 1 "
                            "AND NOT EXISTS (SELECT 1 FROM NM_DESDO D WHERE D.COD_EMPR = 1 "
                            "AND D.COD_EMPL = E.COD_EMPL)"))
      .toString();
}

QString SinDecimales(const QString& number) { return QString::number(number.toDouble(), 'f', 0); }

// The window started with the host's filter `condicion`, which it took without a message.
class WindowHostFilter : public WindowSuite {
 protected:
  framework::TfrmFormaMaestro& AbrirConFiltro(const QString& condicion) {
    Entrada e;
    e.condicion = condicion;
    auto& w = Abrir(e);
    EXPECT_TRUE(w.Iniciada());
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'|').toStdString();
    return w;
  }
};

TEST_F(WindowHostFilter, OpensOnTheEmployeesRows) {
  Connect();  // the demo database exists from here on
  const QString empleado = SinDecimales(EmpleadoCon());
  auto& w = AbrirConFiltro(QStringLiteral("AND COD_EMPL = ") + empleado);
  ASSERT_FALSE(Maestro().IsEmpty());
  EXPECT_EQ(Maestro().State(), data::dsBrowse);
  for (Maestro().First(); !Maestro().Eof(); Maestro().Next()) {
    EXPECT_EQ(SinDecimales(Maestro().FieldByName("COD_EMPL")->AsString()), empleado);
    EXPECT_EQ(Maestro().FieldByName("COD_EMPR")->AsInteger(), 1);
  }
  EXPECT_FALSE(w.FiltroAplicable());
  // A company change afterwards is the ordinary empty open again.
  Elegir(w, QStringLiteral("2"));
  EXPECT_TRUE(Maestro().IsEmpty());
}

TEST_F(WindowHostFilter, WithoutRowsOpensOnAPrefilledNewRow) {
  Connect();
  const QString empleado = SinDecimales(EmpleadoSin());
  AbrirConFiltro(QStringLiteral("and cod_empl = ") + empleado);
  EXPECT_EQ(Maestro().State(), data::dsInsert);
  EXPECT_EQ(SinDecimales(Maestro().FieldByName("COD_EMPL")->AsString()), empleado);
  Maestro().Cancel();
}

TEST_F(WindowHostFilter, APrefilledRowRefusedSilentlyLeavesTheStartUpQuiet) {
  // A user without the insert right: the new row the condition would fill is refused
  // silently, and the start-up goes on to its end without a message.
  Connect();
  Entrada e{QStringLiteral("MLOPEZ"), QStringLiteral("1C")};
  e.condicion = QStringLiteral("and cod_empl = ") + SinDecimales(EmpleadoSin());
  auto& w = Abrir(e);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'|').toStdString();
  EXPECT_TRUE(w.Iniciada());
  EXPECT_EQ(Maestro().State(), data::dsBrowse);
  EXPECT_TRUE(Maestro().IsEmpty());
}

struct CasoFiltroMalo {
  const char* nombre;
  const char* condicion;
  bool mensaje;  // the user is shown an error
};

class WindowBadFilter : public WindowSuite, public ::testing::WithParamInterface<CasoFiltroMalo> {};

TEST_P(WindowBadFilter, LeavesTheWindowUsableAndWritesNothing) {
  Entrada e;
  e.condicion = QString::fromLatin1(GetParam().condicion);
  auto& w = Abrir(e);
  ASSERT_TRUE(w.Iniciada());
  EXPECT_EQ(!Mensajes().isEmpty(), GetParam().mensaje) << Mensajes().join(u'|').toStdString();
  EXPECT_NE(Maestro().State(), data::dsInsert);
  EXPECT_FALSE(w.FiltroAplicable());
  // The next company change still opens empty.
  Elegir(w, QStringLiteral("2"));
  EXPECT_TRUE(Maestro().Active());
  EXPECT_TRUE(Maestro().IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Casos, WindowBadFilter,
                         ::testing::Values(
                             // Names no field of the main dataset: not applied at all.
                             CasoFiltroMalo{"CampoAjeno", "AND NOM_EMPL = 'X'", false},
                             // A text that is no number for a number field: nothing found, and the
                             // new row cannot take it.
                             CasoFiltroMalo{"ValorNoNumerico", "AND COD_EMPL = '12x'", true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// ---- records ----

// A main dataset of twelve fields: the table's ten and two of another table's.
constexpr const char* kDoceCampos =
    "SELECT D.*, E.NOM_EMPL, E.APE_EMPL FROM NM_DESDO D, BI_EMPLE E "
    "WHERE E.COD_EMPR = D.COD_EMPR AND E.COD_EMPL = D.COD_EMPL";

TEST_F(WindowData, CopyAndPasteATwelveFieldRow) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  Maestro().Close();
  Maestro().ClearFields();
  Maestro().SetCommandText(QString::fromLatin1(kDoceCampos));
  w.DBQbe1()->SetDataset(&Maestro());
  w.DBQbe1()->Kquery(QString());
  ASSERT_EQ(Maestro().FieldCount(), 12);
  ASSERT_FALSE(Maestro().IsEmpty());
  Maestro().Next();
  QVariantList antes;
  for (int i = 0; i < Maestro().FieldCount(); ++i) antes << Maestro().Fields(i)->Value();

  QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
  QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("SpeedButton4")), Qt::LeftButton);
  ASSERT_EQ(Maestro().State(), data::dsInsert) << Mensajes().join(u'|').toStdString();
  for (int i = 0; i < Maestro().FieldCount(); ++i) {
    const data::TField* f = Maestro().Fields(i);
    if (f->FieldName() == QLatin1String("ACT_USUA"))
      EXPECT_EQ(f->AsString().trimmed(), QStringLiteral("JPEREZ"));
    else if (f->FieldName() == QLatin1String("ACT_ESTA"))
      EXPECT_EQ(f->AsString(), QStringLiteral("A"));
    else if (f->FieldName() == QLatin1String("ACT_HORA"))
      EXPECT_NE(f->Value(), antes[i]);  // the server's time of the paste
    else
      EXPECT_EQ(f->Value(), antes[i]) << f->FieldName().toStdString();
  }
  Maestro().Cancel();
}

TEST_F(WindowData, DeleteAsksAndCancelKeepsTheRow) {
  auto& w = Abrir();
  w.DBQbe1()->Kquery(QStringLiteral(" AND COD_EMPL = ") + SinDecimales(EmpleadoCon()));
  const int filas = Maestro().RecordCount();
  ASSERT_GT(filas, 0);
  Dialogos().Answer(kit::IDCANCEL);
  QTest::mouseClick(w.Navegador()->Button(kit::nbDelete), Qt::LeftButton);
  EXPECT_EQ(Mensajes(), QStringList{QStringLiteral("Eliminar Registro ?")});
  EXPECT_EQ(Maestro().RecordCount(), filas);
}

TEST_F(WindowData, WithoutInsertRightTheGridAppendsNoRow) {
  auto& w = Abrir(Entrada{QStringLiteral("MLOPEZ"), QStringLiteral("1C")});
  ASSERT_TRUE(w.Iniciada());
  w.DBQbe1()->Kquery(QStringLiteral(" AND COD_EMPL = ") + SinDecimales(EmpleadoCon()));
  const int filas = Maestro().RecordCount();
  ASSERT_GT(filas, 0);
  Maestro().Last();
  w.DBGFrm()->setFocus();
  QTest::keyClick(w.DBGFrm(), Qt::Key_Down);
  EXPECT_EQ(Maestro().State(), data::dsBrowse);
  EXPECT_EQ(Maestro().RecordCount(), filas);
  // Insert itself is refused silently.
  EXPECT_THROW(Maestro().Append(), rtl::EAbort);
  EXPECT_EQ(Maestro().State(), data::dsBrowse);
  EXPECT_TRUE(Mensajes().isEmpty());
}

TEST_F(WindowData, FirstPostedRowTurnsAutomaticEditBackOn) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  ASSERT_TRUE(Maestro().IsEmpty());
  EXPECT_FALSE(w.dtsFrm()->AutoEdit());
  Maestro().Append();
  const QList<QPair<const char*, QVariant>> valores = {
      {"ACT_USUA", QStringLiteral("JPEREZ")},
      {"ACT_HORA", QVariant::fromValue(rtl::Now())},
      {"ACT_ESTA", QStringLiteral("A")},
      {"COD_EMPR", 1},
      {"COD_EMPL", 99.0},
      {"NRO_CONT", QStringLiteral("PRUEBA")},
      {"COD_CONC", 101},
      {"SEC_CONC", 1},
      {"NUM_CUOT", 3.0}};
  for (const auto& [campo, valor] : valores) Maestro().FieldByName(campo)->SetValue(valor);
  Maestro().Post();
  Sql(QStringLiteral("DELETE FROM NM_DESDO WHERE COD_EMPL = 99 AND NRO_CONT = 'PRUEBA'"));
  EXPECT_TRUE(w.dtsFrm()->AutoEdit());
}

TEST_F(WindowData, ChainedHandlersOutliveTheWindow) {
  int abiertos = 0, insertados = 0;
  Modulo().QryMaestro()->AfterOpen = [&](data::TDataSet&) { ++abiertos; };
  Modulo().QryMaestro()->BeforeInsert = [&](data::TDataSet&) { ++insertados; };
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  // The handlers bound before the window's still run after its own.
  EXPECT_GE(abiertos, 1);
  Maestro().Append();
  EXPECT_EQ(insertados, 1);
  Maestro().Cancel();
  // Without the window the dataset goes straight to them.
  CerrarVentana();
  ASSERT_TRUE(Maestro().Active());
  Maestro().Append();
  EXPECT_EQ(insertados, 2);
  Maestro().Cancel();
}

// ---- grid colours at close ----

struct CasoColores {
  const char* nombre;
  bool desactivar;  // "Desactivar Colores"; otherwise a cancelled "Color Foco"
  int respuesta;    // to the save question
  bool pregunta, guardado;
};

class WindowGridColours : public WindowSuite, public ::testing::WithParamInterface<CasoColores> {};

TEST_P(WindowGridColours, CloseAsksOnlyAfterAChange) {
  const CasoColores& c = GetParam();
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  if (c.desactivar) {
    w.MenuGrilla()->DesactivarColores1()->trigger();
  } else {
    Dialogos().Cancel();
    w.MenuGrilla()->ColorFoco1()->trigger();
  }
  const kit::TColor filaA = w.DBGFrm()->ColorFilaA();
  Dialogos().Answer(c.respuesta);
  Cerrar();
  const bool pregunto = Mensajes().contains(
      QStringLiteral("Desea Guardar La Nueva Configuración de Colores de La Grilla"));
  EXPECT_EQ(pregunto, c.pregunta);
  const win::TIniFile ini(QString::fromLatin1(framework::kArchivoTextos));
  EXPECT_EQ(ini.ReadString(QStringLiteral("GRILLA"), QStringLiteral("ColorFilaA"), QString()),
            c.guardado ? kit::ColorToString(filaA) : QString());
  QFile::remove(win::MapPath(QString::fromLatin1(framework::kArchivoTextos)));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, WindowGridColours,
    ::testing::Values(CasoColores{"Desactivar_Si", true, kit::IDYES, true, true},
                      CasoColores{"Desactivar_No", true, kit::IDNO, true, false},
                      CasoColores{"Cancelado", false, kit::IDYES, false, false}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---- saved queries ----

TEST_F(WindowData, SavedQueriesAreTheWindowsOwnAndTheMenusOldOnesMoveOver) {
  const QString menu = kit::KqbFolder(QStringLiteral("frmMenuZentia"));
  const QString propia = kit::KqbFolder(QStringLiteral("frmFormaMaestro"));
  QDir(menu).removeRecursively();
  QDir(propia).removeRecursively();
  // Stored while every module shared the menu's folder: one of this window's, one naming a
  // field it lacks, and one whose caption the window's folder already holds.
  kit::WriteKqb(menu + QStringLiteral("/Cuotas.kqb"),
                {{{QStringLiteral("COD_EMPL"), QStringLiteral(">100")}},
                 {{QStringLiteral("SEC_CONC"), true}}});
  kit::WriteKqb(menu + QStringLiteral("/Nombres.kqb"),
                {{{QStringLiteral("NOM_EMPL"), QStringLiteral("JUAN%")}}, {}});
  kit::WriteKqb(menu + QStringLiteral("/Repetida.kqb"),
                {{{QStringLiteral("COD_CONC"), QStringLiteral("101")}}, {}});
  kit::WriteKqb(propia + QStringLiteral("/Repetida.kqb"),
                {{{QStringLiteral("COD_CONC"), QStringLiteral("117")}}, {}});

  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  // The menu embeds the window, as it does once the module is loaded.
  QWidget ventanaMenu;
  ventanaMenu.setObjectName(QStringLiteral("frmMenuZentia"));
  w.setParent(&ventanaMenu, Qt::Widget);
  const auto devolver = qScopeGuard([&w] { w.setParent(nullptr, Qt::Window); });
  EXPECT_EQ(w.DBQbe1()->CarpetaConsultas(), propia);

  QStringList ofrecidas;
  Dialogos().Drive([&](QDialog& d) {
    auto* consultas = d.findChild<QComboBox*>(QStringLiteral("CmbConsulta"));
    for (int i = 0; consultas && i < consultas->count(); ++i) ofrecidas << consultas->itemText(i);
    return int(kit::mrCancel);
  });
  w.DBQbe1()->click();
  ofrecidas.removeAll(QString());
  EXPECT_EQ(ofrecidas, (QStringList{QStringLiteral("Cuotas"), QStringLiteral("Repetida")}));
  EXPECT_EQ(kit::KqbCaptions(menu),
            (QStringList{QStringLiteral("Nombres"), QStringLiteral("Repetida")}));
  EXPECT_EQ(kit::ReadKqb(propia + QStringLiteral("/Repetida.kqb")).conditions.value(0).second,
            QStringLiteral("117"))
      << "nothing is overwritten";
  QDir(menu).removeRecursively();
  QDir(propia).removeRecursively();
}

// ---- help ----

TEST_F(WindowData, HelpOpensTheProgramsDocumentOrSaysWhyItCannot) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  const QString instalada = framework::CarpetaAyudaInstalada() + QStringLiteral("/ZZaRadid.pdf");
  const auto ayuda = [&] {
    Shell().clear();
    Dialogos().Clear();
    w.findChild<QAction*>(QStringLiteral("Ayuda1"))->trigger();
  };
  // The help folder of the settings holds the document; a share without it gives the copy
  // installed with the program.
  Home().write(QStringLiteral("Version/help.ini"), "[OTRA]\nClave=1\n");
  Home().write(QStringLiteral("Ayuda/ZZaRadid.pdf"), "%PDF-1.4\n");
  ayuda();
  ASSERT_EQ(Shell().calls().size(), 1u) << Mensajes().join(u'|').toStdString();
  EXPECT_EQ(Shell().calls()[0].target, Home().file(QStringLiteral("Ayuda/ZZaRadid.pdf")));
  Home().write(QStringLiteral("Version/help.ini"), "[AYUDAS]\nServidorWeb=\\\\srvayuda\\zentia\n");
  ayuda();
  ASSERT_EQ(Shell().calls().size(), 1u);
  EXPECT_EQ(Shell().calls()[0].target, instalada);
  EXPECT_TRUE(Mensajes().isEmpty());

  // No program of the desktop opens it: the user is told which file and what is missing.
  Shell().setResult(false);
  ayuda();
  Shell().setResult(true);
  ASSERT_EQ(Mensajes().size(), 1);
  EXPECT_TRUE(Mensajes()[0].contains(instalada)) << Mensajes()[0].toStdString();
  EXPECT_TRUE(Mensajes()[0].contains(QStringLiteral("no hay un programa instalado")));

  // A document that is nowhere: nothing opens and the message names it.
  Sql(QStringLiteral("UPDATE GN_PROGR SET RTF_HELP = 'Falta.pdf' WHERE COD_PROG = 'ZZaRadid'"));
  ayuda();
  Sql(QStringLiteral("UPDATE GN_PROGR SET RTF_HELP = 'ZZaRadid.pdf' WHERE COD_PROG = 'ZZaRadid'"));
  EXPECT_TRUE(Shell().calls().empty());
  ASSERT_EQ(Mensajes().size(), 1);
  EXPECT_TRUE(Mensajes()[0].startsWith(
      QStringLiteral("No se encontró el documento de ayuda \"Falta.pdf\"")))
      << Mensajes()[0].toStdString();
  QFile::remove(Home().file(QStringLiteral("Ayuda/ZZaRadid.pdf")));
  QFile::remove(Home().file(QStringLiteral("Version/help.ini")));
}

}  // namespace
}  // namespace windowtest
