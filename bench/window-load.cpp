// From the host's load call to the module's window shown with its empty grid, offscreen, over
// the embedded demo database (warm: the database file exists, made by a load before timing).
// One iteration writes the menu's hand-over value, calls ZOpLoadDllW (the module connects, logs
// in, builds its menus and opens its empty main query), finds the window by its handle and
// lets the queued paint run; the unload that follows is not timed. The reference shows one
// empty QTableView in a top-level window the same way: what Qt itself spends on a first show.
// The login inside the load checks the user's Argon2id password hash on purpose slowly; the
// same check is timed on its own, so that the window's own share can be told apart.
//   window_load_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

#include "server/Passwords.h"
#include "siblings/ZOpParams/ZOpParams.h"
#include "src/module/Exports.h"

namespace {

struct Modulo {
  void* biblioteca = nullptr;
  decltype(&SetParamsW) traspaso = nullptr;
  ZOpLoadDllWFn cargar = nullptr;
  ZOpUnLoadDllFn descargar = nullptr;

  bool Abrir() {
    biblioteca = dlopen(ZENTIA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    const QByteArray params =
        QFile::encodeName(QFileInfo(ZENTIA_MODULE_PATH).dir().filePath("libZOpParams.so"));
    void* parametros = dlopen(params.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca || !parametros) return false;
    traspaso = reinterpret_cast<decltype(traspaso)>(dlsym(parametros, "SetParamsW"));
    cargar = reinterpret_cast<ZOpLoadDllWFn>(dlsym(biblioteca, "ZOpLoadDllW"));
    descargar = reinterpret_cast<ZOpUnLoadDllFn>(dlsym(biblioteca, "ZOpUnLoadDll"));
    return traspaso && cargar && descargar;
  }
  QWidget* Cargar() const {
    traspaso(u"traspaso");
    const ZOpWindowHandle handle = cargar(0, u"DCOM", u"", u"", u"JPEREZ", u"clave-bench", u"1D",
                                          u"", u"1.0.0;22/12/2026 10:00:00");
    return QWidget::find(WId(handle));
  }
};

Modulo& ElModulo() {
  static Modulo modulo;
  return modulo;
}

void ModuleWindowLoad(benchmark::State& state) {
  const Modulo& m = ElModulo();
  for (auto _ : state) {
    QWidget* ventana = m.Cargar();
    if (!ventana) {
      state.SkipWithError("the module gave no window");
      break;
    }
    QApplication::processEvents();
    state.PauseTiming();
    m.descargar();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(ModuleWindowLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void QTableViewShow(benchmark::State& state) {
  for (auto _ : state) {
    auto* ventana = new QWidget;
    auto* layout = new QVBoxLayout(ventana);
    auto* modelo = new QStandardItemModel(0, 13, ventana);
    auto* tabla = new QTableView(ventana);
    tabla->setModel(modelo);
    layout->addWidget(tabla);
    ventana->resize(1024, 700);
    ventana->show();
    QApplication::processEvents();
    state.PauseTiming();
    delete ventana;
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(QTableViewShow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The server's password check at the login: the server's own verification of a hash made
// the way it stores them.
void PasswordCheck(benchmark::State& state) {
  const QString clave = QStringLiteral("clave-bench");
  const QString hash = server::HashPassword(clave);
  for (auto _ : state) benchmark::DoNotOptimize(server::VerifyPassword(hash, clave));
}
BENCHMARK(PasswordCheck)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("ZENTIA_HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  qputenv("ZENTIA_DEMO_DATA", "1");
  qputenv("ZENTIA_DEMO_PASSWORD", "clave-bench");
  QApplication app(argc, argv);
  if (!ElModulo().Abrir()) {
    std::fprintf(stderr, "no module: %s\n", dlerror());
    return 1;
  }
  // The first load creates the demo database; the timed ones find it there.
  if (!ElModulo().Cargar()) {
    std::fprintf(stderr, "the module gave no window\n");
    return 1;
  }
  ElModulo().descargar();
  QApplication::processEvents();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
