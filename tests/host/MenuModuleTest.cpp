#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QPointer>

#include "host/HostOptions.h"
#include "host/HostWindow.h"
#include "host/ModuleLibrary.h"
#include "tests/support/RealMessageBoxes.h"
#include "tests/support/TempHome.h"

namespace {

// The menu's library with the real module in this process, over the embedded demo database.
TEST(MenuConModulo, EmbebeLaVentanaYLeReenviaCadaTamanoDelMarco) {
  testsupport::TempHome home;
  qputenv("ZENTIA_DEMO_DATA", "1");
  qputenv("ZENTIA_DEMO_PASSWORD", "clave-menu");

  host::TModuloCargado modulo;
  QString error;
  const QString carpeta = host::CarpetaModulos(QCoreApplication::applicationDirPath());
  ASSERT_TRUE(modulo.Abrir(host::kModuloPredeterminado, carpeta, error)) << error.toStdString();
  ASSERT_TRUE(host::EscribirTraspaso(carpeta));
  host::THostOptions opciones;
  opciones.usuario = "JPEREZ";
  opciones.empresa = "1";
  opciones.tipo = "D";
  host::THostWindow menu(modulo);
  ZOpWindowHandle handle = 0;
  const QStringList mensajes = testsupport::AnswerMessageBoxes(
      [&] { handle = modulo.Cargar(host::ArgumentosCarga(opciones, "clave-menu", "1.0.0", "")); });
  EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
  ASSERT_TRUE(menu.Embeber(handle));
  QPointer<QWidget> ventana = menu.VentanaModulo();
  EXPECT_EQ(ventana->objectName(), "frmZaRadid");

  menu.show();
  for (const QSize tamano : {QSize(1000, 700), QSize(820, 640)}) {
    menu.resize(tamano);
    QApplication::processEvents();
    EXPECT_EQ(ventana->maximumHeight(), menu.Marco()->height() - 18) << tamano.height();
    EXPECT_EQ(ventana->maximumWidth(), menu.Marco()->width() - 2) << tamano.width();
  }

  menu.close();
  EXPECT_FALSE(ventana);
  modulo.Descargar();  // a second time: nothing
  qunsetenv("ZENTIA_DEMO_DATA");
  qunsetenv("ZENTIA_DEMO_PASSWORD");
}

}  // namespace
