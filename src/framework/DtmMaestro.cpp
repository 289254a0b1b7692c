/*
 * Sets up the default main dataset in the constructor: provider, table, statement and ten declared
 * fields, without opening it. The dataset is a child object of the module and goes with it.
 */
#include "src/framework/DtmMaestro.h"

#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"

namespace framework {

TDtmMaestro::TDtmMaestro(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("DtmMaestro"));
  qryMaestro_ = new data::SClientDataSet(this);
  qryMaestro_->setObjectName(QStringLiteral("QryMaestro"));
  qryMaestro_->SetProviderName(QStringLiteral("DtspZaRadid"));
  qryMaestro_->SetSMainTable(QStringLiteral("NM_DESDO"));
  qryMaestro_->SetCommandText(QStringLiteral("SELECT * FROM NM_DESDO"));
  qryMaestro_->SetAutoApply(true);
  // The fields are declared so that the window knows them before the first open (the host's
  // filter condition is checked against them at start-up).
  const struct {
    const char* name;
    data::TFieldType type;
    // Only the fixed-length text columns carry a length; the date and number types pass 0.
    int size;
    bool key;
  } campos[] = {
      {"ACT_USUA", data::ftFixedChar, 8, false}, {"ACT_HORA", data::ftDateTime, 0, false},
      {"ACT_ESTA", data::ftFixedChar, 1, false}, {"COD_EMPR", data::ftSmallint, 0, true},
      {"COD_EMPL", data::ftFloat, 0, true},      {"NRO_CONT", data::ftFixedChar, 12, true},
      {"COD_CONC", data::ftSmallint, 0, true},   {"SEC_CONC", data::ftInteger, 0, true},
      {"FEC_PROC", data::ftDateTime, 0, false},  {"NUM_CUOT", data::ftFloat, 0, false}};
  for (const auto& c : campos) {
    data::TField* field = qryMaestro_->AddField(QString::fromLatin1(c.name), c.type, c.size);
    // Adds the key flag to the flags the field already has instead of replacing them. COD_EMPR,
    // COD_EMPL, NRO_CONT, COD_CONC and SEC_CONC together form the key.
    if (c.key) field->SetProviderFlags(field->ProviderFlags() | data::pfInKey);
  }
}

}  // namespace framework
