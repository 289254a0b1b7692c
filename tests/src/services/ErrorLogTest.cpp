/*
 * Exercises the error log of TDtmGnLibre, both as rows in GN_DLOGE and as the in-memory list
 * CdsRptErrores. An InicLog or InicLogCache call comes first and sets the keys; GrabarLog then
 * formats each entry and writes it at once or holds it for a batch, which AplicarLogCache sends.
 * The database tests are instantiated for every entry of kEngines, while the client list, report
 * variables and title file are tested without a database. A fixed clock lets stored times be
 * compared exactly.
 */
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <ostream>
#include <string>

#include "platform/data/DataPacket.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "src/services/DtmGnLibre.h"
#include "tests/src/services/SchemaDatabase.h"
#include "tests/support/TestClock.h"

namespace {

using services::TDtmGnLibre;

const rtl::TDateTime kNow = rtl::EncodeDateTime(2026, 12, 22, 10, 15, 7, 0);
// Differs from kNow, so a mix-up of the process date and the writing time would show.
const rtl::TDateTime kFecProc = rtl::EncodeDate(2026, 12, 31);

// The data module over the test's database, with the program master holding ZZaRadid.
class ErrorLog : public servicestest::SchemaDatabaseTest {
 protected:
  void SetUp() override {
    SchemaDatabaseTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it must be tested here before
    // the database is touched. dtm_ then stays null, which TearDown tolerates.
    if (IsSkipped()) return;
    Exec("INSERT INTO GN_PROGR (COD_PROG, NOM_PROG) VALUES ('ZZaRadid', 'Descuentos')");
    dtm_ = std::make_unique<TDtmGnLibre>();
    dtm_->ConfigurarConexion(Settings());
  }
  void TearDown() override {
    // The module was given a pointer to the fixture's connection, so it goes before the base class
    // tears down.
    dtm_.reset();
    SchemaDatabaseTest::TearDown();
  }

  // Opens the database log of company 1, log 77, for `thread`.
  void Open(int thread, const QString& user = "JPEREZ") {
    // The code is passed in lower case while the master row holds "ZZaRadid", so the spelling
    // found in gStCodProg shows which one was used.
    dtm_->InicLog("zzaradid", 1, 77, &Db(), user, kFecProc, "", thread);
  }
  void OpenCached() { dtm_->InicLogCache("ZZaRadid", 1, 77, &Db(), "JPEREZ", kFecProc, "", 1); }

  // Relies on one row per thread, which holds for a direct log; a cached log stores one row per
  // entry.
  QString Text(int thread) {
    return Scalar(QStringLiteral("SELECT TXT_ERRO FROM GN_DLOGE WHERE RMT_LOGP = 77 AND "
                                 "RMT_THRD = %1")
                      .arg(thread))
        .toString();
  }
  qint64 Rows() { return Scalar("SELECT COUNT(*) FROM GN_DLOGE").toLongLong(); }

