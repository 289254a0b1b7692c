/*
 * Carries the datasets' requests to a server over an interchangeable Transport. Open or
 * Set_Appserver picks the transport, Send encodes a request and exchanges the bytes, and Exchange
 * adds the decoding; FetchRows skips Exchange so that rows go from the bytes into the sink.
 * Requests after a login carry token_. Call, FetchRows and ApplyDelta share one pattern: send, let
 * Recovered decide whether a new login was made, and if so send once more with the new token.
 */
#include "platform/data/SDCOMConnection.h"

#include "platform/data/DataErrors.h"
#include "platform/data/NetworkTransport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "protocol/Codec.h"
#include "protocol/OpenResponseReader.h"

namespace data {
namespace {

const QString kSetAppserver = QStringLiteral("Set_Appserver");
const QString kProgramLogin = QStringLiteral("ProgramLogin");

}  // namespace

SDCOMConnection::SDCOMConnection(QObject* parent) : QObject(parent) {}
SDCOMConnection::~SDCOMConnection() = default;

void SDCOMConnection::SetConnected(bool connected) {
  if (connected)
    Open();
  else
    Close();
}

// A preset transport wins over any computer name. Without one, a blank name such as "  " gives the
// embedded server, and "host:8080" gives a new NetworkTransport.
std::shared_ptr<Transport> SDCOMConnection::ChooseTransport(const QString& computer) const {
  if (presetTransport_) return presetTransport_;
  if (computer.trimmed().isEmpty()) return EmbeddedTransport::Local();
  return std::make_shared<NetworkTransport>(computer);
}

void SDCOMConnection::Open() {
  if (connected_) return;
  if (BeforeConnect) BeforeConnect(*this);
  if (!UsesGateway()) {
    if (classId_.isEmpty() && progId_.isEmpty() && !presetTransport_)
      DatabaseError(Msg(msg::kMissingServer), this);
    transport_ = ChooseTransport(computerName_);
  } else {
    // The gateway reaches a server once Set_Appserver names it.
    transport_ = presetTransport_;
  }
  // Set before AfterConnect, so a handler that calls a remote method does not enter Open again.
  connected_ = true;
  if (AfterConnect) AfterConnect(*this);
}

void SDCOMConnection::Close() {
  if (!connected_) return;
  // The handler runs while transport and token are still in place, so it can still reach the
  // server.
  if (BeforeDisconnect) BeforeDisconnect(*this);
  connected_ = false;
  transport_.reset();
  token_.clear();
  gatewayProtocol_.clear();
  if (AfterDisconnect) AfterDisconnect(*this);
}

void SDCOMConnection::SetTransport(std::shared_ptr<Transport> transport) {
  presetTransport_ = std::move(transport);
  // On an open connection the swap takes effect with the next request, and the session token is
  // kept.
  if (connected_) transport_ = presetTransport_;
}

void SDCOMConnection::CheckConnected() {
  if (!connected_) Open();
  if (!transport_) DatabaseError(Msg(msg::kNotConnected), this);
}

QByteArray SDCOMConnection::Send(const protocol::Request& request) {
  CheckConnected();
  QByteArray bytes;
  try {
    bytes = protocol::EncodeRequest(request);
  } catch (const protocol::EncodeError& e) {
    // Codec errors leave this class as EDatabaseError, the type callers already handle for server
    // failures.
    throw rtl::EDatabaseError(e.message());
  }
  return transport_->Exchange(bytes);
}

protocol::Response SDCOMConnection::Exchange(const protocol::Request& request) {
  const QByteArray bytes = Send(request);
  protocol::Response response;
  try {
    response = protocol::DecodeResponse(bytes);
  } catch (const protocol::DecodeError& e) {
    throw rtl::EDatabaseError(Msg(msg::kBadResponse).arg(e.message()));
  }
  return response;
}

void SDCOMConnection::Raise(const protocol::Response& response) const {
  if (IsSessionRefusal(response.errorClass)) throw ESessionExpired(response.error);
  throw rtl::EDatabaseError(response.error);
}

bool SDCOMConnection::Recovered(bool ok, const QString& errorClass, const QString& error) {
  if (ok || !IsSessionRefusal(errorClass)) return false;
  // Aborts instead of starting a second recovery inside the first, as when the recovery's own
  // requests are refused.
  if (recovery_.Running()) throw rtl::EAbort(error);
  return recovery_.Recover(error);
}

QVariant SDCOMConnection::Call(const QString& method) {
  QVariantList args;
  return Call(method, args);
}

QVariant SDCOMConnection::Call(const QString& method, QVariantList& args) {
  // Open rather than CheckConnected: on a gateway no transport exists yet, and Set_Appserver below
  // must still be able to run.
  if (!connected_) Open();
  if (UsesGateway() && method.compare(kSetAppserver, Qt::CaseInsensitive) == 0) {
    // The gateway's own method: it chooses the server the later calls reach.
    const QString protocolName = args.value(0).toString();
    const QString computer = args.value(1).toString();
    transport_ = ChooseTransport(computer);
    gatewayProtocol_ = protocolName;
    // The token came from the server chosen before, so the new one starts without a session.
    token_.clear();
    return rtl::Null();
  }
  if (method.compare(kProgramLogin, Qt::CaseInsensitive) == 0) {
    // A login goes out with an empty token and bypasses Recovered, so a refused login raises
    // instead of triggering another.
    protocol::Request request{QString(), protocol::LoginRequest{args.value(0).toList()}};
    const protocol::Response response = Exchange(request);
    if (!response.ok) Raise(response);
    const auto* login = std::get_if<protocol::LoginResponse>(&response.body);
    if (!login) throw rtl::EDatabaseError(Msg(msg::kBadResponse).arg(method));
    while (args.size() < 3) args.append(QVariant());
    // The list was padded to three entries, so slots 1 and 2 exist even when the caller passed
    // only the login values.
    args[1] = QVariant(login->values);
    args[2] = login->error;
    if (!login->token.isEmpty()) token_ = login->token;
    return login->result;
  }
  const protocol::CallRequest body{method, args};
  protocol::Response response = Exchange(protocol::Request{token_, body});
  // token_ is read again for the second request, which therefore carries the token of the new
  // login.
  if (Recovered(response.ok, response.errorClass, response.error))
    response = Exchange(protocol::Request{token_, body});
  if (!response.ok) Raise(response);
  const auto* call = std::get_if<protocol::CallResponse>(&response.body);
  if (!call) throw rtl::EDatabaseError(Msg(msg::kBadResponse).arg(method));
  // Copies the returned arguments back by position. With two arguments sent and three returned,
  // this loop overwrites 0 and 1 and the next appends the third; with one returned, argument 1
  // keeps its value.
  for (qsizetype i = 0; i < call->args.size() && i < args.size(); ++i) args[i] = call->args[i];
  for (qsizetype i = args.size(); i < call->args.size(); ++i) args.append(call->args[i]);
  return call->result;
}

void SDCOMConnection::FetchRows(const protocol::OpenRequest& request, RowSink& sink) {
  // A refusal carries no rows: the sink has seen nothing when the open is sent again.
  const auto read = [&] {
    // The request is built inside the lambda so that each run picks up the current token_.
    const QByteArray bytes = Send(protocol::Request{token_, request});
    try {
      return protocol::ReadOpenResponse(bytes, sink);
    } catch (const protocol::DecodeError& e) {
      throw rtl::EDatabaseError(Msg(msg::kBadResponse).arg(e.message()));
    }
  };
  protocol::ResponseStatus status = read();
  if (Recovered(status.ok, status.errorClass, status.error)) status = read();
  if (status.ok) return;
  if (IsSessionRefusal(status.errorClass)) throw ESessionExpired(status.error);
  throw rtl::EDatabaseError(status.error);
}

protocol::ApplyResponse SDCOMConnection::ApplyDelta(const protocol::ApplyRequest& request) {
  // A refused session applied nothing: the same delta goes again after a new login.
  protocol::Response response = Exchange(protocol::Request{token_, request});
  if (Recovered(response.ok, response.errorClass, response.error))
    response = Exchange(protocol::Request{token_, request});
  if (!response.ok) {
    protocol::ApplyResponse failed;
    // Row 0 marks the request as failed even if the server's message is empty, because
    // SClientDataSet::InternalApply takes a negative row with no text as success.
    failed.errorRow = 0;
    failed.error = response.error;
    return failed;
  }
  const auto* apply = std::get_if<protocol::ApplyResponse>(&response.body);
  if (!apply) throw rtl::EDatabaseError(Msg(msg::kBadResponse).arg(QStringLiteral("Apply")));
  return *apply;
}

}  // namespace data
