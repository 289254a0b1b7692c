// The grid's colour menu: the colour commands, the column entries and the save question at
// close, with the settings file written in a temporary ZENTIA_HOME.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/kit/Application.h"
#include "platform/kit/Colors.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/IniFile.h"
#include "src/framework/GridColorMenu.h"
#include "tests/platform/kit/ControlsFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempHome.h"

namespace {

using framework::TGridColorMenu;

// A window with the grid over the control tests' table; ESTADO is titled like NOMBRE and
// FECHA carries an "&" in its title.
class GridColorMenuTest : public ::testing::Test {
 protected:
  // ESTADO gets the same title as NOMBRE to test duplicates, and the titles are set before the
  // grid and menu are built over the table. The changed flag is not held by the menu object, so it
  // is reset here and again in the destructor; otherwise one test's change would make another
  // test's close ask its question.
  GridColorMenuTest() {
    tabla_.Field("ESTADO")->SetDisplayLabel("Nombre");
    tabla_.Field("FECHA")->SetDisplayLabel("Fecha & Hora");
    grid_ = new kit::TZentiaDBgrid(&ventana_);
    grid_->SetDataSource(&tabla_.source);
    menu_ = new TGridColorMenu(grid_, &ventana_);
    framework::SetColoresGrillaCambiados(false);
  }
  ~GridColorMenuTest() override { framework::SetColoresGrillaCambiados(false); }

