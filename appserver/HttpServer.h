#pragma once
// The application server's HTTP front end: POST /zentia carries one encoded request in
// its body and gets the encoded response back. libmicrohttpd's threads read and write the
// connections; a pool of worker threads answers the requests of connections that share a
// thread, and a connection alone on its thread is answered there.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>

namespace server {
class AppServer;
}

namespace appserver {

// Bodies larger than this are refused with HTTP 413 and a failure response.
inline constexpr std::size_t kMaxRequestBytes = std::size_t{64} * 1024 * 1024;
// A body whose first bytes name no open session (a login, a forged or expired token, bytes
// that are no request) may be at most this long; past it the rest is read and dropped and
// HTTP 413 answered, so that nobody unknown makes the server hold more.
inline constexpr std::size_t kMaxUnauthenticatedBytes = std::size_t{16} * 1024;

struct HttpOptions {
  // Address to listen on (IPv4 or IPv6 literal); loopback unless told otherwise.
  QString address = QStringLiteral("127.0.0.1");
  // 0 picks a free port; Port() tells which.
  quint16 port = 0;
  // Worker threads answering requests; 0 takes the machine's ideal count.
  int threads = 0;
  // Open connections accepted at once, in all and from one client address.
  int connectionLimit = 1024;
  int connectionsPerAddress = 64;
  // A connection must send a whole request head within this many seconds of opening or of
  // its last answer, however it trickles the bytes; otherwise it is closed.
  int headerTimeoutSeconds = 10;
  // A connection silent for this many seconds (while sending a body, say) is closed.
  int connectionTimeoutSeconds = 15;
  // Failed logins from one client address within 15 minutes past which its logins are
  // refused unchecked; 0: no limit.
  int loginFailuresPerAddress = 30;
  // On Stop, the requests in progress have this many seconds to finish; then the statements
  // still running are cancelled.
  int stopGraceSeconds = 10;
  // PEM certificate and key; both given turn on TLS.
  QByteArray tlsCertPem;
  QByteArray tlsKeyPem;
  // Receives one line per request (kind, provider or method, duration, result); may be
  // called from any worker thread.
  std::function<void(const QString&)> log;
};

class HttpServerImpl;

class HttpServer {
 public:
  // Serves `server` (which must outlive this object) with `options`; not listening yet.
  HttpServer(server::AppServer& server, HttpOptions options);
  // Stops as Stop() does.
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Starts listening; raises rtl::EDatabaseError when the address cannot be used.
  void Start();
  // The port listened on (after Start()).
  quint16 Port() const;
  // Stops accepting connections, waits up to the grace period for the requests already
  // received to be answered, cancels the statements still running, then closes every
  // connection. Safe to call more than once.
  void Stop();

 private:
  std::unique_ptr<HttpServerImpl> impl_;
};

}  // namespace appserver
