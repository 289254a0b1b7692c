#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include "tests/support/TempHome.h"

namespace {

constexpr const char* kClaveDemo = "clave-del-menu";

// The real menu program over the embedded demo database of a temporary ZENTIA_HOME.
class ProgramaMenu : public ::testing::Test {
 protected:
  struct TResultado {
    int codigo = -1;
    QByteArray salida, errores;
  };
  TResultado Ejecutar(const QStringList& argumentos, const QByteArray& entrada = {},
                      bool claveEnEntorno = true) {
    return EjecutarConClave(argumentos, claveEnEntorno ? kClaveDemo : nullptr, entrada);
  }
  // The same with `clave` in ZENTIA_PASSWORD (null: none there).
  TResultado EjecutarConClave(const QStringList& argumentos, const char* clave,
                              const QByteArray& entrada = {}) {
    QProcess menu;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    if (sinPantalla_) {
      // No display and no platform chosen: the menu must choose one itself.
      for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) entorno.remove(v);
    } else {
      entorno.insert("QT_QPA_PLATFORM", "offscreen");
    }
    entorno.insert("ZENTIA_HOME", home_.path());
    entorno.insert("XDG_CONFIG_HOME", home_.configPath());
    entorno.insert("ZENTIA_DEMO_DATA", "1");
    entorno.insert("ZENTIA_DEMO_PASSWORD", kClaveDemo);
    if (clave)
      entorno.insert("ZENTIA_PASSWORD", clave);
    else
      entorno.remove("ZENTIA_PASSWORD");
    menu.setProcessEnvironment(entorno);
    menu.start(ZENTIA_MENU_PATH, argumentos);
    EXPECT_TRUE(menu.waitForStarted());
    menu.write(entrada);
    menu.closeWriteChannel();
    EXPECT_TRUE(menu.waitForFinished(120000));
    return {menu.exitStatus() == QProcess::NormalExit ? menu.exitCode() : -1,
            menu.readAllStandardOutput(), menu.readAllStandardError()};
  }
  QString Captura() const { return home_.file("menu.png"); }
  QStringList Sesion() const {
    return {"--usuario", "JPEREZ", "--empresa", "1", "--tipo", "D", "--screenshot", Captura()};
  }

  testsupport::TempHome home_;
  bool sinPantalla_ = false;  // run as on a computer without a display
};

// The picture shows a window with content, not an empty frame.
void EsperarVentanaDibujada(const QString& archivo) {
  const QImage imagen(archivo);
  ASSERT_FALSE(imagen.isNull()) << archivo.toStdString();
  EXPECT_GE(imagen.width(), 800);
  EXPECT_GE(imagen.height(), 600);
  QSet<QRgb> colores;
  for (int y = 0; y < imagen.height(); y += 7)
    for (int x = 0; x < imagen.width(); x += 7) colores.insert(imagen.pixel(x, y));
  EXPECT_GT(colores.size(), 8);
}

// The grid's rows alternate white and the information background: a share of the picture in
// that colour tells that the company's rows were queried before the picture was taken.
double ParteConFilas(const QString& archivo) {
  const QImage imagen(archivo);
  const QRgb fondo = QApplication::palette().color(QPalette::ToolTipBase).rgb();
  int filas = 0, total = 0;
  for (int y = 0; y < imagen.height(); y += 3)
    for (int x = 0; x < imagen.width(); x += 3, ++total) filas += imagen.pixel(x, y) == fondo;
  return total ? double(filas) / total : 0.0;
}

TEST_F(ProgramaMenu, AbreElModuloConLaClaveDelEntornoYGuardaLaCaptura) {
  const TResultado r = Ejecutar(Sesion());
  ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
  EsperarVentanaDibujada(Captura());
  EXPECT_GT(ParteConFilas(Captura()), 0.1) << "the company's rows are in the picture";
  EXPECT_FALSE(r.errores.contains(kClaveDemo));
  EXPECT_FALSE(r.salida.contains(kClaveDemo));
}

// Without a display a run that shows nothing draws offscreen, whatever the form of its
// option: the picture is taken, help is printed.
TEST_F(ProgramaMenu, SinPantallaDibujaFueraDeElla) {
  sinPantalla_ = true;
  const QStringList sesion = Sesion().mid(0, 6);
  for (const QStringList& captura :
       {QStringList{"--screenshot", Captura()}, QStringList{"--screenshot=" + Captura()}}) {
    QFile::remove(Captura());
    const TResultado r = Ejecutar(sesion + captura);
    ASSERT_EQ(r.codigo, 0) << captura.join(' ').toStdString() << ": " << r.errores.toStdString();
    EsperarVentanaDibujada(Captura());
  }
  const TResultado ayuda = Ejecutar({"--help"});
  EXPECT_EQ(ayuda.codigo, 0) << ayuda.errores.toStdString();
  EXPECT_TRUE(ayuda.salida.contains("--screenshot ARCHIVO"));
}

TEST_F(ProgramaMenu, LeeLaClaveDeLaEntradaEstandar) {
  const TResultado r = Ejecutar(Sesion() << "--clave-stdin", QByteArray(kClaveDemo) + "\n", false);
  ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
  EsperarVentanaDibujada(Captura());
}

