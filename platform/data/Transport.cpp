/*
 * Hands encoded requests straight to a server object in this process, held by shared pointer, and
 * can build the one that works over the local database file.
 */
#include "platform/data/Transport.h"

#include <QDir>

#include "platform/rtl/Exceptions.h"
#include "platform/win/ZentiaPath.h"
#include "server/AppServer.h"

namespace data {

EmbeddedTransport::EmbeddedTransport(std::shared_ptr<server::AppServer> server)
    : server_(std::move(server)) {}

QString EmbeddedTransport::LocalDatabasePath() {
  return win::ZentiaHome() + QStringLiteral("/zdblocal/zentia.db");
}

std::shared_ptr<EmbeddedTransport> EmbeddedTransport::Local() {
  const QString folder = win::ZentiaHome() + QStringLiteral("/zdblocal");
  // mkpath also succeeds when the folder already exists, so only a real failure raises.
  if (!QDir().mkpath(folder))
    throw rtl::EDatabaseError(QStringLiteral("No se puede crear la carpeta %1").arg(folder));
  return std::make_shared<EmbeddedTransport>(server::EmbeddedServer(LocalDatabasePath()));
}

QByteArray EmbeddedTransport::Exchange(const QByteArray& request) {
  return server_->Handle(request);
}

}  // namespace data
