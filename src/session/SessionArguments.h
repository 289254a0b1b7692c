#pragma once
// Taking the host's load arguments into the session.

#include <QString>

namespace session {

// Load arguments 2 to 9, as texts (argument 1 is ignored by the module).
struct TArgumentosCarga {
  QString protocolo;     // 2
  QString contexto;      // 3
  QString servidor;      // 4
  QString usuario;       // 5
  QString password;      // 6
  QString empresaTipo;   // 7
  QString filtro;        // 8
  QString versionFecha;  // 9: host version ";" host date-time
};

// Keeps one condition out of the host's filter argument: the argument is cut into terms
// (a term in double quotes may hold blanks; otherwise a term ends at the next blank), and
// the first term in reading order whose upper-case text begins with "AND" is the result.
// Without such a term the result is empty.
QString ExtraerCondicionFiltro(const QString& filtro);

struct TVersionHost {
  QString version;
  QString fechaHora;  // empty when the argument holds no ";"
};
// Splits the ninth argument at its first ";": the version before, the date-time text
// after (everything after the first ";").
TVersionHost SepararVersionHost(const QString& argumento);

// Fills the session from the load arguments: texts copied, the filter condition parsed
// when it is not blank, the server identifiers set, the version text split.
void CargarSesion(const TArgumentosCarga& argumentos);

}  // namespace session
