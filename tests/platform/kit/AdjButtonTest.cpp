/*
 * Tests the attachments button, which stores files on the server and lists, opens, saves and
 * deletes them under three permission flags. FilesWindow sets up a button over the deductions, and
 * windows built alike see the same attachments. Scripted dialogs stand in for the user and a
 * recording shell for the desktop, so answers have to be queued before the operation that asks for
 * them. The last tests cover two plain functions, one that cleans file names and one that turns
 * user rights into flags.
 */
#include "platform/kit/AdjButton.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <functional>

#include "platform/rtl/Exceptions.h"
#include "tests/platform/data/DeductionsFixture.h"
#include "tests/platform/kit/StoresFixture.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using testsupport::ScopedDialogs;
using testsupport::ScopedShell;

// A file that cannot be opened reads as empty, so comparing it with known content fails without a
// separate check.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The deduction window's attachments button over the company's deductions.
struct FilesWindow {
  // The window comes before the button because members are initialised in declaration order and
  // the button takes the window as its Qt parent, which also deletes it.
  QWidget window;
  std::unique_ptr<data::SClientDataSet> deductions;
  kit::TAdjButton* button = new kit::TAdjButton(&window);

  // The three flags are, in order, adding, opening or saving, and deleting; all are granted by
  // default.
  explicit FilesWindow(data::SDCOMConnection& c,
                       kit::TPermisosAdjuntos permisos = {true, true, true}) {
    window.setObjectName("frmZaRadid");
    deductions = datatest::Deductions(c, "QryZaRadid", " WHERE COD_EMPR = 1");
    // The dataset is open and standing on a row before it is handed to the button.
    deductions->Open();
    button->SetDataSet(deductions.get());
    button->SetRemoteServer(&c);
    button->SetEmpresa(1);
    button->SetCodUsua("JPEREZ");
    button->SetCodProg(storestest::kProgram);
    button->SetTipoUsuario("D");
    button->SetPermisos(permisos);
  }
};

class Attachments : public storestest::StoresTest {
 protected:
  // A file of the test's ZENTIA_HOME with `bytes`.
  QString Source(const QString& name, const QByteArray& bytes) {
    // Sources go in a subfolder, which keeps them apart from copies saved at the top of the home
    // folder.
    Home().write("origen/" + name, bytes);
    return Home().file("origen/" + name);
  }
};

// An attached file is on the server after a new connection and login; it opens from a
// private file through the shell, saves where the user says, and goes only on a yes.
TEST_F(Attachments, SurviveAReconnectOpenSaveAndDelete) {
  static const char kPdf[] = "%PDF-1.4\n\x00\x01\xfe binario";  // holds a NUL: sized by the array
  // sizeof counts the terminating NUL of the literal, hence the minus one: 21 becomes 20 bytes.
  // Built from the bare pointer, the array would stop at the embedded NUL after 9 bytes.
  const QByteArray bytes(kPdf, sizeof kPdf - 1);
  {
    // The connection, window and dialogs of this block all end with it, so the file listed
    // afterwards can have come just from the server.
    auto c = Connect();
    FilesWindow w(*c);
    ScopedDialogs dialogs;
    dialogs->AnswerFile(Source("Contrato firmado.pdf", bytes));
    EXPECT_EQ(w.button->Adicionar(), 1);
    c->Close();
  }
  auto c = Connect();
  FilesWindow w(*c);
  const QList<kit::TAdjunto> files = w.button->Adjuntos();
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(files[0].nombre, "Contrato firmado.pdf");
  EXPECT_EQ(files[0].tipo, "application/pdf");
  // The stored size must count the NUL and the bytes after it, 20 in all, which shows that the
  // content was not handled as text.
  EXPECT_EQ(files[0].tamano, bytes.size());
  EXPECT_EQ(files[0].usuario, "JPEREZ");

  // Must exist before Abrir(), so that the open request is recorded and no real program is
  // started.
  ScopedShell shell;
  const QString opened = w.button->Abrir(files[0].numero);
  ASSERT_EQ(shell->calls().size(), 1u);
  EXPECT_EQ(shell->calls()[0].target, opened);
  EXPECT_EQ(QFileInfo(opened).fileName(), "Contrato firmado.pdf");
  EXPECT_EQ(ReadAll(opened), bytes);
  // Masks the two permissions and expects neither: the opened copy must not be readable by the
  // group or by others.
  EXPECT_EQ(QFileInfo(opened).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());

  // A new script with its own list of prompts: index 0 is the save dialog, index 1 the first
  // delete question, answered no, and index 2 the second, answered yes.
  ScopedDialogs dialogs;
  dialogs->AnswerFile(Home().file("copia.pdf"));
  EXPECT_EQ(w.button->GuardarComo(files[0].numero), Home().file("copia.pdf"));
  EXPECT_EQ(ReadAll(Home().file("copia.pdf")), bytes);
  EXPECT_EQ(dialogs->Prompts()[0].kind, testsupport::ScriptedDialogs::Kind::SaveFile);

  dialogs->Answer(kit::IDNO);
  EXPECT_FALSE(w.button->Eliminar(files[0].numero));
  EXPECT_EQ(w.button->Adjuntos().size(), 1);
  dialogs->Answer(kit::IDYES);
  EXPECT_TRUE(w.button->Eliminar(files[0].numero));
  EXPECT_TRUE(w.button->Adjuntos().isEmpty());
  EXPECT_EQ(dialogs->Prompts()[1].text,
            "¿Desea eliminar el archivo adjunto \"Contrato firmado.pdf\"?");
}

