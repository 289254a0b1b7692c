#pragma once
// The application server: authenticates users, hosts the named providers and the remote
// methods, and runs every statement against its database. The same object serves the
// network front end and the client's embedded (in-process) mode.

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "protocol/Messages.h"
#include "server/DemoUser.h"
#include "server/ServerOptions.h"

namespace server {

class AppServerImpl;

// What a front end knows of a request beside its bytes.
struct RequestOrigin {
  // The front end already waited the login's delay (LoginDelay) without holding a thread:
  // the login checks the password at once.
  bool loginDelayServed = false;
};

class AppServer {
 public:
  // Opens (creating when missing) and migrates the database; fills the demo data when
  // the options ask for it. Raises rtl::EDatabaseError when the database cannot be used.
  explicit AppServer(ServerOptions options);
  ~AppServer();
  AppServer(const AppServer&) = delete;
  AppServer& operator=(const AppServer&) = delete;

  // Answers one request. Thread-safe: each calling thread uses its own connection.
  // Every failure comes back as a failure Response; nothing is thrown.
  protocol::Response Handle(const protocol::Request& request);
  // Decodes, answers and encodes one request; malformed bytes get a failure response.
  QByteArray Handle(const QByteArray& request, const RequestOrigin& origin = {});

  // The wait in milliseconds a login request must have before its password is checked
  // (failed logins of its user); 0 for any other request.
  int LoginDelay(const QByteArray& request);
  // Whether `token` names an open session (refreshing it as a use would).
  bool HasSession(const QString& token);
  // Cancels the statements running now and refuses every later request (the server stops).
  void InterruptStatements();

  // The demo users created when this server filled the demo data (empty otherwise),
  // with their passwords, so the command that created the database can print them.
  const std::vector<DemoUser>& CreatedDemoUsers() const;
  const ServerOptions& Options() const;

 private:
  std::unique_ptr<AppServerImpl> impl_;
};

// The in-process server over the SQLite file `sqlitePath`: one per path per process,
// created and migrated on first use (rtl::EDatabaseError when that fails), and kept while
// anyone holds it. ZENTIA_DEMO_DATA=1 fills the demo data into a new database.
std::shared_ptr<AppServer> EmbeddedServer(const QString& sqlitePath);

// Makes `server` the in-process server of `sqlitePath` for as long as it lives, in place of
// one over that file: for tests that run the embedded clients over another engine.
void ServeEmbedded(const QString& sqlitePath, const std::shared_ptr<AppServer>& server);

}  // namespace server
