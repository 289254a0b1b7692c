#pragma once
// Names of the political divisions (country, department, municipality, locality): from the
// division tables cached on the client (LocalQuerys) or through the application server's
// remote method DiviPol.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "platform/data/DataSet.h"
#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"

namespace services {

// The four division tables, read once through the provider "DtsPTemporal" and kept open for
// the life of the object: QryPais (gn_paise, cod_pais > 0), QryDpto (departments: gn_divip
// rows of municipality 0, cod_dpto > 0), QryMpio (municipalities: locality 0, cod_mpio > 0)
// and QryLoca (localities, cod_loca > 0).
class TDivisionesPoliticas : public QObject {
  Q_OBJECT

 public:
  explicit TDivisionesPoliticas(QObject* parent = nullptr);

  // The names of the country `Pais`, the department (`Pais`, `Dpto`), the municipality
  // (`Pais`, `Dpto`, `Mpio`) and the locality (all four). A code that matches no row gives
  // "NO EXISTE"; the locality's name stays "" when `Loca` is Null (or Unassigned), and also
  // when it is 0 and no such locality exists. Datasets not yet open are bound to
  // `DComConnection` and opened first.
  void LocalQuerys(data::SDCOMConnection& DComConnection, const QVariant& Pais,
                   const QVariant& Dpto, const QVariant& Mpio, const QVariant& Loca,
                   QString& NomPais, QString& NomDpto, QString& NomMpio, QString& NomLoca);

  data::SClientDataSet& QryPais() { return *pais_; }
  data::SClientDataSet& QryDpto() { return *dpto_; }
  data::SClientDataSet& QryMpio() { return *mpio_; }
  data::SClientDataSet& QryLoca() { return *loca_; }

 private:
  data::SClientDataSet *pais_, *dpto_, *mpio_, *loca_;
};

// Asks the server (remote method "DiviPol") for the names of the division codes in `codes`
// (country, department, municipality, locality; a Null code is sent as 0) and writes name i
// as text into the field of `dataset` named `campos[i]` (the dataset must be editing). A
// non-zero result stops with the server's message and fills no field; so does an answer
// with fewer names than `campos`.
void DiviPol(data::SDCOMConnection& DComConnection, data::TDataSet& dataset,
             const QVariantList& codes, const QStringList& campos);

}  // namespace services
