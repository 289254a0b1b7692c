// zentia-menu: the suite's menu for one module.
#include <QApplication>

#include "host/MenuApplication.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zentia-menu"));
  QApplication::setApplicationVersion(QStringLiteral(ZENTIA_HOST_VERSION));
  return host::EjecutarMenu(QApplication::arguments());
}