  // Returns an empty string when the file is absent, so a comparison with expected content fails
  // instead of stopping the test.
  QString Textos() const {
    QFile f(home_.file("Version/textos.ini"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  testsupport::TempHome home_;
  testsupport::ScopedDialogs dialogos_;
  kittest::Table tabla_;
  QWidget ventana_;
  kit::TZentiaDBgrid* grid_;
  TGridColorMenu* menu_;
};

// The order is checked as well as the texts, because the column entries are later added behind
// these five.
TEST_F(GridColorMenuTest, MenuIsTheGridsPopupWithTheFiveColourEntries) {
  EXPECT_EQ(grid_->PopupMenu(), menu_->PpMGrilla());
  EXPECT_EQ(menu_->PpMGrilla()->objectName(), "PpMGrilla");
  QStringList entradas;
  for (QAction* a : menu_->PpMGrilla()->actions()) entradas << a->objectName() + "=" + a->text();
  EXPECT_EQ(entradas, (QStringList{"ColorFoco1=Color Foco", "DesactivarColores1=Desactivar Colores",
                                   "ColoresDefault1=Colores Default", "ColorFilaA1=Color Fila A",
                                   "ColorFilaB1=Color Fila B"}));
}

TEST_F(GridColorMenuTest, ColumnEntriesAreSortedUniqueTitlesAndSelectTheFirstMatch) {
  menu_->AgregarColumnas();
  menu_->AgregarColumnas();  // rebuilt, not doubled
  const QList<QAction*> todas = menu_->PpMGrilla()->actions();
  // Five commands, one separator and six column titles. A second call that appended instead of
  // rebuilding would go past these 12.
  ASSERT_EQ(todas.size(), 5 + 1 + 6);
  EXPECT_TRUE(todas[5]->isSeparator());
  QStringList captions;
  for (QAction* a : menu_->EntradasColumnas()) captions << a->text();
  // Qt reads a single ampersand in an action's text as a shortcut mark, so the title "Fecha &
  // Hora" is doubled to show literally. "Nombre" appears once although two columns carry it.
  EXPECT_EQ(captions,
            (QStringList{"Activo", "Código", "Doble", "Fecha && Hora", "Nombre", "Valor"}));

  // The cases run in order on one grid. The caption is turned back into a title before matching,
  // undoing the doubled ampersand and trimming the spaces around "Activo". An unknown caption
  // leaves the selection alone, so "No existe" expects the 5 left by the case before it.
  const struct {
    const char* caption;
    int columna;  // selected afterwards
  } casos[] = {
      {"Nombre", 1}, {"Fecha && Hora", 3}, {"Valor", 2}, {"  Activo ", 5}, {"No existe", 5}};
  for (const auto& caso : casos) {
    QAction entrada(QString::fromUtf8(caso.caption));
    menu_->SetupColumnaGrilla(&entrada);
    EXPECT_EQ(grid_->SelectedIndex(), caso.columna) << caso.caption;
  }
  // Through the menu entry itself: the first of the two "Nombre" columns, not ESTADO.
  grid_->SetSelectedIndex(0);
  // Index 4 is "Nombre" in the sorted list: Activo 0, Código 1, Doble 2, Fecha 3, Nombre 4. The
  // position in the menu is unrelated to the column's index in the grid, which is 1.
  menu_->EntradasColumnas()[4]->trigger();
  EXPECT_EQ(grid_->SelectedIndex(), 1);
}

TEST_F(GridColorMenuTest, CancellingTheColourDialogChangesNothingAndCloseAsksNothing) {
  const kit::TGridColors antes = grid_->Colores();
  for (QAction* a : {menu_->ColorFoco1(), menu_->ColorFilaA1(), menu_->ColorFilaB1()}) {
    // Answers are queued ahead, since the dialog opens and takes its answer inside trigger().
    dialogos_->Cancel();
    a->trigger();
  }
  EXPECT_EQ(grid_->Colores(), antes);
  EXPECT_FALSE(framework::ColoresGrillaCambiados());
  menu_->GuardarAlCerrar();
  // Three prompts for three colour commands, each of the Color kind, so the close added no
  // question of its own.
  ASSERT_EQ(dialogos_->Prompts().size(), 3u);
  for (const auto& p : dialogos_->Prompts())
    EXPECT_EQ(p.kind, testsupport::ScriptedDialogs::Kind::Color);
  EXPECT_FALSE(QFile::exists(home_.file("Version/textos.ini")));
}

TEST_F(GridColorMenuTest, SaveThatCannotWriteRaisesAndKeepsTheChangePending) {
  // A plain file takes the name of the folder the settings belong in, so the folder cannot be
  // created and the save has to fail.
  home_.write("Version", "un archivo donde debería estar la carpeta");
  menu_->DesactivarColores1()->trigger();
  dialogos_->Answer(kit::IDYES);
  EXPECT_THROW(menu_->GuardarAlCerrar(), rtl::EInOutError);
  // The flag is cleared only after a successful write; a failed save leaves it set, so the change
  // still counts as unsaved.
  EXPECT_TRUE(framework::ColoresGrillaCambiados());
}

TEST_F(GridColorMenuTest, SaveGoesIntoTheWorkstationsExistingTextosIniKeepingItsOtherSections) {
  // The file on disk is spelled with a capital T, while a newly created one is textos.ini. On a
  // case-sensitive file system the existing file has to be found whatever its case, or a second
  // one would appear beside it and the VERSION section would be left out of it.
  home_.write("Version/Textos.ini", "[VERSION]\nNumero=26\n\n[GRILLA]\nColorFoco=clRed\n");
  menu_->CargarColoresGuardados();
  EXPECT_EQ(grid_->ColorFoco(), kit::clRed);
  // Replaces the red just loaded with the default focus colour and marks the change, without which
  // the close would not save.
  menu_->ColoresDefault1()->trigger();
  dialogos_->Answer(kit::IDYES);
  menu_->GuardarAlCerrar();
  EXPECT_FALSE(QFile::exists(home_.file("Version/textos.ini"))) << "no second file beside it";
  const win::TIniFile ini(home_.file("Version/Textos.ini"), win::IniPath::Native);
  EXPECT_EQ(ini.ReadString("VERSION", "Numero", ""), "26");
  EXPECT_EQ(ini.ReadString("GRILLA", "ColorFoco", ""), "$00FF8000");
  // This key was not in the old file. A save writes the three colours, not just the one that
  // differed.
  EXPECT_EQ(ini.ReadString("GRILLA", "ColorFilaB", ""), "clInfoBk");
}

// Each colour command, then the question at close answered Yes or No.
struct ColourCase {
  const char* name;
  // Receives the scripted dialogs too, because the commands that open a colour dialog need their
  // answer queued before they are triggered.
  std::function<void(TGridColorMenu&, testsupport::ScriptedDialogs&)> command;
  kit::TGridColors after;
  int answer;
  const char* written;  // the GRILLA lines expected in textos.ini; null: no file
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface. TestWithParam would bring in a second Test base.
class ColourCommands : public GridColorMenuTest,
                       public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourCommands, MarkTheChangeAndSaveTheGridsCurrentValuesOnYes) {
  const ColourCase& c = GetParam();
  c.command(*menu_, dialogos_.dialogs());
  EXPECT_EQ(grid_->Colores(), c.after);
  EXPECT_TRUE(framework::ColoresGrillaCambiados());

  // Queued after the command has run, so this answer goes to the question at close and cannot be
  // taken by the command's own colour dialog.
  dialogos_->Answer(c.answer);
  menu_->GuardarAlCerrar();
  // The last prompt is the one wanted, since a colour command has already recorded its own dialog
  // before it.
  const auto& pregunta = dialogos_->Prompts().back();
  EXPECT_EQ(pregunta.kind, testsupport::ScriptedDialogs::Kind::MessageBox);
  EXPECT_EQ(pregunta.text, "Desea Guardar La Nueva Configuración de Colores de La Grilla");
  EXPECT_EQ(pregunta.caption, kit::TApplication::Instance().Title());
  EXPECT_EQ(pregunta.flags, unsigned(kit::MB_YESNO | kit::MB_ICONQUESTION));
  // Yes and No both settle the question and clear the flag; only the failed write keeps it.
  EXPECT_FALSE(framework::ColoresGrillaCambiados());
  if (!c.written) {
    EXPECT_FALSE(QFile::exists(home_.file("Version/textos.ini")));
    return;
  }
  EXPECT_EQ(Textos(), QString::fromLatin1(c.written));

  // Read back at the next start, on a new grid, without marking a change.
  QWidget otra;
  kit::TZentiaDBgrid nuevo(&otra);
  // The menu is a temporary that is gone at the end of this statement, while the loaded colours
  // stay in the grid. The on/off state is not compared, because the file has no key for it: after
  // "SwitchOffYes" just the three colours come back.
  TGridColorMenu(&nuevo, &otra).CargarColoresGuardados();
  EXPECT_EQ(nuevo.ColorFilaA(), c.after.ColorFilaA);
  EXPECT_EQ(nuevo.ColorFilaB(), c.after.ColorFilaB);
  EXPECT_EQ(nuevo.ColorFoco(), c.after.ColorFoco);
  EXPECT_FALSE(framework::ColoresGrillaCambiados());
}

// Arguments follow the member order of TGridColors: row A, row B, focus, then whether the colours
// are switched on.
kit::TGridColors Colores(kit::TColor a, kit::TColor b, kit::TColor foco, bool activos = true) {
  return {a, b, foco, activos};
}

const kit::TColor kA = kit::kColorFilaADefault, kB = kit::kColorFilaBDefault,
                  kFoco = kit::kColorFocoDefault;

// A colour is written by name when it has one, such as clRed, and otherwise in hexadecimal with
// blue first: red 12, green 34 and blue 56 give $00563412. Switching the colours off counts as a
// change, yet the lines written are the same as for the defaults.
INSTANTIATE_TEST_SUITE_P(
    GridColours, ColourCommands,
    ::testing::Values(
        ColourCase{"SwitchOffYes",
                   [](TGridColorMenu& m, auto&) { m.DesactivarColores1()->trigger(); },
                   Colores(kA, kB, kFoco, false), kit::IDYES,
                   "[GRILLA]\nColorFilaA=$00FBFBFB\nColorFilaB=clInfoBk\nColorFoco=$00FF8000\n"},
        ColourCase{"SwitchOffNo",
                   [](TGridColorMenu& m, auto&) { m.DesactivarColores1()->trigger(); },
                   Colores(kA, kB, kFoco, false), kit::IDNO, nullptr},
        ColourCase{"RowAColourYes",
                   [](TGridColorMenu& m, testsupport::ScriptedDialogs& d) {
                     d.AnswerColor(QColor(0x12, 0x34, 0x56));
                     m.ColorFilaA1()->trigger();
                   },
                   Colores(kit::RGB(0x12, 0x34, 0x56), kB, kFoco), kit::IDYES,
                   "[GRILLA]\nColorFilaA=$00563412\nColorFilaB=clInfoBk\nColorFoco=$00FF8000\n"},
        ColourCase{"FocusThenDefaultsYes",
                   [](TGridColorMenu& m, testsupport::ScriptedDialogs& d) {
                     d.AnswerColor(Qt::red);
                     m.ColorFoco1()->trigger();
                     // The defaults override the red chosen just before, so the file must show
                     // $00FF8000 and not clRed.
                     m.ColoresDefault1()->trigger();
                   },
                   Colores(kA, kB, kFoco), kit::IDYES,
                   "[GRILLA]\nColorFilaA=$00FBFBFB\nColorFilaB=clInfoBk\nColorFoco=$00FF8000\n"},
        ColourCase{"RowBColourYes",
                   [](TGridColorMenu& m, testsupport::ScriptedDialogs& d) {
                     d.AnswerColor(Qt::red);
                     m.ColorFilaB1()->trigger();
                   },
                   Colores(kA, kit::clRed, kFoco), kit::IDYES,
                   "[GRILLA]\nColorFilaA=$00FBFBFB\nColorFilaB=clRed\nColorFoco=$00FF8000\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CasoTitulos {
  const char* nombre;
  // Titles in the grid's column order, then the entries expected in the menu.
  QStringList titulos, menu;
};

class GridColorMenuTitles : public ::testing::TestWithParam<CasoTitulos> {};

TEST_P(GridColorMenuTitles, AreInSpanishOrderEachOnce) {
  // The ordering is a function of its own, tested here without a grid. Case and accents do not
  // decide ahead of the letters: "Nombre" comes before "número" because o precedes u.
  EXPECT_EQ(framework::TitulosMenuColumnas(GetParam().titulos), GetParam().menu);
}

INSTANTIATE_TEST_SUITE_P(Casos, GridColorMenuTitles,
                         ::testing::Values(
                             // Character codes would put "Concepto" before the accented "Código".
                             CasoTitulos{"Acentos",
                                         {"Concepto", "Código Concepto", "Cédula"},
                                         {"Cédula", "Código Concepto", "Concepto"}},
                             // Capitals do not come first, and "Ñ" stands after "N".
                             CasoTitulos{"MayusculasYEnie",
                                         {"número", "Ñandú", "Nombre", "apellidos"},
                                         {"apellidos", "Nombre", "número", "Ñandú"}},
                             // A title repeated in another case is listed once, as first spelled.
                             CasoTitulos{"Duplicados",
                                         {"Empresa", "EMPRESA", "empresa", "Fecha"},
                                         {"Empresa", "Fecha"}}),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
