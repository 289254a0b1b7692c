// zentia-menu: the suite's menu for one module.
#include <QApplication>
#include <cstring>

#include "host/MenuApplication.h"
#include "platform/rtl/QtTranslations.h"

int main(int argc, char** argv) {
  // A picture of the window or a printed list needs no display: unless a platform was
  // chosen, it is drawn offscreen.
  for (int i = 1; i < argc; ++i) {
    if ((std::strcmp(argv[i], "--screenshot") == 0 || std::strcmp(argv[i], "--pdf") == 0) &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zentia-menu"));
  QApplication::setApplicationVersion(QStringLiteral(ZENTIA_HOST_VERSION));
  rtl::CargarTraduccionesQt();
  return host::EjecutarMenu(QApplication::arguments());
}
