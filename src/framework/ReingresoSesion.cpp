#include "src/framework/ReingresoSesion.h"

#include <QPointer>
#include <QVariantList>

#include "platform/data/SDCOMConnection.h"
#include "platform/kit/DlgSesionVencida.h"
#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/FormaMaestro.h"
#include "src/framework/LoginResult.h"
#include "src/session/SessionState.h"

namespace framework {

namespace {

// Tells the new session the window's company. A refusal (the user lost the right on it while
// the session was gone) or a failed call is no matter of the password: it is raised to the
// request that met the lost session, which then fails with the server's words and is not
// sent again under a session that holds another company than the window shows.
void AsignarEmpresaActual(data::SDCOMConnection& conexion) {
  const int empresa = session::EmpresaActual();
  QVariantList args{QVariant(QVariantList{empresa})};
  try {
    conexion.Call(QStringLiteral("AsignaEmpresa"), args);
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const rtl::Exception& error) {
    throw rtl::EDatabaseError(
        QStringLiteral("Se inició una nueva sesión, pero el servidor no aceptó la empresa %1: %2")
            .arg(empresa)
            .arg(error.Message()));
  }
}

}  // namespace

bool ReingresarSesion(QWidget* ventana, data::SDCOMConnection& conexion, const QString& ipv4,
                      const QString& motivo, const QString& titulo) {
  session::TSesion& sesion = session::Sesion();
  // The password is typed under the ordinary cursor; the work that met the forgotten session
  // (a query under the hourglass, say) goes on under its own.
  const kit::TNormalCursor cursorNormal;
  kit::TDlgSesionVencida dialogo(ventana, sesion.gStCodUsua, sesion.gStServidor, motivo);
  while (kit::ShowModal(dialogo) == kit::mrOk) {
    session::TSesion intento = sesion;
    intento.gStPassword = dialogo.Clave();
    QVariantList args{QVariant(SolicitudLogin(intento, ipv4)), QVariantList{}, QString()};
    try {
      if (conexion.Call(QStringLiteral("ProgramLogin"), args).toInt() == 1) {
        dialogo.SetMensaje(QStringLiteral("Error al iniciar sesión: ") + args.value(2).toString());
        continue;
      }
    } catch (const rtl::Exception& error) {
      // The server cannot be reached yet, say: the user may try again or give up.
      dialogo.SetMensaje(error.Message());
      continue;
    }
    const TResultadoLogin login = TResultadoLogin::Desde(args.value(1).toList());
    if (login.bloqueado) {
      kit::MessageBox(ventana, QStringLiteral("Zentia\r") + login.mensajeBloqueo, titulo,
                      kit::MB_OK | kit::MB_ICONERROR);
      return false;
    }
    sesion.gStPassword = intento.gStPassword;
    AsignarEmpresaActual(conexion);
    return true;
  }
  return false;
}

void InstalarReingreso(QWidget* ventana, data::SDCOMConnection& conexion, const QString& ipv4,
                       const QString& titulo) {
  QPointer<QWidget> dueno(ventana);
  data::SDCOMConnection* c = &conexion;
  conexion.SetSessionRecovery([dueno, c, ipv4, titulo](const QString& motivo) {
    return dueno && ReingresarSesion(dueno, *c, ipv4, motivo, titulo);
  });
}

}  // namespace framework
