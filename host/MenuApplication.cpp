#include "host/MenuApplication.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextStream>
#include <cstdio>

#include "host/HostOptions.h"
#include "host/HostWindow.h"
#include "host/LinkedPrograms.h"
#include "host/LoginDialog.h"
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
  if (desdeEntradaEstandar) {
    QTextStream entrada(stdin);
    return entrada.readLine();
  }
  const QString clave = qEnvironmentVariable("ZENTIA_PASSWORD");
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
  }

  const QString carpetaModulos = CarpetaModulos(QCoreApplication::applicationDirPath());
  TModuloCargado modulo;
  QString error;
  if (!modulo.Abrir(opciones.modulo, carpetaModulos, error)) {
    Avisar(opciones, error);
    return kSalidaModulo;
  }
  TProgramasVinculados vinculados(opciones, clave, QCoreApplication::applicationFilePath(),
                                  carpetaModulos);
  modulo.InstalarLanzador(&TProgramasVinculados::Lanzar, &vinculados);
  if (!EscribirTraspaso(carpetaModulos)) {
    Avisar(opciones, QStringLiteral("No fue posible cargar la librería de parámetros: "
                                    "ZOpParams.dll."));
    return kSalidaModulo;
  }

  THostWindow ventana(modulo);
  TAvisosDesatendidos avisos;
  if (opciones.Desatendida()) avisos.Vigilar();
  const ZOpWindowHandle handle = modulo.Cargar(ArgumentosCarga(
      opciones, clave, QCoreApplication::applicationVersion(), rtl::DateTimeToStr(rtl::Now())));
  if (!ventana.Embeber(handle)) {
    modulo.Descargar();
    Avisar(opciones, QStringLiteral("El módulo %1 no entregó su ventana.").arg(opciones.modulo));
    return kSalidaModulo;
  }
  if (!opciones.captura.isEmpty()) ventana.CapturarAlMostrar(opciones.captura);
  if (!opciones.pdf.isEmpty()) ventana.ImprimirPdfAlMostrar(opciones.pdf);
  ventana.show();
  QApplication::exec();
  modulo.Descargar();
  modulo.InstalarLanzador(nullptr, nullptr);
  return avisos.Avisos().isEmpty() ? ventana.CodigoSalida() : int(kSalidaAvisos);
}

}  // namespace host
