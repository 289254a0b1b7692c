// The program's process-flag list read through the temporary dataset over the embedded demo
// server.
#include <gtest/gtest.h>

#include "platform/data/SClientDataSet.h"
#include "src/framework/ProcessFlagList.h"
#include "tests/support/EmbeddedDemo.h"

namespace {

using namespace framework;

class LogicProcessFlags : public testsupport::EmbeddedDemoSuite {
 protected:
  void SetUp() override {
    connection = Connect();
    cds.setObjectName("CdsTemporal");
    cds.SetRemoteServer(connection.get());
    cds.SetProviderName("DtsPTemporal");
  }
  // Declared before the dataset, so it is destroyed after it: the dataset is given the bare
  // pointer and must not outlive the connection.
  std::unique_ptr<data::SDCOMConnection> connection;
  data::SClientDataSet cds;
};

TEST_F(LogicProcessFlags, ListsTheProgramsFlagsInUpperCase) {
  cds.SetCommandText("SELECT * FROM GN_EMPRE");
  cds.SetFilter("COD_EMPR = 1");
  // The name goes in padded and in lower case, so the flags are found only if blanks and case do
  // not count.
  const QStringList banderas = LeerBanderasPrograma(cds, "  zzaradid ");
  // Compared as sets because the order of the rows is not part of the promise.
  EXPECT_EQ(QSet<QString>(banderas.begin(), banderas.end()),
            QSet<QString>({"CUOTAS_MAXIMAS", "VALIDA_CONTRATO"}));
  EXPECT_FALSE(cds.Active());
  EXPECT_EQ(cds.CommandText(), QString());
  EXPECT_EQ(cds.Filter(), QString());
}

TEST_F(LogicProcessFlags, AProgramWithoutFlagsGetsAnEmptyList) {
  EXPECT_TRUE(LeerBanderasPrograma(cds, "ZZNoExiste").isEmpty());
}

TEST_F(LogicProcessFlags, AFailedReadStillClearsTheDataset) {
  cds.SetProviderName("DtsPNoExiste");
  // Set before the failing read, so that finding it empty afterwards shows the clearing also runs
  // when the open throws.
  cds.SetFilter("COD_EMPR = 1");
  EXPECT_ANY_THROW(LeerBanderasPrograma(cds, "ZZaRadid"));
  EXPECT_FALSE(cds.Active());
  EXPECT_EQ(cds.CommandText(), QString());
  EXPECT_EQ(cds.Filter(), QString());
}

}  // namespace
