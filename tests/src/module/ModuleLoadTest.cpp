#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QWidget>

#include "platform/win/Bstr.h"
#include "platform/win/HostString.h"
#include "siblings/ZOpParams/ZOpParams.h"
#include "src/module/Exports.h"
#include "tests/support/RealMessageBoxes.h"
#include "tests/support/TempHome.h"

namespace {

constexpr const char16_t* kClave = u"clave-del-modulo";

// The module as the host uses it: the real libRIrAziri.so under this QApplication, over
// the embedded demo database of a temporary ZENTIA_HOME.
class ModuloCargado : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new testsupport::TempHome;
    qputenv("ZENTIA_DEMO_DATA", "1");
    qputenv("ZENTIA_DEMO_PASSWORD", QString::fromUtf16(kClave).toUtf8());
    modulo_ = dlopen(ZENTIA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(modulo_, nullptr) << dlerror();
    const QString params = QFileInfo(ZENTIA_MODULE_PATH).dir().filePath("libZOpParams.so");
    parametros_ = dlopen(QFile::encodeName(params).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(parametros_, nullptr) << dlerror();
  }
  static void TearDownTestSuite() {
    qunsetenv("ZENTIA_DEMO_DATA");
    qunsetenv("ZENTIA_DEMO_PASSWORD");
    delete home_;
  }
  void TearDown() override { Simbolo<ZOpUnLoadDllFn>("ZOpUnLoadDll")(); }

  template <typename F>
  static F Simbolo(const char* nombre) {
    auto f = reinterpret_cast<F>(dlsym(modulo_, nombre));
    EXPECT_NE(f, nullptr) << nombre;
    return f;
  }
  // The menu's one-time value, as the menu writes it before it loads a module.
  static void Traspaso() {
    reinterpret_cast<decltype(&SetParamsW)>(dlsym(parametros_, "SetParamsW"))(u"traspaso");
  }
  static ZOpWindowHandle CargarW(const char16_t* usuario, const char16_t* clave,
                                 const char16_t* empresaTipo) {
    Traspaso();
    return Simbolo<ZOpLoadDllWFn>("ZOpLoadDllW")(0, u"DCOM", u"", u"", usuario, clave, empresaTipo,
                                                 u"", u"1.0.0;22/12/2026 10:00:00");
  }

  static inline testsupport::TempHome* home_ = nullptr;
  static inline void* modulo_ = nullptr;
  static inline void* parametros_ = nullptr;
};

TEST_F(ModuloCargado, AntesDeCargarDescargarYRedimensionarNoHacenNada) {
  Simbolo<ZOpUnLoadDllFn>("ZOpUnLoadDll")();
  Simbolo<CambiarTamanoFn>("CambiarTamano")(600, 800);
  Simbolo<CambiarAlturaFn>("CambiarAltura")(600);
  const win::HostString alto("600"), ancho("800");
  Simbolo<CambiarTamanoWFn>("CambiarTamanoW")(alto.data(), ancho.data());
  Simbolo<ZOpUnLoadDllFn>("ZOpUnLoadDll")();
}

TEST_F(ModuloCargado, CargaMuestraLaVentanaConSuGrillaVaciaYSeRedimensiona) {
  QStringList mensajes;
  ZOpWindowHandle handle = 0;
  mensajes = testsupport::AnswerMessageBoxes([&] { handle = CargarW(u"JPEREZ", kClave, u"1D"); });
  EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
  ASSERT_NE(handle, 0u);
  QPointer<QWidget> ventana = QWidget::find(WId(handle));
  ASSERT_TRUE(ventana);
  EXPECT_TRUE(ventana->isVisible());
  EXPECT_TRUE(ventana->isWindow());
  EXPECT_EQ(ventana->objectName(), "frmZaRadid");
  EXPECT_TRUE(ventana->windowTitle().endsWith("Maestro Descuentos Adicionales de Cuotas"));
  // Logged in: the status panel names the user.
  auto* usuario = ventana->findChild<QLabel*>("pnlUsuario");
  ASSERT_NE(usuario, nullptr);
  EXPECT_TRUE(usuario->text().endsWith(":JPEREZ")) << usuario->text().toStdString();
  auto* grilla = ventana->findChild<QTableView*>("DBGFrm");
  ASSERT_NE(grilla, nullptr);
  ASSERT_NE(grilla->model(), nullptr);
  EXPECT_EQ(grilla->model()->rowCount(), 0);

  // Loading again while loaded hands back the same window.
  EXPECT_EQ(CargarW(u"JPEREZ", kClave, u"1D"), handle);

  const struct {
    const char* caso;
    std::function<void()> llamada;
    int altoMaximo, anchoMaximo;
  } casos[] = {
      {"CambiarTamano", [] { Simbolo<CambiarTamanoFn>("CambiarTamano")(600, 800); }, 582, 798},
      {"CambiarAltura", [] { Simbolo<CambiarAlturaFn>("CambiarAltura")(500); }, 482, 798},
      {"CambiarTamanoW",
       [] {
         const win::HostString alto("700"), ancho(" 900 ");
         Simbolo<CambiarTamanoWFn>("CambiarTamanoW")(alto.data(), ancho.data());
       },
       682, 898},
      {"CambiarTamanoW sin número",
       [] {
         const win::HostString alto("7x0"), ancho("900");
         Simbolo<CambiarTamanoWFn>("CambiarTamanoW")(alto.data(), ancho.data());
       },
       682, 898},
      {"CambiarTamanoW nulo", [] { Simbolo<CambiarTamanoWFn>("CambiarTamanoW")(nullptr, nullptr); },
       682, 898},
  };
  for (const auto& c : casos) {
    c.llamada();
    EXPECT_EQ(ventana->maximumHeight(), c.altoMaximo) << c.caso;
    EXPECT_EQ(ventana->maximumWidth(), c.anchoMaximo) << c.caso;
  }

  // The lookup window lives with the module, hidden until a lookup runs.
  QPointer<QWidget> captura;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "Captura") captura = w;
  ASSERT_TRUE(captura);
  EXPECT_FALSE(captura->isVisible());

