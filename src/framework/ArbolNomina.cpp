/*
 * Holds one program-wide pointer without owning it, null until SetArbolNomina assigns it.
 */
#include "src/framework/ArbolNomina.h"

namespace framework {

namespace {
TArbolNomina* gArbolNomina = nullptr;
}

TArbolNomina* ArbolNomina() { return gArbolNomina; }
void SetArbolNomina(TArbolNomina* arbol) { gArbolNomina = arbol; }

}  // namespace framework
