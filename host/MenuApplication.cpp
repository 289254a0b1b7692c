/*
 * Runs the menu from the command line to the exit code. The options and password come first, from
 * the login dialog if some are missing; then the module library is opened, loaded with those
 * values and its window embedded. Each stage that fails returns its own exit code. The module
 * object is declared before the window and the login handler that refer to it, so it is destroyed
 * after them.
 */
#include "host/MenuApplication.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextStream>
#include <cstdio>

#include "host/HostOptions.h"
#include "host/HostWindow.h"
#include "host/LinkedPrograms.h"
#include "host/LoginDialog.h"
#include "host/LoginRetry.h"
#include "host/ModuleLibrary.h"
#include "host/UnattendedBoxes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"

namespace host {

namespace {

void Avisar(const THostOptions& opciones, const QString& texto) {
  // In an unattended run nobody is there to answer a box.
  if (!opciones.Desatendida())
    QMessageBox::critical(nullptr, QStringLiteral("Zentia"), texto);
  else
    QTextStream(stderr) << texto << '\n';
}

}  // namespace

QString LeerClave(bool desdeEntradaEstandar) {
  // Only the first line is read. At the end of input the result is empty, which later counts as a
  // missing password.
  if (desdeEntradaEstandar) {
    QTextStream entrada(stdin);
    return entrada.readLine();
  }
  const QString clave = qEnvironmentVariable("ZENTIA_PASSWORD");
  // Removed once read, so that processes started from here do not inherit the password.
  qunsetenv("ZENTIA_PASSWORD");
  return clave;
}

int EjecutarMenu(const QStringList& argumentos) {
  const TLecturaOpciones lectura = LeerOpciones(argumentos);
  if (lectura.ayuda) {
    QTextStream(stdout) << TextoAyuda();
    return kSalidaNormal;
  }
  if (!lectura.opciones) {
    QTextStream(stderr) << lectura.error << '\n';
    return kSalidaArgumentos;
  }
  THostOptions opciones = *lectura.opciones;
  QString clave = LeerClave(opciones.claveStdin);
  // Only a user who typed the password can be asked again when the server refuses it.
  bool claveDelDialogo = false;
  // One missing value brings up the whole dialog, filled in with those already given except the
  // password.
  if (FaltanDatosIngreso(opciones, clave)) {
    // An unattended run has nobody to answer the login dialog.
    if (opciones.Desatendida()) {
      Avisar(opciones, QStringLiteral("Faltan el usuario, la clave, la empresa o el tipo de "
                                      "usuario para ingresar."));
      return kSalidaArgumentos;
    }
    TLoginDialog ingreso(opciones);
    if (ingreso.exec() != QDialog::Accepted) return kSalidaCancelada;
    opciones = ingreso.Opciones(opciones);
    clave = ingreso.Clave();
    claveDelDialogo = true;
  }

  const QString carpetaModulos = CarpetaModulos(QCoreApplication::applicationDirPath());
  TModuloCargado modulo;
  QString error;
  if (!modulo.Abrir(opciones.modulo, carpetaModulos, error)) {
    Avisar(opciones, error);
    return kSalidaModulo;
  }
  // Must come before the first load; the load function below repeats it for later ones.
  if (!EscribirTraspaso(carpetaModulos)) {
    Avisar(opciones, QStringLiteral("No fue posible cargar la librería de parámetros: "
                                    "ZOpParams.dll."));
    return kSalidaModulo;
  }

  THostWindow ventana(modulo);
  TAvisosDesatendidos avisos;
  if (opciones.Desatendida()) avisos.Vigilar();
  TDatosIngreso datos{opciones, clave};
  TPreguntarIngreso preguntar;
  // Without the dialog `preguntar` stays empty, and the first refusal ends the run.
  if (claveDelDialogo) {
    preguntar = [](const TDatosIngreso& anterior,
                   const QString& mensaje) -> std::optional<TDatosIngreso> {
      TLoginDialog otra(anterior.opciones);
      otra.SetMensaje(mensaje);
      if (otra.exec() != QDialog::Accepted) return std::nullopt;
      return TDatosIngreso{otra.Opciones(anterior.opciones), otra.Clave()};
    };
  }
  TIngresoModulo ingreso(modulo);
  bool primera = true;
  const TCargaModulo carga = ingreso.Cargar(
      datos,
      [&](const TDatosIngreso& d) {
        // A new one-time value for every load after the first.
        if (!primera) EscribirTraspaso(carpetaModulos);
        // Set before the load, so a refused first load also counts.
        primera = false;
        return modulo.Cargar(ArgumentosCarga(d.opciones, d.clave,
                                             QCoreApplication::applicationVersion(),
                                             rtl::DateTimeToStr(rtl::Now())));
      },
      preguntar);
  if (carga.cancelado) return kSalidaCancelada;
  if (!carga.rechazo.isEmpty()) {
    // A cancelled login has returned above, so a refusal with `preguntar` set means that the tries
    // ran out.
    const QString texto =
        preguntar ? MensajeIntentosAgotados(carga.rechazo) : carga.rechazo;
    // Said on standard error too: a run started by a program has its error output read.
    QTextStream(stderr) << texto << '\n';
    if (!opciones.Desatendida()) QMessageBox::critical(nullptr, QStringLiteral("Zentia"), texto);
    return kSalidaIngreso;
  }
  // Cargar leaves in `datos` the login that was accepted, which may differ from the first one
  // given.
  opciones = datos.opciones;
  clave = datos.clave;
  const ZOpWindowHandle handle = carga.handle;
  // Linked programs open with the login that was accepted.
  TProgramasVinculados vinculados(opciones, clave, QCoreApplication::applicationFilePath(),
                                  carpetaModulos);
  modulo.InstalarLanzador(&TProgramasVinculados::Lanzar, &vinculados);
  // A handle of 0 also ends here, as Embeber finds no widget for it.
  if (!ventana.Embeber(handle)) {
    modulo.Descargar();
    Avisar(opciones, QStringLiteral("El módulo %1 no entregó su ventana.").arg(opciones.modulo));
    return kSalidaModulo;
  }
  // The capture and the PDF only set timers here; they run once exec() handles events. Until they
  // finish the exit code is 2, so a window closed early counts as a failure.
  if (!opciones.captura.isEmpty()) ventana.CapturarAlMostrar(opciones.captura);
  if (!opciones.pdf.isEmpty()) ventana.ImprimirPdfAlMostrar(opciones.pdf);
  ventana.show();
  QApplication::exec();
  // The window normally unloads the module when it closes, but Capturar can end the loop with the
  // window still open.
  modulo.Descargar();
  // The launcher points at `vinculados`, which is destroyed on return.
  modulo.InstalarLanzador(nullptr, nullptr);
  // A recorded notice outweighs the window's own exit code, even when the file was written.
  return avisos.Avisos().isEmpty() ? ventana.CodigoSalida() : int(kSalidaAvisos);
}

}  // namespace host
