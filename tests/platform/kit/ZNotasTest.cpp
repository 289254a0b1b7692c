/*
 * Runs the notes button end to end: a test connects as one user, binds the button to the
 * deductions of company 1 through NotesWindow, and then either scripts the window the button opens
 * or calls the button's methods directly. Notes go to the server through the connection, so what
 * one login writes another can read. The dialog script is queued with Drive or Answer before
 * click(), because the window is handled while click() runs and the checks right after it read the
 * outcome.
 */
#include "platform/kit/ZNotas.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "platform/kit/Application.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/data/DeductionsFixture.h"
#include "tests/platform/kit/StoresFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using testsupport::ScopedDialogs;

// The deduction window's notes button over the company's deductions.
struct NotesWindow {
  // Has to come first: the initializer of notas takes its address, and as the button's parent it
  // deletes the button when it is destroyed, which happens after the dataset has gone.
  QWidget window;
  std::unique_ptr<data::SClientDataSet> deductions;
  kit::TZNotas* notas = new kit::TZNotas(&window);

  NotesWindow(data::SDCOMConnection& c, const QString& user) {
    window.setObjectName("frmZaRadid");
    deductions = datatest::Deductions(
        c, "QryZaRadid", " WHERE COD_EMPR = 1 ORDER BY COD_EMPL, NRO_CONT, COD_CONC, SEC_CONC");
    deductions->Open();
    notas->setObjectName("NotasZentia");
    notas->SetDataSet(deductions.get());
    // The same four fields the rows are ordered by, so a note belongs to one deduction and Next()
    // reaches a record without notes.
    notas->SetCampo("COD_EMPL;NRO_CONT;COD_CONC;SEC_CONC");
    notas->SetServidor(&c);
    notas->SetCodUsua(user);
    notas->SetTituloForma("Descuentos Adicionales de Cuotas");
  }
};

template <typename W>
W* Find(QDialog& d, const char* name) {
  W* w = d.findChild<W*>(name);
  // EXPECT rather than ASSERT, since ASSERT returns without a value and would not compile in a
  // function that returns a pointer.
  EXPECT_NE(w, nullptr) << name;
  return w;
}

class Notes : public storestest::StoresTest {};

// A note written in the window is on the server after a new connection and login; another
// user reads it but cannot change it; the glyph shows whether the record has notes.
TEST_F(Notes, SurviveAReconnectAndStayTheirAuthors) {
  {
    auto c = Connect("MLOPEZ");  // may browse and edit, not insert
    NotesWindow w(*c, "MLOPEZ");
    EXPECT_FALSE(w.notas->ExistenNotas());
    ScopedDialogs dialogs;
    dialogs->Drive([](QDialog& d) {
      Find<QPlainTextEdit>(d, "MemNota")->setPlainText("Cuotas revisadas con el empleado");
      Find<QPushButton>(d, "BtnGuardar")->click();
      EXPECT_EQ(Find<QTableWidget>(d, "GrdNotas")->rowCount(), 1);
      // Closing with Cancel must not undo the note: BtnGuardar has already stored it, as the row
      // in the grid shows.
      return kit::mrCancel;
    });
    w.notas->click();
    ASSERT_EQ(dialogs->Prompts().size(), 1u);
    EXPECT_EQ(dialogs->Prompts()[0].caption, "Notas - Descuentos Adicionales de Cuotas");
    EXPECT_EQ(w.notas->Glyph(), "NOTASB");
    c->Close();
  }
  auto c = Connect("JPEREZ");
  NotesWindow w(*c, "JPEREZ");
  EXPECT_TRUE(w.notas->ExistenNotas());
  const QList<kit::TNota> notes = w.notas->Notas();
  ASSERT_EQ(notes.size(), 1);
  EXPECT_EQ(notes[0].usuario, "MLOPEZ");
  EXPECT_EQ(notes[0].texto, "Cuotas revisadas con el empleado");

  ScopedDialogs dialogs;
  dialogs->Drive([](QDialog& d) {
    auto* grid = Find<QTableWidget>(d, "GrdNotas");
    grid->selectRow(0);
    EXPECT_TRUE(Find<QPlainTextEdit>(d, "MemNota")->isReadOnly());
    EXPECT_FALSE(Find<QPushButton>(d, "BtnGuardar")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(d, "BtnEliminar")->isEnabled());
    Find<QPushButton>(d, "BtnNueva")->click();
    EXPECT_TRUE(Find<QPushButton>(d, "BtnGuardar")->isEnabled());
    return kit::mrCancel;
  });
  w.notas->click();
  // The window only disables its buttons; this call goes past them with the note's number, and the
  // change must still be refused.
  EXPECT_THROW(w.notas->GuardarNota(notes[0].numero, "Cambiada"), rtl::EDatabaseError);
  EXPECT_EQ(w.notas->Notas()[0].texto, "Cuotas revisadas con el empleado");

  w.deductions->Next();
  EXPECT_FALSE(w.notas->ExistenNotas()) << "the next record has notes of its own";
}

