/*
 * Turns one request and its response into the short texts that HttpServerImpl::Handle joins into a
 * log line, using only their peeked heads; a DecodeError becomes a text here and does not reach
 * the caller.
 */
#include "appserver/RequestSummary.h"

#include "protocol/Codec.h"

namespace appserver {

QString DescribeRequest(const QByteArray& request) {
  try {
    const protocol::RequestHead head = protocol::PeekRequest(request);
    switch (head.kind) {
      case protocol::MessageKind::Login:
        return QStringLiteral("login");
      case protocol::MessageKind::Open:
        return QStringLiteral("open %1").arg(head.name);
      case protocol::MessageKind::Apply:
        // The rows applied are told by the response's line.
        return QStringLiteral("apply %1 %2").arg(head.name, head.table);
      case protocol::MessageKind::Call:
        return QStringLiteral("call %1").arg(head.name);
      case protocol::MessageKind::None:
        // Ends in the same text as bytes that fail to decode.
        break;
    }
  } catch (const protocol::DecodeError&) {
  }
  return QStringLiteral("malformada");
}

QString DescribeResponse(const QByteArray& response) {
  try {
    const protocol::ResponseHead head = protocol::PeekResponse(response);
    // Tested before the kind, so a failed login or apply shows its error class, not a result or
    // row count.
    if (!head.ok) return QStringLiteral("fallo: %1").arg(head.errorClass);
    // A login with result 1, which Handle counts as failed, still reads "ok resultado 1".
    if (head.kind == protocol::MessageKind::Login)
      return QStringLiteral("ok resultado %1").arg(head.loginResult);
    if (head.kind == protocol::MessageKind::Apply) {
      // Row 0 is a rejected row too; with errorRow -1 and applied 3 the text is "ok 3 filas".
      if (head.errorRow >= 0) return QStringLiteral("rechazada en la fila %1").arg(head.errorRow);
      return QStringLiteral("ok %1 filas").arg(head.applied);
    }
    return QStringLiteral("ok");
  } catch (const protocol::DecodeError&) {
    return QStringLiteral("respuesta ilegible");
  }
}

}  // namespace appserver
