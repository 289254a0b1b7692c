#pragma once
// Where the services' own direct connection (DBGnLibre) goes: its driver name and
// connection parameters, as the deployment gives them.
//
// Section "DBGnLibre" of C:\Zentia\Version\Textos.ini, when it names a "DriverID"
// ("PG", "SQLITE", "MSSQL", "ORA"), decides: keys "Server", "Port", "Database" and
// "User_Name" become the connection's parameters. The password is never read from a file:
// it comes from ZENTIA_DB_PASSWORD, or else the engine client finds it by its own means
// (PGPASSWORD, ~/.pgpass). Without that section, a session on the embedded server (no server
// computer) uses the local SQLite database the embedded server keeps, and a session on a
// networked server uses the PostgreSQL database "zentia" on the server's host, as this
// machine's user.

#include <QString>
#include <QStringList>

namespace services {

struct TConexionLibre {
  QString DriverName;  // the engine name data::SDatabase takes
  QStringList Params;  // "Name=Value" lines
};

// The direct connection's settings for a session whose classic server runs on `servidor`
// ("host", "host:port" or "https://host:port"; "" for the embedded server).
TConexionLibre ConexionLibre(const QString& servidor);

}  // namespace services