  testsupport::ScopedClock clock_{std::make_shared<testsupport::FixedClock>(kNow)};
  std::unique_ptr<TDtmGnLibre> dtm_;
};

TEST_P(ErrorLog, FirstEntryInsertsTheRowLaterOnesAppendAndEachThreadHasItsOwn) {
  Open(1);
  EXPECT_FALSE(dtm_->gBoIndErro);
  EXPECT_EQ(dtm_->gStCodProg, "ZZaRadid") << "the program master's spelling";
  // The bracketed driver markers are dropped from the stored text, leaving "Primero".
  dtm_->GrabarLog(12, "[FireDAC][Phys][ODBC]Primero");
  dtm_->GrabarLog("A12", "Segundo");
  EXPECT_TRUE(dtm_->gBoIndErro);
  Open(2, "OTRO");
  EXPECT_EQ(dtm_->gStCodUsua, "JPEREZ") << "a user code once set is kept";
  // A fractional code is rounded, so 12.6 is stored as 13.
  dtm_->GrabarLog(12.6, "Otro hilo");

  EXPECT_EQ(Rows(), 2);
  // The second entry went into the same row, separated by a carriage return and line feed.
  EXPECT_EQ(Text(1), "<b>12:</b>  Primero\r\n<b>A12:</b>  Segundo");
  EXPECT_EQ(Text(2), "<b>13:</b>  Otro hilo");
  data::SQuery row;
  row.SetConnection(&Db());
  row.SetSQLText("SELECT * FROM GN_DLOGE WHERE RMT_THRD = 1");
  row.Open();
  // Code columns may come back padded with blanks, so they are trimmed before comparing.
  EXPECT_EQ(row.FieldByName("ACT_USUA")->AsString().trimmed(), "JPEREZ");
  EXPECT_EQ(row.FieldByName("ACT_ESTA")->AsString(), "A");
  EXPECT_EQ(row.FieldByName("ACT_HORA")->AsDateTime().Days(), kNow.Days());
  EXPECT_EQ(row.FieldByName("COD_EMPR")->AsInteger(), 1);
  EXPECT_EQ(row.FieldByName("COD_USUA")->AsString().trimmed(), "JPEREZ");
  EXPECT_EQ(row.FieldByName("COD_PROG")->AsString().trimmed(), "ZZaRadid");
  EXPECT_EQ(row.FieldByName("FEC_PROC")->AsDateTime().Days(), kFecProc.Days());
  EXPECT_GT(row.FieldByName("RMT_ERRO")->AsInteger(), 0) << "numbered by the database";
}

TEST_P(ErrorLog, ANewRowKeeps1024CharactersAnAppendKeepsTheWholeEntry) {
  const QString longText(1500, u'x');
  Open(1);
  dtm_->GrabarLog(1, longText);
  // The limit covers the prefix too: "<b>1:</b>  " takes 11 characters, leaving 1013 of the
  // message.
  EXPECT_EQ(Text(1), ("<b>1:</b>  " + longText).left(1024));
  dtm_->GrabarLog(2, longText);
  // The cut applies to the inserted text only: 1024 already stored, 2 for the line break, 11 for
  // the prefix and 1500 for the message make 2537.
  EXPECT_EQ(Text(1).size(), 1024 + 2 + 11 + 1500);
  // The bare-message form is never cut.
  Open(3);
  dtm_->GrabarLogQ2(longText);
  EXPECT_EQ(Text(3), longText);
}

TEST_P(ErrorLog, AFailedWriteIsRaisedWithItsPrefixAndStoresNothing) {
  Open(1);
  // Dropped after opening, so that the write is what fails.
  Exec("DROP TABLE GN_DLOGE");
  try {
    dtm_->GrabarLog(1, "No queda");
    FAIL() << "written without a table";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_TRUE(e.Message().startsWith("Error GrabarLog: ")) << e.Message().toStdString();
  }
}

TEST_P(ErrorLog, TheFiftiethCachedEntrySendsTheBatch) {
  OpenCached();
  // Each message is longer than 1024, so the length check below also shows that the batch cuts its
  // rows.
  for (int i = 1; i <= 49; ++i) dtm_->GrabarLog(i, QString(1100, u'e'));
  EXPECT_EQ(Rows(), 0) << "49 entries stay in the cache";
  dtm_->GrabarLog(50, "Quincuagésima");
  EXPECT_EQ(Rows(), 50);
  // Every row of the batch must get its own number.
  EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT RMT_ERRO) FROM GN_DLOGE").toLongLong(), 50);
  EXPECT_EQ(Scalar("SELECT MAX(LENGTH(TXT_ERRO)) FROM GN_DLOGE").toLongLong(), 1024);
  EXPECT_EQ(Scalar("SELECT TXT_ERRO FROM GN_DLOGE WHERE TXT_ERRO LIKE '%Quinc%'").toString(),
            "<b>50:</b>  Quincuagésima");
  // One entry is far below fifty, so it waits until AplicarLogCache is called and brings the total
  // to 51.
  dtm_->GrabarLogQ2("suelta");
  dtm_->AplicarLogCache();
  EXPECT_EQ(Rows(), 51);
  dtm_->AplicarLogCache();
  EXPECT_EQ(Rows(), 51) << "sent rows are not sent again";
}

TEST_P(ErrorLog, RefusedCachedRowsStayPendingForTheNextApplication) {
  OpenCached();
  for (int i = 1; i <= 49; ++i) dtm_->GrabarLog(i, "pendiente");
  // Renaming makes the automatic send fail, yet lets the table be put back afterwards, still
  // empty.
  Exec("ALTER TABLE GN_DLOGE RENAME TO GN_DLOGE_X");
  EXPECT_THROW(dtm_->GrabarLog(50, "pendiente"), rtl::EDatabaseError);
  Exec("ALTER TABLE GN_DLOGE_X RENAME TO GN_DLOGE");
  EXPECT_EQ(Rows(), 0);
  dtm_->AplicarLogCache();
  // Fifty, not 49: the entry whose call threw had already joined the cache, so a caller must not
  // log it again.
  EXPECT_EQ(Rows(), 50);
}

