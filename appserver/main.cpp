// zentia-appserver: serves one database to the clients over HTTP.
//   --db sqlite:PATH | postgresql://...   the database (required)
//   --owner-db postgresql://...           the tables' owner, for the migrations (PostgreSQL,
//                                         when the server's role does not own the tables)
//   --listen ADDR:PORT                    where to listen (127.0.0.1:8099; port 0 picks one)
//   --tls-cert FILE --tls-key FILE        HTTPS with this PEM certificate and key
//   --threads N                           worker threads
//   --init-db                             create or migrate the database and exit
//   --demo                                fill the demo data and print its users
// Logs one line per request to stderr; SIGTERM or SIGINT ends it once the requests in
// progress are answered.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <mutex>

#include "appserver/HttpServer.h"
#include "platform/rtl/Exceptions.h"
#include "server/AppServer.h"

namespace {

void Usage() {
  std::fprintf(
      stderr,
      "Uso: zentia-appserver --db sqlite:RUTA|postgresql://... [--owner-db postgresql://...]\n"
      "       [--listen DIRECCION:PUERTO] [--tls-cert ARCHIVO --tls-key ARCHIVO] [--threads N]\n"
      "       [--init-db] [--demo]\n");
}

std::mutex logMutex;

void LogLine(const QString& line) {
  const QByteArray text =
      (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + line).toUtf8();
  std::lock_guard lock(logMutex);
  std::fprintf(stderr, "%s\n", text.constData());
  std::fflush(stderr);
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw rtl::EDatabaseError(QStringLiteral("No se puede leer %1").arg(path));
  return file.readAll();
}

}  // namespace

int main(int argc, char** argv) {
  // The stop signals are taken by sigwait below, never by a worker thread.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  args.removeFirst();
  server::ServerOptions options;
  appserver::HttpOptions http;
  http.port = 8099;
  QString certFile, keyFile, listen;
  bool initOnly = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    auto value = [&]() -> QString {
      if (i + 1 >= args.size()) {
        Usage();
        std::exit(2);
      }
      return args[++i];
    };
    if (a == "--db")
      options.database = value();
    else if (a == "--owner-db")
      options.ownerDatabase = value();
    else if (a == "--listen")
      listen = value();
    else if (a == "--tls-cert")
      certFile = value();
    else if (a == "--tls-key")
      keyFile = value();
    else if (a == "--threads")
      http.threads = options.threadCount = value().toInt();
    else if (a == "--init-db")
      initOnly = true;
    else if (a == "--demo")
      options.demoData = true;
    else {
      Usage();
      return 2;
    }
  }
  if (options.database.isEmpty() || certFile.isEmpty() != keyFile.isEmpty()) {
    Usage();
    return 2;
  }
  if (!listen.isEmpty()) {
    const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const uint port = listen.mid(colon + 1).toUInt(&ok);
    if (colon <= 0 || !ok || port > 65535) {
      std::fprintf(stderr, "Dirección de escucha no válida: %s\n", qPrintable(listen));
      return 2;
    }
    http.address = listen.left(colon);
    if (http.address.startsWith(QLatin1Char('[')) && http.address.endsWith(QLatin1Char(']')))
      http.address = http.address.mid(1, http.address.size() - 2);
    http.port = quint16(port);
  }
  try {
    if (!certFile.isEmpty()) {
      http.tlsCertPem = ReadFile(certFile);
      http.tlsKeyPem = ReadFile(keyFile);
    }
    server::AppServer appServer(options);
    if (!appServer.CreatedDemoUsers().empty()) {
      std::printf("%-10s %-5s %-10s %s\n", "Usuario", "Tipo", "Bloqueado", "Clave");
      for (const server::DemoUser& user : appServer.CreatedDemoUsers())
        std::printf("%-10s %-5s %-10s %s\n", qPrintable(user.code), qPrintable(user.userType),
                    user.blocked ? "S" : "N", qPrintable(user.password));
    }
    if (initOnly) {
      std::printf("Base de datos lista.\n");
      return 0;
    }
    http.log = LogLine;
    appserver::HttpServer httpServer(appServer, http);
    httpServer.Start();
    std::printf("Escuchando en %s:%u\n", qPrintable(http.address), unsigned(httpServer.Port()));
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    LogLine(QStringLiteral("Deteniendo: se terminan las solicitudes en curso"));
    httpServer.Stop();
    LogLine(QStringLiteral("Detenido"));
    return 0;
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
