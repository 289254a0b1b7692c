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

struct HttpOptions {
  // Address to listen on (IPv4 or IPv6 literal); loopback unless told otherwise.
  QString address = QStringLiteral("127.0.0.1");
  // 0 picks a free port; Port() tells which.
  quint16 port = 0;
  // Worker threads answering requests; 0 takes the machine's ideal count.
  int threads = 0;
  // Open connections accepted at once.
  int connectionLimit = 256;
  // An idle connection is closed after this many seconds.
  int connectionTimeoutSeconds = 60;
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
  // Stops accepting connections, waits until the requests already received are answered,
  // then closes every connection. Safe to call more than once.
  void Stop();

 private:
  std::unique_ptr<HttpServerImpl> impl_;
};

}  // namespace appserver