TEST_P(ErrorLog, ProgramCodesComeFromTheMaster) {
  if (!OnPostgres()) {
    // The test program's name is longer than PostgreSQL's CHAR(8) takes.
    Exec("INSERT INTO GN_PROGR (COD_PROG) VALUES ('services_tests')");
    // An empty program code falls back to the executable's name, which must therefore be
    // "services_tests" for this check to pass.
    dtm_->InicLog("", 1, 77, &Db(), "JPEREZ", kFecProc, "", 1);
    EXPECT_EQ(dtm_->gStCodProg, "services_tests") << "the program's own file name";
  }
  dtm_->InicLog("NOEXISTE", 1, 77, &Db(), "JPEREZ", kFecProc, "", 1);
  EXPECT_EQ(dtm_->gStCodProg, "") << "a code the master lacks";
  // An unknown program does not stop logging; the entry is still stored.
  dtm_->GrabarLog(1, "sin programa");
  EXPECT_EQ(Rows(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ErrorLog, ::testing::ValuesIn(servicestest::kEngines),
                         servicestest::EngineLabel);

// ---- the client log and the report's side ----

struct EntryCase {
  const char* name;
  // A variant because a code may be a number, text or null.
  QVariant code;
  QString message;
  QString expected;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class ClientEntries : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ClientEntries, AreBoldCodesAndTrimmedMessagesCutTo1024) {
  TDtmGnLibre dtm;
  dtm.InicLog();
  dtm.GrabarLogCli(GetParam().code, GetParam().message);
  ASSERT_EQ(dtm.CdsRptErrores->RecordCount(), 1);
  // Read without moving the cursor, so the new record must be the current one.
  EXPECT_EQ(dtm.CdsRptErrores->FieldByName("TXT_ERRO")->AsString(), GetParam().expected);
  EXPECT_TRUE(dtm.gBoIndErro);
}

// A null code keeps the bold colon with nothing before it. In DriverMarkers the "dbo." owner is
// removed from the table name along with the brackets.
INSTANTIATE_TEST_SUITE_P(
    Codes, ClientEntries,
    ::testing::Values(EntryCase{"NumberCode", 12, " Falta el NIT ", "<b>12:</b>  Falta el NIT"},
                      EntryCase{"TextNumberCode", QString("12"), "Falta", "<b>12:</b>  Falta"},
                      EntryCase{"LettersAndDigits", QString("A12"), "Falta", "<b>A12:</b>  Falta"},
                      EntryCase{"FractionRounds", 12.6, "Falta", "<b>13:</b>  Falta"},
                      EntryCase{"NullCode", rtl::Null(), "Falta", "<b>:</b>  Falta"},
                      EntryCase{"DriverMarkers", 3,
                                "[FireDAC][ODBC][Microsoft]Sin permiso en dbo.GN_DLOGE",
                                "<b>3:</b>  Sin permiso en GN_DLOGE"},
                      EntryCase{"LongMessage", 1, QString(2000, u'z'),
                                ("<b>1:</b>  " + QString(2000, u'z')).left(1024)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClientLog, OpeningAgainEmptiesTheListAndBareMessagesAreTrimmed) {
  TDtmGnLibre dtm;
  dtm.InicLog();
  dtm.GrabarLogQ2Cli("  uno  ");
  EXPECT_EQ(dtm.CdsRptErrores->FieldByName("TXT_ERRO")->AsString(), "uno");
  // Opening again clears the error flag as well as the rows.
  dtm.InicLog();
  EXPECT_EQ(dtm.CdsRptErrores->RecordCount(), 0);
  EXPECT_FALSE(dtm.gBoIndErro);
}

TEST(ClientLog, CopiedErrorListsAppendTheirRowsInOrder) {
  TDtmGnLibre dtm;
  dtm.InicLog();
  dtm.GrabarLogQ2Cli("propio");
  data::DataPacket packet;
  // The packet's column is named TEX_EROR, and its text ends up in TXT_ERRO.
  packet.fields.Add("TEX_EROR", data::ftMemo);
  for (const QString& text : {QString("primero"), QString(1500, u'l')})
    packet.rows.append(data::DataPacketRow{data::usUnmodified, {text}, {}});
  const QString xml = QString::fromUtf8(data::WriteXmlDataPacket(packet));
  dtm.CopiarErrores(xml);
  dtm.CopiarErrores(xml);
  // One own entry plus two rows copied twice: repeated rows are kept, not merged. The
  // 1500-character row is cut to 1024 each time.
  ASSERT_EQ(dtm.CdsRptErrores->RecordCount(), 5);
  QStringList texts;
  for (dtm.CdsRptErrores->First(); !dtm.CdsRptErrores->Eof(); dtm.CdsRptErrores->Next())
    texts << dtm.CdsRptErrores->FieldByName("TXT_ERRO")->AsString();
  EXPECT_EQ(texts, QStringList(
                       {"propio", "primero", QString(1024, u'l'), "primero", QString(1024, u'l')}));
  // Text that cannot be parsed as a packet raises an error instead of being taken as an empty
  // list.
  EXPECT_THROW(dtm.CopiarErrores("<no es un paquete"), rtl::EDatabaseError);
}

struct VariableCase {
  const char* name;
  QString title;
  QString variable;
  QVariant expected;  // Unassigned: left unanswered
};

void PrintTo(const VariableCase& c, std::ostream* os) { *os << c.name; }

class ReportVariables : public ::testing::TestWithParam<VariableCase> {};

TEST_P(ReportVariables, AnswerTheirNamesOnly) {
  TDtmGnLibre dtm;
  dtm.gStCodUsua = "JPEREZ";
  dtm.gStCodProg = "ZZaRadid";
  dtm.gStRptDefinicion = "Descuentos de diciembre";
  dtm.gStTituloRpt = GetParam().title;
  // Starts out invalid, so a name the module does not answer leaves it equal to QVariant().
  QVariant value;
  dtm.RptErroresGetValue(GetParam().variable, value);
  EXPECT_EQ(value, GetParam().expected);
}

// An empty title is returned as it is, while a single blank gives the default "Reporte Errores".
// The name gStNomProg is answered with the program code, and names must match in letter case.
INSTANTIATE_TEST_SUITE_P(
    Variables, ReportVariables,
    ::testing::Values(
        VariableCase{"User", "", "gStCodUsua", QString("JPEREZ")},
        VariableCase{"Program", "", "gStNomProg", QString("ZZaRadid")},
        VariableCase{"Description", "", "gStRptDefinicion", QString("Descuentos de diciembre")},
        VariableCase{"Title", "Errores del cierre", "gStTituloReporte",
                     QString("Errores del cierre")},
        VariableCase{"EmptyTitle", "", "gStTituloReporte", QString("")},
        VariableCase{"BlankTitle", " ", "gStTituloReporte", QString("Reporte Errores")},
        VariableCase{"OtherName", "", "gSmCodEmpr", QVariant()},
        VariableCase{"NamesAreExact", "", "gstcodusua", QVariant()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorFile, TitlesAreLinesOfTheCallersFileAndAClosedFileIsAnError) {
  testsupport::TempHome home;
  TDtmGnLibre dtm;
  // This only names the file; until Rewrite opens it, writing a title raises error 103.
  dtm.gTxArcErro.AssignFile("C:\\Zentia\\errores.txt");
  try {
    dtm.GrabarTitulo("sin abrir");
    FAIL() << "written to a file that is not open";
  } catch (const rtl::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 103);
  }
  dtm.gTxArcErro.Rewrite();
  dtm.GrabarTitulo("Errores del proceso");
  dtm.GrabarTitulo("Empresa 1");
  dtm.gTxArcErro.CloseFile();
  // The drive and folder of the assigned path do not appear here: the file is found under the
  // temporary home by its base name. It was closed first so that everything written can be read.
  QFile file(home.file("errores.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Each title is followed by a blank and a line feed.
  EXPECT_EQ(file.readAll(), "Errores del proceso \nEmpresa 1 \n");
}

TEST(ErrorLogClose, GivesTheClosingTime) {
  // This test has no fixture, so it installs the fixed clock itself; CerrarLog must fill `end`
  // from it.
  testsupport::ScopedClock clock(std::make_shared<testsupport::FixedClock>(kNow));
  TDtmGnLibre dtm;
  rtl::TDateTime end;
  dtm.CerrarLog(0, end);
  EXPECT_EQ(end.Days(), kNow.Days());
}

}  // namespace
