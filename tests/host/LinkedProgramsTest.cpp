/*
 * Starts a linked program through TProgramasVinculados and checks what the child process really
 * received. The fixture creates an empty module library and a shell script in place of the menu;
 * the script writes its arguments and its standard input to two files, which Esperar polls for.
 * One test follows a successful start from the callback to those files, and the other checks that
 * bad input starts nothing.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "host/LinkedPrograms.h"

namespace {

// A stand-in for the menu program that records its arguments and what it reads from its
// standard input.
class ProgramasVinculados : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QFile modulo(dir_.filePath("lib/libRIrAziri.so"));
    // The folder must exist before the file is opened; the line above only names it.
    QDir().mkpath(dir_.filePath("lib"));
    ASSERT_TRUE(modulo.open(QIODevice::WriteOnly));
    QFile script(Programa());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // "$0" is the path the script was started with, so both records land beside Programa().
    // Arguments go one per line, and cat copies the input until the pipe is closed.
    script.write(
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
        "cat > \"$0.stdin\"\n");
    // Linux refuses to run a file that is still open for writing, so the script is closed before
    // anything starts it.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    opciones_.usuario = "JPEREZ";
    opciones_.empresa = "1";
    opciones_.tipo = "D";
  }
  QString Programa() const { return dir_.filePath("menu"); }
  // Reads again while the file is absent, empty or cut inside a line, and gives an empty result
  // after ten seconds.
  QByteArray Esperar(const QString& archivo) {
    // The program runs on its own: wait until it has written its record.
    const QDeadlineTimer plazo(10000);
    while (!plazo.hasExpired()) {
      QCoreApplication::processEvents();
      QFile f(archivo);
      if (f.exists() && f.open(QIODevice::ReadOnly)) {
        const QByteArray contenido = f.readAll();
        if (contenido.endsWith('\n')) return contenido;
      }
      QThread::msleep(20);
    }
    return {};
  }
  QTemporaryDir dir_;
  host::THostOptions opciones_;
};

TEST_F(ProgramasVinculados, AbreElModuloConLasLlavesYLaClavePorTuberia) {
  host::TProgramasVinculados vinculados(opciones_, "clave-secreta", Programa(),
                                        dir_.filePath("lib"));
  const char16_t* llaves[] = {u"COD_EMPL", u"NRO_CONT"};
  const char16_t* valores[] = {u"5", u"1"};
  // Lanzar is static and gets its object as the first argument; the 2 is the length of both
  // arrays, and 1 is the answer for a started program.
  ASSERT_EQ(host::TProgramasVinculados::Lanzar(&vinculados, u"c:\\Zentia\\RIrAziri.dll",
                                               u"Empleado", 2, llaves, valores),
            1);
  const QByteArray args = Esperar(Programa() + ".args");
  QStringList lineas = QString::fromUtf8(args).split('\n');
  lineas.removeLast();  // after the last line's end
  EXPECT_EQ(lineas, host::ArgumentosVinculado(opciones_, "RIrAziri",
                                              "\"AND COD_EMPL = '5' AND NRO_CONT = '1'\""));
  EXPECT_TRUE(lineas.contains("--clave-stdin"));
  // Searches the raw record, so the password would also be found inside a longer argument.
  EXPECT_FALSE(args.contains("clave-secreta"));
  EXPECT_EQ(Esperar(Programa() + ".stdin"), "clave-secreta\n");
}

TEST_F(ProgramasVinculados, NadaSeIniciaSinModuloNiLlavesValidas) {
  host::TProgramasVinculados vinculados(opciones_, "clave", Programa(), dir_.filePath("lib"));
  // /bin/sh exists on the system but is no library of the module folder. The last two rows name a
  // valid module and fail on the keys alone: one is not a plain name, the other list is empty.
  const struct {
    const char* programa;
    QStringList llaves, valores;
  } casos[] = {
      {"Otro.dll", {"COD_EMPL"}, {"5"}},
      {"/bin/sh", {"COD_EMPL"}, {"5"}},
      {"RIrAziri.dll", {"COD_EMPL OR 1=1"}, {"5"}},
      {"RIrAziri.dll", {}, {}},
  };
  for (const auto& c : casos)
    EXPECT_FALSE(vinculados.Abrir(c.programa, c.llaves, c.valores)) << c.programa;
  EXPECT_FALSE(QFile::exists(Programa() + ".args"));
}

}  // namespace
