#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFrame>
#include <QLayout>
#include <QPointer>
#include <QWidget>

#include "host/HostWindow.h"

namespace {

// A module window as the menu sees it: a top-level widget with the termination request.
class VentanaModulo : public QWidget {
  Q_OBJECT
 signals:
  void TerminacionSolicitada();
};

TEST(VentanaMenu, EmbebeLaVentanaPorSuHandleYSeCierraCuandoElModuloLoPide) {
  host::TModuloCargado modulo;  // nothing loaded: unloading does nothing
  host::THostWindow menu(modulo);
  auto* ventana = new VentanaModulo;
  ventana->setWindowTitle("Maestro");
  ventana->resize(900, 640);
  ventana->show();
  const ZOpWindowHandle handle = ZOpWindowHandle(ventana->winId());

  EXPECT_FALSE(menu.Embeber(0));
  ASSERT_TRUE(menu.Embeber(handle));
  EXPECT_EQ(menu.VentanaModulo(), ventana);
  EXPECT_EQ(ventana->parentWidget(), menu.Marco());
  EXPECT_FALSE(ventana->isWindow());
  EXPECT_EQ(menu.Marco()->layout()->indexOf(ventana), 0);
  EXPECT_EQ(menu.windowTitle(), "Maestro");
  ventana->setWindowTitle("Maestro - Empresa 2");
  EXPECT_EQ(menu.windowTitle(), "Maestro - Empresa 2");
  EXPECT_GE(menu.width(), 902);
  EXPECT_GE(menu.height(), 658);

  menu.show();
  ASSERT_TRUE(menu.isVisible());
  emit ventana->TerminacionSolicitada();
  // The menu closes once the emission is over, not from inside it.
  QCoreApplication::processEvents();
  EXPECT_FALSE(menu.isVisible());
}

}  // namespace

#include "HostWindowTest.moc"
