// zentia-menu: the suite's menu for one module.
#include <QApplication>

#include "host/HostOptions.h"
#include "host/MenuApplication.h"
#include "platform/rtl/QtTranslations.h"

int main(int argc, char** argv) {
  // Help, a picture of the window or a printed list needs no display: unless a platform was
  // chosen, it is drawn offscreen. The command line is read by the menu's own reader before
  // the application exists, so that every form of an option (--screenshot FILE,
  // --screenshot=FILE) counts; the menu reads it again from the application's arguments,
  // where Qt's own options are no longer there.
  QStringList argumentos;
  for (int i = 0; i < argc; ++i) argumentos << QString::fromLocal8Bit(argv[i]);
  if (host::SinPantalla(host::LeerOpciones(argumentos)) &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zentia-menu"));
  QApplication::setApplicationVersion(QStringLiteral(ZENTIA_HOST_VERSION));
  rtl::CargarTraduccionesQt();
  return host::EjecutarMenu(QApplication::arguments());
}
