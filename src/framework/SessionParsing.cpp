#include "src/framework/SessionParsing.h"

#include "platform/rtl/Exceptions.h"

namespace framework {

TEmpresaTipo SepararEmpresaTipo(const QString& empresaTipo) {
  TEmpresaTipo resultado;
  if (empresaTipo.isEmpty()) return resultado;
  // The letters are tried in this order: a text holding both C and D is a C user.
  for (const QChar letra : {u'C', u'D', u'A'}) {
    const qsizetype en = empresaTipo.indexOf(letra);
    if (en < 0) continue;
    resultado.codigoEmpresa = empresaTipo.left(en);
    resultado.tipoUsuario = QString(letra);
    resultado.posicion = int(en);
    return resultado;
  }
  throw rtl::Exception(QStringLiteral("Tipo de Usuario Invalido"));
}

bool FiltroAplicable(const QString& condicion, const QStringList& nombresCampos) {
  if (condicion.trimmed().isEmpty()) return false;
  const QString mayusculas = condicion.toUpper();
  for (const QString& nombre : nombresCampos) {
    const QString campo = nombre.trimmed().toUpper();
    if (!campo.isEmpty() && mayusculas.contains(campo)) return true;
  }
  return false;
}

}  // namespace framework