TEST_F(ProgramaMenu, RechazaLoQueNoPuedeUsarSinAbrirNada) {
  const struct {
    const char* caso;
    QStringList argumentos;
    int codigo;
    const char* mensaje;
  } casos[] = {
      {"clave en la línea", {"--usuario", "JPEREZ", "--clave", "secreta"}, 2, "no se acepta"},
      {"módulo ausente",
       {"--modulo", "NoExiste", "--usuario", "JPEREZ", "--empresa", "1", "--tipo", "D",
        "--screenshot", "x.png"},
       3,
       "No se encontró el módulo libNoExiste.so"},
  };
  for (const auto& c : casos) {
    const TResultado r = Ejecutar(c.argumentos);
    EXPECT_EQ(r.codigo, c.codigo) << c.caso;
    EXPECT_TRUE(QString::fromUtf8(r.errores).contains(QString::fromUtf8(c.mensaje)))
        << c.caso << ": " << r.errores.toStdString();
    EXPECT_FALSE(r.errores.contains("secreta")) << c.caso;
  }
  EXPECT_FALSE(QFile::exists(Captura()));
}

// Nobody answers boxes in a run with --screenshot: each is written to standard error and
// closed, and the run ends with exit code 4 instead of waiting.
TEST_F(ProgramaMenu, SinUsuarioQueResponda) {
  const struct {
    const char* caso;
    const char* usuario;
    const char* clave;
    const char* mensaje;
    bool captura;  // the window stays and is captured
  } casos[] = {
      // The blocked user's access check closes the menu before anything is captured.
      {"usuario bloqueado", "CRUIZ", kClaveDemo, "Zentia", false},
  };
  for (const auto& c : casos) {
    QFile::remove(Captura());
    QStringList argumentos = Sesion();
    argumentos[1] = c.usuario;
    const TResultado r = Ejecutar(argumentos << "--clave-stdin", QByteArray(c.clave) + "\n", false);
    EXPECT_EQ(r.codigo, 4) << c.caso << ": " << r.errores.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.errores).contains(QString::fromUtf8(c.mensaje)))
        << c.caso << ": " << r.errores.toStdString();
    EXPECT_FALSE(r.errores.contains(c.clave)) << c.caso;
    EXPECT_EQ(QFile::exists(Captura()), c.captura) << c.caso;
  }
}

// A wrong password from standard input or the environment cannot be asked again: the run
// ends with the server's message and exit code 5, and no window is ever shown.
TEST_F(ProgramaMenu, ClaveErradaSinDialogoTerminaConElMensaje) {
  for (const bool entradaEstandar : {true, false}) {
    QFile::remove(Captura());
    QStringList argumentos = Sesion();
    if (entradaEstandar) argumentos << "--clave-stdin";
    const TResultado r = entradaEstandar ? Ejecutar(argumentos, "otra-clave\n", false)
                                         : EjecutarConClave(argumentos, "otra-clave");
    EXPECT_EQ(r.codigo, 5) << entradaEstandar << ": " << r.errores.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.errores).contains(
        "Error al iniciar sesión: Usuario o contraseña incorrectos."))
        << r.errores.toStdString();
    EXPECT_FALSE(r.errores.contains("otra-clave"));
    EXPECT_FALSE(QFile::exists(Captura())) << "no half-built window is captured";
  }
}

// Without a password an unattended run cannot ask for one: it says what is missing and ends
// instead of waiting on the login dialog.
TEST_F(ProgramaMenu, SinClaveNoEsperaElDialogoDeIngreso) {
  QFile::remove(Captura());
  const TResultado r = Ejecutar(Sesion(), {}, false);
  EXPECT_EQ(r.codigo, 2) << r.errores.toStdString();
  EXPECT_TRUE(r.errores.contains("Faltan el usuario, la clave")) << r.errores.toStdString();
  EXPECT_FALSE(QFile::exists(Captura()));
}

}  // namespace

namespace {

QString Herramienta(const QString& programa, const QStringList& argumentos) {
  QProcess p;
  p.start(programa, argumentos);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// --pdf prints the company's whole list without a display, as "Imprimir" would, and exits.
TEST_F(ProgramaMenu, ImprimeElListadoDeLaEmpresaEnUnPdf) {
  const QString pdf = home_.file("listado.pdf");
  const TResultado r =
      Ejecutar({"--usuario", "JPEREZ", "--empresa", "1", "--tipo", "D", "--pdf", pdf});
  ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
  const QString texto = Herramienta(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  EXPECT_TRUE(texto.contains(u"Nómina - Descuentos Adicionales de Cuotas"));
  EXPECT_TRUE(texto.contains(u"Número de Registros de Detalle:"));
  EXPECT_TRUE(texto.contains(u"Página: 2")) << "every row of the company, over several pages";

  // A target that cannot be written is said and the exit code tells it.
  const TResultado mal = Ejecutar({"--usuario", "JPEREZ", "--empresa", "1", "--tipo", "D",
                                   "--pdf", home_.file("no/existe/listado.pdf")});
  EXPECT_EQ(mal.codigo, 2);
  EXPECT_TRUE(QString::fromUtf8(mal.errores).contains(u"No fue posible escribir el archivo PDF"))
      << mal.errores.toStdString();
}

}  // namespace
