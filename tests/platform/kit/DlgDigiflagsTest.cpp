/*
 * Checks process flags, kept as rows of GN_DLOGF, first through the functions that read, set and
 * clear them and then through the dialog built on those functions. Tests start with no flags and
 * no GN_DLOGF counter, insert rows through a separate SQLite connection, run the code on a session
 * of the demo server and read the table back. A mark belongs to a company, a program and a flag
 * code, and the code is matched without regard to letter case or outer blanks. New marks take
 * their number from a counter per company in GN_CORMT.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QWidget>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/kit/DlgDigiflags.h"
#include "platform/kit/ProcessFlags.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/kit/PackageTestSupport.h"
#include "tests/server/Printers.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestClock.h"

namespace {

// Company, program and user, in that order. The rows inserted by Flags() are laid out around
// company 1 and this program.
const kit::TContextoBanderas kContext{1, "ZZaRadid", "JPEREZ"};
// A fixed moment with a time part, so that the full time in ACT_HORA and the bare date in FEC_PROC
// can be told apart.
const rtl::TDateTime kNow = rtl::EncodeDateTime(2025, 12, 22, 17, 58, 0, 0);

// The demo server with the flags and counters of the test cleared; rows are put in and read
// back through a connection of the test's own, beside the server.
class ProcessFlagsTest : public kittest::DemoServer {
 protected:
  // The counter row has to go along with the flags: a counter left behind would shift the numbers
  // that the FlagNumber cases expect.
  void SetUp() override {
    connection_ = Connect();
    Exec("DELETE FROM GN_DLOGF");
    Exec("DELETE FROM GN_CORMT WHERE UPPER(NOM_TABL) = 'GN_DLOGF'");
  }
  // The named connection is removed because Qt keeps it for the whole process; Db() would
  // otherwise find the name again in the next test and go on using the old handle. It is closed
  // through a temporary, so no copy is alive when removeDatabase runs.
  void TearDown() override {
    connection_.reset();
    if (QSqlDatabase::contains("flags-check")) {
      QSqlDatabase::database("flags-check").close();
      QSqlDatabase::removeDatabase("flags-check");
    }
  }
  // Opens the connection on first use and afterwards returns another handle to the same one.
  QSqlDatabase Db() {
    if (!QSqlDatabase::contains("flags-check")) {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "flags-check");
      db.setDatabaseName(DatabaseFile());
      // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return without a value and do not
      // compile in a function that returns one.
      EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    return QSqlDatabase::database("flags-check");
  }
  // Binds `values` to the question marks in order. A failed ASSERT leaves just this function; the
  // calling test goes on.
  void Exec(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(Db());
    ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const QVariant& v : values) q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  }
  // First column of the first row. Without a row the result is an invalid QVariant, whose toInt()
  // is 0.
  QVariant Scalar(const QString& sql) {
    QSqlQuery q(Db());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    return q.next() ? q.value(0) : QVariant();
  }
  // A flag as a process writes it.
  void Flag(int company, int number, const char* program, const char* text, const char* user,
            const char* when) {
    // `user` fills both user columns, and FEC_PROC takes the first ten characters of `when`:
    // "2025-12-01 08:30:00" gives "2025-12-01". The log number 12 differs from the 0 expected of
    // marks set by hand.
    Exec(
        "INSERT INTO GN_DLOGF (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA, "
        "COD_PROG, FEC_PROC, RMT_FLAG, TXT_FLAG) VALUES (?, ?, 'A', ?, 12, ?, ?, ?, ?, ?)",
        {user, when, company, user, program, QString(when).left(10), number, text});
  }
  // The flags of the demo program in the companies 1 and 2, of another program, and a
  // milestone that names no flag.
  void Flags() {
    // Five rows. Numbers 3 and 7 are the same flag in spite of letter case and blanks, in the
    // program as well as in the text; 9 differs by company and 4 by program. Tests rely on these
    // counts, so another row here changes their totals.
    Flag(1, 3, "ZZaRadid", "CUOTAS_MAXIMAS", "MLOPEZ", "2025-12-01 08:30:00");
    Flag(1, 7, "zzaradid ", " cuotas_maximas ", "JPEREZ", "2025-12-02 09:00:00");
    Flag(2, 9, "ZZaRadid", "VALIDA_CONTRATO", "JPEREZ", "2025-12-03");
    Flag(1, 4, "ZNmContr", "VALIDA_CONTRATO", "JPEREZ", "2025-12-03");
    Flag(1, 5, "ZZaRadid", "Bloque 1 terminado", "JPEREZ", "2025-12-03");
  }
  // The session used by the code under test. Exec and Scalar go through Db() instead, so they
  // check what reached the database and not what this session believes.
  std::unique_ptr<data::SDCOMConnection> connection_;
};

// One call of LeerBanderas: the codes as a caller may pass them, untidy or repeated, and the rows
// expected back in order.
struct StateCase {
  const char* name;
  int company;
  QStringList codes;
  // code, description, marks, latest number, latest user, latest time
  struct Row {
    const char* code;
    const char* description;
    int marks;
    int latest;
    const char* user;
    double time;
  };
  std::vector<Row> expected;
};

// Keeps failure messages readable: GoogleTest prints the name in place of the struct's bytes.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

// Adds a parameter to the server fixture. WithParamInterface is used because the base class is
// already a test fixture.
class FlagState : public ProcessFlagsTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(FlagState, CountsTheMarksOfTheProgramInTheCompany) {
  const StateCase& c = GetParam();
  Flags();
  const QList<kit::TEstadoBandera> flags =
      kit::LeerBanderas(*connection_, {c.company, "ZZaRadid", "JPEREZ"}, c.codes);
  // Stops here on a wrong count, since the loop uses the same index for both lists.
  ASSERT_EQ(flags.size(), qsizetype(c.expected.size()));
  for (int i = 0; i < flags.size(); ++i) {
    const StateCase::Row& e = c.expected[size_t(i)];
    SCOPED_TRACE(e.code);
    EXPECT_EQ(flags[i].codigo, e.code);
    EXPECT_EQ(flags[i].descripcion, QString::fromUtf8(e.description));
    EXPECT_EQ(flags[i].marcas, e.marks);
    EXPECT_EQ(flags[i].Marcada(), e.marks > 0);
    EXPECT_EQ(flags[i].ultimoNumero, e.latest);
    EXPECT_EQ(flags[i].ultimoUsuario, e.user);
    // The time is a floating-point value, so it is compared within a small tolerance.
    EXPECT_NEAR(flags[i].ultimaHora, e.time, 1e-6);
  }
}

// The time of flag number 7, the later of the two CUOTAS_MAXIMAS marks.
const double kDec2At9 = rtl::EncodeDateTime(2025, 12, 2, 9, 0, 0, 0);

// In the first case five codes give three results: codes are trimmed and put in upper case, the
// repeated one and the empty one are dropped, and the order of first appearance stays.
// VALIDA_CONTRATO counts 0 there because its marks belong to company 2 and to another program. A
// code without a known description is still listed, with an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlagState,
    ::testing::Values(
        StateCase{"marks in any letter case count and the latest wins",
                  1,
                  {"cuotas_maximas", " VALIDA_CONTRATO", "CUOTAS_MAXIMAS", "", "SIN_DESCRIPCION"},
                  {{"CUOTAS_MAXIMAS", "Número máximo de cuotas de un descuento", 2, 7, "JPEREZ",
                    kDec2At9},
                   {"VALIDA_CONTRATO", "Valida que el contrato esté activo", 0, 0, "", 0},
                   {"SIN_DESCRIPCION", "", 0, 0, "", 0}}},
        StateCase{"another company has its own marks",
                  2,
                  {"CUOTAS_MAXIMAS", "VALIDA_CONTRATO"},
                  {{"CUOTAS_MAXIMAS", "Número máximo de cuotas de un descuento", 0, 0, "", 0},
                   {"VALIDA_CONTRATO", "Valida que el contrato esté activo", 1, 9, "JPEREZ",
                    rtl::EncodeDate(2025, 12, 3)}}},
        StateCase{"a code with a quote is a value, not SQL",
                  1,
                  {"X' OR '1'='1"},
                  {{"X' OR '1'='1", "", 0, 0, "", 0}}},
        StateCase{"no codes", 1, {}, {}}),
    kittest::CaseName());

// The starting point for drawing a number. In these cases the result is one more than the larger
// of the company's counter and its highest number in use, with a missing or null counter taken as
// 0.
struct CounterCase {
  const char* name;
  QVariant counter;  // invalid: no counter row; null: a row with a null counter
  int otherCompanyCounter;
  int highestInUse;  // 0: no flag of the company
  int expected;
};

void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.name; }

class FlagNumber : public ProcessFlagsTest, public ::testing::WithParamInterface<CounterCase> {};

// Marks a flag under a fixed clock, then checks the counter, the written row and the number drawn
// next. With counter 10 and highest number 25 the mark gets 26 and the counter must read 26 too,
// so the following mark gets 27.
TEST_P(FlagNumber, MarkingDrawsTheNextNumberAndWritesTheFlagAsAProcessDoes) {
  const CounterCase& c = GetParam();
  testsupport::ScopedClock clock(std::make_shared<testsupport::FixedClock>(kNow));
  connection_ = Connect();  // a session under the test's clock
  // A null QVariant that has a type is still valid, so it inserts a row with a null counter; a
  // default-built one inserts no row.
  if (c.counter.isValid()) Exec("INSERT INTO GN_CORMT VALUES (1, 'GN_DLOGF', ?)", {c.counter});
  if (c.otherCompanyCounter) {
    Exec("INSERT INTO GN_CORMT VALUES (2, 'GN_DLOGF', ?)", {c.otherCompanyCounter});
  }
  // The existing flag is of another program on purpose: numbers are shared by the programs of a
  // company.
  if (c.highestInUse) Flag(1, c.highestInUse, "ZNmContr", "OTRO", "MLOPEZ", "2025-01-01");

  EXPECT_EQ(kit::MarcarBandera(*connection_, kContext, " cuotas_maximas"), c.expected);

  // Holds also where no counter row existed before, so marking has to create it.
  EXPECT_EQ(
      Scalar("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = 1 AND NOM_TABL = 'GN_DLOGF'").toInt(),
      c.expected);
  QSqlQuery q(Db());
  ASSERT_TRUE(q.exec(QString("SELECT ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA, "
                             "COD_PROG, FEC_PROC, TXT_FLAG FROM GN_DLOGF WHERE RMT_FLAG = %1")
                         .arg(c.expected)));
  ASSERT_TRUE(q.next());
  // Trimmed because a text column may come back padded with blanks.
  EXPECT_EQ(q.value(0).toString().trimmed(), "JPEREZ");
  EXPECT_EQ(q.value(1).toString(), "2025-12-22 17:58:00");
  EXPECT_EQ(q.value(2).toString(), "A");
  EXPECT_EQ(q.value(3).toInt(), 1);
  EXPECT_EQ(q.value(4).toInt(), 0) << "no process log";
  EXPECT_EQ(q.value(5).toString().trimmed(), "JPEREZ");
  EXPECT_EQ(q.value(6).toString().trimmed(), "ZZaRadid");
  EXPECT_EQ(q.value(7).toString(), "2025-12-22");
  // The code was passed as " cuotas_maximas"; it is stored trimmed and in upper case.
  EXPECT_EQ(q.value(8).toString(), "CUOTAS_MAXIMAS");
  EXPECT_EQ(kit::MarcarBandera(*connection_, kContext, "VALIDA_CONTRATO"), c.expected + 1)
      << "two flags in a row get consecutive numbers";
}

// The last case gives company 2 a counter of 50 while company 1 has neither counter nor flags, so
// company 1 still starts at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlagNumber,
    ::testing::Values(CounterCase{"no counter and no flags", QVariant(), 0, 0, 1},
                      CounterCase{"counter behind the flags", 10, 0, 25, 26},
                      CounterCase{"counter ahead of the flags", 30, 0, 25, 31},
                      CounterCase{"a null counter", QVariant(QMetaType(QMetaType::Int)), 0, 4, 5},
                      CounterCase{"another company's counter is not this one's", QVariant(), 50, 0,
                                  1}),
    kittest::CaseName());

// Of the five rows, numbers 3 and 7 match and go, which leaves three. The second call finds
// VALIDA_CONTRATO just under another company or program, so it removes 0. A program name made of
// blanks counts as missing and makes marking throw.
TEST_F(ProcessFlagsTest, ClearingRemovesOnlyTheFlagsMarksOfTheProgramInTheCompany) {
  Flags();
  EXPECT_EQ(kit::DesmarcarBandera(*connection_, kContext, "cuotas_maximas "), 2);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GN_DLOGF").toInt(), 3);
  EXPECT_EQ(kit::DesmarcarBandera(*connection_, kContext, "VALIDA_CONTRATO"), 0)
      << "the marks of company 2 and of ZNmContr stay";
  EXPECT_THROW(kit::MarcarBandera(*connection_, {1, " ", "JPEREZ"}, "X"), rtl::Exception);
}

// The grid's text at `row`, `column`.
QString Cell(QDialog& d, int row, int column) {
  auto* grid = d.findChild<QTableWidget*>("GrdBanderas");
  return grid && grid->item(row, column) ? grid->item(row, column)->text() : "<none>";
}

// Runs one session in the window: mark a flag, decline to clear another, then clear it. The cell
// texts are gathered in `seen` along the way and compared at the end.
TEST_F(ProcessFlagsTest, TheDialogShowsMarksAndClearsOrSetsThemAsTheUserAsks) {
  Flags();
  testsupport::ScopedDialogs dialogs;
  QWidget window;
  kit::TDlgDigiflags dialog(&window, {"CUOTAS_MAXIMAS", "VALIDA_CONTRATO"}, connection_.get(),
                            kContext);
  QStringList seen;
  // This just hands over the script. It runs once ShowModal opens the window, by which time the
  // two answers below are queued as well.
  dialogs->Drive([&](QDialog& d) {
    auto* mark = d.findChild<QPushButton*>("BtnMarcar");
    auto* clear = d.findChild<QPushButton*>("BtnDesmarcar");
    seen << Cell(d, 0, 0) + "|" + Cell(d, 0, 2) + "|" + Cell(d, 0, 3) + "|" + Cell(d, 0, 5)
         << Cell(d, 1, 0) + "|" + Cell(d, 1, 2) + "|" + Cell(d, 1, 3);
    EXPECT_FALSE(mark->isEnabled()) << "nothing selected";
    // A long description wraps in its column and is the cell's tool tip.
    auto* grid = d.findChild<QTableWidget*>("GrdBanderas");
    EXPECT_TRUE(grid->wordWrap());
    EXPECT_FALSE(grid->item(0, 1)->text().isEmpty());
    EXPECT_EQ(grid->item(0, 1)->toolTip(), grid->item(0, 1)->text());

    // The code is given in lower case and still finds its row.
    EXPECT_TRUE(dialog.Seleccionar("valida_contrato"));
    EXPECT_TRUE(mark->isEnabled());
    EXPECT_FALSE(clear->isEnabled()) << "an unmarked flag cannot be cleared";
    // Marking asks nothing, so it uses up none of the queued answers.
    mark->click();
    seen << Cell(d, 1, 2) + "|" + Cell(d, 1, 3) + "|" + Cell(d, 1, 5);
    EXPECT_EQ(dialog.Seleccionada(), "VALIDA_CONTRATO") << "the selection survives the refresh";

    dialog.Seleccionar("CUOTAS_MAXIMAS");
    // The answers are taken in the order they were queued, so the first click gets IDNO and must
    // leave the mark in place.
    clear->click();  // answered no
    seen << Cell(d, 0, 2);
    clear->click();  // answered yes
    seen << Cell(d, 0, 2) + "|" + Cell(d, 0, 3);
    EXPECT_FALSE(clear->isEnabled());
    d.findChild<QPushButton*>("BtnCerrar")->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    return int(kit::mrCancel);
  });
  dialogs->Answer(kit::IDNO);
  dialogs->Answer(kit::IDYES);

  EXPECT_EQ(kit::ShowModal(dialog), kit::mrCancel);

  EXPECT_EQ(seen, (QStringList{"CUOTAS_MAXIMAS|Marcada|2|JPEREZ", "VALIDA_CONTRATO|Sin marcar|0",
                               "Marcada|1|JPEREZ", "Marcada", "Sin marcar|0"}));
  // The window itself is entry 0; the two questions about clearing follow as entries 1 and 2.
  ASSERT_EQ(dialogs->Prompts().size(), 3u);
  EXPECT_EQ(dialogs->Prompts()[1].text,
            QString::fromUtf8("¿Desea desmarcar la bandera CUOTAS_MAXIMAS? Se eliminarán sus 2 "
                              "marca(s)."));
  EXPECT_EQ(dialogs->Prompts()[1].flags, unsigned(kit::MB_YESNO | kit::MB_ICONQUESTION));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GN_DLOGF WHERE COD_EMPR = 1 AND TXT_FLAG = "
                   "'VALIDA_CONTRATO' AND COD_PROG = 'ZZaRadid'")
                .toInt(),
            1);
  // UPPER and TRIM are needed to catch both spellings that Flags() inserted; a plain comparison
  // would miss them and pass too easily.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GN_DLOGF WHERE UPPER(TRIM(TXT_FLAG)) = 'CUOTAS_MAXIMAS'")
                .toInt(),
            0);
  // Five rows at the start, plus one marked, minus two cleared.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GN_DLOGF").toInt(), 4) << "the other rows stay";
}

// Enter in the list marks nothing: marking writes to the server without a question, so no
// button of the dialog is pressed by Enter.
TEST_F(ProcessFlagsTest, EnterInTheListMarksNothing) {
  Flags();
  testsupport::ScopedDialogs dialogs;
  kit::TDlgDigiflags dialog(nullptr, {"CUOTAS_MAXIMAS", "VALIDA_CONTRATO"}, connection_.get(),
                            kContext);
  const int before = Scalar("SELECT COUNT(*) FROM GN_DLOGF").toInt();
  dialogs->Drive([&](QDialog& d) {
    // An unmarked flag is selected so that the mark button is enabled; with it disabled the test
    // would prove nothing about Enter.
    EXPECT_TRUE(dialog.Seleccionar("VALIDA_CONTRATO"));
    auto* grid = d.findChild<QTableWidget*>("GrdBanderas");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    // Qt has separate codes for the main Return key and the keypad's Enter, so both are pressed.
    QTest::keyClick(grid, Qt::Key_Enter);
    return int(kit::mrCancel);
  });
  kit::ShowModal(dialog);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GN_DLOGF").toInt(), before);
}

// Without a context the dialog lists its codes but reads no marks; SetContexto starts the reading,
// without the window being open. Two marks are then found, so it is the look-only context that
// keeps the buttons disabled.
TEST_F(ProcessFlagsTest, ADialogOpenedBeforeItsContextReadsWhenShownAndAnAuditorOnlyLooks) {
  Flags();
  testsupport::ScopedDialogs dialogs;
  kit::TDlgDigiflags dialog(nullptr, {"CUOTAS_MAXIMAS"}, connection_.get());
  EXPECT_FALSE(dialog.Leidas());
  ASSERT_EQ(dialog.Banderas().size(), 1);
  EXPECT_FALSE(dialog.Banderas()[0].Marcada());
  kit::TContextoBanderas auditor = kContext;
  // Set on a copy, as kContext is shared by the other tests.
  auditor.soloConsulta = true;
  dialog.SetContexto(auditor);
  EXPECT_TRUE(dialog.Leidas());
  EXPECT_EQ(dialog.Banderas()[0].marcas, 2);
  dialog.Seleccionar("CUOTAS_MAXIMAS");
  EXPECT_FALSE(dialog.findChild<QPushButton*>("BtnMarcar")->isEnabled());
  EXPECT_FALSE(dialog.findChild<QPushButton*>("BtnDesmarcar")->isEnabled())
      << "a user who only looks clears nothing";
  // Called directly, past the disabled button: the method has to refuse by itself, and the five
  // rows remain.
  dialog.Desmarcar();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GN_DLOGF").toInt(), 5);

  // Never given a context, so showing it leads to a message about the missing program.
  kit::TDlgDigiflags unknown(nullptr, {"CUOTAS_MAXIMAS"}, connection_.get());
  dialogs->Drive([](QDialog& d) { return d.result(); });
  kit::ShowModal(unknown);
  ASSERT_EQ(dialogs->Prompts().size(), 2u) << "the window, then why it cannot read";
  EXPECT_EQ(dialogs->Prompts()[1].text,
            "No se ha indicado el programa de las banderas de proceso.");
}

}  // namespace
