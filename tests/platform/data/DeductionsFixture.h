#pragma once
// The deduction dataset of the demo data, declared as the deduction data module declares
// it, for the remote and network dataset tests.

#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "tests/server/PgDatabase.h"

namespace datatest {

using namespace data;

// Whether this run is the PostgreSQL one (ZENTIA_TEST_ENGINE=pg).
using servertest::PostgresRun;

// The deduction dataset with its declared fields and update flags.
inline std::unique_ptr<SClientDataSet> Deductions(SDCOMConnection& c, const QString& name,
                                                  const QString& where = QString()) {
  auto ds = std::make_unique<SClientDataSet>();
  ds->setObjectName(name);
  ds->SetRemoteServer(&c);
  ds->SetProviderName("DtspZaRadid");
  ds->SetSMainTable("NM_DESDO");
  ds->SetCommandText("SELECT * FROM NM_DESDO" + where);
  struct F {
    const char* name;
    TFieldType type;
    int size;
    const char* label;
    TProviderFlags flags;
  };
  const TProviderFlags key = pfInUpdate | pfInWhere | pfInKey, data = pfInUpdate | pfInWhere;
  const F fields[] = {{"ACT_USUA", ftFixedChar, 8, "Usuario", pfInUpdate},
                      {"ACT_HORA", ftDateTime, 0, "Fecha", pfInUpdate},
                      {"ACT_ESTA", ftFixedChar, 1, "Operación", pfInUpdate},
                      {"COD_EMPR", ftSmallint, 0, "Código Empresa", key},
                      {"COD_EMPL", ftFloat, 0, "Identificación", key},
                      {"NRO_CONT", ftFixedChar, 12, "Nro. Contrato", key},
                      {"COD_CONC", ftSmallint, 0, "Código Concepto", key},
                      {"SEC_CONC", ftInteger, 0, "Secuencial Concepto", data},
                      {"FEC_PROC", ftDateTime, 0, "Fecha Proceso", data},
                      {"NUM_CUOT", ftFloat, 0, "Numero de Cuotas", data}};
  for (const F& f : fields) {
    TField* field = ds->AddField(f.name, f.type, f.size);
    field->SetDisplayLabel(QString::fromUtf8(f.label));
    field->SetProviderFlags(f.flags);
  }
  return ds;
}

// A condition naming the first deduction of the demo data.
inline QString FirstRow(SDCOMConnection& c) {
  auto ds = Deductions(c, "QryPrimera");
  ds->Open();
  EXPECT_GT(ds->RecordCount(), 0);
  return QStringLiteral(
             " WHERE COD_EMPR = %1 AND COD_EMPL = %2 AND SEC_CONC = %3 AND COD_CONC = %4 AND "
             "NRO_CONT = '%5'")
      .arg(ds->FieldByName("COD_EMPR")->AsInteger())
      .arg(ds->FieldByName("COD_EMPL")->AsString())
      .arg(ds->FieldByName("SEC_CONC")->AsInteger())
      .arg(ds->FieldByName("COD_CONC")->AsInteger())
      .arg(ds->FieldByName("NRO_CONT")->AsString());
}

}  // namespace datatest
