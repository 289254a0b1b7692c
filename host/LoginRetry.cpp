/*
 * Repeats the module's load while its login is refused. Recibir stores the refusal during the
 * load, and Cargar looks at it right after the call, so an empty rechazo_ means accepted.
 */
#include "host/LoginRetry.h"

#include "platform/win/Utf16.h"

namespace host {

QString MensajeIntentosAgotados(const QString& rechazo) {
  return QStringLiteral("No fue posible ingresar: se agotaron los %1 intentos.\n%2")
      .arg(kIntentosIngreso)
      .arg(rechazo);
}

TIngresoModulo::TIngresoModulo(TModuloCargado& modulo) : modulo_(modulo) {
  instalado_ = modulo_.InstalarAvisoIngreso(&TIngresoModulo::Recibir, this);
}

TIngresoModulo::~TIngresoModulo() {
  // The module holds a pointer to this object, which must not outlive it.
  if (instalado_) modulo_.InstalarAvisoIngreso(nullptr, nullptr);
}

void TIngresoModulo::Recibir(void* contexto, const char16_t* mensaje) {
  static_cast<TIngresoModulo*>(contexto)->rechazo_ = win::FromUtf16(mensaje);
}

TCargaModulo TIngresoModulo::Cargar(
    TDatosIngreso& datos, const std::function<ZOpWindowHandle(const TDatosIngreso&)>& cargar,
    const TPreguntarIngreso& preguntar) {
  TCargaModulo carga;
  for (;;) {
    // A refusal left from the last load would make an accepted one look refused.
    rechazo_.clear();
    ++carga.intentos;
    const ZOpWindowHandle handle = cargar(datos);
    if (rechazo_.isEmpty()) {
      carga.handle = handle;
      carga.rechazo.clear();
      return carga;
    }
    // The refused window goes before anything else is shown.
    modulo_.Descargar();
    carga.rechazo = rechazo_;
    // With a limit of 3, the third refusal returns without asking.
    if (!preguntar || carga.intentos >= kIntentosIngreso) return carga;
    const std::optional<TDatosIngreso> otra = preguntar(datos, carga.rechazo);
    if (!otra) {
      carga.cancelado = true;
      return carga;
    }
    datos = *otra;
  }
}

}  // namespace host
