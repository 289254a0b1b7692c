/*
 * Checks that a click on an information label opens the program linked to it, with the current
 * record's key values as arguments. A Window sets three labels over a one-row dataset and hands
 * the dataset to TZInfoAyuda; Bind links programs to the labels and then gives keys to two of
 * them, and Click simulates the mouse. The outcome is read from the recording shell or a replaced
 * launcher, and from the scripted dialogs when something is refused or fails. The last test takes
 * its program list from the demo server instead of a constant.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/kit/Application.h"
#include "platform/kit/DBEdit.h"
#include "platform/kit/Glyphs.h"
#include "platform/kit/ProgramLauncher.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZInfoAyuda.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/kit/PackageTestSupport.h"
#include "tests/server/Printers.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using testsupport::RecordingShell;

// The deduction window's three information labels over its current deduction.
struct Window {
  Window() {
    auto* layout = new QVBoxLayout(&widget);
    const char* names[] = {"Label1", "Label2", "Label5"};
    const char* texts[] = {"Nro. Contrato", "Identificación", "Concepto"};
    for (int i = 0; i < 3; ++i) {
      labels << new QLabel(QString::fromUtf8(texts[i]), &widget);
      labels.last()->setObjectName(names[i]);
      layout->addWidget(labels.last());
    }
    // The name matters: it opens the message expected when a key names a field the dataset lacks.
    ds.setObjectName("QryZaRadid");
    ds.AddField("COD_EMPR", data::ftSmallint);
    ds.AddField("COD_EMPL", data::ftFloat);
    ds.AddField("NRO_CONT", data::ftString, 12);
    ds.AddField("COD_CONC", data::ftSmallint);
    ds.CreateDataSet();
    // The appended record stays current, so a click finds key values without any navigation. The
    // employee is a float, yet 1020304.0 must reach the program as "1020304", without decimals.
    ds.AppendRecord({1, 1020304.0, QString("C-01"), 45});
    info = new kit::TZInfoAyuda(&widget);
    info->setObjectName("ZInfoAyuda1");
    info->SetDataSet(&ds);
    widget.show();
  }
  // Binds the labels as the label permissions do: programs, then keys.
  void Bind(int highest, const QVariantList& programs) {
    // `highest` is the index of the last label to bind, not a count: 2 covers all three labels, 1
    // leaves out labels[2]. This call drops keys given earlier, so the keys have to come after it.
    info->AsignarEventosMouseDown(labels, highest, programs);
    info->CrearLlavesInformacion("COD_EMPR;COD_EMPL;NRO_CONT", "COD_EMPR;COD_EMPL;NRO_CONT",
                                 labels[0]);
    // Origin fields and destination names pair up by position, so COD_EMPR is passed on as
    // EMPRESA. The blanks and the closing semicolon are deliberate: they must still be read as two
    // names, because lists of different length are refused. labels[2] gets no keys at all.
    info->CrearLlavesInformacion(" COD_EMPR ; COD_EMPL ;", "EMPRESA;EMPLEADO", labels[1]);
  }
  void Click(int label) { QTest::mouseClick(labels[label], Qt::LeftButton); }

  QWidget widget;
  QList<QLabel*> labels;
  data::TClientDataSet ds;
  // Created with `widget` as its parent, like the labels, so nothing here deletes it.
  kit::TZInfoAyuda* info;
};

// One click and what must come of it. `shellStarts` is the answer the shell gives, not whether it
// is asked: a program that cannot be started still leaves a recorded call. Empty `calls` means the
// click never reaches the shell.
struct ClickCase {
  const char* name;
  int highest;
  QVariantList programs;
  bool shellStarts;
  bool datasetOpen;
  int clicked;
  std::vector<RecordingShell::Call> calls;
  const char* prompt;  // "" for none
  unsigned icon;
};

// GoogleTest finds this overload by argument type and prints the case name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class LabelClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(LabelClick, OpensTheLinkedProgramOnTheKeyValuesOrSaysWhyNot) {
  const ClickCase& c = GetParam();
  testsupport::ScopedShell shell;
  testsupport::ScopedDialogs dialogs;
  kit::TApplication::Instance().SetTitle("Descuentos Adicionales de Cuotas");
  shell->setResult(c.shellStarts);
  Window w;
  w.Bind(c.highest, c.programs);
  // Closed only after the binding, so the program and keys are in place and just the record is
  // missing.
  if (!c.datasetOpen) w.ds.Close();

  w.Click(c.clicked);

  EXPECT_EQ(shell->calls(), c.calls);
  // Looks at the first character: "" takes the other branch, where no dialog at all may appear.
  if (*c.prompt) {
    ASSERT_EQ(dialogs->Prompts().size(), 1u);
    EXPECT_EQ(dialogs->Prompts()[0].text, QString::fromUtf8(c.prompt));
    EXPECT_EQ(dialogs->Prompts()[0].caption, "Descuentos Adicionales de Cuotas");
    // The mask drops the button bits of the flags, leaving the icon alone to compare.
    EXPECT_EQ(dialogs->Prompts()[0].flags & kit::MB_ICONMASK, c.icon);
  } else {
    EXPECT_TRUE(dialogs->Prompts().empty());
  }
}

using K = RecordingShell::Kind;
// The text at each position belongs to the label at the same index. A full path and a bare program
// name are both expected to reach the shell unchanged.
const QVariantList kPrograms{QString("/opt/zentia/libRNmContr.so"), QString("ZBiEmple"),
                             QString("ZNmConce")};

// The refusals differ in how a label ends up without a program. In {"x", "", "z"} the text for
// label 1 is empty, and in {"x"} with highest index 2 there is none for label 2; both labels are
// bound, so a click explains itself in a dialog. With highest index 1, label 2 is not bound and
// its click does nothing, not even a prompt.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelClick,
    ::testing::Values(
        ClickCase{"contract label passes its three keys",
                  2,
                  kPrograms,
                  true,
                  true,
                  0,
                  {{K::StartProgram,
                    "/opt/zentia/libRNmContr.so",
                    {"COD_EMPR=1", "COD_EMPL=1020304", "NRO_CONT=C-01"}}},
                  "",
                  0},
        ClickCase{"destination key names are the linked program's",
                  2,
                  kPrograms,
                  true,
                  true,
                  1,
                  {{K::StartProgram, "ZBiEmple", {"EMPRESA=1", "EMPLEADO=1020304"}}},
                  "",
                  0},
        ClickCase{"a label without keys opens the program alone",
                  2,
                  kPrograms,
                  true,
                  true,
                  2,
                  {{K::StartProgram, "ZNmConce", {}}},
                  "",
                  0},
        ClickCase{"no current record opens the program without keys",
                  2,
                  kPrograms,
                  true,
                  false,
                  0,
                  {{K::StartProgram, "/opt/zentia/libRNmContr.so", {}}},
                  "",
                  0},
        ClickCase{"a program the user may not open",
                  2,
                  {QString("x"), QString(), QString("z")},
                  true,
                  true,
                  1,
                  {},
                  "No hay un programa vinculado a la etiqueta \"Identificación\" o no tiene "
                  "permiso para abrirlo.",
                  kit::MB_ICONINFORMATION},
        ClickCase{"fewer values than labels leaves the last one unlinked",
                  2,
                  {QString("x")},
                  true,
                  true,
                  2,
                  {},
                  "No hay un programa vinculado a la etiqueta \"Concepto\" o no tiene permiso "
                  "para abrirlo.",
                  kit::MB_ICONINFORMATION},
        ClickCase{"the host cannot start it",
                  2,
                  kPrograms,
                  false,
                  true,
                  2,
                  {{K::StartProgram, "ZNmConce", {}}},
                  "No fue posible abrir el programa \"ZNmConce\".",
                  kit::MB_ICONERROR},
        ClickCase{
            "a label past the highest index is not bound", 1, kPrograms, true, true, 2, {}, "", 0}),
    kittest::CaseName());

// A launcher that records what it was asked to open.
class RecordingLauncher : public kit::ProgramLauncher {
 public:
  bool Abrir(const kit::TProgramaVinculado& p) override {
    // Keeps a copy of the request, so the test can compare program, label text, key names and
    // values after the click is over.
    opened.push_back(p);
    return true;
  }
  std::vector<kit::TProgramaVinculado> opened;
};

TEST(InformationKeys, TheHostsLauncherReceivesTheProgramLabelAndKeys) {
  testsupport::ScopedShell shell;
  testsupport::ScopedDialogs dialogs;
  // Shared, so the test can still read what was recorded after the launcher has been replaced.
  auto launcher = std::make_shared<RecordingLauncher>();
  kit::SetProgramLauncher(launcher);
  Window w;
  w.Bind(2, kPrograms);
  w.ds.Edit();
  w.ds.FieldByName("NRO_CONT")->SetAsString("C-02");  // the record as edited now
  w.Click(0);
  // Clearing the launcher before the second click sends that click to the shell, and keeps this
  // launcher from serving later tests in the same process.
  kit::SetProgramLauncher(nullptr);
  w.Click(2);

  ASSERT_EQ(launcher->opened.size(), 1u);
  EXPECT_EQ(launcher->opened[0], (kit::TProgramaVinculado{"/opt/zentia/libRNmContr.so",
                                                          "Nro. Contrato",
                                                          {"COD_EMPR", "COD_EMPL", "NRO_CONT"},
                                                          {"1", "1020304", "C-02"}}));
  ASSERT_EQ(shell->calls().size(), 1u) << "the shell's launcher is back";
  EXPECT_EQ(shell->calls()[0].target, "ZNmConce");
}

TEST(InformationKeys, BoundLabelsShowTheHelpCursorAndANewBindingReplacesTheOld) {
  testsupport::ScopedShell shell;
  testsupport::ScopedDialogs dialogs;
  Window w;
  const QPixmap help = kit::GlyphCursor("AYUDA").pixmap();
  // Two null images compare equal, so a missing glyph could let the cursor comparisons below pass
  // without proving anything; the test stops here instead.
  ASSERT_FALSE(help.isNull());
  w.Bind(2, {QString("A"), QString(), QString("C")});
  EXPECT_EQ(w.labels[0]->cursor().pixmap().toImage(), help.toImage());
  EXPECT_EQ(w.labels[1]->cursor().shape(), Qt::ArrowCursor) << "it leads nowhere";
  EXPECT_EQ(w.labels[2]->cursor().pixmap().toImage(), help.toImage());

  // The next company change binds only the first label, without keys.
  w.info->AsignarEventosMouseDown(w.labels, 0, {QString("B")});
  EXPECT_EQ(w.labels[2]->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(w.info->Programa(w.labels[2]), "");
  // Label 2 is past the new highest index, so its click must be silent; a label that is bound but
  // has no program would have raised a prompt.
  w.Click(2);
  w.Click(0);
  ASSERT_EQ(shell->calls().size(), 1u);
  EXPECT_EQ(shell->calls()[0], (RecordingShell::Call{RecordingShell::Kind::StartProgram, "B", {}}))
      << "the old keys were kept";
  EXPECT_TRUE(dialogs->Prompts().empty());

  // Two origin fields against one destination name cannot be paired, so the call throws instead of
  // dropping a key.
  EXPECT_THROW(w.info->CrearLlavesInformacion("COD_EMPR;COD_EMPL", "COD_EMPR", w.labels[0]),
               rtl::Exception);
  // The label is deleted while still bound, and its pointer leaves the list at once so that
  // nothing below can use it.
  delete w.labels[0];
  w.labels.removeFirst();
  EXPECT_EQ(w.info->Programa(nullptr), "");
}

TEST(InformationKeys, WithoutADatasetTheKeysComeFromTheLabelsFocusControl) {
  testsupport::ScopedShell shell;
  Window w;
  w.info->SetDataSet(nullptr);
  data::TDataSource source;
  source.SetDataSet(&w.ds);
  auto* edit = new kit::TDBEdit(&w.widget);
  edit->SetDataSource(&source);
  edit->SetDataField("NRO_CONT");
  // With no dataset of its own, the object goes from the label to its buddy, and from there
  // through the data source to the dataset. The edit shows only NRO_CONT, yet all three keys are
  // expected: the buddy supplies the dataset, not just its own field.
  w.labels[0]->setBuddy(edit);
  w.Bind(2, kPrograms);
  w.Click(0);
  w.Click(1);  // no focus control: no dataset, no keys
  ASSERT_EQ(shell->calls().size(), 2u);
  EXPECT_EQ(shell->calls()[0].arguments,
            (QStringList{"COD_EMPR=1", "COD_EMPL=1020304", "NRO_CONT=C-01"}));
  EXPECT_EQ(shell->calls()[1].arguments, QStringList{});
}

TEST(InformationKeys, AMissingOriginFieldReachesTheErrorHandler) {
  testsupport::ScopedShell shell;
  testsupport::ScopedDialogs dialogs;
  Window w;
  w.info->AsignarEventosMouseDown(w.labels, 2, kPrograms);
  // SEC_CONC is not a field of this dataset. The binding accepts it, and the error comes only when
  // the click reads the record; COD_EMPR could be read, but the program must not open with part of
  // its keys.
  w.info->CrearLlavesInformacion("COD_EMPR;SEC_CONC", "COD_EMPR;SEC_CONC", w.labels[2]);
  w.Click(2);
  EXPECT_TRUE(shell->calls().empty());
  ASSERT_EQ(dialogs->Prompts().size(), 1u);
  EXPECT_EQ(dialogs->Prompts()[0].text, "QryZaRadid: Campo 'SEC_CONC' no encontrado");
}

// The programs as the server answers for the three labels of the deduction window.
class InformationKeysOnTheServer : public kittest::DemoServer {};

TEST_F(InformationKeysOnTheServer, TheServersAnswerDecidesWhatEachLabelOpens) {
  testsupport::ScopedShell shell;
  testsupport::ScopedDialogs dialogs;
  auto c = Connect();
  // The last argument goes in empty and comes back holding the server's answer, one comma text
  // with an item per requested program.
  QVariantList args{QVariantList{QString("\"ZNmContr\",\"ZBiEmple\",\"ZNmConce\"")},
                    QString("JPEREZ clave 1D"), QString("D"), QString("JPEREZ"), QVariant()};
  c->Call("BuscarPathProgramaArreglo", args);
  // The items of the comma text (these hold no comma; empty ones come quoted).
  QVariantList programs;
  for (QString item : args[4].toList().value(0).toString().split(',')) {
    // An item of two quotes has length 2, so mid(1, 0) leaves an empty text, which the binding
    // takes as no program for that label.
    if (item.startsWith('"') && item.endsWith('"')) item = item.mid(1, item.size() - 2);
    programs << item;
  }

  Window w;
  // The highest index is one less than the count: three programs give 2.
  w.Bind(int(programs.size()) - 1, programs);
  w.Click(0);
  w.Click(1);
  w.Click(2);

  // Three clicks but two calls, because the middle label ends in a dialog; the second call
  // therefore belongs to labels[2].
  ASSERT_EQ(shell->calls().size(), 2u);
  EXPECT_EQ(shell->calls()[0].target, "libRNmContr.so");
  EXPECT_EQ(shell->calls()[0].arguments,
            (QStringList{"COD_EMPR=1", "COD_EMPL=1020304", "NRO_CONT=C-01"}));
  EXPECT_EQ(shell->calls()[1].target, "ZNmConce") << "a program without module: its code";
  ASSERT_EQ(dialogs->Prompts().size(), 1u) << "ZBiEmple is not a program of the suite";
  EXPECT_TRUE(dialogs->Prompts()[0].text.contains("Identificación"));
}

}  // namespace
