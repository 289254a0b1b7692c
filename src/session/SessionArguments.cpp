#include "src/session/SessionArguments.h"

#include "src/session/ServerIdentity.h"
#include "src/session/SessionState.h"

#include <QStringList>

namespace session {

namespace {

// Trim as the runtime does: every control character and blank at both ends.
QStringView Recortar(QStringView texto) {
  qsizetype inicio = 0, fin = texto.size();
  while (inicio < fin && texto.at(inicio).unicode() <= u' ') ++inicio;
  while (fin > inicio && texto.at(fin - 1).unicode() <= u' ') --fin;
  return texto.sliced(inicio, fin - inicio);
}

// Views of the text, never copies of what is left: the cost follows the text's length.
QStringList CortarTerminos(QStringView resto) {
  QStringList terminos;
  while (!Recortar(resto).isEmpty()) {
    if (resto.startsWith(u'"')) {
      const qsizetype cierre = resto.indexOf(u'"', 1);
      if (cierre < 0) {
        // No closing quote: the quote goes and the rest is cut into plain terms.
        resto = Recortar(resto.sliced(1));
        continue;
      }
      terminos << Recortar(resto.sliced(1, cierre - 1)).toString();
      resto = Recortar(resto.sliced(cierre + 1));
    } else {
      const qsizetype blanco = resto.indexOf(u' ');
      const QStringView termino = blanco < 0 ? resto : resto.first(blanco);
      // A leading blank gives an empty term; the text is trimmed after it.
      resto = Recortar(resto.sliced(termino.size()));
      terminos << termino.toString().remove(u'"');
    }
  }
  return terminos;
}

}  // namespace

QString ExtraerCondicionFiltro(const QString& filtro) {
  // Walking from the last term to the first, each AND term replaces the condition: the
  // one that stays is the first in reading order.
  QString condicion;
  const QStringList terminos = CortarTerminos(filtro);
  for (auto it = terminos.crbegin(); it != terminos.crend(); ++it) {
    if (it->toUpper().startsWith(QLatin1String("AND"))) condicion = *it;
  }
  return condicion;
}

TVersionHost SepararVersionHost(const QString& argumento) {
  const qsizetype separador = argumento.indexOf(u';');
  if (separador < 0) return {argumento, {}};
  return {argumento.left(separador), argumento.mid(separador + 1)};
}

void CargarSesion(const TArgumentosCarga& argumentos) {
  TSesion& s = Sesion();
  s.gStServidor = argumentos.servidor;
  s.gStCodUsuaHost = argumentos.usuario;
  s.gStPasswordHost = argumentos.password;
  s.gStEmpresaTipo = argumentos.empresaTipo;
  s.gStCondicion = argumentos.filtro;
  s.gStContexto = argumentos.contexto;
  // A blank argument stays as it came; its users trim it and see no condition.
  if (!Recortar(s.gStCondicion).isEmpty()) s.gStCondicion = ExtraerCondicionFiltro(s.gStCondicion);
  s.gStProtocolo = argumentos.protocolo;

  s.gStServerGuid = QString::fromUtf16(kClassicServerGuid);
  s.gStServerName = QString::fromUtf16(kClassicServerName);
  s.gStServerGuidNet = QString::fromUtf16(kNetServerGuid);
  s.gStServerNameNet = QString::fromUtf16(kNetServerName);
  s.gStServerPublicT = QString::fromUtf16(kNetServerPublicToken);

  const TVersionHost version = SepararVersionHost(argumentos.versionFecha);
  s.gStVersionHost = version.version;
  s.gStFechaHost = version.fechaHora;
}

}  // namespace session