  Simbolo<ZOpUnLoadDllFn>("ZOpUnLoadDll")();
  EXPECT_FALSE(ventana);
  EXPECT_FALSE(captura);
  Simbolo<ZOpUnLoadDllFn>("ZOpUnLoadDll")();
  Simbolo<CambiarTamanoFn>("CambiarTamano")(600, 800);
}

TEST_F(ModuloCargado, LosDialogosDeQtHablanEspanol) {
  ZOpWindowHandle handle = 0;
  testsupport::AnswerMessageBoxes([&] { handle = CargarW(u"JPEREZ", kClave, u"1D"); });
  QWidget* ventana = QWidget::find(WId(handle));
  ASSERT_NE(ventana, nullptr);
  auto* colorFoco = ventana->findChild<QAction*>("ColorFoco1");
  ASSERT_NE(colorFoco, nullptr);
  // The grid's colour command opens Qt's own colour chooser; its buttons are read and it is
  // cancelled.
  QStringList botones;
  QString titulo;
  QTimer vigia;
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* dialogo = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    if (!dialogo) return;
    titulo = dialogo->windowTitle();
    for (QAbstractButton* b : dialogo->findChild<QDialogButtonBox*>()->buttons())
      botones << b->text().remove(u'&');
    dialogo->reject();
  });
  vigia.start(10);
  colorFoco->trigger();
  vigia.stop();
  botones.sort();
  EXPECT_EQ(botones, (QStringList{"Aceptar", "Cancelar"}));
  EXPECT_EQ(titulo, QStringLiteral("Selecciona color"));
}

TEST_F(ModuloCargado, CargaConBstrDaLaMismaVentana) {
  const QStringList textos{
      "DCOM", "", "", "JPEREZ", QString::fromUtf16(kClave), "1D", "", "1.0.0;22/12/2026 10:00:00"};
  std::vector<win::BSTR> bstr;
  for (const QString& t : textos) bstr.push_back(win::QStringToBstr(t));
  Traspaso();
  ZOpWindowHandle handle = 0;
  const QStringList mensajes = testsupport::AnswerMessageBoxes([&] {
    handle = Simbolo<ZOpLoadDllFn>("ZOpLoadDll")(12345, bstr[0], bstr[1], bstr[2], bstr[3], bstr[4],
                                                 bstr[5], bstr[6], bstr[7]);
  });
  for (win::BSTR b : bstr) win::SysFreeString(b);
  EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
  QWidget* ventana = QWidget::find(WId(handle));
  ASSERT_NE(ventana, nullptr);
  EXPECT_EQ(ventana->objectName(), "frmZaRadid");
  EXPECT_NE(ventana->findChild<QTableView*>("DBGFrm"), nullptr);
}

