/*
 * Runs the process flags of TDtmGnLibre against a real schema, once per database engine.
 * InicBanderas prepares the folder and the flag query, the caller opens the text file,
 * GenerarBandera writes a line and then a row of GN_DLOGF, and CerrarBanderas ends the sequence.
 * An earlier InicLog supplies the identity that those rows carry.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "src/services/DtmGnLibre.h"
#include "tests/src/services/SchemaDatabase.h"
#include "tests/support/TestClock.h"

namespace {

using services::TDtmGnLibre;

const rtl::TDateTime kNow = rtl::EncodeDateTime(2026, 12, 22, 8, 30, 0, 0);
// A different day from kNow, so a swap of FEC_PROC and ACT_HORA would show.
const rtl::TDateTime kFecProc = rtl::EncodeDate(2026, 12, 31);
const char* const kFlagFile = "C:\\Zentia\\Banderas\\Nomina\\proceso.txt";

class ProcessFlags : public servicestest::SchemaDatabaseTest {
 protected:
  void SetUp() override {
    SchemaDatabaseTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be checked here
    // before the module is connected.
    if (IsSkipped()) return;
    dtm_ = std::make_unique<TDtmGnLibre>();
    dtm_->ConfigurarConexion(Settings());
  }
  void TearDown() override {
    // The module goes first, while the database it is connected to is still set up.
    dtm_.reset();
    SchemaDatabaseTest::TearDown();
  }

  // The caller's part: open the flag file.
  void OpenFlagFile() {
    // InicBanderas has to run before this, because it creates the folder that Rewrite needs.
    dtm_->gTxArcBand.AssignFile(kFlagFile);
    dtm_->gTxArcBand.Rewrite();
    dtm_->gBoBanderasAbierto = true;
  }
  QByteArray FlagFile() {
    QFile file(home_.file("Banderas/Nomina/proceso.txt"));
    // The marker text tells a missing file from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(sin archivo)");
  }
  int Flags() { return Scalar("SELECT COUNT(*) FROM GN_DLOGF").toInt(); }

  testsupport::ScopedClock clock_{std::make_shared<testsupport::FixedClock>(kNow)};
  std::unique_ptr<TDtmGnLibre> dtm_;
};

TEST_P(ProcessFlags, EachFlagIsALineAndANumberedRowOfTheLog) {
  Exec("INSERT INTO GN_PROGR (COD_PROG) VALUES ('ZZaRadid')");
  dtm_->InicLog("ZZaRadid", 1, 77, &Db(), "JPEREZ", kFecProc, "", 1);
  // OTRO is passed on purpose: the rows below must still show JPEREZ, the user given to InicLog.
  dtm_->InicBanderas(kFlagFile, &Db(), "OTRO", kFecProc);
  EXPECT_TRUE(QDir(home_.file("Banderas/Nomina")).exists()) << "the folder is created";
  OpenFlagFile();
  dtm_->GenerarBandera("Inicio del proceso");
  dtm_->GenerarBandera("Empleados 1 a 100");
  dtm_->CerrarBanderas(0, 0);
  EXPECT_FALSE(dtm_->gBoBanderasAbierto);
  EXPECT_FALSE(dtm_->gTxArcBand.IsOpen());

  EXPECT_EQ(FlagFile(), "Inicio del proceso\nEmpleados 1 a 100\n");
  data::SQuery rows;
  rows.SetConnection(&Db());
  rows.SetSQLText("SELECT * FROM GN_DLOGF ORDER BY RMT_FLAG");
  rows.Open();
  ASSERT_EQ(rows.RecordCount(), 2);
  EXPECT_EQ(rows.FieldByName("RMT_FLAG")->AsInteger(), 1);
  EXPECT_EQ(rows.FieldByName("TXT_FLAG")->AsString(), "Inicio del proceso");
  EXPECT_EQ(rows.FieldByName("COD_EMPR")->AsInteger(), 1);
  EXPECT_EQ(rows.FieldByName("RMT_LOGP")->AsInteger(), 77);
  EXPECT_EQ(rows.FieldByName("COD_USUA")->AsString().trimmed(), "JPEREZ") << "kept from the log";
  EXPECT_EQ(rows.FieldByName("ACT_USUA")->AsString().trimmed(), "JPEREZ");
  EXPECT_EQ(rows.FieldByName("COD_PROG")->AsString().trimmed(), "ZZaRadid");
  EXPECT_EQ(rows.FieldByName("ACT_ESTA")->AsString(), "A");
  EXPECT_EQ(rows.FieldByName("ACT_HORA")->AsDateTime().Days(), kNow.Days());
  EXPECT_EQ(rows.FieldByName("FEC_PROC")->AsDateTime().Days(), kFecProc.Days());
  rows.Next();
  EXPECT_EQ(rows.FieldByName("RMT_FLAG")->AsInteger(), 2) << "consecutive numbers";
  // The counter row holds the last number handed out, which is 2 after two flags.
  EXPECT_EQ(Scalar("SELECT RMT_MAXI FROM GN_CORMT WHERE NOM_TABL = 'GN_DLOGF'").toInt(), 2);
}

// Without InicLog the user comes from InicBanderas, and the company and log numbers stay at 0.
TEST_P(ProcessFlags, BeforeAnyLogTheyCarryTheModulesZeroIdentity) {
  dtm_->InicBanderas(kFlagFile, &Db(), "JPEREZ", kFecProc);
  EXPECT_EQ(dtm_->gStCodUsua, "JPEREZ");
  EXPECT_EQ(dtm_->gStCodProg, "services_tests") << "the program's own name";
  dtm_->gStCodProg = "ZZaRadid";  // COD_PROG holds 8 characters
  OpenFlagFile();
  dtm_->GenerarBandera("Sin log");
  EXPECT_EQ(Scalar("SELECT COD_EMPR FROM GN_DLOGF").toInt(), 0);
  EXPECT_EQ(Scalar("SELECT RMT_LOGP FROM GN_DLOGF").toInt(), 0);
  EXPECT_EQ(Scalar("SELECT RMT_FLAG FROM GN_DLOGF").toInt(), 1);
}

// Shows the order inside GenerarBandera: the line is written before the row. A closed file
// therefore leaves no row, while a missing query leaves a line without its row.
TEST_P(ProcessFlags, AFlagFileThatIsNotOpenStopsTheFlagBeforeItsRow) {
  dtm_->InicBanderas(kFlagFile, &Db(), "JPEREZ", kFecProc);
  EXPECT_THROW(dtm_->GenerarBandera("Perdida"), rtl::EInOutError);
  EXPECT_EQ(Flags(), 0);
  dtm_->CerrarBanderas(0, 0);  // never opened: only the flag query goes
  OpenFlagFile();
  EXPECT_THROW(dtm_->GenerarBandera("Sin preparar"), rtl::EDatabaseError)
      << "a new InicBanderas is needed";
  // Read while the flag file is still open, so each line has to reach the disk at once and not
  // wait for the close.
  EXPECT_EQ(FlagFile(), "Sin preparar\n") << "the line already written stays";
  EXPECT_EQ(Flags(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ProcessFlags, ::testing::ValuesIn(servicestest::kEngines),
                         servicestest::EngineLabel);

}  // namespace
