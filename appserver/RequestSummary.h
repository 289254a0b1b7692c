#pragma once
// What the request log says about a request and its answer: the kind and the provider or
// method, and whether it succeeded. Never a value, a password or a token.

#include <QByteArray>
#include <QString>

namespace appserver {

// "login", "open DtspZaRadid", "apply DtspZaRadid NM_DESDO", "call Metodo", or
// "malformada" when the bytes do not decode.
QString DescribeRequest(const QByteArray& request);
// "ok", "fallo: <error class>", for logins "ok resultado N", for applies "ok N filas" or
// "rechazada en la fila N".
QString DescribeResponse(const QByteArray& response);

}  // namespace appserver
