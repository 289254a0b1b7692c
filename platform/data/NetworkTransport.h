#pragma once
// The connection to an application server on another computer: each request is one HTTP
// POST to http(s)://host:port/zentia over a kept-alive connection.

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>

#include "platform/data/Transport.h"

namespace data {

struct NetworkSettings {
  // Seconds to wait for the connection (ZENTIA_CONNECT_TIMEOUT, default 10).
  int connectTimeoutSeconds = 10;
  // Seconds a whole call may take (ZENTIA_CALL_TIMEOUT, default 300).
  int callTimeoutSeconds = 300;
  // Certificates trusted besides the system's (ZENTIA_CA_FILE), for a server with its own.
  QString caFile;
  // Use HTTPS even when the computer does not say so (ZENTIA_TLS=1).
  bool tls = false;

  // The settings from the environment, with the defaults above for what is not set.
  static NetworkSettings FromEnvironment();
};

class NetworkTransport : public Transport {
 public:
  // Reaches the server `computer`: "host:port", "http://host:port" or "https://host:port".
  explicit NetworkTransport(const QString& computer,
                            NetworkSettings settings = NetworkSettings::FromEnvironment());
  ~NetworkTransport() override;

  // The address requests go to, such as "http://127.0.0.1:8099/zentia".
  QString Url() const { return url_; }

  // Posts `request`; raises rtl::EDatabaseError "No fue posible comunicarse con el servidor
  // de aplicaciones <computer>: <reason>" when the server cannot be reached or answers
  // with something that is not a response. The next call connects again.
  QByteArray Exchange(const QByteArray& request) override;

 private:
  [[noreturn]] void Fail(const QString& reason) const;

  QString computer_;
  QString url_;
  NetworkSettings settings_;
  std::mutex mutex_;
  void* handle_ = nullptr;  // the CURL easy handle, reused for keep-alive
};

}  // namespace data
