#include "src/session/SessionState.h"

namespace session {

TSesion& Sesion() {
  static TSesion sesion;
  return sesion;
}

void LimpiarSesion() { Sesion() = TSesion{}; }

}  // namespace session