// The glyph follows the current record as the user moves.
TEST_F(Notes, GlyphFollowsTheCurrentRecord) {
  auto c = Connect();
  NotesWindow w(*c, "JPEREZ");
  // Number 0 stores a new note, while a number taken from Notas() changes that existing one.
  w.notas->GuardarNota(0, "Primera fila");
  w.notas->ActualizarGlyph();
  EXPECT_EQ(w.notas->Glyph(), "NOTASB");
  w.deductions->Next();
  // The glyph need not change inside Next() itself: qWaitFor keeps the event loop running until it
  // does, for at most 3000 ms.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.notas->Glyph() == "NOTAS"; }, 3000));
  w.deductions->First();
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.notas->Glyph() == "NOTASB"; }, 3000));
}

struct RemoveCase {
  const char* name;
  int answer;
  int left;
};
void PrintTo(const RemoveCase& c, std::ostream* os) { *os << c.name; }

class RemoveNote : public storestest::StoresTest,
                   public ::testing::WithParamInterface<RemoveCase> {};

// Removing one's note asks first; only a yes removes it.
TEST_P(RemoveNote, AsksFirst) {
  auto c = Connect();
  NotesWindow w(*c, "JPEREZ");
  w.notas->GuardarNota(0, "Para borrar");
  ScopedDialogs dialogs;
  dialogs->Drive([](QDialog& d) {
    Find<QTableWidget>(d, "GrdNotas")->selectRow(0);
    Find<QPushButton>(d, "BtnEliminar")->click();
    return kit::mrCancel;
  });
  // Taken by the confirmation that BtnEliminar raises while the driven window is still open, so
  // prompt 0 is the notes window and prompt 1 the question.
  dialogs->Answer(GetParam().answer);
  w.notas->click();
  ASSERT_EQ(dialogs->Prompts().size(), 2u);
  EXPECT_EQ(dialogs->Prompts()[1].text, "¿Desea eliminar la nota seleccionada?");
  EXPECT_EQ(w.notas->Notas().size(), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Kit, RemoveNote,
                         ::testing::Values(RemoveCase{"answered_no", kit::IDNO, 1},
                                           RemoveCase{"answered_yes", kit::IDYES, 0}));

// Without a record there is nothing to annotate: the click says so and opens nothing.
TEST_F(Notes, WithoutARecordTheClickSaysSo) {
  auto c = Connect();
  NotesWindow w(*c, "JPEREZ");
  w.deductions->Close();
  EXPECT_FALSE(w.notas->ExistenNotas());
  ScopedDialogs dialogs;
  w.notas->click();
  // A single prompt, and of the message kind, proves that the notes window did not open.
  ASSERT_EQ(dialogs->Prompts().size(), 1u);
  EXPECT_EQ(dialogs->Prompts()[0].kind, testsupport::ScriptedDialogs::Kind::MessageBox);
  EXPECT_EQ(dialogs->Prompts()[0].text, "No hay un registro seleccionado para sus notas.");
}

}  // namespace
