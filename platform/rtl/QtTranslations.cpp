#include "platform/rtl/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace rtl {

namespace {

// Found by name, so that every copy of this library in the process (the menu's, a module's)
// sees one installation.
constexpr const char* kNombreTraductor = "zentia-traduccion-qt";

}  // namespace

bool CargarTraduccionesQt(const QString& carpeta) {
  QCoreApplication* aplicacion = QCoreApplication::instance();
  if (!aplicacion) return false;
  if (aplicacion->findChild<QTranslator*>(QString::fromLatin1(kNombreTraductor),
                                          Qt::FindDirectChildrenOnly))
    return true;
  auto* traductor = new QTranslator(aplicacion);
  traductor->setObjectName(QString::fromLatin1(kNombreTraductor));
  const QString origen =
      carpeta.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : carpeta;
  if (!traductor->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                       origen)) {
    delete traductor;
    // The program goes on in English dialogs; whoever looks after the machine learns why.
    qWarning("Los diálogos de Qt quedan en inglés: falta la traducción qtbase_es en %s "
             "(paquete qt6-translations-l10n).",
             qUtf8Printable(QDir::toNativeSeparators(origen)));
    return false;
  }
  QCoreApplication::installTranslator(traductor);
  return true;
}

}  // namespace rtl
