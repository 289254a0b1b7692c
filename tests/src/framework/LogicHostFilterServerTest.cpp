// The first open with the host's filter over the embedded demo server: the statement built
// for the main dataset runs on the server, finds the rows the condition names, and, when it
// finds none, the new row is filled from the condition.
#include <gtest/gtest.h>

#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "src/framework/HostFilter.h"
#include "tests/support/EmbeddedDemo.h"

namespace {

using namespace framework;

const char* const kSentencia = "SELECT D.* FROM NM_DESDO D ORDER BY D.COD_EMPL, D.SEC_CONC";

class LogicHostFilterServer : public testsupport::EmbeddedDemoSuite {
 protected:
  void SetUp() override {
    connection = Connect();
    ds.setObjectName("QryZaRadid");
    ds.SetRemoteServer(connection.get());
    ds.SetProviderName("DtspZaRadid");
  }
  // Opens the main dataset on the statement of the first open for company 1.
  void AbrirConFiltro(const QString& condicion) {
    ds.Close();
    ds.SetCommandText(SentenciaFiltroHost(kSentencia, false, PrefijoAlias("D"), "1", condicion));
    ds.Open();
  }
  std::unique_ptr<data::SDCOMConnection> connection;
  data::SClientDataSet ds;
};

TEST_F(LogicHostFilterServer, OpensOnTheRowsTheConditionNames) {
  ds.SetCommandText("SELECT * FROM NM_DESDO WHERE COD_EMPR = 1");
  ds.Open();
  ASSERT_FALSE(ds.IsEmpty());
  const qint64 empleado = ds.FieldByName("COD_EMPL")->AsLargeInt();
  const QString contrato = ds.FieldByName("NRO_CONT")->AsString().trimmed();

  // The host writes the contract in lower case inside UPPER(...): the values are upper-cased
  // and the column qualified with the alias.
  AbrirConFiltro(QString(" and COD_EMPL = %1 AND UPPER(RTRIM(NRO_CONT)) = UPPER('%2')")
                     .arg(empleado)
                     .arg(contrato.toLower()));
  ASSERT_FALSE(ds.IsEmpty()) << ds.CommandText().toStdString();
  for (ds.First(); !ds.Eof(); ds.Next()) {
    EXPECT_EQ(ds.FieldByName("COD_EMPR")->AsInteger(), 1);
    EXPECT_EQ(ds.FieldByName("COD_EMPL")->AsLargeInt(), empleado);
    EXPECT_EQ(ds.FieldByName("NRO_CONT")->AsString().trimmed(), contrato);
  }
}

TEST_F(LogicHostFilterServer, NoRowOpensANewRowFilledFromTheCondition) {
  const QString condicion = "AND COD_EMPL = 987654321 AND UPPER(NRO_CONT) = UPPER('x-77')";
  AbrirConFiltro(condicion);
  ASSERT_TRUE(ds.IsEmpty());
  ds.Append();
  LlenarDesdeCondicion(ds, condicion);
  EXPECT_EQ(ds.FieldByName("COD_EMPL")->AsLargeInt(), 987654321);
  EXPECT_EQ(ds.FieldByName("NRO_CONT")->AsString().trimmed(), QString("x-77"));
  ds.Cancel();
}

}  // namespace
