#pragma once
// The login exchange with the application server: the request the window sends with
// ProgramLogin, the result it reads back, and what the window shows from it (the database
// information caption and the engine panel's colour).

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "platform/rtl/Exceptions.h"
#include "src/session/SessionState.h"

namespace framework {

// The server refused the login (login result 1): "Error al iniciar sesión: " + its text.
class EIngresoRechazado : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const noexcept override { return "EIngresoRechazado"; }
};

// The eight values of the login request, in order: login context, user code, password,
// user-type letter, company code as a 32-bit integer (0 when it is not a number), program
// code, the computer's first IPv4 address (empty when it has none), connection protocol.
QVariantList SolicitudLogin(const session::TSesion& sesion, const QString& ipv4);

// The login result, indexes 0..15 of the server's array.
struct TResultadoLogin {
  QString motor;               // 0: "ORA", "MSSQL" or "PG"
  QString baseDatos;           // 1: database name (Oracle: the instance)
  QString servidorBd;          // 2: database server (not used for Oracle)
  QString mensajeBloqueo;      // 3: shown when access is blocked
  bool bloqueado = false;      // 4
  bool tieneEmpresas = false;  // 6: the user has at least one company
  QStringList codigosEmpresa;  // 7: comma text of company codes
  QStringList nombresEmpresa;  // 8: comma text of their captions, same order
  QString versionServidor;     // 9
  QString fechaServidor;       // 10
  QString derechos;            // 11: the user's rights text
  QString formatoFecha;        // 13: the server's short date format
  qint16 cantHilos = 1;        // 14: worker threads allowed; 1 when absent or 0
  bool traza = false;          // 15: the server traces; only when present

  // Reads the server's array; missing indexes keep their defaults.
  static TResultadoLogin Desde(const QVariantList& valores);
};

// The caption of the database information menu item:
// "    Motor :" + engine + "  Base :" + ... + "     Protocolo: " + protocol; for "ORA" the
// base part is empty and the server is r1, otherwise the base is r1 and the server r2.
QString CaptionInfoBde(const QString& motor, const QString& r1, const QString& r2,
                       const QString& protocolo);

// The engine panel's colour: red for "ORA", blue for "MSSQL", (0,128,0) for "PG",
// (255,255,6) whatever the engine while the server traces; invalid for another engine.
QColor ColorMotor(const QString& motor, bool traza);

}  // namespace framework
