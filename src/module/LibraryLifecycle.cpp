// The library's own life: loaded with an empty session, and on release the module's objects
// freed and every session value cleared.

#include "platform/kit/Application.h"
#include "src/module/ModuleObjects.h"
#include "src/session/SessionState.h"

namespace {

class TCicloBiblioteca {
 public:
  TCicloBiblioteca() {
    // The application object is made first so that it outlives what this object frees.
    kit::TApplication::Instance();
    session::LimpiarSesion();
  }
  ~TCicloBiblioteca() {
    try {
      module::LiberarTodo();
    } catch (...) {
    }
    session::LimpiarSesion();
  }
};

const TCicloBiblioteca ciclo;

}  // namespace
