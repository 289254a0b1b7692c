/*
 * Turns the host's C calls into calls on the module's objects, converting texts and window handles
 * at the border. Both load calls share one path, which fills the session and then creates the
 * objects; the resize calls share another, which acts on the window the load left behind. The
 * calls that load, unload, create or install something catch their exceptions here, because none
 * may cross into the host.
 */
#include "src/module/Exports.h"

#include <QWidget>

#include "platform/win/Bstr.h"
#include "platform/win/HostString.h"
#include "platform/win/Utf16.h"
#include "src/module/HostProgramLauncher.h"
#include "src/module/ModuleObjects.h"
#include "src/session/ServerIdentity.h"
#include "src/session/SessionArguments.h"

namespace {

// The copy is made before the old value is freed, so the source may even be the text being
// replaced. A null variable is ignored.
void AsignarCopia(char16_t** variable, const char16_t* texto) {
  if (!variable) return;
  win::BSTR copia = win::SysAllocString(texto);
  win::SysFreeString(*variable);
  *variable = copia;
}

// Stores the address without copying, so it suits only texts that live as long as the library.
void AsignarDireccion(const char16_t** variable, const char16_t* texto) {
  if (variable) *variable = texto;
}

// Both load calls: the session from the arguments, then the module's objects.
ZOpWindowHandle Cargar(const session::TArgumentosCarga& argumentos) noexcept {
  try {
    // A window already there is answered before CargarSesion runs, so a second load cannot change
    // the session under it.
    if (QWidget* ventana = module::VentanaRedimensionable())
      return ZOpWindowHandle(ventana->winId());
    // The session must be filled first: CrearObjetosModulo shows the window, and its start-up
    // already logs in.
    session::CargarSesion(argumentos);
    QWidget* ventana = module::CrearObjetosModulo();
    return ventana ? ZOpWindowHandle(ventana->winId()) : 0;
  } catch (...) {
    // The host has no error channel; whatever could be created stays in place.
    QWidget* ventana = module::VentanaRedimensionable();
    return ventana ? ZOpWindowHandle(ventana->winId()) : 0;
  }
}

// Sets maximums only; a null width leaves the present one alone. Height 600 and width 800 give 582
// and 798, while a height of 10 gives 0 instead of a negative size.
void LimitarTamano(int alto, const int* ancho) noexcept {
  QWidget* ventana = module::VentanaRedimensionable();
  if (!ventana) return;
  ventana->setMaximumHeight(qMax(0, alto - 18));
  if (ancho) ventana->setMaximumWidth(qMax(0, *ancho - 2));
}

}  // namespace

ZENTIA_EXPORT ZOpWindowHandle ZOpLoadDll(std::int32_t, const char16_t* protocolo,
                                         const char16_t* contexto, const char16_t* servidor,
                                         const char16_t* usuario, const char16_t* password,
                                         const char16_t* empresaTipo, const char16_t* filtro,
                                         const char16_t* versionFecha) {
  return Cargar({win::BstrToQString(protocolo), win::BstrToQString(contexto),
                 win::BstrToQString(servidor), win::BstrToQString(usuario),
                 win::BstrToQString(password), win::BstrToQString(empresaTipo),
                 win::BstrToQString(filtro), win::BstrToQString(versionFecha)});
}

ZENTIA_EXPORT ZOpWindowHandle ZOpLoadDllW(std::int32_t, const char16_t* protocolo,
                                          const char16_t* contexto, const char16_t* servidor,
                                          const char16_t* usuario, const char16_t* password,
                                          const char16_t* empresaTipo, const char16_t* filtro,
                                          const char16_t* versionFecha) {
  return Cargar({win::FromUtf16(protocolo), win::FromUtf16(contexto), win::FromUtf16(servidor),
                 win::FromUtf16(usuario), win::FromUtf16(password), win::FromUtf16(empresaTipo),
                 win::FromUtf16(filtro), win::FromUtf16(versionFecha)});
}

ZENTIA_EXPORT void ZOpUnLoadDll() {
  try {
    // The false answer, given when the user keeps the window open, is not passed on to the host.
    module::LiberarObjetosModulo();
  } catch (...) {
  }
}

ZENTIA_EXPORT void PFormCreate(ZOpWindowHandle host) {
  try {
    module::CrearFormaGenerica(WId(host));
  } catch (...) {
  }
}

ZENTIA_EXPORT void CambiarAltura(std::int32_t alto) { LimitarTamano(alto, nullptr); }

ZENTIA_EXPORT void CambiarTamano(std::int32_t alto, std::int32_t ancho) {
  LimitarTamano(alto, &ancho);
}

ZENTIA_EXPORT void CambiarTamanoW(const char16_t* alto, const char16_t* ancho) {
  bool altoOk = false, anchoOk = false;
  const int valorAlto = win::HostStringView(alto).toQString().trimmed().toInt(&altoOk);
  const int valorAncho = win::HostStringView(ancho).toQString().trimmed().toInt(&anchoOk);
  // Both texts must parse before either measure is applied: toInt answers 0 on failure, which
  // would shrink the maximum to nothing.
  if (altoOk && anchoOk) CambiarTamano(valorAlto, valorAncho);
}

ZENTIA_EXPORT void ZOpSetProgramLauncher(ZOpProgramLauncher launcher, void* context) {
  try {
    module::InstalarLanzadorHost(launcher, context);
  } catch (...) {
  }
}

ZENTIA_EXPORT void ZOpSetLoginRefusedHandler(ZOpLoginRefused handler, void* context) {
  try {
    if (!handler) {
      module::SetAvisoIngresoRechazado(nullptr);
      return;
    }
    // Both pointers are captured by value, so whatever the context points to must outlive the
    // installed handler. CrearObjetosModulo hands the handler to the window just before showing
    // it, so one installed later does not reach a window already loaded.
    module::SetAvisoIngresoRechazado([handler, context](const QString& mensaje) {
      handler(context, win::Utf16(mensaje));
    });
  } catch (...) {
  }
}

ZENTIA_EXPORT void getServerGuidNet(char16_t** value) {
  AsignarCopia(value, session::kNetServerGuid);
}
ZENTIA_EXPORT void getServerNameNet(char16_t** value) {
  AsignarCopia(value, session::kNetServerName);
}
ZENTIA_EXPORT void getServerPublicT(char16_t** value) {
  AsignarCopia(value, session::kNetServerPublicToken);
}
ZENTIA_EXPORT void getServerGuidNetW(const char16_t** value) {
  AsignarDireccion(value, session::kNetServerGuid);
}
ZENTIA_EXPORT void getServerNameNetW(const char16_t** value) {
  AsignarDireccion(value, session::kNetServerName);
}
ZENTIA_EXPORT void getServerPublicTW(const char16_t** value) {
  AsignarDireccion(value, session::kNetServerPublicToken);
}