// One operation under one set of flags. The operation is a function, so that each case can queue
// the answers it needs and all cases share one test body.
struct FlagCase {
  const char* name;
  kit::TPermisosAdjuntos permisos;
  // Queues the answers the operation needs and runs it.
  std::function<void(kit::TAdjButton&, const QString& source, testsupport::ScriptedDialogs&)> run;
  const char* refusal;  // the message, or null when the operation goes through
};
void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class AttachmentFlags : public Attachments, public ::testing::WithParamInterface<FlagCase> {};

// Each flag refuses its operations with a message before anything is read, written or
// shown; the others go on.
TEST_P(AttachmentFlags, RefuseTheirOperations) {
  const FlagCase& c = GetParam();
  auto connection = Connect();
  // Attaches a file with every permission granted, so that opening, saving and deleting have
  // something to work on. The restricted window is a separate one.
  FilesWindow setup(*connection);
  const QString source = Source("nota.txt", "texto");
  ASSERT_EQ(setup.button->AdicionarArchivo(source), 1);
  FilesWindow w(*connection, c.permisos);
  ScopedDialogs dialogs;
  ScopedShell shell;
  if (c.refusal) {
    try {
      c.run(*w.button, source, dialogs.dialogs());
      // ADD_FAILURE records the problem without leaving the test, so the checks after the catch
      // still run.
      ADD_FAILURE() << "not refused";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.refusal));
    }
    // Some cases queue an answer before they are refused. No prompt may have used it, since the
    // refusal has to come before any dialog.
    EXPECT_TRUE(dialogs->Prompts().empty());
    EXPECT_TRUE(shell->calls().empty());
    // One file means that a refused add stored nothing and a refused delete removed nothing.
    // Listing must also work when opening is not permitted.
    EXPECT_EQ(w.button->Adjuntos().size(), 1);
  } else {
    c.run(*w.button, source, dialogs.dialogs());
    EXPECT_EQ(dialogs->Unanswered(), 0);
  }
}

using testsupport::ScriptedDialogs;
// Adds by path, without a dialog; the next one goes through the file dialog. Both must obey the
// same flag.
const auto kAdd = [](kit::TAdjButton& b, const QString& source, ScriptedDialogs&) {
  b.AdicionarArchivo(source);
};
const auto kAsk = [](kit::TAdjButton& b, const QString& source, ScriptedDialogs& d) {
  d.AnswerFile(source);
  b.Adicionar();
};
// The number 1 is the attachment that the test body adds beforehand through its setup window.
const auto kOpen = [](kit::TAdjButton& b, const QString&, ScriptedDialogs&) { b.Abrir(1); };
const auto kSave = [](kit::TAdjButton& b, const QString& source, ScriptedDialogs& d) {
  // The suffix gives the copy a name of its own, so the source file is not overwritten.
  d.AnswerFile(source + ".copia");
  b.GuardarComo(1);
};
const auto kDelete = [](kit::TAdjButton& b, const QString&, ScriptedDialogs& d) {
  d.Answer(kit::IDYES);
  b.Eliminar(1);
};
const char* const kNoAdd = "No tiene permiso para adicionar archivos adjuntos.";
// Opening and saving share one message because one flag governs both.
const char* const kNoOpen = "No tiene permiso para abrir o guardar archivos adjuntos.";
const char* const kNoDelete = "No tiene permiso para eliminar archivos adjuntos.";

// A refused case takes away one flag and keeps the other two, and an allowed case grants one flag
// alone. Together they show that no operation depends on a flag other than its own.
INSTANTIATE_TEST_SUITE_P(
    Kit, AttachmentFlags,
    ::testing::Values(FlagCase{"add_refused", {false, true, true}, kAdd, kNoAdd},
                      FlagCase{"add_asking_refused", {false, true, true}, kAsk, kNoAdd},
                      FlagCase{"open_refused", {true, false, true}, kOpen, kNoOpen},
                      FlagCase{"save_refused", {true, false, true}, kSave, kNoOpen},
                      FlagCase{"delete_refused", {true, true, false}, kDelete, kNoDelete},
                      FlagCase{"add_allowed", {true, false, false}, kAdd, nullptr},
                      FlagCase{"open_allowed", {false, true, false}, kOpen, nullptr},
                      FlagCase{"save_allowed", {false, true, false}, kSave, nullptr},
                      FlagCase{"delete_allowed", {false, false, true}, kDelete, nullptr}));

