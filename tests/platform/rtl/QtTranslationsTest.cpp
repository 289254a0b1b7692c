// Qt's Spanish translations on a machine without them: the program goes on in English and
// says which folder and package are missing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QTranslator>

#include "platform/rtl/QtTranslations.h"

namespace {

QStringList* gAvisos = nullptr;

void Guardar(QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
  if (gAvisos && tipo == QtWarningMsg) gAvisos->append(texto);
}

TEST(QtTranslations, MissingFilesAreToldAndNothingIsInstalled) {
  QTemporaryDir vacia;
  ASSERT_TRUE(vacia.isValid());
  QStringList avisos;
  gAvisos = &avisos;
  const QtMessageHandler anterior = qInstallMessageHandler(Guardar);
  const bool cargada = rtl::CargarTraduccionesQt(vacia.path());
  qInstallMessageHandler(anterior);
  gAvisos = nullptr;
  EXPECT_FALSE(cargada);
  ASSERT_EQ(avisos.size(), 1);
  EXPECT_TRUE(avisos[0].contains(vacia.path())) << avisos[0].toStdString();
  EXPECT_TRUE(avisos[0].contains("qt6-translations-l10n")) << avisos[0].toStdString();
  EXPECT_TRUE(QCoreApplication::instance()->findChildren<QTranslator*>().isEmpty());
}

}  // namespace
