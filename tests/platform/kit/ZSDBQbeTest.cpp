/*
 * Tests the query-by-example button from the typed criteria to the statement that runs and the
 * file that stores them. The fixture logs in to an embedded demo server and binds the button to
 * the deduction dataset; the tests then call Kquery directly or script the criteria dialog with
 * Drive before Ejecutar or click opens it. Results are checked against a second dataset holding
 * the deductions of all companies, filtered here in C++, so the expected rows do not depend on the
 * SQL under test. Stored queries are checked through the files under the test's home folder.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <memory>

#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/kit/KqbFile.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZSDBQbe.h"
#include "platform/kit/ZSDBQbeDialog.h"
#include "platform/rtl/DateTime.h"
#include "tests/platform/data/DeductionsFixture.h"
#include "tests/platform/kit/KqbReader.h"
#include "tests/server/Printers.h"
#include "tests/support/EmbeddedDemo.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempHome.h"

namespace {

using namespace kit;
using data::SClientDataSet;
using data::SDCOMConnection;
using testsupport::ScopedDialogs;
using testsupport::ScriptedDialogs;

// The demo data's embedded server for the suite, on this run's engine; each test has a window
// "frmZaRadid" with its query-by-example button bound to the deduction dataset of company 1.
class Qbe : public testsupport::EmbeddedDemoSuite {
 protected:
  void SetUp() override {
    connection_ = std::make_unique<SDCOMConnection>();
    QString reason;
    ASSERT_NE(testsupport::LoginDemo(*connection_, {}, &reason), 1) << reason.toStdString();
    home_ = &Home();
    // Starts each test with no stored queries. A Cuotas.kqb left from before would make the first
    // store of the overwrite test ask its question and use up an answer meant for the second.
    QDir(home_->file("Consultas")).removeRecursively();
    window_.setObjectName("frmZaRadid");
    dataset_ = datatest::Deductions(*connection_, "QryZaRadid");
    qbe_ = new TZSDBQbe(&window_);
    qbe_->setObjectName("DBQbe1");
    qbe_->SetDataset(dataset_.get());
    // False leaves out the audit columns, as for a user who is not an auditor.
    qbe_->Inicializar(false);
    qbe_->SetCodEmpresa("1");
    // Opens the dataset without rows, on the statement SELECT * FROM NM_DESDO WHERE COD_EMPR = 1
    // AND 1=0.
    qbe_->Kquery(" AND 1=0");
  }

  // Every deduction, read once.
  SClientDataSet& All() {
    if (!all_) {
      all_ = datatest::Deductions(*connection_, "QryTodas");
      all_->Open();
    }
    // The cursor is wherever the previous loop left it, so callers begin with First().
    return *all_;
  }

  // The condition cell of `field` in the criteria dialog.
  static QTableWidgetItem* Cell(QDialog& d, const QString& field) {
    auto* grid = d.findChild<QTableWidget*>("GrdCriterios");
    for (int row = 0; row < grid->rowCount(); ++row)
      if (grid->item(row, TZSDBQbeDialog::ColCampo)->toolTip() == field)
        return grid->item(row, TZSDBQbeDialog::ColCondicion);
    ADD_FAILURE() << "no row for " << field.toStdString();
    // Lets the caller's chained setText() or text() go on after the failure has been recorded,
    // instead of meeting a null pointer.
    static QTableWidgetItem none;
    return &none;
  }
  static void Press(QDialog& d, const char* button) { d.findChild<QPushButton*>(button)->click(); }
  static void Caption(QDialog& d, const QString& caption) {
    d.findChild<QComboBox*>("CmbConsulta")->setCurrentText(caption);
  }
  // Index 1 sorts ascending and 2 descending, as the ASC and DESC of the expected statement below
  // show.
  static void Direction(QDialog& d, const QString& field, int index) {
    d.findChild<QComboBox*>("CmbOrden_" + field)->setCurrentIndex(index);
  }
  QMap<QString, data::TFieldType> Types() const {
    QMap<QString, data::TFieldType> types;
    for (int i = 0; i < dataset_->FieldCount(); ++i)
      types.insert(dataset_->Fields(i)->FieldName(), dataset_->Fields(i)->DataType());
    return types;
  }
  bool MessageShown(const ScopedDialogs& dialogs, const QString& text) const {
    for (const auto& p : dialogs->Prompts())
      if (p.kind == ScriptedDialogs::Kind::MessageBox && p.text == text) return true;
    return false;
  }

  const testsupport::TempHome* home_ = nullptr;
  // Declared before the datasets so that it is destroyed after them.
  std::unique_ptr<SDCOMConnection> connection_;
  QWidget window_;
  std::unique_ptr<SClientDataSet> dataset_, all_;
  // Deleted by window_, its parent.
  TZSDBQbe* qbe_ = nullptr;
};

// A Kquery text for a company, and which rows it gives.
struct KqueryRun {
  const char* name;
  QString company;
  QString extra;
  QString statement;
  // Decides in C++ what the statement should decide in SQL.
  std::function<bool(const SClientDataSet&)> keeps;  // whether a row of all is among the result
};

void PrintTo(const KqueryRun& r, std::ostream* os) { *os << r.name; }

class QbeKquery : public Qbe, public ::testing::WithParamInterface<KqueryRun> {};

TEST_P(QbeKquery, RerunsTheBoundStatementForTheCompany) {
  const KqueryRun& r = GetParam();
  qbe_->SetCodEmpresa(r.company);
  qbe_->Kquery(r.extra);
  EXPECT_EQ(dataset_->CommandText(), r.statement);
  ASSERT_TRUE(dataset_->Active());
  int expected = 0;
  // The count of kept rows is compared with the result's, and then each result row is tested too.
  // The count alone would miss wrong rows in the right number, and the row test alone would miss
  // absent ones.
  for (All().First(); !All().Eof(); All().Next()) expected += r.keeps(All()) ? 1 : 0;
  EXPECT_EQ(dataset_->RecordCount(), expected);
  for (dataset_->First(); !dataset_->Eof(); dataset_->Next()) ASSERT_TRUE(r.keeps(*dataset_));
}

auto Company(int code) {
  return [code](const SClientDataSet& d) { return d.FieldByName("COD_EMPR")->AsInteger() == code; };
}

// For company 1 or 2 the COD_EMPR condition already brings the WHERE, so the extra text continues
// it with AND. For company 0 no such condition is written, and the extra text has to bring its own
// WHERE.
INSTANTIATE_TEST_SUITE_P(
    Qbe, QbeKquery,
    ::testing::Values(KqueryRun{"empty text gives the company's rows", "1", "",
                                "SELECT * FROM NM_DESDO WHERE COD_EMPR = 1", Company(1)},
                      KqueryRun{"company change opens empty", "2", " AND 1=0",
                                "SELECT * FROM NM_DESDO WHERE COD_EMPR = 2 AND 1=0",
                                [](const SClientDataSet&) { return false; }},
                      KqueryRun{"company 0 is not scoped", "0", " WHERE COD_CONC = 101",
                                "SELECT * FROM NM_DESDO WHERE COD_CONC = 101",
                                [](const SClientDataSet& d) {
                                  return d.FieldByName("COD_CONC")->AsInteger() == 101;
                                }}));

TEST_F(Qbe, TheDialogRunsTheSearchAndStoresASavedQueryThatReadsBackTheSame) {
  // A row of company 1 to search for: its concept and processing date.
  All().First();
  while (All().FieldByName("COD_EMPR")->AsInteger() != 1) All().Next();
  const int conc = All().FieldByName("COD_CONC")->AsInteger();
  const rtl::TDateTime day = All().FieldByName("FEC_PROC")->AsDateTime();
  const QString typedDay = rtl::ToQDate(day).toString("yyyy/MM/dd");
  const QString isoDay = rtl::ToQDate(day).toString("yyyy-MM-dd");
  // The expected forms differ from what is typed: the date goes in as yyyy/MM/dd and comes out as
  // yyyy-MM-dd in quotes, and " >= 1 " loses its blanks.
  const QStringList conditions = {QString("COD_CONC=%1").arg(conc),
                                  QString("FEC_PROC='%1'").arg(isoDay), "NUM_CUOT>=1"};
  const QString statement = "SELECT * FROM NM_DESDO WHERE COD_EMPR = 1 AND " +
                            conditions.join(" AND ") + " ORDER BY COD_EMPL DESC,SEC_CONC ASC";
  // True means descending, matching index 2 chosen for COD_EMPL.
  const QList<QbeSortKey> order = {{"COD_EMPL", true}, {"SEC_CONC", false}};

  ScopedDialogs dialogs;
  dialogs->Drive([&](QDialog& d) {
    // An untouched date cell shows its format as a hint. The hint is not a condition: the
    // overwrite test leaves it in place and stores NUM_CUOT alone.
    EXPECT_EQ(Cell(d, "FEC_PROC")->text(), "yyyy/mm/dd");
    Cell(d, "COD_CONC")->setText(QString::number(conc));
    Cell(d, "FEC_PROC")->setText(typedDay);
    Cell(d, "NUM_CUOT")->setText(" >= 1 ");
    Direction(d, "COD_EMPL", 2);
    Direction(d, "SEC_CONC", 1);
    Caption(d, "Cuotas del día");
    // Stored before running, because a successful run ends the dialog.
    Press(d, "BtnGuardar");
    Press(d, "BtnEjecutar");
    return d.result();
  });
  EXPECT_TRUE(qbe_->Ejecutar());

  EXPECT_EQ(dataset_->CommandText(), statement);
  // NUM_CUOT>=1 is left out of this count, so the two agree as long as the demo rows of that
  // concept and day satisfy it.
  int expected = 0;
  for (All().First(); !All().Eof(); All().Next())
    expected += All().FieldByName("COD_EMPR")->AsInteger() == 1 &&
                All().FieldByName("COD_CONC")->AsInteger() == conc &&
                All().FieldByName("FEC_PROC")->AsDateTime() == day;
  EXPECT_GE(expected, 1);
  EXPECT_EQ(dataset_->RecordCount(), expected);

  const QString path = home_->file("Consultas/TfrmZaRadid/Cuotas del día.kqb");
  ASSERT_TRUE(QFileInfo::exists(path));
  const testsupport::KqbRead read = testsupport::ReadKqbFile(path, qbe_->Alias(), Types());
  EXPECT_EQ(read.conditions, conditions);
  EXPECT_EQ(read.order, order);

  // Loaded back into the dialog, the stored query runs the same statement.
  dataset_->Close();
  // Replaces the statement so that the last check cannot pass on the text left by the first run.
  dataset_->SetCommandText("SELECT * FROM NM_DESDO WHERE 1=0");
  dialogs->Drive([&](QDialog& d) {
    Press(d, "BtnLimpiar");
    EXPECT_EQ(Cell(d, "COD_CONC")->text(), "");
    static_cast<TZSDBQbeDialog&>(d).Cargar("Cuotas del día");
    // The stored form comes back, not the typed one, and must be accepted as input when the query
    // runs again.
    EXPECT_EQ(Cell(d, "FEC_PROC")->text(), isoDay);
    EXPECT_EQ(Cell(d, "NUM_CUOT")->text(), ">=1");
    Press(d, "BtnEjecutar");
    return d.result();
  });
  EXPECT_TRUE(qbe_->Ejecutar());
  EXPECT_EQ(dataset_->CommandText(), statement);
  EXPECT_EQ(dialogs->Unanswered(), 0);
}

TEST_F(Qbe, ANonNumberInANumberFieldIsRefusedAndNothingRuns) {
  const QString before = dataset_->CommandText();
  qbe_->SetFormatoFecha("dd/MM/yyyy");
  ScopedDialogs dialogs;
  bool stayedOpen = false;
  dialogs->Drive([&](QDialog& d) {
    EXPECT_EQ(Cell(d, "FEC_PROC")->text(), "dd/mm/yyyy");
    // Begins with a valid number on purpose: a check of the leading digits alone would accept it,
    // and the OR would widen the search.
    Cell(d, "COD_CONC")->setText("101 OR 1=1");
    Press(d, "BtnEjecutar");
    // Read before BtnCancelar closes the dialog, to show that the refusal left it open for
    // correction.
    stayedOpen = d.isVisible();
    Press(d, "BtnCancelar");
    return d.result();
  });
  EXPECT_FALSE(qbe_->Ejecutar());
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(MessageShown(
      dialogs, "El valor '101 OR 1=1' no es un número válido para el campo Código Concepto."));
  EXPECT_EQ(dataset_->CommandText(), before);
}

TEST_F(Qbe, ACaptionThatWouldLeaveTheFolderIsRefusedAndNothingIsWritten) {
  ScopedDialogs dialogs;
  dialogs->Drive([&](QDialog& d) {
    Cell(d, "NUM_CUOT")->setText("2");
    Caption(d, "../../fuera");
    Press(d, "BtnGuardar");
    Press(d, "BtnCancelar");
    return d.result();
  });
  qbe_->Ejecutar();
  EXPECT_TRUE(MessageShown(
      dialogs,
      "El nombre de consulta \"../../fuera\" no es válido: no puede comenzar con punto "
      "ni contener /, \\, .., & o caracteres de control."));
  // The folder for this window is Consultas/TfrmZaRadid, so two levels up is the home folder and
  // one level up is Consultas. The empty caption list below also rules out a file under an altered
  // name.
  EXPECT_FALSE(QFileInfo::exists(home_->file("fuera.kqb")));
  EXPECT_FALSE(QFileInfo::exists(home_->file("Consultas/fuera.kqb")));
  EXPECT_TRUE(KqbCaptions(qbe_->CarpetaConsultas()).isEmpty());
}

TEST_F(Qbe, StoringOverAStoredQueryAsksAndNoKeepsTheFile) {
  const QString path = home_->file("Consultas/TfrmZaRadid/Cuotas.kqb");
  ScopedDialogs dialogs;
  auto store = [&](const QString& cuotas) {
    // The script runs later, inside Ejecutar, when store has already returned; cuotas is therefore
    // captured by value, as a reference to the parameter would dangle.
    dialogs->Drive([&, cuotas](QDialog& d) {
      Cell(d, "NUM_CUOT")->setText(cuotas);
      Caption(d, "Cuotas");
      Press(d, "BtnGuardar");
      Press(d, "BtnCancelar");
      return d.result();
    });
  };
  // Three runs are queued here. The first finds no file and asks nothing, the second is answered
  // IDNO and the third IDYES, so the file holds 2 after two runs and 4 after the third.
  store("2");
  store("3");
  dialogs->Answer(IDNO);
  store("4");
  dialogs->Answer(IDYES);
  qbe_->Ejecutar();
  qbe_->Ejecutar();
  EXPECT_EQ(ReadKqb(path).conditions, (QList<QPair<QString, QString>>{{"NUM_CUOT", "2"}}));
  qbe_->Ejecutar();
  EXPECT_EQ(ReadKqb(path).conditions, (QList<QPair<QString, QString>>{{"NUM_CUOT", "4"}}));
}

TEST_F(Qbe, AStoredQueryOnFieldsTheDialogDoesNotOfferLoadsWithoutThemAndSaysSo) {
  // An auditor stores a search on the user who wrote the rows; a user who is not one loads it.
  qbe_->Inicializar(true);
  ScopedDialogs dialogs;
  dialogs->Drive([&](QDialog& d) {
    Cell(d, "ACT_USUA")->setText("JPEREZ");
    Cell(d, "NUM_CUOT")->setText("2");
    // Used for sorting only, without a condition, yet it must be named in the message along with
    // ACT_USUA.
    Direction(d, "ACT_HORA", 2);
    Caption(d, "Mis cambios");
    Press(d, "BtnGuardar");
    Press(d, "BtnCancelar");
    return d.result();
  });
  qbe_->Ejecutar();
  // The same button now acts for a user who is not an auditor.
  qbe_->Inicializar(false);
  QMap<QString, QString> loaded;
  dialogs->Drive([&](QDialog& d) {
    static_cast<TZSDBQbeDialog&>(d).Cargar("Mis cambios");
    loaded = static_cast<TZSDBQbeDialog&>(d).Typed();
    Press(d, "BtnCancelar");
    return d.result();
  });
  qbe_->Ejecutar();
  EXPECT_EQ(loaded, (QMap<QString, QString>{{"NUM_CUOT", "2"}}));
  EXPECT_TRUE(MessageShown(dialogs,
                           "La consulta \"Mis cambios\" usa campos que no se pueden consultar "
                           "aquí: ACT_USUA, ACT_HORA. Se cargó sin ellos."));
}

TEST_F(Qbe, AuditColumnsAreOfferedToAuditorsOnly) {
  auto names = [&] {
    QStringList list;
    for (const QbeField& f : qbe_->Campos()) list << f.name;
    return list;
  };
  EXPECT_EQ(names(), (QStringList{"COD_EMPR", "COD_EMPL", "NRO_CONT", "COD_CONC", "SEC_CONC",
                                  "FEC_PROC", "NUM_CUOT"}));
  qbe_->Inicializar(true);
  // For auditors the audit columns come before the others.
  EXPECT_EQ(names().mid(0, 3), (QStringList{"ACT_USUA", "ACT_HORA", "ACT_ESTA"}));
}

TEST_F(Qbe, TagTellsWhetherTheBoundStatementHasAWhereClause) {
  // SetUp's Kquery has already put a WHERE into the running text, so 0 shows that Tag goes by the
  // statement as it was bound.
  EXPECT_EQ(qbe_->Tag(), 0);
  auto scoped = datatest::Deductions(*connection_, "QryConWhere", " WHERE NUM_CUOT > 1");
  qbe_->SetDataset(scoped.get());
  EXPECT_EQ(qbe_->Tag(), 1);
  qbe_->Kquery("");
  // The bound WHERE is kept and the company condition joins it with AND, where the other tests get
  // a WHERE of their own.
  EXPECT_EQ(scoped->CommandText(), "SELECT * FROM NM_DESDO WHERE NUM_CUOT > 1 AND COD_EMPR = 1");
}

TEST_F(Qbe, AClickRunsTheWindowsHandlerAfterTheDialogAndWithoutFilterOffersNoSaving) {
  qbe_->SetPermiteFiltro(false);
  int handled = 0;
  qbe_->OnClick = [&] { ++handled; };
  ScopedDialogs dialogs;
  bool offersSaving = true;
  dialogs->Drive([&](QDialog& d) {
    offersSaving = d.findChild<QComboBox*>("CmbConsulta") != nullptr;
    return int(mrCancel);
  });
  qbe_->click();
  // The handler runs although the dialog was cancelled.
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(offersSaving);
  ASSERT_EQ(dialogs->Prompts().size(), 1u);
  EXPECT_EQ(dialogs->Prompts()[0].caption, "Consulta por Ejemplo");
}

}  // namespace
