/*
 * Prepares a direct connection's session, reads two settings from an INI file and strips driver
 * markers from error texts. DBGnLibreAfterConnect picks the statements by the connection's driver
 * name and passes them in order to EjecutarDirecto, which turns a failure into an exception. The
 * INI readers keep no value between calls; a missing date pattern raises, while a missing version
 * falls back to a default.
 */
#include "src/services/SessionSettings.h"

#include <QSqlError>
#include <QSqlQuery>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/NumberConversions.h"
#include "platform/win/IniFile.h"
#include "src/services/EngineStatements.h"

namespace services {

namespace {

const char* const kTextos = "C:\\Zentia\\Version\\Textos.ini";

}  // namespace

void DBGnLibreAfterConnect(data::SDatabase& Sender) {
  // The first failing statement throws out of the loop, so the later ones are not run.
  for (const QString& statement : SessionStatements(EngineOf(Sender.DriverName())))
    EjecutarDirecto(Sender, statement);
}

void EjecutarDirecto(data::SDatabase& pDataBase, const QString& pStSentencia) {
  QSqlQuery query(pDataBase.Database());
  if (!query.exec(pStSentencia)) throw rtl::EDatabaseError(query.lastError().text());
}

QString FechaServidor(rtl::TDateTime pDTFecha) {
  const win::TIniFile ini(QString::fromLatin1(kTextos));
  // The empty default makes a missing key and an empty one look alike, and both raise below.
  const QString pattern =
      ini.ReadString(QStringLiteral("FormatoFechaServidor"), QStringLiteral("Formato"), QString());
  if (pattern.isEmpty())
    throw rtl::Exception(QStringLiteral("No se ha configurado un formato para fecha de servidor"));
  return rtl::FormatDateTime(pattern, pDTFecha);
}

qint16 VersionMSSQL() {
  constexpr qint16 kDefault = 65;
  const win::TIniFile ini(QString::fromLatin1(kTextos));
  const QString text =
      ini.ReadString(QStringLiteral("VERSION"), QStringLiteral("MSSQL"), QStringLiteral("65"));
  int version = 0;
  // The range is checked before narrowing: "40000" parses as an int but does not fit 16 bits, so
  // the result is 65.
  if (!rtl::TryStrToInt(text, version) || version < -32768 || version > 32767) return kDefault;
  return qint16(version);
}

QString DepurarMensajeError(const QString& pStMensaje) {
  static const char* const kMarkers[] = {"[Phys]",
                                         "[ODBC]",
                                         "[Microsoft]",
                                         "[SQL Server Native Client 10.0]",
                                         "[SQL Server Native Client 11.0]",
                                         "[SQL Server Native Client 12.0]",
                                         "[SQL Server]",
                                         "dbo.",
                                         "[Firedac]"};
  QString text = pStMensaje;
  // Each marker is cut out with nothing put in its place: "[Microsoft][ODBC]Invalid object
  // 'dbo.GN_CORMT'" becomes "Invalid object 'GN_CORMT'".
  for (const char* marker : kMarkers) text.remove(QLatin1String(marker), Qt::CaseInsensitive);
  return text;
}

}  // namespace services
