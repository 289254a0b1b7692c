/*
 * Holds one shared session, built on first use, reset in place.
 */
#include "src/module/SessionState.h"

namespace module {

TSesion& Sesion() {
  static TSesion sesion;
  return sesion;
}

void LimpiarSesion() { Sesion() = TSesion{}; }

}  // namespace module
