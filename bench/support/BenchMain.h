#pragma once
// The main of the benchmark programs that take a command and its arguments: a Qt core
// application for the run, the usage line when arguments are missing, and a failure of the
// code measured printed with its message. Exit status: 0 done, 1 the command failed, 2 a bad
// command line.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>

#include "platform/rtl/Exceptions.h"

namespace benchsupport {

// Runs `command` with the program's arguments (argument 1 names the command); it returns false
// for a command it does not know. Fewer than `least` arguments print "usage: " + `usage`.
inline int RunBench(int argc, char** argv, int least, const char* usage,
                    const std::function<bool(const QStringList&)>& command) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() < least) {
    std::fprintf(stderr, "usage: %s\n", usage);
    return 2;
  }
  try {
    return command(arguments) ? 0 : 2;
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
    return 1;
  }
}

// Points the embedded server at the suite folder `home`, whose new database gets the demo rows
// and users, each with `password`.
inline void UseDemoHome(const QString& home, const char* password) {
  qputenv("ZENTIA_HOME", home.toLocal8Bit());
  qputenv("ZENTIA_DEMO_DATA", "1");
  qputenv("ZENTIA_DEMO_PASSWORD", password);
}

}  // namespace benchsupport
