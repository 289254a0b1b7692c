#pragma once
// The menu's run: reads the command line, logs the user in, hands the session to the
// module, embeds its window and runs until the window is closed.

#include <QString>
#include <QStringList>

namespace host {

// Exit codes of the menu.
enum TCodigoSalida {
  kSalidaNormal = 0,
  kSalidaCancelada = 1,   // the login was cancelled
  kSalidaArgumentos = 2,  // the command line cannot be used, or the screenshot not written
  kSalidaModulo = 3,      // the module could not be loaded or gave no window
  kSalidaAvisos = 4,      // unattended run (--screenshot): a message box was shown and closed
  kSalidaIngreso = 5,     // the server refused the login (after the tries the menu allows)
};

// The password from its one allowed source: standard input (one line) with
// --clave-stdin, else the environment variable ZENTIA_PASSWORD, which is removed from the
// environment once read so that no program started later inherits it. Empty when neither.
QString LeerClave(bool desdeEntradaEstandar);

// Runs the menu under the QApplication already made; answers the exit code.
int EjecutarMenu(const QStringList& argumentos);

}  // namespace host
