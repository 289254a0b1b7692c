#pragma once
// How an application server is set up: which database it serves and the settings it
// hands to its clients at login.

#include <QString>
#include <QtGlobal>

namespace server {

struct ServerOptions {
  // "sqlite:PATH" (the file is created when missing) or
  // "postgresql://user[:password]@[host][:port]/dbname?host=/socket/dir".
  QString database;
  // The address the migrations run through, as the tables' owner, who then lets the role
  // of `database` read and write rows; empty: `database` itself.
  QString ownerDatabase;
  // Fill the demo data when the database has no company yet.
  bool demoData = false;
  // Password of the demo users; empty takes ZENTIA_DEMO_PASSWORD or the built-in default.
  QString demoPassword;
  // Worker threads advertised to clients at login; 0 takes the machine's ideal count.
  int threadCount = 0;
  // Tells clients that the server traces its work.
  bool trace = false;
  // Answer a login without a login context with result 2 (the program must be started
  // from the suite's menu).
  bool requireMenuContext = false;
  // A session unused for this many minutes ends by itself.
  int sessionIdleMinutes = 480;
  // A client statement running longer than this many seconds is cancelled; 0: no limit.
  int statementTimeoutSeconds = 120;
  // The most rows and bytes (near enough: the values' sizes) one answer may carry; 0: no
  // limit.
  qint64 maxAnswerRows = 1'000'000;
  qint64 maxAnswerBytes = qint64(256) * 1024 * 1024;
  // The server's short date format, sent at login.
  QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
};

}  // namespace server
