/*
 * Builds the value list sent at login, turns the returned list into a TResultadoLogin, and derives
 * the caption and colour shown for the engine. Both lists are positional, so an inserted or moved
 * value shifts the meaning of those after it. The caption and colour functions depend only on
 * their arguments.
 */
#include "src/framework/LoginResult.h"

#include <limits>

#include "platform/rtl/CommaText.h"

namespace framework {

QVariantList SolicitudLogin(const session::TSesion& sesion, const QString& ipv4) {
  return {sesion.gStContexto,
          sesion.gStCodUsua,
          sesion.gStPassword,
          sesion.gStTipoUsua,
          session::NumeroEmpresa(sesion.gStCodiEmpr),
          sesion.gStCodProg,
          ipv4,
          sesion.gStProtocolo};
}

TResultadoLogin TResultadoLogin::Desde(const QVariantList& valores) {
  // An index past the end gives an invalid QVariant, which converts to an empty text or false, so
  // a short list needs no check at each field.
  auto valor = [&](int i) { return i < valores.size() ? valores[i] : QVariant(); };
  TResultadoLogin r;
  r.motor = valor(0).toString();
  r.baseDatos = valor(1).toString();
  r.servidorBd = valor(2).toString();
  r.mensajeBloqueo = valor(3).toString();
  r.bloqueado = valor(4).toBool();
  r.tieneEmpresas = valor(6).toBool();
  r.codigosEmpresa = rtl::FromCommaText(valor(7).toString());
  r.nombresEmpresa = rtl::FromCommaText(valor(8).toString());
  r.versionServidor = valor(9).toString();
  r.fechaServidor = valor(10).toString();
  r.derechos = valor(11).toString();
  r.formatoFecha = valor(13).toString();
  if (valores.size() > 14) {
    // Text that is not a number converts to 0 and so also ends as 1; 40000 is held at 32767.
    const qint64 hilos = valor(14).toLongLong();
    // A count the 16-bit setting cannot hold is kept at its largest value.
    r.cantHilos = hilos == 0 ? 1
                             : qint16(qBound(qint64(std::numeric_limits<qint16>::min()), hilos,
                                             qint64(std::numeric_limits<qint16>::max())));
  }
  if (valores.size() > 15) r.traza = valor(15).toBool();
  return r;
}

QString CaptionInfoBde(const QString& motor, const QString& r1, const QString& r2,
                       const QString& protocolo) {
  QString caption = QStringLiteral("    Motor :") + motor;
  if (motor.trimmed().compare(QLatin1String("ORA"), Qt::CaseInsensitive) == 0)
    caption += QStringLiteral("  Base :") + QStringLiteral("  Servidor : ") + r1;
  else
    caption += QStringLiteral("  Base :") + r1 + QStringLiteral("  Servidor : ") + r2;
  return caption + QStringLiteral("     Protocolo: ") + protocolo;
}

QColor ColorMotor(const QString& motor, bool traza) {
  // Tested before the engine, so tracing hides the engine's own colour.
  if (traza) return QColor(255, 255, 6);
  const QString codigo = motor.trimmed().toUpper();
  if (codigo == QLatin1String("ORA")) return QColor(255, 0, 0);
  if (codigo == QLatin1String("MSSQL")) return QColor(0, 0, 255);
  if (codigo == QLatin1String("PG")) return QColor(0, 128, 0);
  // A default QColor is invalid; callers can tell it apart with isValid().
  return QColor();
}

}  // namespace framework
