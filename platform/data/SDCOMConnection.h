#pragma once
// SDCOMConnection: the window's connection to the application server and the dispatch of
// its remote methods by name.
//
// Which server: with the component's own identifiers (ServerGUID/ServerName) set, the
// connection is the newer server's gateway, and its Set_Appserver(protocol, computer)
// call picks the transport; otherwise it is the classic server named by ClassID/ProgID on
// ComputerName. Either way an empty computer means the embedded server in this process
// (<ZENTIA_HOME>/zdblocal/zentia.db); a named computer ("host:port", "https://host:port")
// is reached over HTTP through NetworkTransport.
//
// ProgramLogin keeps the session token the server issues; every later request carries it.
// A failed call or open raises rtl::EDatabaseError with the server's message; a failed apply
// answers it as the failure of its response. A request the server refuses because it no
// longer knows the session goes to the session recovery (SessionRecovery.h): after a new
// login it is sent once more; otherwise a call or open raises ESessionExpired and an apply
// answers the refusal as its failure (the dataset then raises it as any refused apply).
// A refusal met while a recovery runs raises rtl::EAbort.

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/data/RowSink.h"
#include "platform/data/SessionRecovery.h"
#include "platform/data/Transport.h"
#include "protocol/Messages.h"

namespace data {

class SDCOMConnection : public QObject {
  Q_OBJECT

 public:
  using Event = std::function<void(SDCOMConnection&)>;

  explicit SDCOMConnection(QObject* parent = nullptr);
  ~SDCOMConnection() override;

  // The computer the classic server runs on; empty for this machine's embedded server.
  const QString& ComputerName() const { return computerName_; }
  void SetComputerName(const QString& name) { computerName_ = name; }
  // The standard class and program identifiers of the server.
  const QString& ClassID() const { return classId_; }
  void SetClassID(const QString& id) { classId_ = id; }
  const QString& ProgID() const { return progId_; }
  void SetProgID(const QString& id) { progId_ = id; }
  // The component's own server identifiers: set, they select the newer server's gateway.
  const QString& ServerGUID() const { return serverGuid_; }
  void SetServerGUID(const QString& guid) { serverGuid_ = guid; }
  const QString& ServerName() const { return serverName_; }
  void SetServerName(const QString& name) { serverName_ = name; }
  // The newer server assembly's public-key token text.
  const QString& PublicToken() const { return publicToken_; }
  void SetPublicToken(const QString& token) { publicToken_ = token; }
  // True when the newer server's identifiers are set.
  bool UsesGateway() const { return !serverGuid_.isEmpty() || !serverName_.isEmpty(); }

  bool Connected() const { return connected_; }
  void SetConnected(bool connected);
  // Picks the transport and connects: BeforeConnect, AfterConnect.
  void Open();
  // Drops the transport and the session: BeforeDisconnect, AfterDisconnect.
  void Close();
  Event BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

  // Replaces the transport chosen on connect (a seam for tests and the network front end).
  void SetTransport(std::shared_ptr<Transport> transport);
  // The session token of the last login ("" before it).
  const QString& SessionToken() const { return token_; }
  // The protocol and computer of the gateway's last Set_Appserver.
  const QString& AppServerProtocol() const { return gatewayProtocol_; }

  // The handler that logs in anew when the server no longer knows the session (null: none).
  void SetSessionRecovery(SessionRecoveryHandler handler) { recovery_.SetHandler(std::move(handler)); }
  TSessionRecovery& SessionRecovery() { return recovery_; }

  // Calls the remote method `method`; by-reference arguments come back changed in `args`.
  // Connects first when needed. ProgramLogin(login values, result values, error text)
  // returns the login's integer result and keeps the session token.
  QVariant Call(const QString& method, QVariantList& args);
  // The same without arguments.
  QVariant Call(const QString& method);

  // Opens a provider, feeding its rows to `sink` as they are read.
  void FetchRows(const protocol::OpenRequest& request, RowSink& sink);
  // Applies a delta; the response says which row failed, if one did (row 0 with the server's
  // message when the whole request was refused).
  protocol::ApplyResponse ApplyDelta(const protocol::ApplyRequest& request);

 private:
  void CheckConnected();
  std::shared_ptr<Transport> ChooseTransport(const QString& computer) const;
  QByteArray Send(const protocol::Request& request);
  // The decoded response to `request`, failed or not.
  protocol::Response Exchange(const protocol::Request& request);
  // Raises the failure of `response`: ESessionExpired for an unknown session.
  [[noreturn]] void Raise(const protocol::Response& response) const;
  // Whether the failure class and message say the session is unknown and a new login was
  // made for it: the request is then to be sent again with the new token.
  bool Recovered(bool ok, const QString& errorClass, const QString& error);

  QString computerName_, classId_, progId_, serverGuid_, serverName_, publicToken_;
  QString gatewayProtocol_;
  bool connected_ = false;
  std::shared_ptr<Transport> transport_;
  std::shared_ptr<Transport> presetTransport_;
  QString token_;
  TSessionRecovery recovery_;
};

}  // namespace data
