/*
 * Finds the ancestors of a payroll tree node and writes their names and codes into a dataset row.
 * LlenarNiveles is the way in: it has CargarNiveles read the node's chain, one AbrirNodo query per
 * level from the node upwards, and then takes the result from the cache through Niveles. The cache
 * and the single QryNiveles dataset are shared by all calls. A connection must be given with each
 * load, because the constructor only prepares the statements and their parameter types.
 */
#include "src/auxiliary/DGnArbol.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScopeGuard>
#include <algorithm>

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"

namespace auxiliary {

namespace {

// The join of a tree's nodes with their names.
constexpr const char* kNodosConNombre =
    " FROM GN_ANIVE A, GN_NIVEL N"
    " WHERE N.COD_EMPR = A.COD_EMPR AND N.COD_ARBO = A.COD_ARBO AND N.IDE_ARBO = A.IDE_ARBO"
    " AND N.NUM_NIVE = A.NUM_NIVE AND N.COD_NIVE = A.COD_NIVE AND N.IDE_NIVE = A.IDE_NIVE";
constexpr const char* kColumnasNodo =
    "A.RMT_ANIV, A.RMT_ANTE, A.NUM_NIVE, A.COD_NIVE, A.IDE_NIVE, N.NOM_NIVE";

// The dataset belongs to `owner` and is returned closed, without a connection; CargarNiveles sets
// one before it opens QryNiveles.
data::SClientDataSet* Consulta(QObject* owner, const char* name, const QString& statement) {
  auto* ds = new data::SClientDataSet(owner);
  ds->setObjectName(QString::fromLatin1(name));
  ds->SetProviderName(QStringLiteral("DtsPTemporal"));
  ds->SetCompany(0);
  ds->SetSAuditFields(false);
  ds->SetCommandText(statement);
  return ds;
}

}  // namespace

QString AjustarCodigo(int ancho, const QString& texto, QChar ladoCorte, QChar relleno,
                      QChar ladoRelleno) {
  // With width 3, "7" padded with "0" on side "D" gives "007", and "1234" cut on side "D" gives
  // "123". Any letter other than "D" behaves as "I".
  const qsizetype n = texto.size();
  if (n == ancho) return texto;
  if (n < ancho) {
    const QString pad(ancho - n, relleno);
    return ladoRelleno == u'D' ? pad + texto : texto + pad;
  }
  return ladoCorte == u'D' ? texto.left(ancho) : texto.right(ancho);
}

// Levels 2 to 7 take 2+3+2+2+3+3 = 15 characters, the length of DtfCodNiveles; changing one width
// shifts every code after it.
int AnchoCodigoNivel(int nivel) { return nivel == 3 || nivel >= 6 ? 3 : 2; }

TDtmGnArbol::TDtmGnArbol(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("DtmGnArbol"));
  qryGnArbol_ = Consulta(
      this, "QryGnArbol",
      QStringLiteral("SELECT COD_EMPR,COD_ARBO,IDE_ARBO,NOM_ARBO,CAN_NIVE,CAP_FIJA FROM GN_ARBOL"));
  qryGnAnive_ = Consulta(this, "QryGnAnive",
                         QStringLiteral("SELECT %1%2 AND A.COD_EMPR = :PSM_COD_EMPR"
                                        " AND A.COD_ARBO = :PSM_COD_ARBO"
                                        " AND A.IDE_ARBO = :PST_IDE_ARBO"
                                        " AND A.RMT_ANTE = :PIN_RMT_ANTE"
                                        " ORDER BY A.NUM_NIVE, A.COD_NIVE")
                             .arg(QLatin1String(kColumnasNodo), QLatin1String(kNodosConNombre)));
  // Parameters are looked up by the names in the statement, so the types can be set only after
  // Consulta has given the dataset its text.
  qryGnAnive_->Params().ParamByName(QStringLiteral("PSM_COD_EMPR")).SetDataType(data::ftSmallint);
  qryGnAnive_->Params().ParamByName(QStringLiteral("PSM_COD_ARBO")).SetDataType(data::ftSmallint);
  qryGnAnive_->Params().ParamByName(QStringLiteral("PST_IDE_ARBO")).SetDataType(data::ftString);
  qryGnAnive_->Params().ParamByName(QStringLiteral("PIN_RMT_ANTE")).SetDataType(data::ftInteger);
  cdsGnAnive_ = new data::TClientDataSet(this);
  cdsGnAnive_->setObjectName(QStringLiteral("CdsGnAnive"));
  cdsGnAnive_->AddField(QStringLiteral("RMT_ANIV"), data::ftInteger);
  cdsGnAnive_->AddField(QStringLiteral("RMT_ANTE"), data::ftInteger);
  cdsGnAnive_->AddField(QStringLiteral("NUM_NIVE"), data::ftSmallint);
  cdsGnAnive_->AddField(QStringLiteral("COD_NIVE"), data::ftInteger);
  cdsGnAnive_->AddField(QStringLiteral("IDE_NIVE"), data::ftString, 2);
  qryNiveles_ = Consulta(this, "QryNiveles",
                         QStringLiteral("SELECT DISTINCT %1%2 AND A.COD_EMPR = :PSM_COD_EMPR"
                                        " AND A.RMT_ANIV = :PIN_RMT_ANIV"
                                        " ORDER BY A.NUM_NIVE, A.COD_NIVE")
                             .arg(QLatin1String(kColumnasNodo), QLatin1String(kNodosConNombre)));
  qryNiveles_->Params().ParamByName(QStringLiteral("PSM_COD_EMPR")).SetDataType(data::ftSmallint);
  qryNiveles_->Params().ParamByName(QStringLiteral("PIN_RMT_ANIV")).SetDataType(data::ftInteger);
}

