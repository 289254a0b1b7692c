#include "appserver/RequestSummary.h"

#include <variant>

#include "protocol/Codec.h"
#include "protocol/Messages.h"

namespace appserver {
namespace {

// Successful opens can be large; decoding them only to log "ok" is not worth it.
constexpr qsizetype kDecodeLimit = 1024 * 1024;

}  // namespace

QString DescribeRequest(const QByteArray& request) {
  try {
    const protocol::Request decoded = protocol::DecodeRequest(request);
    if (std::holds_alternative<protocol::LoginRequest>(decoded.body))
      return QStringLiteral("login");
    if (const auto* open = std::get_if<protocol::OpenRequest>(&decoded.body))
      return QStringLiteral("open %1").arg(open->provider);
    if (const auto* apply = std::get_if<protocol::ApplyRequest>(&decoded.body))
      return QStringLiteral("apply %1 %2 (%3 filas)")
          .arg(apply->provider, apply->table)
          .arg(apply->rows.size());
    if (const auto* call = std::get_if<protocol::CallRequest>(&decoded.body))
      return QStringLiteral("call %1").arg(call->method);
  } catch (const protocol::DecodeError&) {
  }
  return QStringLiteral("malformada");
}

QString DescribeResponse(const QByteArray& response) {
  if (response.size() > kDecodeLimit) return QStringLiteral("ok");
  try {
    const protocol::Response decoded = protocol::DecodeResponse(response);
    if (!decoded.ok) return QStringLiteral("fallo: %1").arg(decoded.errorClass);
    if (const auto* login = std::get_if<protocol::LoginResponse>(&decoded.body))
      return QStringLiteral("ok resultado %1").arg(login->result);
    if (const auto* apply = std::get_if<protocol::ApplyResponse>(&decoded.body)) {
      if (apply->errorRow >= 0)
        return QStringLiteral("rechazada en la fila %1").arg(apply->errorRow);
      return QStringLiteral("ok %1 filas").arg(apply->applied);
    }
    return QStringLiteral("ok");
  } catch (const protocol::DecodeError&) {
    return QStringLiteral("respuesta ilegible");
  }
}

}  // namespace appserver
