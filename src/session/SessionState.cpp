/*
 * Holds the one session object, created on first use and emptied by assigning a fresh one.
 */
#include "src/session/SessionState.h"

namespace session {

TSesion& Sesion() {
  static TSesion sesion;
  return sesion;
}

void LimpiarSesion() { Sesion() = TSesion{}; }

// " 12 " gives 12; "12A" gives 0.
int NumeroEmpresa(const QString& codigo) { return codigo.trimmed().toInt(); }

int EmpresaActual() { return NumeroEmpresa(Sesion().gStCodiEmpr); }

}  // namespace session