TDtmGnArbol::~TDtmGnArbol() {
  // Another module may have been registered since, and its reference must stay.
  if (framework::ArbolNomina() == this) framework::SetArbolNomina(nullptr);
}

const TNiveles* TDtmGnArbol::Niveles(int nodo) const {
  const auto it = cache_.constFind(nodo);
  // The pointer leads into the hash, so it must not be kept across a later CargarNiveles, whose
  // insert may move the entries.
  return it == cache_.constEnd() ? nullptr : &*it;
}

bool TDtmGnArbol::AbrirNodo(int empresa, int nodo) {
  // Closed first, so that the next Open runs with the new parameters instead of keeping the
  // previous node's row.
  qryNiveles_->Close();
  qryNiveles_->Params().ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(empresa);
  qryNiveles_->Params().ParamByName(QStringLiteral("PIN_RMT_ANIV")).SetAsInteger(nodo);
  // Counted before opening, so a query that fails counts as well.
  ++consultas_;
  qryNiveles_->Open();
  // Long chains let the window paint between the queries.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return !qryNiveles_->IsEmpty();
}

void TDtmGnArbol::CargarNiveles(data::SDCOMConnection* conexion, int empresa, int nodo) {
  // An entry is not read again once stored, so later changes in the database do not reach a node
  // already cached.
  if (cache_.contains(nodo)) return;
  qryNiveles_->SetRemoteServer(conexion);
  const auto cerrar = qScopeGuard([this] { qryNiveles_->Close(); });
  // Returns without storing anything, which is why an unknown node is queried again next time.
  if (!AbrirNodo(empresa, nodo)) return;
  TNiveles niveles;
  niveles.RMT_ANIV = qryNiveles_->FieldByName(QStringLiteral("RMT_ANIV"))->AsInteger();
  niveles.NUM_NIVE = qint16(qryNiveles_->FieldByName(QStringLiteral("NUM_NIVE"))->AsInteger());
  // From the node up to level 1, one row per level; a broken chain ends the walk.
  for (int k = std::min<int>(niveles.NUM_NIVE, 7); k >= 1; --k) {
    // The open row is always the ancestor at level k. For node 50 at level 3 with parent 20, k=3
    // stores 20 and opens it, k=2 stores that row's parent and opens it, and k=1 stores the last
    // row: three queries. Starting at 7 at most keeps k inside the eight-element arrays.
    niveles.RMT_ANTE[k] = qryNiveles_->FieldByName(QStringLiteral("RMT_ANTE"))->AsInteger();
    niveles.COD_NIVE[k] = qryNiveles_->FieldByName(QStringLiteral("COD_NIVE"))->AsInteger();
    niveles.NOM_NIVE[k] = qryNiveles_->FieldByName(QStringLiteral("NOM_NIVE"))->AsString().trimmed();
    if (k > 1 && !AbrirNodo(empresa, niveles.RMT_ANTE[k])) break;
  }
  // Stored only after the walk, so a database error caches nothing. A chain broken midway is
  // stored, with zeros and empty names at the levels not reached.
  cache_.insert(nodo, niveles);
}

void TDtmGnArbol::LlenarNiveles(data::SDCOMConnection* conexion, data::TDataSet& dataset, int nodo,
                                int empresa) {
  const auto campo = [&](const QString& prefijo, int n) {
    return dataset.FindField(prefijo + QString::number(n));
  };
  // A filled first name marks a row already done, which saves the lookup.
  if (data::TField* primero = campo(QStringLiteral("DtfNmbNiv"), 1);
      primero && !primero->AsString().isEmpty())
    return;
  for (int n = 1; n <= 7; ++n)
    if (data::TField* f = campo(QStringLiteral("DtfNmbNiv"), n)) f->SetAsString(QString());
  CargarNiveles(conexion, empresa, nodo);
  const TNiveles* niveles = Niveles(nodo);
  if (!niveles) return;
  QString codigos;
  for (int i = 1; i <= 7; ++i) {
    const data::TField* codigo = campo(QStringLiteral("COD_NIV"), i);
    // A missing COD_NIV column counts as different, so that level's name is left empty.
    const bool mismo = codigo && codigo->AsInteger() == niveles->COD_NIVE[i];
    if (data::TField* nombre = campo(QStringLiteral("DtfNmbNiv"), i))
      nombre->SetAsString(mismo ? niveles->NOM_NIVE[i].trimmed() : QString());
    // The text is built from the node's codes, even where the row's own code differs. Codes 1, 4
    // and 12 on a level 3 node give "04" and "012", then zeros for levels 4 to 7:
    // "040120000000000". Level 1 is left out.
    if (i >= 2)
      codigos += AjustarCodigo(AnchoCodigoNivel(i), QString::number(niveles->COD_NIVE[i]), u'D',
                               u'0', u'D');
  }
  if (data::TField* f = dataset.FindField(QStringLiteral("DtfCodNiveles"))) f->SetAsString(codigos);
}

}  // namespace auxiliary
