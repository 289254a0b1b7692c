#pragma once
// The real zentia-appserver started for one test on a loopback port, over a database.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>

namespace testsupport {

class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Starts the server over `database` ("sqlite:PATH" or "postgresql://...", with the demo
  // data) on `port` (0: a free one) plus `extra` options; true once it says where it listens.
  bool Start(const QString& database, quint16 port = 0, const QStringList& extra = {}) {
    // To a file: an unread pipe would fill up and stall the server's logging.
    output_.setFileName(dir_.filePath(QStringLiteral("server-%1.log").arg(++starts_)));
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(output_.fileName());
    process_.setProgram(QStringLiteral(ZENTIA_APPSERVER_EXE));
    process_.setArguments(QStringList{"--db", database, "--demo", "--threads", "4",
                                      "--listen", QStringLiteral("127.0.0.1:%1").arg(port)} +
                          extra);
    process_.start();
    if (!process_.waitForStarted(5000)) return false;
    static const QRegularExpression listening("Escuchando en [^\\n]*:(\\d+)\\n");
    for (int i = 0; i < 400; ++i) {
      process_.waitForFinished(50);
      const auto match = listening.match(QString::fromUtf8(Log()));
      if (match.hasMatch()) {
        port_ = quint16(match.captured(1).toUInt());
        return true;
      }
      if (process_.state() == QProcess::NotRunning) return false;
    }
    return false;
  }

  quint16 Port() const { return port_; }
  // "127.0.0.1:<port>".
  QString Computer() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
  qint64 Pid() const { return process_.processId(); }
  bool Running() const { return process_.state() == QProcess::Running; }

  // Sends `signal` and waits for the end; true when it ended by itself with exit code 0.
  bool StopWith(int signal, int waitMs = 15000) {
    ::kill(pid_t(process_.processId()), signal);
    if (!process_.waitForFinished(waitMs)) return false;
    return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
  }
  // Everything the server wrote so far (its log and its messages).
  QByteArray Log() {
    QFile file(output_.fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private:
  QTemporaryDir dir_;
  QFile output_;
  int starts_ = 0;
  QProcess process_;
  quint16 port_ = 0;
};

}  // namespace testsupport
