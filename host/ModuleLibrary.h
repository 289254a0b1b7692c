#pragma once
// A module library as the menu uses it: loaded by its name from the menu's module folder,
// reached only through its exported C functions.

#include <QString>
#include <QStringList>

#include "src/module/Exports.h"

namespace host {

// Hands a resize to the module's CambiarTamanoW: height and width written as decimal texts
// in the menu's reference-counted string layout, alive for the length of the call.
void ReenviarTamano(CambiarTamanoWFn cambiarTamanoW, int alto, int ancho);

class TModuloCargado {
 public:
  TModuloCargado() = default;
  TModuloCargado(const TModuloCargado&) = delete;
  TModuloCargado& operator=(const TModuloCargado&) = delete;

  // Loads lib<nombre>.so from `carpetaModulos` and looks its entry points up. False with
  // the reason in `error` (Spanish) when the library is not there, cannot be loaded or
  // lacks an entry point.
  bool Abrir(const QString& nombre, const QString& carpetaModulos, QString& error);

  // ZOpLoadDllW with load arguments 2 to 9 (ArgumentosCarga); the module's window handle.
  ZOpWindowHandle Cargar(const QStringList& argumentos);
  // The frame's height and width, through CambiarTamanoW. Nothing before Cargar.
  void Redimensionar(int alto, int ancho);
  // ZOpUnLoadDll, once; later calls do nothing.
  void Descargar();
  // Installs the menu's launcher of linked programs in the module.
  void InstalarLanzador(ZOpProgramLauncher lanzador, void* contexto);
  // Installs the menu's handler of a login the server refuses at the window's start-up;
  // false when the module has no such entry point (it then shows the refusal itself).
  bool InstalarAvisoIngreso(ZOpLoginRefused aviso, void* contexto);

  bool Cargado() const { return cargado_; }

 private:
  ZOpLoadDllWFn cargar_ = nullptr;
  ZOpUnLoadDllFn descargar_ = nullptr;
  CambiarTamanoWFn cambiarTamanoW_ = nullptr;
  ZOpSetProgramLauncherFn lanzador_ = nullptr;
  ZOpSetLoginRefusedHandlerFn avisoIngreso_ = nullptr;
  bool cargado_ = false;
};

// Writes a new one-time hand-over value (a random text) through the parameters library,
// so that the module knows it was started from the menu. The library is the one of the
// modules' folder, which the module loads beside itself: one copy holds the value for both.
// False when the library or its SetParamsW is missing.
bool EscribirTraspaso(const QString& carpetaModulos);

}  // namespace host
