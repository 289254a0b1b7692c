#pragma once
// The menu's load of the module while the application server refuses the login.
//
// The menu asks the module (ZOpSetLoginRefusedHandler) to hand it a login refused at the
// window's start-up instead of showing it. A refused load is unloaded at once, so the user
// never sees a half-built window; the menu then asks again with the server's message, up to
// kIntentosIngreso loads in all. A run whose password came from standard input or the
// environment has nobody to ask: its first refusal ends it. A module without that entry
// point shows the refusal itself, and the window stays as it was before.

#include <QString>
#include <functional>
#include <optional>

#include "host/HostOptions.h"
#include "host/ModuleLibrary.h"

namespace host {

// Loads with a wrong password before the menu gives up.
inline constexpr int kIntentosIngreso = 3;

// What one load logs in with.
struct TDatosIngreso {
  THostOptions opciones;
  QString clave;
};

// Asks the user again after the refusal `mensaje`: what to try next, or nothing when the user
// gave up.
using TPreguntarIngreso =
    std::function<std::optional<TDatosIngreso>(const TDatosIngreso& anterior, const QString& mensaje)>;

struct TCargaModulo {
  ZOpWindowHandle handle = 0;  // the window of the accepted login (0: none)
  QString rechazo;             // the server's last refusal, when no login was accepted
  int intentos = 0;            // loads made
  bool cancelado = false;      // the user gave up in the login dialog
};

// The text the menu ends with after kIntentosIngreso refused loads.
QString MensajeIntentosAgotados(const QString& rechazo);

class TIngresoModulo {
 public:
  // Installs the menu's handler of refused logins in `modulo` (opened already).
  explicit TIngresoModulo(TModuloCargado& modulo);
  // Takes the handler out again.
  ~TIngresoModulo();
  TIngresoModulo(const TIngresoModulo&) = delete;
  TIngresoModulo& operator=(const TIngresoModulo&) = delete;

  // Loads the module with `cargar`(datos) until a login is accepted: a refused load is
  // unloaded and `preguntar` (null: nobody to ask) gives what to try next, up to
  // kIntentosIngreso loads. `datos` ends holding what was last tried.
  TCargaModulo Cargar(TDatosIngreso& datos,
                      const std::function<ZOpWindowHandle(const TDatosIngreso&)>& cargar,
                      const TPreguntarIngreso& preguntar);

 private:
  static void Recibir(void* contexto, const char16_t* mensaje);

  TModuloCargado& modulo_;
  bool instalado_ = false;
  QString rechazo_;
};

}  // namespace host