// A start-up that fails is shown to the user by the window, and the host still gets the
// window's handle: it has no other channel.
TEST_F(ModuloCargado, UnInicioFallidoSeMuestraYElHostRecibeLaVentana) {
  const struct {
    const char* caso;
    const char16_t* clave;
    const char16_t* empresaTipo;
    const char* mensaje;
  } casos[] = {
      {"clave errada", u"otra-clave", u"1D", "Error al iniciar sesión: "},
      {"sin letra de tipo", kClave, u"1", "Tipo de Usuario Invalido"},
  };
  for (const auto& c : casos) {
    ZOpWindowHandle handle = 0;
    const QStringList mensajes = testsupport::AnswerMessageBoxes(
        [&] { handle = CargarW(u"JPEREZ", c.clave, c.empresaTipo); });
    ASSERT_EQ(mensajes.size(), 1) << c.caso;
    EXPECT_TRUE(mensajes[0].contains(QString::fromUtf8(c.mensaje))) << mensajes[0].toStdString();
    EXPECT_NE(QWidget::find(WId(handle)), nullptr) << c.caso;
    Simbolo<ZOpUnLoadDllFn>("ZOpUnLoadDll")();
  }
}

// With the host's handler installed a refused login is handed over, not shown: the window
// hides itself and the host unloads it.
TEST_F(ModuloCargado, UnIngresoRechazadoVaAlHostSinMostrarseSiElHostLoPide) {
  QStringList rechazos;
  const auto instalar = Simbolo<ZOpSetLoginRefusedHandlerFn>("ZOpSetLoginRefusedHandler");
  instalar(
      [](void* contexto, const char16_t* mensaje) {
        *static_cast<QStringList*>(contexto) << QString::fromUtf16(mensaje);
      },
      &rechazos);
  ZOpWindowHandle handle = 0;
  const QStringList mensajes = testsupport::AnswerMessageBoxes(
      [&] { handle = CargarW(u"JPEREZ", u"otra-clave", u"1D"); });
  instalar(nullptr, nullptr);
  EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
  EXPECT_EQ(rechazos,
            QStringList{"Error al iniciar sesión: Usuario o contraseña incorrectos."});
  QWidget* ventana = QWidget::find(WId(handle));
  ASSERT_NE(ventana, nullptr);
  EXPECT_FALSE(ventana->isVisible()) << "no half-built window is left on screen";
  Simbolo<ZOpUnLoadDllFn>("ZOpUnLoadDll")();
  EXPECT_EQ(QWidget::find(WId(handle)), nullptr);
}

// The unload settles a row being typed: while the user keeps the window, nothing is freed and
// the host still finds it by its handle.
TEST_F(ModuloCargado, DescargarConUnaFilaTecleadaPreguntaYRespetaLaRespuesta) {
  ZOpWindowHandle handle = 0;
  testsupport::AnswerMessageBoxes([&] { handle = CargarW(u"JPEREZ", kClave, u"1D"); });
  QPointer<QWidget> ventana = QWidget::find(WId(handle));
  ASSERT_TRUE(ventana);
  QMetaObject::invokeMethod(ventana, "ConsultarEmpresa", Qt::DirectConnection);
  ventana->findChild<QToolButton*>("SpeedButton1")->click();  // the form view
  auto* cuotas = ventana->findChild<QLineEdit*>("DBEdtNroCuot");
  ASSERT_NE(cuotas, nullptr);
  cuotas->setFocus();
  cuotas->selectAll();
  QTest::keyClicks(cuotas, "55");
  const auto descargar = Simbolo<ZOpUnLoadDllFn>("ZOpUnLoadDll");
  EXPECT_EQ(testsupport::AnswerMessageBoxes(descargar, QMessageBox::Cancel),
            QStringList{"¿Desea guardar los cambios del registro?"});
  EXPECT_TRUE(ventana) << "kept: the module stays loaded with its window";
  EXPECT_EQ(QWidget::find(WId(handle)), ventana.data());
  EXPECT_EQ(testsupport::AnswerMessageBoxes(descargar, QMessageBox::No),
            QStringList{"¿Desea guardar los cambios del registro?"});
  EXPECT_FALSE(ventana);
}

