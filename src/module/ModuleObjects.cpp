#include "src/module/ModuleObjects.h"

#include <QApplication>
#include <QList>
#include <QPointer>

#include "platform/kit/Application.h"
#include "platform/kit/HandlerGuard.h"
#include "src/framework/DtmMaestro.h"
#include "src/framework/FormaMaestro.h"
#include "src/module/SessionState.h"
#include "src/services/DtmGnLibre.h"

namespace module {

namespace {

struct TObjetosModulo {
  QPointer<services::TDtmGnLibre> dtmGnLibre;
  QPointer<framework::TDtmMaestro> dtmMaestro;
  QPointer<framework::TfrmFormaMaestro> frmMaestro;
  // The window the resize calls act on.
  QPointer<QWidget> redimensionable;
  // Generic windows of PFormCreate, freed with the library.
  QList<QPointer<QWidget>> formasGenericas;
  WId propietaria = 0;
};

TObjetosModulo& Objetos() {
  static TObjetosModulo objetos;
  return objetos;
}

QObject* Aplicacion() { return &kit::TApplication::Instance(); }

// The context whose error handler shows a failure: the window once it exists.
QObject* ContextoError() {
  if (Objetos().frmMaestro) return Objetos().frmMaestro.data();
  return Aplicacion();
}

// The host's window given with PFormCreate, while it is alive: the module's windows belong
// to it (they stay above it and go with it).
QWidget* Propietario() {
  const WId propietaria = Objetos().propietaria;
  return propietaria ? QWidget::find(propietaria) : nullptr;
}

framework::TfrmFormaMaestro* CrearForma() {
  auto* forma = new framework::TfrmFormaMaestro(Propietario());
  if (forma->parentWidget()) forma->setWindowFlag(Qt::Window);
  return forma;
}

template <typename T>
void Liberar(QPointer<T>& objeto) {
  delete objeto.data();
  objeto.clear();
}

}  // namespace

QWidget* CrearObjetosModulo() {
  TObjetosModulo& o = Objetos();
  if (o.frmMaestro) return o.frmMaestro;
  // The window went with its host frame: what is left of the last load goes first.
  if (o.dtmGnLibre || o.dtmMaestro) LiberarObjetosModulo();
  // The program this module maintains: it names the module in the login, the rights, the
  // logs and the help.
  Sesion().gStCodProg = QStringLiteral("ZZaRadid");
  kit::RunGuarded(ContextoError(), [&] {
    o.dtmGnLibre = new services::TDtmGnLibre(Aplicacion());
    o.dtmMaestro = new framework::TDtmMaestro(Aplicacion());
    o.frmMaestro = CrearForma();
    o.redimensionable = o.frmMaestro.data();
  });
  if (!o.frmMaestro) return nullptr;
  // Showing runs the window's start-up, whose failures the window shows itself. A
  // termination asked for during it is asked again once the host holds the window, since
  // the host can only listen after the load call has returned.
  bool terminacionEnInicio = false;
  const QMetaObject::Connection escucha =
      QObject::connect(o.frmMaestro, &framework::TfrmFormaMaestro::TerminacionSolicitada,
                       [&terminacionEnInicio] { terminacionEnInicio = true; });
  kit::RunGuarded(ContextoError(), [&] {
    o.frmMaestro->SetMainDataSet(o.dtmMaestro->QryMaestro());
    o.frmMaestro->show();
  });
  QObject::disconnect(escucha);
  if (terminacionEnInicio && o.frmMaestro)
    QMetaObject::invokeMethod(o.frmMaestro, "TerminacionSolicitada", Qt::QueuedConnection);
  return o.frmMaestro;
}

void LiberarObjetosModulo() {
  TObjetosModulo& o = Objetos();
  if (o.frmMaestro) {
    kit::RunGuarded(ContextoError(), [&] { o.frmMaestro->close(); });
    Liberar(o.frmMaestro);
  }
  o.redimensionable.clear();
  kit::RunGuarded(Aplicacion(), [&] {
    Liberar(o.dtmMaestro);
    Liberar(o.dtmGnLibre);
  });
}

QWidget* VentanaRedimensionable() { return Objetos().redimensionable; }

void CrearFormaGenerica(WId host) {
  TObjetosModulo& o = Objetos();
  o.propietaria = host;
  kit::RunGuarded(Aplicacion(), [&] { o.formasGenericas << CrearForma(); });
}

void LiberarTodo() {
  TObjetosModulo& o = Objetos();
  // Without the application object no widget can be freed safely: the process is ending.
  if (!qApp) return;
  LiberarObjetosModulo();
  for (QPointer<QWidget>& forma : o.formasGenericas) Liberar(forma);
  o.formasGenericas.clear();
  o.propietaria = 0;
}

}  // namespace module
