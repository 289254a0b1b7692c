/*
 * Tests the query button and the report components that work over a server connection. The
 * parameter cases need no server: they put one row in a dataset in memory and ask the button what
 * value it would give a parameter name. The query test goes the whole way, from the record's field
 * through the statement to the grid in the dialog and the row kept after accepting. The last test
 * follows a connection from before it is set until after it is destroyed.
 */
#include "platform/kit/ZPQuery.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTableWidget>

#include "platform/data/ClientDataSet.h"
#include "platform/kit/NvFrxDBComponents.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/kit/StoresFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using testsupport::ScopedDialogs;

struct ParamCase {
  const char* name;
  const char* param;
  QVariant value;  // invalid: nothing names it
};
void PrintTo(const ParamCase& c, std::ostream* os) { *os << c.name; }

class QueryParams : public ::testing::TestWithParam<ParamCase> {};

// Parameters take the current record's field of their name, with or without a prefix, and
// the program and user codes.
TEST_P(QueryParams, TakeTheRecordsFieldsAndTheCodes) {
  data::TClientDataSet record;
  record.AddField("COD_EMPR", data::ftSmallint);
  record.AddField("COD_EMPL", data::ftFloat);
  record.CreateDataSet();
  record.AppendRecord({2, 1001.0});
  kit::TZPQuery query;
  query.SetDataSet(&record);
  query.SetCodProg("ZZaRadid");
  query.SetCodUsua("JPEREZ");
  EXPECT_EQ(query.ValorParametro(GetParam().param), GetParam().value);
}

// With the row {2, 1001.0}, psm_cod_empr loses its prefix, matches COD_EMPR whatever the case of
// its letters, and gives 2. PST_COD_PROG and P_COD_USUA match no field of the record, so their
// values come from SetCodProg and SetCodUsua.
INSTANTIATE_TEST_SUITE_P(Kit, QueryParams,
                         ::testing::Values(ParamCase{"field_name", "COD_EMPL", 1001.0},
                                           ParamCase{"plain_prefix", "P_COD_EMPL", 1001.0},
                                           ParamCase{"typed_prefix", "psm_cod_empr", 2},
                                           ParamCase{"program_code", "PST_COD_PROG",
                                                     QString("ZZaRadid")},
                                           ParamCase{"user_code", "P_COD_USUA", QString("JPEREZ")},
                                           ParamCase{"unknown", "P_NO_EXISTE", QVariant()}));

class Query : public storestest::StoresTest {};

// A click runs the statement for the current record and shows its rows; accepting with a
// row chosen keeps that row.
TEST_F(Query, ShowsTheRowsOfTheCurrentRecord) {
  auto c = Connect();
  data::TClientDataSet record;
  record.AddField("COD_EMPR", data::ftSmallint);
  record.CreateDataSet();
  record.AppendRecord({1});
  QWidget window;
  auto* query = new kit::TZPQuery(&window);
  query->setObjectName("ZPQuery1");
  query->SetServidor(c.get());
  query->SetDataSet(&record);
  query->SetTitulo("Empleados de la empresa");
  // The two strings have no blank where they meet, so the statement depends on the list being
  // joined with a separator. The parameter takes 1 from the record's COD_EMPR.
  query->SQL() << "SELECT COD_EMPL, NOM_EMPL FROM BI_EMPLE"
               << "WHERE COD_EMPR = :PSM_COD_EMPR ORDER BY COD_EMPL";
  const int employees = Scalar("SELECT COUNT(*) FROM BI_EMPLE WHERE COD_EMPR = 1").toInt();
  // The script selects grid row 1, so at least two employees are needed.
  ASSERT_GT(employees, 1);
  // OFFSET 1 under the same order is the employee that selectRow(1) picks.
  const QVariant second =
      Scalar("SELECT COD_EMPL FROM BI_EMPLE WHERE COD_EMPR = 1 ORDER BY COD_EMPL LIMIT 1 OFFSET 1");

  ScopedDialogs dialogs;
  dialogs->Drive([&](QDialog& d) {
    auto* grid = d.findChild<QTableWidget*>("GrdConsulta");
    EXPECT_EQ(grid->rowCount(), employees);
    grid->selectRow(1);
    return kit::mrOk;
  });
  query->click();
  ASSERT_EQ(dialogs->Prompts().size(), 1u);
  EXPECT_EQ(dialogs->Prompts()[0].caption, "Empleados de la empresa");
  ASSERT_EQ(query->Seleccion().size(), 2);
  EXPECT_EQ(query->Seleccion()[0].toDouble(), second.toDouble());

  // Assigning replaces both earlier lines. The count afterwards shows that the refused statement
  // removed nothing.
  query->SQL() = QStringList{"DELETE FROM BI_EMPLE"};
  EXPECT_THROW(query->Ejecutar(), rtl::EDatabaseError) << "the provider only reads";
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM BI_EMPLE WHERE COD_EMPR = 1").toInt(), employees);
}

// The report components hold the connection while it lives and give datasets over it.
TEST_F(Query, ReportComponentsHoldTheConnection) {
  kit::TNvFrxDBComponents components;
  EXPECT_FALSE(components.Conectado());
  EXPECT_THROW(components.CrearDataSet("frxEmpresas", "SELECT 1 AS UNO", nullptr),
               rtl::EDatabaseError);
  auto c = Connect();
  components.SetServidor(c.get());
  EXPECT_TRUE(components.Conectado());
  // Owns the dataset created below and is still alive when the connection is reset, so that
  // dataset outlives its connection here.
  QObject report;
  data::SClientDataSet* ds =
      components.CrearDataSet("frxEmpresas", "SELECT COD_EMPR FROM GN_EMPRE", &report);
  EXPECT_EQ(ds->parent(), &report);
  EXPECT_EQ(ds->objectName(), "frxEmpresas");
  ds->Open();
  EXPECT_EQ(ds->RecordCount(), Scalar("SELECT COUNT(*) FROM GN_EMPRE").toInt());
  c.reset();
  EXPECT_FALSE(components.Conectado());
  // The components must notice that the connection was destroyed and drop their pointer, as nobody
  // calls SetServidor again.
  EXPECT_EQ(components.Servidor(), nullptr);
}

}  // namespace
