#include "src/services/DirectConnection.h"

#include <QUrl>

#include "platform/data/Transport.h"
#include "platform/win/IniFile.h"
#include "platform/win/MachineIdentity.h"

namespace services {

namespace {

const char* const kSection = "DBGnLibre";

// The password of the deployment's environment, as a parameter line (none when unset).
QStringList PasswordParam() {
  const QString password = qEnvironmentVariable("ZENTIA_DB_PASSWORD");
  if (password.isEmpty()) return {};
  return {QStringLiteral("Password=") + password};
}

// The host part of a server computer: "host", "host:port", "scheme://host:port".
QString HostOf(const QString& servidor) {
  QString text = servidor.trimmed();
  if (!text.contains(QLatin1String("://"))) text.prepend(QLatin1String("tcp://"));
  return QUrl(text).host();
}

}  // namespace

TConexionLibre ConexionLibre(const QString& servidor) {
  const win::TIniFile ini(QStringLiteral("C:\\Zentia\\Version\\Textos.ini"));
  const QString section = QString::fromLatin1(kSection);
  TConexionLibre settings;
  settings.DriverName = ini.ReadString(section, QStringLiteral("DriverID"), QString()).trimmed();
  if (!settings.DriverName.isEmpty()) {
    for (const char* key : {"Server", "Port", "Database", "User_Name"}) {
      const QString value = ini.ReadString(section, QString::fromLatin1(key), QString());
      if (!value.isEmpty()) settings.Params << QString::fromLatin1(key) + u'=' + value;
    }
    settings.Params << PasswordParam();
    return settings;
  }
  if (servidor.trimmed().isEmpty()) {
    // The embedded server's own file; writers wait for each other rather than fail.
    settings.DriverName = QStringLiteral("SQLITE");
    settings.Params << QStringLiteral("Database=") + data::EmbeddedTransport::LocalDatabasePath()
                    << QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000");
    return settings;
  }
  settings.DriverName = QStringLiteral("PG");
  settings.Params << QStringLiteral("Server=") + HostOf(servidor)
                  << QStringLiteral("Database=zentia")
                  << QStringLiteral("User_Name=") + win::CurrentMachine().UserName()
                  << PasswordParam();
  return settings;
}

}  // namespace services
