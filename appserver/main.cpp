// zentia-appserver: serves one database to the clients over HTTP.
//   --db sqlite:PATH | postgresql://...   the database (required)
//   --owner-db postgresql://...           the tables' owner, for the migrations (PostgreSQL,
//                                         when the server's role does not own the tables)
//   --listen ADDR:PORT                    where to listen (127.0.0.1:8099; port 0 picks one)
//   --tls-cert FILE --tls-key FILE        HTTPS with this PEM certificate and key
//   --threads N                           worker threads
//   --statement-timeout S                 a client statement is cancelled after S seconds
//                                         (120; 0: no limit)
//   --max-rows N, --max-answer-mb N       the most rows and megabytes an answer carries
//                                         (1000000, 256; 0: no limit)
//   --connections N, --connections-per-address N
//                                         open connections in all and from one address
//                                         (1024, 64)
//   --header-timeout S, --idle-timeout S  a request head is due within S seconds (10); a
//                                         silent connection is closed after S seconds (15)
//   --login-failures-per-address N        failed logins from one address within 15
//                                         minutes before its logins are refused (30)
//   --stop-grace S                        on SIGTERM the requests in progress have S
//                                         seconds before their statements are cancelled (10)
//   --init-db                             create or migrate the database and exit
//   --demo                                fill the demo data and print its users
// Logs one line per request to stderr; SIGTERM or SIGINT ends it once the requests in
// progress are answered or the grace period is over.
#include <sys/resource.h>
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
      "       [--statement-timeout S] [--max-rows N] [--max-answer-mb N]\n"
      "       [--connections N] [--connections-per-address N] [--header-timeout S]\n"
      "       [--idle-timeout S] [--login-failures-per-address N] [--stop-grace S]\n"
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

// Every connection takes a file descriptor: the soft limit is raised to the hard one, and the
// connection limit kept below it with room for the database connections and files.
void FitConnectionsToDescriptors(appserver::HttpOptions& http) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur == RLIM_INFINITY) return;
  const qint64 spare = 64 + 4 * qint64(std::max(http.threads, 16));
  const qint64 room = std::max<qint64>(16, qint64(limit.rlim_cur) - spare);
  if (http.connectionLimit > room) {
    LogLine(QStringLiteral("El límite de descriptores (%1) deja %2 conexiones en lugar de %3")
                .arg(qint64(limit.rlim_cur))
                .arg(room)
                .arg(http.connectionLimit));
    http.connectionLimit = int(room);
  }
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
    // A whole number of at least 0 (1 when `positive`).
    auto number = [&](bool positive = false) -> qint64 {
      const QString text = value();
      bool ok = false;
      const qint64 n = text.toLongLong(&ok);
      if (!ok || n < (positive ? 1 : 0) || n > 1'000'000'000) {
        std::fprintf(stderr, "Valor no válido para %s: %s\n", qPrintable(a), qPrintable(text));
        std::exit(2);
      }
      return n;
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
    else if (a == "--statement-timeout")
      options.statementTimeoutSeconds = int(number());
    else if (a == "--max-rows")
      options.maxAnswerRows = number();
    else if (a == "--max-answer-mb")
      options.maxAnswerBytes = number() * 1024 * 1024;
    else if (a == "--connections")
      http.connectionLimit = int(number(true));
    else if (a == "--connections-per-address")
      http.connectionsPerAddress = int(number());
    else if (a == "--header-timeout")
      http.headerTimeoutSeconds = int(number(true));
    else if (a == "--idle-timeout")
      http.connectionTimeoutSeconds = int(number(true));
    else if (a == "--login-failures-per-address")
      http.loginFailuresPerAddress = int(number());
    else if (a == "--stop-grace")
      http.stopGraceSeconds = int(number());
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
    FitConnectionsToDescriptors(http);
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