// The window offers only what the flags allow; auditors also see who attached each file.
TEST_F(Attachments, WindowFollowsTheFlags) {
  auto c = Connect();
  FilesWindow setup(*c);
  setup.button->AdicionarArchivo(Source("a.txt", "a"));
  // Grants opening alone, so adding and deleting have to appear disabled in the window.
  FilesWindow w(*c, {false, true, false});
  w.button->SetTipoUsuario("A");
  ScopedDialogs dialogs;
  // Registered before the click, because the window is driven while the click is still running.
  // The checks use EXPECT because ASSERT would need a plain return, which a function that gives
  // back a result cannot have.
  dialogs->Drive([](QDialog& d) {
    auto* grid = d.findChild<QTableWidget*>("GrdAdjuntos");
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->columnCount(), 5);
    EXPECT_EQ(grid->item(0, 3)->text(), "JPEREZ");
    // Opening needs both the flag and a selected row, so the button stays disabled until
    // selectRow() below.
    EXPECT_FALSE(d.findChild<QPushButton*>("BtnAbrir")->isEnabled()) << "nothing selected";
    grid->selectRow(0);
    EXPECT_FALSE(d.findChild<QPushButton*>("BtnAdicionar")->isEnabled());
    EXPECT_TRUE(d.findChild<QPushButton*>("BtnAbrir")->isEnabled());
    EXPECT_TRUE(d.findChild<QPushButton*>("BtnGuardar")->isEnabled());
    EXPECT_FALSE(d.findChild<QPushButton*>("BtnEliminar")->isEnabled());
    return kit::mrCancel;
  });
  w.button->click();
  ASSERT_EQ(dialogs->Prompts().size(), 1u);
  EXPECT_EQ(dialogs->Prompts()[0].caption, "Archivos Adjuntos");
}

// A name as stored with the attachment, and the file name that may be used on disk.
struct NameCase {
  const char* name;
  const char* stored;
  const char* file;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class SafeNames : public ::testing::TestWithParam<NameCase> {};

// A stored name never leads the written file out of its folder.
TEST_P(SafeNames, StayPlainFileNames) {
  EXPECT_EQ(kit::NombreArchivoSeguro(QString::fromUtf8(GetParam().stored)),
            QString::fromUtf8(GetParam().file));
}

// Everything up to the last slash or backslash is dropped, and so are control characters:
// "a\nb\tc.txt" becomes "abc.txt". When nothing usable is left, as with ".." or "tmp/", the name
// falls back to "adjunto".
INSTANTIATE_TEST_SUITE_P(Kit, SafeNames,
                         ::testing::Values(NameCase{"plain", "Contrato.pdf", "Contrato.pdf"},
                                           NameCase{"parent_folders", "../../.bashrc", ".bashrc"},
                                           NameCase{"windows_path", "C:\\Zentia\\Anexo 1.docx",
                                                    "Anexo 1.docx"},
                                           NameCase{"absolute", "/etc/passwd", "passwd"},
                                           NameCase{"control_characters", "a\nb\tc.txt", "abc.txt"},
                                           NameCase{"only_dots", "..", "adjunto"},
                                           NameCase{"folder_only", "tmp/", "adjunto"}));

// The four rights go in the order edit, insert, delete and browse, followed by the flags they
// should give.
struct RightsCase {
  const char* name;
  bool edit, insert, remove, query;
  kit::TPermisosAdjuntos flags;
};
void PrintTo(const RightsCase& c, std::ostream* os) { *os << c.name; }

class AttachmentRights : public ::testing::TestWithParam<RightsCase> {};

// Adding follows either of the insert and edit rights, opening the browse right, deleting
// the delete right.
TEST_P(AttachmentRights, GiveTheThreeFlags) {
  const RightsCase& c = GetParam();
  const kit::TPermisosAdjuntos f = kit::PermisosAdjuntos(c.edit, c.insert, c.remove, c.query);
  // The flags are compared one by one, so a failure tells which of them is wrong.
  EXPECT_EQ(f.adicionar, c.flags.adicionar);
  EXPECT_EQ(f.abrir, c.flags.abrir);
  EXPECT_EQ(f.eliminar, c.flags.eliminar);
}

// Rights are granted one at a time, so each flag can be traced to its source; edit alone and
// insert alone must each be enough for adding.
INSTANTIATE_TEST_SUITE_P(
    Kit, AttachmentRights,
    ::testing::Values(RightsCase{"edit_only", true, false, false, false, {true, false, false}},
                      RightsCase{"insert_only", false, true, false, false, {true, false, false}},
                      RightsCase{"browse_only", false, false, false, true, {false, true, false}},
                      RightsCase{"delete_only", false, false, true, false, {false, false, true}},
                      RightsCase{"none", false, false, false, false, {false, false, false}}));

}  // namespace
