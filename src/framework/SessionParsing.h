#pragma once
// Reading the session values the host handed over: the company-and-user-type text and
// whether the host's filter condition concerns the main dataset at all.

#include <QString>
#include <QStringList>

namespace framework {

// The company and user type found in the host's company-and-type text.
struct TEmpresaTipo {
  QString codigoEmpresa;  // the text before the letter
  QString tipoUsuario;    // "C", "D" or "A"
  int posicion = -1;      // the letter's 0-based index in the text
};

// Looks for "C" first, then "D", then "A" (a text holding D and C takes C, wherever the D
// stands); the text before the letter is the company code. Raises
// rtl::Exception("Tipo de Usuario Invalido") when none of the three is there. An empty text
// (the host sent none) gives an empty result with posicion -1 and raises nothing.
TEmpresaTipo SepararEmpresaTipo(const QString& empresaTipo);

// Whether the host's filter condition names any of the fields: its upper-case form contains
// the upper-case name of one of them. A blank condition is never applicable.
bool FiltroAplicable(const QString& condicion, const QStringList& nombresCampos);

}  // namespace framework
