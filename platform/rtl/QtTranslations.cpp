#include "platform/rtl/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace rtl {

namespace {

// Found by name, so that every copy of this library in the process (the menu's, a module's)
// sees one installation.
constexpr const char* kNombreTraductor = "zentia-traduccion-qt";

}  // namespace

bool CargarTraduccionesQt() {
  QCoreApplication* aplicacion = QCoreApplication::instance();
  if (!aplicacion) return false;
  if (aplicacion->findChild<QTranslator*>(QString::fromLatin1(kNombreTraductor),
                                          Qt::FindDirectChildrenOnly))
    return true;
  auto* traductor = new QTranslator(aplicacion);
  traductor->setObjectName(QString::fromLatin1(kNombreTraductor));
  if (!traductor->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete traductor;
    return false;
  }
  QCoreApplication::installTranslator(traductor);
  return true;
}

}  // namespace rtl
