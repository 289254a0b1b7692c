// The payroll-tree data module over the embedded demo server: the fitted level codes, the
// level names and codes of a row, the cache (one chain of queries per node), and the Excel
// statement export that computes them.

#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "src/auxiliary/DGnArbol.h"
#include "src/framework/ExcelExportSources.h"
#include "tests/src/framework/WindowFixture.h"

namespace {

using auxiliary::AjustarCodigo;
using auxiliary::TDtmGnArbol;

// Checks how payroll-tree codes are fitted to a width, how a row's level names and joined codes
// are worked out from its node, and how the Excel statement export fills those columns. Test rows
// sit in a dataset whose OnCalcFields calls LlenarNiveles, so reading a row runs the computation,
// and ConsultasNiveles tells how many queries the cache let through. The export tests reach the
// tree through the one registered with SetArbolNomina. A seven-level export therefore needs that
// call first, and TearDown withdraws the pointer after each test.
TEST(PayrollTreeCodes, FitCode) {
  const struct {
    int ancho;
    const char* texto;
    // The two side letters work in opposite senses. As the cut, 'D' drops characters on the right
    // (1234 at width 3 gives 123) and 'I' on the left (234). As the fill side, 'D' keeps the text
    // at the right (7 gives 007) and 'I' keeps it at the left (700).
    char corte, relleno, ladoRelleno;
    const char* esperado;
  } casos[] = {
      {2, "20", 'D', '0', 'D', "20"},    {3, "7", 'D', '0', 'D', "007"},
      {3, "1234", 'D', '0', 'D', "123"}, {3, "1234", 'I', '0', 'D', "234"},
      {3, "7", 'D', '0', 'I', "700"},    {2, "", 'D', '0', 'D', "00"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(AjustarCodigo(c.ancho, QString::fromLatin1(c.texto), QChar::fromLatin1(c.corte),
                            QChar::fromLatin1(c.relleno), QChar::fromLatin1(c.ladoRelleno)),
              QString::fromLatin1(c.esperado))
        << c.texto;
  // The widths of levels 2 to 7 add up to 2+3+2+2+3+3 = 15, the length the tests below expect of
  // DtfCodNiveles.
  const int anchos[] = {2, 2, 3, 2, 2, 3, 3};  // levels 1..7 (level 1 is not written)
  for (int n = 2; n <= 7; ++n) EXPECT_EQ(auxiliary::AnchoCodigoNivel(n), anchos[n - 1]) << n;
}

class PayrollTree : public windowtest::WindowSuite {
 protected:
  // Runs once before the first test of a suite; TreeStatementExport inherits it and so gets the
  // same branch.
  static void SetUpTestSuite() {
    WindowSuite::SetUpTestSuite();
    Connect();  // the demo database is made at the first login
    // A branch of company 1's tree: level 1 code 9, level 2 code 20, level 3 code 7.
    const struct {
      int key, parent, level, code;
      // The blanks around two of the names are deliberate: the tests expect them trimmed.
      const char* name;
    } nodos[] = {{9001, 0, 1, 9, "  REGIONAL PRUEBA  "},
                 {9002, 9001, 2, 20, "AREA VEINTE"},
                 {9003, 9002, 3, 7, "CENTRO SIETE "}};
    for (const auto& n : nodos) {
      // GN_ANIVE receives the node with its key and its parent's key (0 at the top). The name goes
      // to GN_NIVEL, which is given no node key, so level and code are what tie the two rows
      // together.
      Sql(QStringLiteral("INSERT INTO GN_ANIVE (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_ARBO, "
                         "IDE_ARBO, RMT_ANIV, RMT_ANTE, NUM_NIVE, COD_NIVE, IDE_NIVE) VALUES "
                         "('DEMO', '2026-01-01', 'A', 1, 1, 'NO', %1, %2, %3, %4, 'NO')")
              .arg(n.key)
              .arg(n.parent)
              .arg(n.level)
              .arg(n.code));
      Sql(QStringLiteral("INSERT INTO GN_NIVEL (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_ARBO, "
                         "IDE_ARBO, NUM_NIVE, COD_NIVE, IDE_NIVE, NOM_NIVE) VALUES "
                         "('DEMO', '2026-01-01', 'A', 1, 1, 'NO', %1, %2, 'NO', '%3')")
              .arg(n.level)
              .arg(n.code)
              .arg(QString::fromLatin1(n.name)));
    }
  }
  void SetUp() override {
    WindowSuite::SetUp();
    conexion_ = Connect();
  }
  void TearDown() override {
    // A test's tree is a local variable, already destroyed when TearDown runs. Leaving it
    // registered would hand the next export a dangling pointer.
    framework::SetArbolNomina(nullptr);
    WindowSuite::TearDown();
  }

  // `filas` carrying a node and its seven level codes, with the level columns computed by
  // `arbol`. The rows are loaded as a packet, so only rows read are computed.
  std::unique_ptr<data::TClientDataSet> Filas(TDtmGnArbol& arbol, const QList<QVariantList>& filas) {
    data::TClientDataSet datos;
    // The order of these columns is the order of the values in each row of `filas`: the node
    // first, then the codes of levels 1 to 7.
    const auto declarar = [](data::TClientDataSet& ds) {
      ds.AddField(QStringLiteral("RMT_NIVE"), data::ftInteger);
      for (int n = 1; n <= 7; ++n) ds.AddField(QStringLiteral("COD_NIV%1").arg(n), data::ftInteger);
    };
    declarar(datos);
    datos.CreateDataSet();
    for (const QVariantList& f : filas) datos.AppendRecord(f);
    // Folds the appended rows into the base data, so the packet carries them as loaded rows and
    // not as pending inserts.
    datos.MergeChangeLog();
    auto ds = std::make_unique<data::TClientDataSet>();
    declarar(*ds);
    // The calculated columns exist only in the returned dataset; the packet brings just the eight
    // stored ones.
    for (int n = 1; n <= 7; ++n)
      ds->AddField(QStringLiteral("DtfNmbNiv%1").arg(n), data::ftString, 90, data::fkCalculated);
    ds->AddField(QStringLiteral("DtfCodNiveles"), data::ftString, 20, data::fkCalculated);
    // The handler keeps a reference to `arbol` and uses the fixture's connection, so both must
    // outlive any reading of the returned dataset.
    ds->OnCalcFields = [this, &arbol](data::TDataSet& d) {
      arbol.LlenarNiveles(conexion_.get(), d, d.FieldByName("RMT_NIVE")->AsInteger(), 1);
    };
    ds->LoadFromBytes(datos.SaveToBytes());
    return ds;
  }
  // Reads by row number without moving the cursor to that row. A null name comes out as an empty
  // string, so the lists always have seven entries.
  static QStringList Nombres(data::TDataSet& ds, int fila) {
    QStringList nombres;
    for (int n = 1; n <= 7; ++n)
      nombres << ds.RowValue(fila, ds.FieldByName(QStringLiteral("DtfNmbNiv%1").arg(n))).toString();
    return nombres;
  }

  std::unique_ptr<data::SDCOMConnection> conexion_;
};

TEST_F(PayrollTree, LevelNamesAndCodesOfARow) {
  TDtmGnArbol arbol;
  // Rows are read one at a time below, and the query counts depend on that order: reading row 2
  // before row 1 would change the intermediate totals.
  auto ds = Filas(arbol, {{9003, 9, 20, 7, 0, 0, 0, 0},
                          {9003, 9, 21, 7, 0, 0, 0, 0},  // its level-2 code is not the tree's
                          {3, 1, 11, 111, 0, 0, 0, 0},   // a node of the demo tree
                          {99999, 1, 2, 3, 0, 0, 0, 0}});  // a node nobody holds

  EXPECT_EQ(Nombres(*ds, 0), (QStringList{"REGIONAL PRUEBA", "AREA VEINTE", "CENTRO SIETE", "",
                                          "", "", ""}));
  const QString codigos = ds->RowValue(0, ds->FieldByName("DtfCodNiveles")).toString();
  // Level 1 (code 9) is left out, levels 2 and 3 give 20 and 007, and the levels below the node
  // are filled with zeros.
  EXPECT_EQ(codigos, QStringLiteral("20") + "007" + "00" + "00" + "000" + "000");
  EXPECT_EQ(codigos.size(), 15);
  EXPECT_EQ(arbol.ConsultasNiveles(), 3);  // one query per level

  // The row says 21 where the tree says 20, so only the level-2 name is blank. The joined codes
  // come from the node's ancestry and not from the row, hence the same string as row 0.
  EXPECT_EQ(Nombres(*ds, 1), (QStringList{"REGIONAL PRUEBA", "", "CENTRO SIETE", "", "", "", ""}));
  EXPECT_EQ(ds->RowValue(1, ds->FieldByName("DtfCodNiveles")).toString(), codigos);
  EXPECT_EQ(arbol.ConsultasNiveles(), 3);  // the same node: the cached ancestry

  EXPECT_EQ(Nombres(*ds, 2),
            (QStringList{"REGIONAL ANTIOQUIA", "ADMINISTRACION ANTIOQUIA",
                         "CENTRO DE COSTO PRINCIPAL ADMINISTRACION", "", "", "", ""}));
  EXPECT_EQ(ds->RowValue(2, ds->FieldByName("DtfCodNiveles")).toString(),
            QStringLiteral("111110000000000"));
  // A second node of level 3 costs three more queries: 3 + 3 = 6.
  EXPECT_EQ(arbol.ConsultasNiveles(), 6);

  // An unknown node raises nothing: its names are blank, its codes stay null and Niveles gives a
  // null pointer.
  EXPECT_EQ(Nombres(*ds, 3), (QStringList{"", "", "", "", "", "", ""}));
  EXPECT_TRUE(ds->RowValue(3, ds->FieldByName("DtfCodNiveles")).isNull());
  EXPECT_EQ(arbol.Niveles(99999), nullptr);
  // The arrays are indexed by level number, so RMT_ANTE[3] is the parent of the level-3 node 9003,
  // which is 9002.
  const auto* niveles = arbol.Niveles(9003);
  ASSERT_NE(niveles, nullptr);
  EXPECT_EQ(niveles->NUM_NIVE, 3);
  EXPECT_EQ(niveles->RMT_ANTE[3], 9002);
  EXPECT_EQ(niveles->RMT_ANTE[2], 9001);
  EXPECT_EQ(niveles->COD_NIVE[1], 9);
}

// The Excel statement export over contracts, whose rows carry their tree levels.
class TreeStatementExport : public PayrollTree {
 protected:
  void SetUp() override {
    PayrollTree::SetUp();
    principal_.SetProviderName(QStringLiteral("DtsPTemporal"));
    principal_.SetRemoteServer(conexion_.get());
    principal_.SetCommandText(QStringLiteral(
        "SELECT COD_EMPR, COD_EMPL, NRO_CONT, RMT_NIVE, COD_NIV1, COD_NIV2, COD_NIV3, COD_NIV4, "
        "COD_NIV5, COD_NIV6, COD_NIV7 FROM NM_CONTR WHERE COD_EMPR = 1 ORDER BY COD_EMPL"));
    principal_.Open();
    exportacion_.setObjectName(QStringLiteral("CdsTmpExpExcel"));
    exportacion_.SetProviderName(QStringLiteral("DtsPExpExcel"));
    exportacion_.SetRemoteServer(conexion_.get());
    contexto_.principal = &principal_;
    contexto_.exportacion = &exportacion_;
    contexto_.codProg = QStringLiteral("ZZaRadid");
    // No tree is passed here; the computation uses whichever one is registered when the export
    // runs.
    contexto_.calcularNiveles = [this](data::TDataSet& ds) {
      framework::LlenarNivelesExportacion(conexion_.get(), ds, 1);
    };
  }
  // Runs the export of `niveles` level columns; the chooser sees the export dataset.
  void Exportar(int niveles, const std::function<void(data::TDataSet&)>& elegir) {
    QString sql = QStringLiteral("SELECT COD_EMPL, NRO_CONT, RMT_NIVE");
    for (int n = 1; n <= niveles; ++n) sql += QStringLiteral(", COD_NIV%1").arg(n);
    sql += QStringLiteral(" FROM NM_CONTR");
    const QString antes = sql;
    contexto_.elegirColumnas = elegir;
    // The guard also runs when ExportarExcel throws, so the statement is checked to come back
    // unchanged on the failing path too.
    const auto igual = qScopeGuard([&] { EXPECT_EQ(sql, antes); });
    framework::ExportarExcel(sql, contexto_);
  }
  // Being members of the derived class, these datasets are destroyed before the base's conexion_,
  // whose raw pointer they were given.
  data::SClientDataSet principal_, exportacion_;
  framework::TContextoExcel contexto_;
};

TEST_F(TreeStatementExport, SevenLevelsGetTheirNames) {
  TDtmGnArbol arbol;
  framework::SetArbolNomina(&arbol);
  // The checks live inside the chooser callback; without this flag the test would pass even if the
  // chooser were never called.
  bool elegido = false;
  Exportar(7, [&](data::TDataSet& ds) {
    elegido = true;
    // SetUp named the dataset CdsTmpExpExcel; by the time the chooser sees it, it carries codProg.
    EXPECT_EQ(ds.objectName(), QStringLiteral("ZZaRadid"));
    // The statement has no WHERE of its own, yet must yield as many rows as the principal dataset,
    // which is limited to company 1.
    EXPECT_EQ(ds.RecordCount(), principal_.RecordCount());
    EXPECT_EQ(ds.FieldByName("DtfNmbNiv4")->DisplayLabel(), QStringLiteral("Nombre Nivel 4"));
    EXPECT_EQ(ds.FieldByName("DtfCodNiveles")->DisplayLabel(), QStringLiteral("Códigos de Nivel"));
    const QStringList nombres = Nombres(ds, 0);
    EXPECT_TRUE(nombres[0].startsWith(QStringLiteral("REGIONAL"))) << nombres.join(u'|').toStdString();
    EXPECT_TRUE(nombres[2].startsWith(QStringLiteral("CENTRO DE COSTO")));
    const QString codigos = ds.RowValue(0, ds.FieldByName("DtfCodNiveles")).toString();
    // Rebuilds the first five characters from the row's own codes, padded to 2 and 3 digits: 11
    // and 111 would give 11111.
    EXPECT_EQ(codigos.left(5),
              QStringLiteral("%1%2")
                  .arg(ds.RowValue(0, ds.FieldByName("COD_NIV2")).toInt(), 2, 10, QChar(u'0'))
                  .arg(ds.RowValue(0, ds.FieldByName("COD_NIV3")).toInt(), 3, 10, QChar(u'0')));
    EXPECT_EQ(codigos.size(), 15);
  });
  EXPECT_TRUE(elegido);
  EXPECT_FALSE(exportacion_.Active());
  // Contracts share the few nodes of the tree: one chain of queries per node.
  EXPECT_LE(arbol.ConsultasNiveles(), 12 * 3);
}

// With fewer than seven levels the name columns are still added but stay null, and the tree is
// never queried even though one is registered.
TEST_F(TreeStatementExport, FiveLevelsGetNoHandler) {
  TDtmGnArbol arbol;
  framework::SetArbolNomina(&arbol);
  Exportar(5, [&](data::TDataSet& ds) {
    for (int n = 1; n <= 5; ++n)
      EXPECT_TRUE(ds.RowValue(0, ds.FieldByName(QStringLiteral("DtfNmbNiv%1").arg(n))).isNull());
    EXPECT_EQ(ds.FindField("DtfNmbNiv6"), nullptr);
    EXPECT_EQ(ds.FindField("DtfCodNiveles"), nullptr);
    EXPECT_FALSE(bool(ds.OnCalcFields));
  });
  EXPECT_EQ(arbol.ConsultasNiveles(), 0);
}

TEST_F(TreeStatementExport, WithoutTreeModuleTheExportSaysSo) {
  try {
    // The missing tree must be noticed before the chooser opens, so reaching this callback is
    // itself a failure.
    Exportar(7, [](data::TDataSet&) { ADD_FAILURE() << "chooser shown"; });
    ADD_FAILURE() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Error al Exportar a Excel: El DataModule del Árbol de "
                                          "Nómina no ha sido asignado. Valide por favor."));
  }
  EXPECT_FALSE(exportacion_.Active());
}

TEST_F(TreeStatementExport, BinaryColumnMessageHasItsCarriageReturn) {
  // The dataset is closed while its statement is replaced, then opened again with every contract
  // column.
  principal_.Close();
  principal_.SetCommandText(QStringLiteral("SELECT * FROM NM_CONTR WHERE COD_EMPR = 1"));
  principal_.Open();
  QString sql = QStringLiteral("SELECT COD_EMPR, BMP_REPO FROM GN_EMPRE");
  contexto_.elegirColumnas = [](data::TDataSet&) { ADD_FAILURE() << "chooser shown"; };
  try {
    framework::ExportarExcel(sql, contexto_);
    ADD_FAILURE() << "no error";
  } catch (const rtl::Exception& e) {
    // The whole text is compared, so the lone carriage return before "Valide" must be there, with
    // no line feed after it.
    EXPECT_EQ(e.Message().toStdString(), QStringLiteral("Error al Exportar a Excel: La consulta tiene campos "
                                          "Binarios los cuales no pueden ser exportados a MS "
                                          "Excel.\rValide por favor.").toStdString());
  }
}

}  // namespace
