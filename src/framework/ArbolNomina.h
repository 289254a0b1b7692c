#pragma once
// What the Excel export asks of the payroll-tree data module: the level names and the level
// codes of the row being computed. The module itself (auxiliary::TDtmGnArbol) lives with the
// auxiliary components; whoever creates one assigns it here, and it clears the reference when
// it goes. No window of this module assigns one.

namespace data {
class SDCOMConnection;
class TDataSet;
}  // namespace data

namespace framework {

class TArbolNomina {
 public:
  virtual ~TArbolNomina() = default;
  // Sets DtfNmbNiv1..7 and DtfCodNiveles of `dataset`'s active record from the ancestry of
  // the tree node `nodo` in company `empresa`; database errors propagate.
  virtual void LlenarNiveles(data::SDCOMConnection* conexion, data::TDataSet& dataset, int nodo,
                             int empresa) = 0;
};

// The assigned payroll-tree module, or null.
TArbolNomina* ArbolNomina();
void SetArbolNomina(TArbolNomina* arbol);

}  // namespace framework
