/*
 * Loads a module's shared library, looks up its exported C functions and calls them through stored
 * pointers. Abrir has to succeed before Cargar can do anything, and Cargar sets the cargado_ flag
 * that Redimensionar and Descargar test. The two Instalar methods need only the pointers found by
 * Abrir. EscribirTraspaso works apart from that state: it loads the parameters library and writes
 * a random value through it.
 */
#include "host/ModuleLibrary.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <vector>

#include "platform/win/HostString.h"
#include "platform/win/Library.h"
#include "platform/win/Utf16.h"
#include "siblings/ZOpParams/ZOpParams.h"

namespace host {

namespace {

template <typename F>
F Funcion(void* biblioteca, const char* nombre, QString& faltantes) {
  auto* direccion = win::GetProcAddress(biblioteca, nombre);
  // Missing names gather in one comma-separated list, so Abrir can report them together, for
  // example "ZOpLoadDllW, CambiarTamanoW".
  if (!direccion) faltantes += (faltantes.isEmpty() ? "" : ", ") + QString::fromLatin1(nombre);
  return reinterpret_cast<F>(direccion);
}

}  // namespace

void ReenviarTamano(CambiarTamanoWFn cambiarTamanoW, int alto, int ancho) {
  if (!cambiarTamanoW) return;
  const win::HostString textoAlto(QString::number(alto));
  const win::HostString textoAncho(QString::number(ancho));
  cambiarTamanoW(textoAlto.data(), textoAncho.data());
}

bool TModuloCargado::Abrir(const QString& nombre, const QString& carpetaModulos, QString& error) {
  const QString archivo = win::SharedObjectName(nombre);
  if (!QFileInfo(carpetaModulos + u'/' + archivo).isFile()) {
    error = QStringLiteral("No se encontró el módulo %1 en %2.").arg(archivo, carpetaModulos);
    return false;
  }
  void* biblioteca = win::LoadLibraryIn(carpetaModulos, nombre);
  if (!biblioteca) {
    error = QStringLiteral("No fue posible cargar el módulo %1: %2")
                .arg(archivo, win::LastLibraryError());
    return false;
  }
  QString faltantes;
  cargar_ = Funcion<ZOpLoadDllWFn>(biblioteca, "ZOpLoadDllW", faltantes);
  descargar_ = Funcion<ZOpUnLoadDllFn>(biblioteca, "ZOpUnLoadDll", faltantes);
  cambiarTamanoW_ = Funcion<CambiarTamanoWFn>(biblioteca, "CambiarTamanoW", faltantes);
  // A module without linked programs still opens.
  lanzador_ = reinterpret_cast<ZOpSetProgramLauncherFn>(
      win::GetProcAddress(biblioteca, "ZOpSetProgramLauncher"));
  // Optional too: its absence is not added to faltantes and only makes InstalarAvisoIngreso return
  // false.
  avisoIngreso_ = reinterpret_cast<ZOpSetLoginRefusedHandlerFn>(
      win::GetProcAddress(biblioteca, "ZOpSetLoginRefusedHandler"));
  if (!faltantes.isEmpty()) {
    error = QStringLiteral("El módulo %1 no tiene las funciones %2.").arg(archivo, faltantes);
    // cargar_ may have been found while another function was missing; clearing it makes a later
    // Cargar return 0.
    cargar_ = nullptr;
    return false;
  }
  return true;
}

ZOpWindowHandle TModuloCargado::Cargar(const QStringList& argumentos) {
  // The call below indexes exactly eight texts, so another size is refused before the module is
  // marked as loaded.
  if (!cargar_ || argumentos.size() != 8) return 0;
  std::vector<const char16_t*> textos;
  for (const QString& texto : argumentos) textos.push_back(win::Utf16(texto));
  // Set whatever handle comes back, so Descargar still calls ZOpUnLoadDll after a load that
  // answered 0.
  cargado_ = true;
  return cargar_(0, textos[0], textos[1], textos[2], textos[3], textos[4], textos[5], textos[6],
                 textos[7]);
}

void TModuloCargado::Redimensionar(int alto, int ancho) {
  if (cargado_) ReenviarTamano(cambiarTamanoW_, alto, ancho);
}

void TModuloCargado::Descargar() {
  if (!cargado_) return;
  // Cleared before the call, so a nested Descargar stops at the test above.
  cargado_ = false;
  descargar_();
}

void TModuloCargado::InstalarLanzador(ZOpProgramLauncher lanzador, void* contexto) {
  if (lanzador_) lanzador_(lanzador, contexto);
}

bool TModuloCargado::InstalarAvisoIngreso(ZOpLoginRefused aviso, void* contexto) {
  if (!avisoIngreso_) return false;
  avisoIngreso_(aviso, contexto);
  return true;
}

bool EscribirTraspaso(const QString& carpetaModulos) {
  void* biblioteca = win::LoadLibraryIn(carpetaModulos, QStringLiteral("ZOpParams.dll"));
  auto* escribir = reinterpret_cast<decltype(&SetParamsW)>(
      biblioteca ? win::GetProcAddress(biblioteca, "SetParamsW") : nullptr);
  if (!escribir) return false;
  quint32 azar[4];
  QRandomGenerator::system()->fillRange(azar);
  QString valor;
  // Each 32-bit part is padded to eight hex digits, 0x1f becoming 0000001f, so the text has 32
  // characters whatever the numbers.
  for (quint32 parte : azar) valor += QString::number(parte, 16).rightJustified(8, u'0');
  escribir(win::Utf16(valor));
  return true;
}

}  // namespace host
