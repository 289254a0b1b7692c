#pragma once
// The module-wide session: what the host handed over at load time and what the window's
// start-up derives from it. One instance per loaded library, touched only from the host's
// user-interface thread; it lives until the library is released.

#include <QString>

namespace session {

struct TSesion {
  // From the host's load call.
  QString gStProtocolo;     // connection protocol; "DCOM" is the classic server
  QString gStContexto;      // login context, passed through untouched
  QString gStServidor;      // computer of the classic server
  QString gStCodUsuaHost;   // user code as the host sent it
  QString gStPasswordHost;  // password as the host sent it
  // Company code digits followed by the user-type letter; after login, the user's
  // rights text.
  QString gStEmpresaTipo;
  QString gStCondicion;    // empty, or one condition beginning with "AND"
  QString gStVersionHost;  // host version text
  QString gStFechaHost;    // host date-time text

  // Filled by the window's start-up.
  QString gStCodUsua;  // logged-in user
  QString gStPassword;
  // The current company, a decimal text: the company selector's code, "0" included. The
  // one holder of the current company; its number is EmpresaActual().
  QString gStCodiEmpr;
  QString gStCodiEmprLogin;  // company at login; never changes afterwards
  QString gStTipoUsua;       // "C", "D" or "A"
  int gInPosTipoUsua = 0;    // where the letter stood in the company-and-type text
  QString gStCodProg;        // program code, "ZZaRadid" for this module

  // Server identifiers, set at load.
  QString gStServerGuid;     // classic server class identifier
  QString gStServerName;     // classic server program identifier
  QString gStServerGuidNet;  // newer server class identifier
  QString gStServerNameNet;  // newer server name
  QString gStServerPublicT;  // newer server public-key token
};

// The session of this library instance.
TSesion& Sesion();
// Empties every session value (the library being released).
void LimpiarSesion();

// A company code text as a number: 0 for the "0" company and for a text that is not a whole
// number (empty while no company is known).
int NumeroEmpresa(const QString& codigo);
// The current company as a number, as the dataset rules, the server (AsignaEmpresa) and the
// attachments read it: NumeroEmpresa of the session's company code.
int EmpresaActual();

}  // namespace session