// The access check of a blocked user asks for termination while the load call runs, before
// the host can connect to the window; the host still hears it once its event loop runs.
TEST_F(ModuloCargado, UnUsuarioBloqueadoPideTerminarCuandoElHostYaEscucha) {
  ZOpWindowHandle handle = 0;
  const QStringList mensajes =
      testsupport::AnswerMessageBoxes([&] { handle = CargarW(u"CRUIZ", kClave, u"1C"); });
  ASSERT_EQ(mensajes.size(), 1);
  EXPECT_TRUE(mensajes[0].startsWith("Zentia\r")) << mensajes[0].toStdString();
  QWidget* ventana = QWidget::find(WId(handle));
  ASSERT_NE(ventana, nullptr);
  // Listened to by name, as the host does: it has no header of the window.
  QSignalSpy pedidos(ventana, SIGNAL(TerminacionSolicitada()));
  ASSERT_TRUE(pedidos.isValid());
  QCoreApplication::processEvents();
  EXPECT_EQ(pedidos.count(), 1);
}

QList<QWidget*> FormasMaestro() {
  QList<QWidget*> formas;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "frmFormaMaestro") formas << w;
  return formas;
}

TEST_F(ModuloCargado, PFormCreateDejaUnaFormaGenericaOcultaDelHostSinCargarNada) {
  const QList<QWidget*> antes = FormasMaestro();
  QPointer<QWidget> forma;
  {
    QWidget host;
    Simbolo<PFormCreateFn>("PFormCreate")(ZOpWindowHandle(host.winId()));
    const QList<QWidget*> despues = FormasMaestro();
    ASSERT_EQ(despues.size(), antes.size() + 1);
    for (QWidget* w : despues)
      if (!antes.contains(w)) forma = w;
    ASSERT_TRUE(forma);
    EXPECT_FALSE(forma->isVisible());
    // A window of its own that belongs to the host's window.
    EXPECT_TRUE(forma->isWindow());
    EXPECT_EQ(forma->parentWidget(), &host);
    // The resize calls still act on nothing: no module window was loaded.
    Simbolo<CambiarTamanoFn>("CambiarTamano")(600, 800);
    EXPECT_NE(forma->maximumHeight(), 582);
  }
  // Freed with its owner; the module does not free it again.
  EXPECT_FALSE(forma);
  Simbolo<ZOpUnLoadDllFn>("ZOpUnLoadDll")();
}

// Releasing the library while the application runs leaves it loaded, its window working:
// Qt holds on to what the module registered, so unmapping it would leave Qt calling into
// nothing.
TEST_F(ModuloCargado, LiberarLaBibliotecaNoLaDescargaMientrasLaAplicacionCorre) {
  ZOpWindowHandle handle = 0;
  const QStringList mensajes =
      testsupport::AnswerMessageBoxes([&] { handle = CargarW(u"JPEREZ", kClave, u"1D"); });
  EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
  QPointer<QWidget> ventana = QWidget::find(WId(handle));
  ASSERT_TRUE(ventana);
  ASSERT_EQ(dlclose(modulo_), 0);
  modulo_ = dlopen(ZENTIA_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(modulo_, nullptr);
  ASSERT_TRUE(ventana);
  QCoreApplication::processEvents();
  Simbolo<CambiarTamanoFn>("CambiarTamano")(600, 800);
  EXPECT_EQ(ventana->maximumHeight(), 582);
}

// The host's frame frees the window it holds when it goes; the next load makes a new one.
TEST_F(ModuloCargado, UnaVentanaLiberadaConSuMarcoSeCreaDeNuevo) {
  QStringList mensajes = testsupport::AnswerMessageBoxes([] {
    QWidget marco;
    QWidget* ventana = QWidget::find(WId(CargarW(u"JPEREZ", kClave, u"1D")));
    ASSERT_NE(ventana, nullptr);
    ventana->setParent(&marco);
  });
  Simbolo<CambiarTamanoFn>("CambiarTamano")(600, 800);  // acts on nothing now
  ZOpWindowHandle handle = 0;
  mensajes += testsupport::AnswerMessageBoxes([&] { handle = CargarW(u"JPEREZ", kClave, u"1D"); });
  EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
  QWidget* nueva = QWidget::find(WId(handle));
  ASSERT_NE(nueva, nullptr);
  EXPECT_TRUE(nueva->isVisible());
  Simbolo<CambiarTamanoFn>("CambiarTamano")(600, 800);
  EXPECT_EQ(nueva->maximumHeight(), 582);
}

}  // namespace
