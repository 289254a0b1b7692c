#pragma once
// A new login for a session the application server no longer knows (the server was
// restarted, or the session expired while the window stood open).
//
// The window installs InstalarReingreso on its connection once its own login succeeded.
// From then on a request refused for the session opens the dialog kit::TDlgSesionVencida
// through the dialogs seam (the session's user and server shown, fixed; the server's message
// above the password): the password typed logs in anew with the session's other values, the
// current company is told to the server again (AsignaEmpresa), and the connection sends the
// refused request once more, so a pending post goes through without being typed again. A
// wrong password shows the server's answer in the same dialog and asks again; Cancel gives
// the refusal back to the request, which fails and leaves the window's data as it was. When
// the server refuses the current company to the new session (the user lost the right on it
// meanwhile), the refusal is raised to the request with the server's words: the request is
// not sent again, and the user picks a company the server accepts.
// While the dialog is up the override cursors (the hourglass of the work that met the
// refusal) are taken down; they are put back when it closes.

#include <QString>

class QWidget;

namespace data {
class SDCOMConnection;
}

namespace framework {

// Asks for the password and logs `conexion` in anew for the session's user, program and
// company; `motivo` is the server's refusal, shown in the dialog. True once the new session
// is open and holds the current company; false when the user cancelled or the user is now
// blocked (the server's text shown in a message box captioned `titulo`). Raises
// rtl::EDatabaseError when the new session is open but the current company is refused to it
// or cannot be told. `ipv4` is the computer's address sent with the login.
bool ReingresarSesion(QWidget* ventana, data::SDCOMConnection& conexion, const QString& ipv4,
                      const QString& motivo, const QString& titulo);

// Makes ReingresarSesion the session recovery of `conexion`, on behalf of `ventana`.
void InstalarReingreso(QWidget* ventana, data::SDCOMConnection& conexion, const QString& ipv4,
                       const QString& titulo);

}  // namespace framework
