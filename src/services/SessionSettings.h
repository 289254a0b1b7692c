#pragma once
// What every direct connection of the services does once it opens, and the settings the
// services read from C:\Zentia\Version\Textos.ini: the pattern for dates written into SQL
// text for the server ("FormatoFechaServidor"/"Formato") and the SQL Server version number
// ("VERSION"/"MSSQL"). Also the cleaning of database error texts before they are logged.

#include <QString>
#include <QtGlobal>

#include "platform/data/SDatabase.h"
#include "platform/rtl/DateTime.h"

namespace services {

// The after-connect event of a direct connection: runs its engine's session statements
// (EngineStatements.h). A failing statement fails the connection with the engine's error.
void DBGnLibreAfterConnect(data::SDatabase& Sender);

// Runs a statement without parameters as it stands, not prepared: session settings and
// locks, which some engines do not prepare. rtl::EDatabaseError with the engine's text.
void EjecutarDirecto(data::SDatabase& pDataBase, const QString& pStSentencia);

// The date written with the configured server pattern (rtl::FormatDateTime letters); raises
// rtl::Exception "No se ha configurado un formato para fecha de servidor" when the pattern
// is missing or empty.
QString FechaServidor(rtl::TDateTime pDTFecha);

// The configured SQL Server version number; 65 when the key is missing or not a whole
// number that fits.
qint16 VersionMSSQL();

// The database error text without the driver markers ("[FireDAC]", "[ODBC]", "[SQL Server]",
// "dbo." and the like), removed wherever they occur in any letter case; nothing else changes.
QString DepurarMensajeError(const QString& pStMensaje);

}  // namespace services
