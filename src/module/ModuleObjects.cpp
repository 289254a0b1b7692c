#include "src/module/ModuleObjects.h"

#include <QApplication>
#include <QList>
#include <QPointer>

#include "platform/data/SClientDataSet.h"
#include "platform/kit/Application.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/rtl/QtTranslations.h"
#include "src/auxiliary/Captura.h"
#include "src/deductions/DtmZaRadid.h"
#include "src/deductions/FrmZaRadid.h"
#include "src/framework/FormaMaestro.h"
#include "src/framework/RptPreview.h"
#include "src/services/DtmGnLibre.h"
#include "src/session/SessionState.h"

namespace module {

namespace {

struct TObjetosModulo {
  QPointer<services::TDtmGnLibre> dtmGnLibre;
  QPointer<deductions::TDtmZaRadid> dtmZaRadid;
  QPointer<deductions::TfrmZaRadid> frmZaRadid;
  QPointer<auxiliary::TCaptura> captura;
  // The window the resize calls act on.
  QPointer<QWidget> redimensionable;
  // Generic windows of PFormCreate, freed with the library.
  QList<QPointer<QWidget>> formasGenericas;
  WId propietaria = 0;
  // The host's callback for a refused login.
  std::function<void(const QString&)> avisoIngreso;
};

TObjetosModulo& Objetos() {
  static TObjetosModulo objetos;
  return objetos;
}

QObject* Aplicacion() { return &kit::TApplication::Instance(); }

// The context whose error handler shows a failure: the window once it exists.
QObject* ContextoError() {
  if (Objetos().frmZaRadid) return Objetos().frmZaRadid.data();
  return Aplicacion();
}

// The host's window given with PFormCreate, while it is alive: the module's windows belong
// to it (they stay above it and go with it).
QWidget* Propietario() {
  const WId propietaria = Objetos().propietaria;
  return propietaria ? QWidget::find(propietaria) : nullptr;
}

// A top-level window of the module, owned by the host's window when there is one.
template <typename T>
T* Ventana(T* forma) {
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
  if (o.frmZaRadid) return o.frmZaRadid;
  // The window went with its host frame: what is left of the last load goes first.
  if (o.dtmGnLibre || o.dtmZaRadid || o.captura) LiberarObjetosModulo();
  // Qt's own dialogs in Spanish, whichever program loaded the module.
  rtl::CargarTraduccionesQt();
  kit::RunGuarded(ContextoError(), [&] {
    o.dtmGnLibre = new services::TDtmGnLibre(Aplicacion());
    o.dtmGnLibre->MostrarRptErrores = framework::MostrarRptErrores;
    o.dtmZaRadid = new deductions::TDtmZaRadid(Aplicacion());
    o.frmZaRadid = Ventana(new deductions::TfrmZaRadid(*o.dtmZaRadid, Propietario()));
    o.redimensionable = o.frmZaRadid.data();
    o.captura = Ventana(new auxiliary::TCaptura(Propietario()));
  });
  if (!o.frmZaRadid) return nullptr;
  // Showing runs the window's start-up, whose failures the window shows itself. A
  // termination asked for during it is asked again once the host holds the window, since
  // the host can only listen after the load call has returned.
  bool terminacionEnInicio = false;
  const QMetaObject::Connection escucha =
      QObject::connect(o.frmZaRadid, &framework::TfrmFormaMaestro::TerminacionSolicitada,
                       [&terminacionEnInicio] { terminacionEnInicio = true; });
  if (o.avisoIngreso) o.frmZaRadid->SetAvisoIngresoRechazado(o.avisoIngreso);
  kit::RunGuarded(ContextoError(), [&] { o.frmZaRadid->show(); });
  QObject::disconnect(escucha);
  if (terminacionEnInicio && o.frmZaRadid)
    QMetaObject::invokeMethod(o.frmZaRadid, "TerminacionSolicitada", Qt::QueuedConnection);
  return o.frmZaRadid;
}

bool LiberarObjetosModulo() {
  TObjetosModulo& o = Objetos();
  if (o.frmZaRadid) {
    // The window's close settles a row being typed; the user may keep the window open.
    bool cerrada = true;
    kit::RunGuarded(ContextoError(), [&] { cerrada = o.frmZaRadid->close(); });
    if (!cerrada) return false;
  }
  Liberar(o.captura);
  Liberar(o.frmZaRadid);
  o.redimensionable.clear();
  kit::RunGuarded(Aplicacion(), [&] {
    Liberar(o.dtmZaRadid);
    Liberar(o.dtmGnLibre);
  });
  return true;
}

QWidget* VentanaRedimensionable() { return Objetos().redimensionable; }

void SetAvisoIngresoRechazado(std::function<void(const QString&)> aviso) {
  Objetos().avisoIngreso = std::move(aviso);
}

void CrearFormaGenerica(WId host) {
  TObjetosModulo& o = Objetos();
  o.propietaria = host;
  kit::RunGuarded(Aplicacion(), [&] {
    o.formasGenericas << Ventana(new framework::TfrmFormaMaestro(Propietario()));
  });
}

void LiberarTodo() {
  TObjetosModulo& o = Objetos();
  // Without the application object no widget can be freed safely: the process is ending.
  if (!qApp) return;
  // Nobody is left to answer for a row still being typed: it is dropped.
  if (o.frmZaRadid) {
    if (data::SClientDataSet* ds = o.frmZaRadid->MainDataSet(); ds && ds->Active()) {
      kit::RunGuarded(Aplicacion(), [&] {
        ds->Cancel();
        ds->CancelUpdates();
      });
    }
  }
  LiberarObjetosModulo();
  for (QPointer<QWidget>& forma : o.formasGenericas) Liberar(forma);
  o.formasGenericas.clear();
  o.propietaria = 0;
  o.avisoIngreso = nullptr;
}

}  // namespace module
