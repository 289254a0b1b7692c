#pragma once
// The process flags of a program as the flag dialog shows them. A program's flags are the
// variable codes it declares (GN_DDIGI); a long process marks a flag by writing a row of
// GN_DLOGF whose text is the flag's code, so that its progress can be followed and a step
// already done is known. A flag is marked in a company while such rows exist for the
// program; clearing it removes them, so the step can run again.
// Everything goes through the window's connection: reads through the free-statement
// provider with bound parameters, writes through EjecutarSQL (GN_DLOGF and the counter table
// GN_CORMT are log tables of the program).

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/data/SDCOMConnection.h"
#include "platform/rtl/DateTime.h"

namespace kit {

// Whose flags: the company, the program and the user who marks them; a user who only
// looks (an auditor) neither marks nor clears.
struct TContextoBanderas {
  int empresa = 0;
  QString programa;
  QString usuario;
  bool soloConsulta = false;
};

// One flag and its marks in the company.
struct TEstadoBandera {
  QString codigo;       // the variable code, upper-case
  QString descripcion;  // its description in GN_DDIGI ("" when it has none)
  int marcas = 0;       // GN_DLOGF rows of the flag
  // The latest mark (highest RMT_FLAG), when there is one.
  int ultimoNumero = 0;
  rtl::TDateTime ultimaHora;
  QString ultimoUsuario;
  bool Marcada() const { return marcas > 0; }
};

// The flag codes of `codigos`, trimmed and upper-cased, empty and repeated ones left out.
QStringList NormalizarBanderas(const QStringList& codigos);

// The state of each flag of `codigos` (normalised, in their order) for `contexto`.
QList<TEstadoBandera> LeerBanderas(data::SDCOMConnection& connection,
                                   const TContextoBanderas& contexto, const QStringList& codigos);

// The next flag number of the company, drawn from the counter of GN_DLOGF in GN_CORMT and
// never below the highest number in use; the counter is moved on only if nobody moved it
// since it was read (otherwise it is read again).
int SiguienteNumeroBandera(data::SDCOMConnection& connection, int empresa);

// Marks `codigo`: writes a GN_DLOGF row for the company, program and user, dated now, with
// the next flag number, which it returns.
int MarcarBandera(data::SDCOMConnection& connection, const TContextoBanderas& contexto,
                  const QString& codigo);

// Clears `codigo`: removes its GN_DLOGF rows for the company and program; the number removed.
int DesmarcarBandera(data::SDCOMConnection& connection, const TContextoBanderas& contexto,
                     const QString& codigo);

}  // namespace kit
