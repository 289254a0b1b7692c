/*
 * Drives a running appserver process from outside, over raw HTTP and through its command line, and
 * checks status codes, reply bodies, log text, exit codes and the database file. The HTTP cases
 * and the log test use a server started once per suite over a temporary SQLite file, with the demo
 * password put in the environment before the start. Login is both a step and a probe: a non-empty
 * token shows that the server still answers. The option cases and the shutdown test start
 * processes of their own, since those must end within the test.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QThread>
#include <memory>
#include <string>

#include "appserver/HttpServer.h"
#include "protocol/Codec.h"
#include "protocol/Messages.h"
#include "tests/appserver/RawHttp.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/support/TempHome.h"

namespace {

const char* const kPassword = "clave-http-9f2c";

using testsupport::Head;
using testsupport::RawHttp;
using testsupport::TokenOf;

QByteArray LoginBody() { return testsupport::LoginBody("JPEREZ", kPassword); }

// Logs in over a connection of its own and returns the token. A status other than 200 gives an
// empty string, so callers test for emptiness.
QString Login(quint16 port) {
  RawHttp http(port);
  const QByteArray body = LoginBody();
  http.Send(Head("POST", "/zentia", body.size()) + body);
  const auto [status, reply] = http.Receive();
  return status == 200 ? TokenOf(reply) : QString();
}

class HttpFrontEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qputenv("ZENTIA_DEMO_PASSWORD", kPassword);
    home_ = new testsupport::TempHome;
    server_ = new testsupport::ServerProcess;
    ASSERT_TRUE(server_->Start("sqlite:" + home_->file("http.db")));
  }
  static void TearDownTestSuite() {
    // The server goes before the directory, because its database file lies in there.
    delete server_;
    delete home_;
    qunsetenv("ZENTIA_DEMO_PASSWORD");
  }
  // Static, so the tests of a suite share one server. Requests inherits these same two pointers;
  // GoogleTest runs suites one after another, and each suite's set-up assigns them afresh.
  static testsupport::TempHome* home_;
  static testsupport::ServerProcess* server_;
};
testsupport::TempHome* HttpFrontEnd::home_ = nullptr;
testsupport::ServerProcess* HttpFrontEnd::server_ = nullptr;

enum class Body { None, Login, Malformed, Oversized, LoginAsText };

struct RequestCase {
  const char* name;
  const char* method;
  const char* path;
  Body body;
  int status;
  // A failure can come with status 200: a malformed body is answered at HTTP level, and the error
  // travels inside the encoded response.
  const char* failure;  // start of the failure response's message; null: no failure body
};

// GoogleTest finds this overload by argument type and prints the case name instead of the struct's
// raw bytes.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class Requests : public HttpFrontEnd, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(Requests, AreAnsweredAndTheServerKeepsServing) {
  const RequestCase& t = GetParam();
  QByteArray body;
  if (t.body == Body::Login) body = LoginBody();
  // The length is explicit because the second byte is zero, which would otherwise end the string:
  // 2 bytes plus the 10 of the text make 12.
  if (t.body == Body::Malformed) body = QByteArray("\xff\x00no es cbor", 12);
  // One byte over the limit for requests without a session, the smallest size that must be
  // refused.
  if (t.body == Body::Oversized)
    body = QByteArray(qsizetype(appserver::kMaxUnauthenticatedBytes) + 1, 'x');
  // The same valid body as the Login case, so the 415 can come from nothing but the content type
  // sent below.
  if (t.body == Body::LoginAsText) body = LoginBody();
  RawHttp http(server_->Port());
  ASSERT_TRUE(http.Connected());
  http.Send(Head(t.method, t.path, body.size(),
                 t.body == Body::LoginAsText ? "text/plain" : "application/cbor") +
            body);
  const auto [status, reply] = http.Receive();
  EXPECT_EQ(status, t.status);
  if (t.failure) {
    const protocol::Response r = protocol::DecodeResponse(reply);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(t.failure))) << r.error.toStdString();
  }
  // An accepted login must also carry a token; the 404, 405 and other refused cases skip this.
  if (t.status == 200 && !t.failure) {
    EXPECT_FALSE(TokenOf(reply).isEmpty());
  }
  // A fresh connection after every case, so a request that stopped the server fails here under its
  // own name.
  EXPECT_FALSE(Login(server_->Port()).isEmpty()) << "still serving";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Requests,
    ::testing::Values(RequestCase{"Login", "POST", "/zentia", Body::Login, 200, nullptr},
                      RequestCase{"Malformed", "POST", "/zentia", Body::Malformed, 200,
                                  "Solicitud mal formada"},
                      RequestCase{"Oversized", "POST", "/zentia", Body::Oversized, 413,
                                  "La solicitud sin una sesión válida supera el tamaño máximo "
                                  "de 16 KiB"},
                      RequestCase{"NotCbor", "POST", "/zentia", Body::LoginAsText, 415,
                                  "Tipo de contenido no admitido"},
                      RequestCase{"GetEndpoint", "GET", "/zentia", Body::None, 405, nullptr},
                      RequestCase{"PutEndpoint", "PUT", "/zentia", Body::Login, 405, nullptr},
                      RequestCase{"OtherPath", "POST", "/otra", Body::Login, 404, nullptr},
                      RequestCase{"PathPrefix", "POST", "/zentia/x", Body::Login, 404, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpFrontEnd, LogNamesTheRequestButNeverThePasswordOrToken) {
  const QString token = Login(server_->Port());
  ASSERT_FALSE(token.isEmpty());
  // The log comes from another process, so its last lines get a moment to arrive.
  QThread::msleep(100);
  // What follows the start (which prints the demo users' password on purpose).
  QByteArray log = server_->Log();
  // The marker must be in the log: without it indexOf gives -1, mid(-1) keeps the whole text, and
  // the password printed at the start would fail the check below.
  log = log.mid(log.indexOf("Escuchando en"));
  EXPECT_TRUE(log.contains("login")) << log.toStdString();
  EXPECT_TRUE(log.contains("ok resultado")) << log.toStdString();
  EXPECT_FALSE(log.contains(kPassword));
  EXPECT_FALSE(log.contains(token.toUtf8()));
}

struct CommandCase {
  const char* name;
  QStringList args;  // after --db sqlite:<file>
  int exitCode;
  const char* output;  // a line the program prints
  bool createsDatabase;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class Command : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Command, OptionsAreCheckedAndInitDbExits) {
  const CommandCase& t = GetParam();
  qputenv("ZENTIA_DEMO_PASSWORD", kPassword);
  // A new directory per case, so that the file's existence at the end tells what this run did.
  testsupport::TempHome home;
  QProcess p;
  // Errors and normal output are searched as one stream, whichever the program writes to.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(ZENTIA_APPSERVER_EXE),
          QStringList{"--db", "sqlite:" + home.file("cmd.db")} + t.args);
  // An option wrongly accepted would leave the program serving, and the wait would fail after 30
  // seconds.
  ASSERT_TRUE(p.waitForFinished(30000));
  const QByteArray out = p.readAll();
  EXPECT_EQ(p.exitCode(), t.exitCode) << out.toStdString();
  EXPECT_TRUE(out.contains(t.output)) << out.toStdString();
  EXPECT_EQ(QFile::exists(home.file("cmd.db")), t.createsDatabase);
  qunsetenv("ZENTIA_DEMO_PASSWORD");
}

// Rejected options exit with 2, an unreadable certificate with 1. None of these leaves a database
// file, so the checks must come before it is created. Port 70000 is beyond the 16-bit maximum of
// 65535.
INSTANTIATE_TEST_SUITE_P(
    Cases, Command,
    ::testing::Values(
        CommandCase{"InitDb", {"--init-db"}, 0, "Base de datos lista.", true},
        CommandCase{"InitDbWithDemo", {"--init-db", "--demo"}, 0, "JPEREZ", true},
        CommandCase{"UnknownOption", {"--verbose"}, 2, "Uso: zentia-appserver", false},
        CommandCase{"LimitNotANumber",
                    {"--statement-timeout", "pronto"},
                    2,
                    "Valor no válido para --statement-timeout: pronto",
                    false},
        CommandCase{"NoConnections",
                    {"--connections", "0"},
                    2,
                    "Valor no válido para --connections: 0",
                    false},
        CommandCase{"CertWithoutKey", {"--tls-cert", "x.pem"}, 2, "Uso: zentia-appserver", false},
        CommandCase{
            "BadListen", {"--listen", "127.0.0.1"}, 2, "Dirección de escucha no válida", false},
        CommandCase{
            "BadPort", {"--listen", "127.0.0.1:70000"}, 2, "Dirección de escucha no válida", false},
        CommandCase{"MissingCert",
                    {"--tls-cert", "/no/existe.pem", "--tls-key", "/no/k.pem"},
                    1,
                    "No se puede leer /no/existe.pem",
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses its own server, because the signal ends it and the shared one must go on for other tests.
TEST(HttpShutdown, SigtermFinishesTheRequestInProgressThenExitsZero) {
  qputenv("ZENTIA_DEMO_PASSWORD", kPassword);
  testsupport::TempHome home;
  testsupport::ServerProcess server;
  ASSERT_TRUE(server.Start("sqlite:" + home.file("stop.db")));
  const QByteArray body = LoginBody();
  RawHttp http(server.Port());
  ASSERT_TRUE(http.Connected());
  // The headers and half the body: the request is in progress when the signal comes.
  http.Send(Head("POST", "/zentia", body.size()) + body.left(body.size() / 2));
  // Gives the server time to read the first half before the signal; otherwise there might be no
  // request in progress to wait for.
  QThread::msleep(300);
  ::kill(pid_t(server.Pid()), SIGTERM);
  // Time for the signal to take effect, so that the next two checks see a server that is closing
  // but not yet gone.
  QThread::msleep(500);
  EXPECT_TRUE(server.Running()) << "waits for the request in progress";
  EXPECT_FALSE(RawHttp(server.Port()).Connected()) << "no longer accepts connections";
  // Completes the body from the same offset where the first part stopped, so an odd size loses no
  // byte.
  http.Send(body.mid(body.size() / 2));
  const auto [status, reply] = http.Receive();
  EXPECT_EQ(status, 200);
  EXPECT_FALSE(TokenOf(reply).isEmpty());
  EXPECT_TRUE(server.StopWith(0)) << server.Log().toStdString();
  qunsetenv("ZENTIA_DEMO_PASSWORD");
}

}  // namespace
