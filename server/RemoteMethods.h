#pragma once
// The remote methods a client calls by name, with their by-reference arguments:
//   Set_Appserver(protocol, computer)          accepted; needs no session
//   AsignaEmpresa([company])                   the session's current company
//   ActualizarSalidas(program)                 ends the session
//   BuscarFechaServidor()                      the server's date-time
//   EjecutarSQL([statement, values...], data, error)
//       one DELETE, UPDATE or INSERT in a transaction, values bound to its parameters in
//       order of first appearance; result 0 with the rows changed in `data`, or 1 with the
//       reason in `error`: the engine's text, or a refusal (not one statement, not such a
//       write, a table the session's program neither maintains nor logs to, a missing group
//       delete, group update or insert right on its maintained table)
//   DiviPol(codes, names, error)
//       country, department, municipality and locality codes (as many as given) to their
//       names: "NO EXISTE" for an unknown code, empty for a 0 below the country;
//       result 0, or 1 with a message in `error`
//   BuscarPathProgramaArreglo(programs, session text, user type, user, result)
//       `programs` holds one comma text of program codes; result element 0 is a comma text
//       with one item per program, in order: the program's module (its path, or its code
//       when it has none) when the user may open it, empty when not (unknown program, or
//       no browse right)
//   the control kit's stores (notes, attachments, change log): server/KitStores.h

#include <QString>

#include "protocol/Messages.h"
#include "server/Sessions.h"

namespace server {

class Executor;

// Whether `method` may be called without a session.
bool IsOpenMethod(const QString& method);

// Runs `request` for the session of `token`. rtl::EDatabaseError for an unknown method
// or arguments of the wrong shape.
protocol::CallResponse CallMethod(Executor& executor, SessionStore& sessions, const QString& token,
                                  const Session& session, const protocol::CallRequest& request);

}  // namespace server
