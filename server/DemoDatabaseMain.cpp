// zentia-demodb PATH: creates the SQLite database PATH with the demo data and prints the
// demo users with their password (ZENTIA_DEMO_PASSWORD, or the built-in default).
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "platform/rtl/Exceptions.h"
#include "server/AppServer.h"

// Exit codes are 0 when the database was created or already held data, 1 for an rtl::Exception,
// whose text goes to stderr, and 2 for a wrong argument count.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // arguments() includes the program name, so a size of 2 means exactly one path was given.
  if (args.size() != 2) {
    std::fprintf(stderr, "Uso: zentia-demodb RUTA_DE_LA_BASE_DE_DATOS\n");
    return 2;
  }
  const QString path = QFileInfo(args[1]).absoluteFilePath();
  try {
    server::ServerOptions options;
    options.database = QStringLiteral("sqlite:") + path;
    options.demoData = true;
    server::AppServer server(options);
    // AppServer does the filling while it is constructed; an empty user list is taken to mean the
    // database already had data, and nothing is printed as new.
    if (server.CreatedDemoUsers().empty()) {
      std::printf("La base de datos %s ya tiene datos; no se cambió.\n", qPrintable(path));
      return 0;
    }
    std::printf("Base de datos de demostración creada: %s\n", qPrintable(path));
    std::printf("%-10s %-5s %-10s %s\n", "Usuario", "Tipo", "Bloqueado", "Clave");
    for (const server::DemoUser& user : server.CreatedDemoUsers()) {
      std::printf("%-10s %-5s %-10s %s\n", qPrintable(user.code), qPrintable(user.userType),
                  user.blocked ? "S" : "N", qPrintable(user.password));
    }
    return 0;
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
