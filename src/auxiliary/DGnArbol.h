#pragma once
// TDtmGnArbol: the payroll-tree data module. Employees hang from the nodes of a company's
// payroll tree (up to seven levels); rows that carry the codes of their seven levels
// (COD_NIV1..COD_NIV7) and their node key (RMT_NIVE) get from here the level names
// (DtfNmbNiv1..7) and one 15-character text of the level codes 2 to 7 (DtfCodNiveles).
//
// The ancestry of a node (TNiveles) is read with one single-row query per level (QryNiveles,
// through DtsPTemporal) and cached for the module's life under the node key, so rows that
// share a node cost one chain of queries. A node that the database does not hold leaves the
// names empty and is looked for again next time; database errors propagate.
//
// The optional index over a tree control showing the payroll tree is not kept here: the
// lookups always go to the cache and then the database.

#include <QHash>
#include <QObject>
#include <QString>
#include <array>

#include "src/framework/ArbolNomina.h"

namespace data {
class SClientDataSet;
class TClientDataSet;
}  // namespace data

namespace auxiliary {

// The cached ancestry of one node: for each level k up to NUM_NIVE (index 1..7; index 0 is
// unused), the parent key, the code and the trimmed name of the ancestor at that level. A new
// one holds zeros and empty names.
struct TNiveles {
  qint32 RMT_ANIV = 0;
  qint16 NUM_NIVE = 0;
  std::array<qint32, 8> RMT_ANTE{};
  std::array<qint32, 8> COD_NIVE{};
  std::array<QString, 8> NOM_NIVE;
};

// `texto` fitted to `ancho` characters: returned as it is when it has exactly that many;
// shorter, padded with `relleno` before it (pad side "D") or after it ("I"); longer, cut to
// its first characters (cut side "D") or its last ("I").
QString AjustarCodigo(int ancho, const QString& texto, QChar ladoCorte, QChar relleno,
                      QChar ladoRelleno);

// The width of level `nivel`'s code in DtfCodNiveles: 2 for levels 2, 4 and 5, 3 for 3, 6, 7.
int AnchoCodigoNivel(int nivel);

class TDtmGnArbol : public QObject, public framework::TArbolNomina {
  Q_OBJECT

 public:
  explicit TDtmGnArbol(QObject* parent = nullptr);
  // Clears the module reference when it is this module.
  ~TDtmGnArbol() override;

  data::SClientDataSet* QryGnArbol() const { return qryGnArbol_; }
  data::SClientDataSet* QryGnAnive() const { return qryGnAnive_; }
  data::TClientDataSet* CdsGnAnive() const { return cdsGnAnive_; }
  data::SClientDataSet* QryNiveles() const { return qryNiveles_; }

  // Fill level columns (the Excel export's computed-field handler calls it): nothing when
  // DtfNmbNiv1 already has a value; otherwise every DtfNmbNiv<n> the dataset has is emptied,
  // the node's ancestry looked up (cache, then database), and each level's name set when the
  // row's COD_NIV<i> equals the ancestor's code at that level (empty otherwise); the codes of
  // levels 2 to 7, fitted to their widths with "0" on the left, go to DtfCodNiveles. A node
  // nobody holds leaves the names empty and DtfCodNiveles untouched.
  void LlenarNiveles(data::SDCOMConnection* conexion, data::TDataSet& dataset, int nodo,
                     int empresa) override;
  // Load ancestry: puts node `nodo`'s TNiveles in the cache when the database holds it.
  void CargarNiveles(data::SDCOMConnection* conexion, int empresa, int nodo);
  // The cached ancestry of `nodo`, or null.
  const TNiveles* Niveles(int nodo) const;
  // How many times QryNiveles was opened since the module was made.
  int ConsultasNiveles() const { return consultas_; }

 private:
  // Opens QryNiveles for one node; false when it returns no row.
  bool AbrirNodo(int empresa, int nodo);

  data::SClientDataSet* qryGnArbol_ = nullptr;
  data::SClientDataSet* qryGnAnive_ = nullptr;
  data::TClientDataSet* cdsGnAnive_ = nullptr;
  data::SClientDataSet* qryNiveles_ = nullptr;
  QHash<qint32, TNiveles> cache_;
  int consultas_ = 0;
};

}  // namespace auxiliary
