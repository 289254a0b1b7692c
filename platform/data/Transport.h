#pragma once
// How a connection reaches the application server: request bytes in, response bytes out.
// The embedded transport runs the server in this process over the local database file;
// the bytes go through the same codec as over the network.

#include <QByteArray>
#include <QString>
#include <memory>

namespace server {
class AppServer;
}

namespace data {

class Transport {
 public:
  virtual ~Transport() = default;
  // Sends one encoded request and returns the encoded response; raises rtl::EDatabaseError
  // when the server cannot be reached.
  virtual QByteArray Exchange(const QByteArray& request) = 0;
};

// The in-process server over <ZENTIA_HOME>/zdblocal/zentia.db.
class EmbeddedTransport : public Transport {
 public:
  // Uses `server`.
  explicit EmbeddedTransport(std::shared_ptr<server::AppServer> server);
  // The embedded server of the local database file (its folder is created when missing).
  static std::shared_ptr<EmbeddedTransport> Local();
  // The local database file: <ZENTIA_HOME>/zdblocal/zentia.db.
  static QString LocalDatabasePath();

  QByteArray Exchange(const QByteArray& request) override;

 private:
  std::shared_ptr<server::AppServer> server_;
};

}  // namespace data
