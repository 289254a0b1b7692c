/*
 * Callers take a constant from msg, pass it to Msg to decode it as UTF-8, fill its numbered
 * placeholders with arg() and hand the result to DatabaseError, which throws. Msg leaves the
 * placeholders open, so a caller has to supply an argument for each one or the marker shows in the
 * message. Because DatabaseError is noreturn, a function with a result, such as
 * TClientDataSet::SaveToBytes, can end in that call.
 */
#pragma once
// The data components' error texts and the helper that raises them. Messages about a
// dataset start with its component name and ": ", as the runtime writes them.

#include <QObject>
#include <QString>

namespace data {

// "<name>: <message>", or the message alone for a component without a name.
QString ComponentMessage(const QObject* component, const QString& message);
// Raises rtl::EDatabaseError with ComponentMessage(component, message).
[[noreturn]] void DatabaseError(const QString& message, const QObject* component = nullptr);

namespace msg {
inline const char* const kFieldNotFound = "Campo '%1' no encontrado";
inline const char* const kNotEditing = "El dataset no está en modo de edición o inserción";
inline const char* const kFieldRequired = "El campo '%1' debe tener un valor";
// TClientDataSet::SaveToBytes raises this one when the dataset is not active.
inline const char* const kDataSetClosed =
    "No se puede realizar esta operación en un dataset cerrado";
inline const char* const kDataSetOpen = "No se puede realizar esta operación en un dataset abierto";
inline const char* const kDataSetEmpty = "No se puede realizar esta operación en un dataset vacío";
inline const char* const kDataSetReadOnly = "No se puede modificar un dataset de sólo lectura";
inline const char* const kFieldReadOnly = "El campo '%1' no se puede modificar";
inline const char* const kRecordNotFound = "Registro no encontrado";
inline const char* const kRowBeingComputed =
    "No se puede realizar esta operación mientras se calcula o se filtra un registro";
// Arguments go in the order value, field, minimum, maximum: 300, Edad, 0 and 255 give "300 no es
// un valor válido para el campo 'Edad'. El rango permitido es de 0 a 255".
inline const char* const kFieldRange =
    "%1 no es un valor válido para el campo '%2'. El rango permitido es de %3 a %4";
// The value comes first and the field second; swapped arguments would still compile.
inline const char* const kInvalidFieldValue = "'%1' no es un valor válido para el campo '%2'";
inline const char* const kDuplicateField = "Nombre de campo duplicado '%1'";
// Takes the field, then the expected type, then the actual one.
inline const char* const kFieldTypeMismatch =
    "Tipo no coincide para el campo '%1', se esperaba: %2, actual: %3";
inline const char* const kParamNotFound = "Parámetro '%1' no encontrado";
inline const char* const kMissingProvider = "Falta el proveedor de datos o el paquete de datos";
inline const char* const kNoRemoteServer = "Falta la conexión con el servidor (RemoteServer)";
inline const char* const kNoConnection = "Falta la conexión a la base de datos";
inline const char* const kNoFields = "No hay campos definidos para crear el dataset";
inline const char* const kFilterError = "Error en la expresión del filtro: %1";
inline const char* const kMustApply = "Debe aplicar los cambios antes de refrescar los datos";
// The argument is the reader's own reason, as in "Paquete de datos XML no válido: falta el
// elemento DATAPACKET".
inline const char* const kInvalidPacket = "Paquete de datos XML no válido: %1";
inline const char* const kPacketNotWritten = "No se puede escribir el paquete de datos XML: %1";
inline const char* const kNoStatement = "No hay una sentencia SQL para ejecutar";
inline const char* const kMissingServer = "Falta el nombre o el identificador del servidor";
inline const char* const kNotConnected = "La conexión con el servidor no está abierta";
inline const char* const kBadResponse = "Respuesta no válida del servidor: %1";
inline const char* const kRecordChanged = "Registro no encontrado o modificado por otro usuario.";
inline const char* const kNoUpdateTable = "No se ha indicado la tabla que recibe los cambios";
inline const char* const kUnknownDriver = "Controlador de base de datos desconocido: %1";
}  // namespace msg

// The message text `key` with its arguments filled in.
inline QString Msg(const char* key) { return QString::fromUtf8(key); }

}  // namespace data
