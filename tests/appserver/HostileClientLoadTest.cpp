// Hostile clients against the real zentia-appserver on loopback: floods of logins and idle
// sockets, large bodies from nobody, endless statements and a stop while they run. Each
// case bounds its loops in count and time; the time bounds asserted are generous (these are
// liveness checks, not benchmarks).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

#include "platform/data/SDCOMConnection.h"
#include "platform/rtl/DateTime.h"
#include "tests/appserver/RawHttp.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/server/PgDatabase.h"
#include "tests/support/TempHome.h"


// gcc says AddressSanitizer is on with __SANITIZE_ADDRESS__, clang with __has_feature.
#ifdef __has_feature
#define ZENTIA_HAS_FEATURE(x) __has_feature(x)
#else
#define ZENTIA_HAS_FEATURE(x) 0
#endif
namespace {

using testsupport::Exchange;
using testsupport::Head;
using testsupport::RawHttp;

const char* const kPassword = "clave-hostil-51d0";
// Counts the rows of an endless recursion (a subquery, so that the statement reads as a
// query to every check).
const char* const kEndless =
    "SELECT C FROM (WITH RECURSIVE R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R) "
    "SELECT COUNT(*) AS C FROM R) X";

// Enough descriptors for the sockets a case opens (the server raises its own).
void RaiseDescriptorLimit() {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  limit.rlim_cur = limit.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  ASSERT_GE(limit.rlim_cur, rlim_t(1024)) << "the case needs about 700 descriptors";
}

// A line of /proc/PID/status in kB ("VmRSS", "VmHWM"), or -1.
qint64 StatusKb(qint64 pid, const char* field) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(QByteArray(field) + ':'))
      return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').first().toLongLong();
  }
  return -1;
}

// Restarts the peak resident set (VmHWM) of a process at its current size.
bool ResetPeak(qint64 pid) {
  QFile refs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
  return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The soft "Max open files" of a process (/proc/PID/limits), or -1.
qint64 OpenFilesLimit(qint64 pid) {
  QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
  if (!limits.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : limits.readAll().split('\n')) {
    if (line.startsWith("Max open files")) {
      const QList<QByteArray> fields = line.mid(14).simplified().split(' ');
      return fields.isEmpty() ? -1 : fields.first().toLongLong();
    }
  }
  return -1;
}

protocol::Request LoginRequest(const QString& user, const QString& password) {
  return protocol::Request{
      QString(),
      protocol::LoginRequest{{QString(), user, password, QString("D"), 0, QString("ZZaRadid"),
                              QString("127.0.0.1"), QString("DCOM")}}};
}

const protocol::LoginResponse* LoginOf(const protocol::Response& r) {
  return std::get_if<protocol::LoginResponse>(&r.body);
}

// One server for each case over the demo data on this run's engine.
class Hostile : public ::testing::Test {
 protected:
  void SetUp() override {
    RaiseDescriptorLimit();
    qputenv("ZENTIA_DEMO_PASSWORD", kPassword);
    if (servertest::PostgresRun()) pg_ = std::make_unique<servertest::PgDatabase>(kPassword);
  }
  void TearDown() override { qunsetenv("ZENTIA_DEMO_PASSWORD"); }

  bool Start(const QStringList& extra) {
    const QString database = pg_ ? pg_->Service() : "sqlite:" + home_.file("hostil.db");
    const QStringList engine = pg_ ? QStringList{"--owner-db", pg_->Owner()} : QStringList{};
    return server_.Start(database, 0, engine + extra);
  }
  quint16 Port() const { return server_.Port(); }

  // A session of `user` from `source`, or empty.
  QString Login(const QString& user, const char* source = nullptr) {
    const auto [status, response] = Exchange(Port(), LoginRequest(user, kPassword), source);
    const protocol::LoginResponse* login = LoginOf(response);
    return status == 200 && login && login->result != 1 ? login->token : QString();
  }
  // Opens `sql` through the free-statement provider.
  protocol::Response Open(const QString& token, const QString& sql, int timeoutMs = 30000) {
    return Exchange(Port(), {token, protocol::OpenRequest{"DtsPTemporal", sql, {}}}, nullptr,
                    timeoutMs)
        .second;
  }

  testsupport::TempHome home_;
  std::unique_ptr<servertest::PgDatabase> pg_;
  testsupport::ServerProcess server_;
};

using HostileLoad = Hostile;
using HostileStatements = Hostile;

// 64 connections keep sending wrong passwords for one user (each further attempt delayed up
// to 4 s) while 300 connections from another address send half a request head and wait:
// the delays hold no worker, the idle sockets are limited per address and closed at their
// head deadline, and a third client logs in and calls at once.
TEST_F(HostileLoad, LoginFloodAndIdleSocketsLeaveAnotherClientServed) {
  ASSERT_TRUE(Start({"--login-failures-per-address", "0", "--header-timeout", "3"}));
  ASSERT_GE(OpenFilesLimit(server_.Pid()), 1024) << "the server raises its descriptor limit";
  std::vector<std::unique_ptr<RawHttp>> idle;
  for (int i = 0; i < 300; ++i) {
    idle.push_back(std::make_unique<RawHttp>(Port(), "127.0.0.2", 5000));
    idle.back()->Send("POST /zentia HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  }

  std::atomic<bool> stop{false};
  std::atomic<int> refused{0}, admitted{0}, lost{0};
  std::vector<std::thread> flood;
  for (int i = 0; i < 64; ++i) {
    flood.emplace_back([&] {
      QElapsedTimer running;
      running.start();
      for (int n = 0; n < 200 && !stop && running.elapsed() < 30000; ++n) {
        const auto [status, response] =
            Exchange(Port(), LoginRequest("JPEREZ", "no-es-la-clave"), "127.0.0.3", 10000);
        const protocol::LoginResponse* login = LoginOf(response);
        if (!login) {
          ++lost;
        } else if (login->result == 1) {
          ++refused;
        } else {
          ++admitted;
        }
      }
    });
  }
  const auto joinFlood = qScopeGuard([&] {
    stop = true;
    for (std::thread& t : flood) t.join();
  });
  QThread::msleep(1500);  // the flood is under way and its logins are being delayed

  qint64 slowestLogin = 0, slowestCall = 0;
  for (int round = 0; round < 3; ++round) {
    QElapsedTimer timer;
    timer.start();
    const QString token = Login("MLOPEZ");
    slowestLogin = std::max(slowestLogin, timer.restart());
    ASSERT_FALSE(token.isEmpty()) << server_.Log().right(2000).toStdString();
    const auto [status, response] =
        Exchange(Port(), {token, protocol::CallRequest{"BuscarFechaServidor", {}}});
    slowestCall = std::max(slowestCall, timer.elapsed());
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(response.ok) << response.error.toStdString();
    QThread::msleep(300);
  }
  EXPECT_LT(slowestCall, 1000) << "a call waited behind the flood";
  // A login waits its turn behind the flood's password checks (about 3 s here), on threads
  // of their own.
  EXPECT_LT(slowestLogin, 10000);

  // Past the per-address limit the idle sockets were closed at once, the rest at their head
  // deadline.
  int closed = 0;
  QElapsedTimer waiting;
  waiting.start();
  for (const auto& socket : idle) {
    if (socket->ClosedByPeer(int(std::max<qint64>(0, 8000 - waiting.elapsed())))) ++closed;
  }
  EXPECT_EQ(closed, 300);

  stop = true;
  for (std::thread& t : flood) t.join();
  flood.clear();
  EXPECT_EQ(admitted, 0);
  EXPECT_GT(refused, 64) << "every flooding connection was answered at least once";
  EXPECT_EQ(lost, 0) << "a delayed login got no answer";
}

// Past the failures allowed from one address its logins are refused without checking the
// password, even the right one; another address still gets in.
TEST_F(HostileLoad, FailedLoginsAreLimitedPerAddress) {
  ASSERT_TRUE(Start({"--login-failures-per-address", "4"}));
  for (int i = 0; i < 4; ++i) {
    const auto [status, response] =
        Exchange(Port(), LoginRequest("AUDITOR", "no-es-la-clave"), "127.0.0.4");
    ASSERT_TRUE(LoginOf(response));
    EXPECT_EQ(LoginOf(response)->error.toStdString(), "Usuario o contraseña incorrectos.");
  }
  const auto [status, response] = Exchange(Port(), LoginRequest("AUDITOR", kPassword), "127.0.0.4");
  ASSERT_TRUE(LoginOf(response));
  EXPECT_EQ(LoginOf(response)->result, 1);
  EXPECT_TRUE(LoginOf(response)->token.isEmpty());
  EXPECT_EQ(LoginOf(response)->error.toStdString(),
            "Demasiados inicios de sesión fallidos desde este equipo: espere unos minutos antes "
            "de intentarlo de nuevo.");
  EXPECT_FALSE(Login("AUDITOR", "127.0.0.5").isEmpty());
}

// The suite's own client keeps its connection open between calls; once the server closes it
// at the head deadline, the next call connects again without the user noticing.
TEST_F(HostileLoad, AClientIdlePastTheHeadDeadlineConnectsAgain) {
  ASSERT_TRUE(Start({"--header-timeout", "1"}));
  data::SDCOMConnection client;
  client.SetClassID("{9321A83D-1511-4EE9-98CB-00707943553F}");
  client.SetComputerName(server_.Computer());
  QVariantList login{QVariantList{QString(), QString("JPEREZ"), QString(kPassword), QString("D"), 0,
                                  QString("ZZaRadid"), QString("127.0.0.1"), QString("DCOM")},
                     QVariantList{}, QString()};
  ASSERT_NE(client.Call("ProgramLogin", login).toInt(), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(client.Call("BuscarFechaServidor").typeId(), qMetaTypeId<rtl::TDateTime>());
    QThread::msleep(1600);  // the server has closed the idle connection
  }
  EXPECT_EQ(client.Call("BuscarFechaServidor").typeId(), qMetaTypeId<rtl::TDateTime>());
}

// A stop with logins still waiting their delay (no grace) answers them at once and exits 0:
// no connection is left suspended.
TEST_F(HostileLoad, StopAnswersTheLoginsWaitingTheirDelay) {
  ASSERT_TRUE(Start({"--stop-grace", "0", "--login-failures-per-address", "0"}));
  for (int i = 0; i < 6; ++i)  // the 7th waits 4 s
    Exchange(Port(), LoginRequest("AUDITOR", "no-es-la-clave"));
  std::vector<protocol::Response> answers(4);
  std::vector<std::thread> clients;
  for (protocol::Response& answer : answers)
    clients.emplace_back(
        [&] { answer = Exchange(Port(), LoginRequest("AUDITOR", kPassword)).second; });
  const auto joinClients = qScopeGuard([&] {
    for (std::thread& t : clients) t.join();
  });
  QThread::msleep(500);
  QElapsedTimer timer;
  timer.start();
  EXPECT_TRUE(server_.StopWith(SIGTERM, 10000)) << server_.Log().right(2000).toStdString();
  EXPECT_LT(timer.elapsed(), 3500) << "the stop waited for the delays";
  for (std::thread& t : clients) t.join();
  clients.clear();
  for (const protocol::Response& answer : answers) {
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error.toStdString(),
              "El servidor de aplicaciones se está deteniendo: intente más tarde.");
  }
}

// A 60 MB body from nobody (no token, a forged one) is refused once its first bytes tell,
// and the rest is dropped unread into memory; so are bodies left unfinished. The server's
// peak memory does not follow the bodies.
TEST_F(HostileLoad, LargeBodiesFromNobodyAreRefusedWithoutTheServerGrowing) {
  ASSERT_TRUE(Start({}));
  // A login's password hash takes 64 MB for a moment: the peak starts after it.
  ASSERT_FALSE(Login("JPEREZ").isEmpty());
  ASSERT_TRUE(ResetPeak(server_.Pid()));
  const qint64 peakBefore = StatusKb(server_.Pid(), "VmHWM");
  ASSERT_GT(peakBefore, 0);

  const QByteArray payload(60 * 1000 * 1000, '\0');
  for (const char* forged : {"", "forjado-0123456789abcdef"}) {
    // A call carrying 60 MB of bytes, and one declaring 60 million elements.
    const QByteArray bytes =
        protocol::EncodeRequest({forged, protocol::CallRequest{"EjecutarSQL", {payload}}});
    const QByteArray claimed =
        protocol::EncodeRequest({forged, protocol::CallRequest{"X", {}}}).chopped(1) +
        QByteArray::fromHex("9a039386f6") + payload.left(59999990);
    for (const QByteArray& body : {bytes, claimed}) {
      RawHttp http(Port());
      ASSERT_TRUE(http.Send(Head("POST", "/zentia", body.size()) + body));
      const auto [status, reply] = http.Receive();
      EXPECT_EQ(status, 413);
      EXPECT_EQ(protocol::DecodeResponse(reply).error.toStdString(),
                "La solicitud sin una sesión válida supera el tamaño máximo de 16 KiB");
    }
  }
  // Unfinished bodies held open.
  std::vector<std::unique_ptr<RawHttp>> unfinished;
  const QByteArray part =
      protocol::EncodeRequest({"", protocol::CallRequest{"EjecutarSQL", {payload}}})
          .left(4'000'000);
  for (int i = 0; i < 8; ++i) {
    unfinished.push_back(std::make_unique<RawHttp>(Port()));
    unfinished.back()->Send(Head("POST", "/zentia", 60'000'100) + part);
  }
  QThread::msleep(300);
  const qint64 peakAfter = StatusKb(server_.Pid(), "VmHWM");
  EXPECT_LT(peakAfter - peakBefore, 16 * 1024)
      << "peak grew from " << peakBefore << " kB to " << peakAfter << " kB";

  // A session's body may be larger, up to the general limit, which a declared length over it
  // meets before a byte is sent.
  RawHttp large(Port());
  large.Send(Head("POST", "/zentia", qsizetype(65) * 1024 * 1024));
  EXPECT_EQ(large.Receive().first, 413);
  EXPECT_FALSE(Login("MLOPEZ").isEmpty()) << "still serving";
}

// The head deadline runs on over the body until its first bytes name an open session: a
// body from nobody trickled a byte at a time is closed at the deadline, while a session's
// body that takes longer than it is still answered.
TEST_F(HostileLoad, TrickledBodyFromNobodyIsClosedAtTheHeadDeadline) {
  ASSERT_TRUE(Start({"--header-timeout", "2"}));
  const QByteArray login = testsupport::LoginBody("JPEREZ", "no-es-la-clave");
  RawHttp slow(Port());
  ASSERT_TRUE(slow.Send(Head("POST", "/zentia", login.size())));
  QElapsedTimer timer;
  timer.start();
  bool closed = false;
  for (qsizetype i = 0; i + 1 < login.size() && !closed && timer.elapsed() < 8000; ++i)
    closed = !slow.Send(login.mid(i, 1)) || slow.ClosedByPeer(250);
  EXPECT_TRUE(closed) << "still open after " << timer.elapsed() << " ms";
  EXPECT_LT(timer.elapsed(), 5000);

  const QString token = Login("JPEREZ");
  ASSERT_FALSE(token.isEmpty());
  const QByteArray call =
      protocol::EncodeRequest({token, protocol::CallRequest{"BuscarFechaServidor", {}}});
  RawHttp session(Port());
  ASSERT_TRUE(session.Send(Head("POST", "/zentia", call.size()) + call.chopped(4)));
  QThread::msleep(3000);
  ASSERT_TRUE(session.Send(call.right(4)));
  const auto [status, reply] = session.Receive();
  EXPECT_EQ(status, 200);
  EXPECT_TRUE(protocol::DecodeResponse(reply).ok);
}

// A session's 60 MB body of nulls (one byte each on the wire, a value of 32 bytes each
// decoded) is refused past the items a request may carry: the server grew by 2 GB on it
// before that bound, and now by little more than the body.
TEST_F(HostileLoad, ABodyOfTinyValuesFromASessionIsBoundedInItems) {
  ASSERT_TRUE(Start({}));
  const QString token = Login("JPEREZ");
  ASSERT_FALSE(token.isEmpty());
  ASSERT_TRUE(ResetPeak(server_.Pid()));
  const qint64 peakBefore = StatusKb(server_.Pid(), "VmHWM");
  const QByteArray body =
      protocol::EncodeRequest({token, protocol::CallRequest{"BuscarFechaServidor", {}}})
          .chopped(1) +
      QByteArray::fromHex("9a03938700") + QByteArray(60'000'000, char(0xf6));
  RawHttp http(Port());
  ASSERT_TRUE(http.Send(Head("POST", "/zentia", body.size()) + body));
  const auto [status, reply] = http.Receive();
  EXPECT_EQ(status, 200);
  EXPECT_EQ(protocol::DecodeResponse(reply).error.toStdString(),
            "Solicitud mal formada: la solicitud lleva más de 1048576 valores; envíe los "
            "cambios en partes más pequeñas");
  const qint64 peakAfter = StatusKb(server_.Pid(), "VmHWM");
  EXPECT_LT(peakAfter - peakBefore, 256 * 1024)
      << "peak grew from " << peakBefore << " kB to " << peakAfter << " kB";
}

// An endless recursive statement ends at the time limit with its message, and the server
// goes on serving.
TEST_F(HostileStatements, EndlessStatementEndsAtItsTimeLimit) {
  ASSERT_TRUE(Start({"--statement-timeout", "2"}));
  const QString token = Login("JPEREZ");
  ASSERT_FALSE(token.isEmpty());
  QElapsedTimer timer;
  timer.start();
  const protocol::Response endless = Open(token, kEndless);
  EXPECT_LT(timer.elapsed(), 15000);
  EXPECT_FALSE(endless.ok);
  EXPECT_EQ(endless.error.toStdString(),
            "La sentencia superó el tiempo máximo de 2 segundos y se canceló.");
  const protocol::Response next = Open(token, "SELECT COD_EMPR FROM GN_EMPRE");
  EXPECT_TRUE(next.ok) << next.error.toStdString();
}

struct AnswerBoundCase {
  const char* name;
  int rows;
  int width;            // characters of text per row
  const char* refusal;  // null: the answer comes
};

void PrintTo(const AnswerBoundCase& c, std::ostream* os) { *os << c.name; }

class HostileAnswers : public Hostile, public ::testing::WithParamInterface<AnswerBoundCase> {};

// An answer is bounded in rows and in bytes; past either the statement is refused with a
// message that says which, and below both the rows come.
TEST_P(HostileAnswers, AreBoundedInRowsAndBytes) {
  const AnswerBoundCase& t = GetParam();
  ASSERT_TRUE(Start({"--max-rows", "1000", "--max-answer-mb", "1"}));
  const QString token = Login("JPEREZ");
  ASSERT_FALSE(token.isEmpty());
  const protocol::Response r =
      Open(token, QStringLiteral("SELECT N, T FROM (WITH RECURSIVE R(N) AS (SELECT 1 UNION ALL "
                                 "SELECT N + 1 FROM R WHERE N < %1) SELECT N, '%2' AS T FROM R) X")
                      .arg(t.rows)
                      .arg(QString(t.width, u'x')));
  if (t.refusal) {
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.toStdString(), t.refusal);
  } else {
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(std::get<protocol::OpenResponse>(r.body).data.rows.size(), t.rows);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileAnswers,
    ::testing::Values(
        AnswerBoundCase{"WithinBoth", 1000, 10, nullptr},
        AnswerBoundCase{"TooManyRows", 1001, 10,
                        "La respuesta supera el máximo de 1000 filas: acote la consulta con un "
                        "filtro."},
        AnswerBoundCase{"TooManyBytes", 600, 2000,
                        "La respuesta supera el máximo de 1024 KB: acote la consulta con un "
                        "filtro o pida menos columnas."}),
    [](const auto& info) { return std::string(info.param.name); });

// A single value longer than an answer may carry is refused as the engine would make it,
// not held (with its copies) until the answer's count sees it.
TEST_F(HostileStatements, AValueLongerThanAnAnswerIsNeverBuilt) {
  if (pg_) GTEST_SKIP() << "PostgreSQL hands a row to the client library whole (docs/server.md)";
  ASSERT_TRUE(Start({"--max-answer-mb", "1"}));
  const QString token = Login("JPEREZ");
  ASSERT_FALSE(token.isEmpty());
  ASSERT_TRUE(ResetPeak(server_.Pid()));
  const qint64 peakBefore = StatusKb(server_.Pid(), "VmHWM");
  for (const char* sql : {"SELECT zeroblob(200000000) AS B", "SELECT randomblob(200000000) AS B",
                          "SELECT LENGTH(hex(zeroblob(600000))) AS N"}) {
    const protocol::Response r = Open(token, sql);
    EXPECT_FALSE(r.ok) << sql;
    EXPECT_EQ(r.error.toStdString(),
              "La respuesta supera el máximo de 1024 KB: acote la consulta con un filtro o pida "
              "menos columnas.")
        << sql;
  }
  const qint64 peakAfter = StatusKb(server_.Pid(), "VmHWM");
#if !defined(__SANITIZE_ADDRESS__) && !ZENTIA_HAS_FEATURE(address_sanitizer)
  // Under AddressSanitizer the refused values' freed memory waits in its quarantine, so the
  // peak measures the sanitizer (the sanitizer build checks the reading, not its size).
  EXPECT_LT(peakAfter - peakBefore, 16 * 1024)
      << "peak grew from " << peakBefore << " kB to " << peakAfter << " kB";
#else
  (void)peakBefore;
  (void)peakAfter;
#endif
  const protocol::Response next = Open(token, "SELECT LENGTH(zeroblob(500000)) AS N");
  EXPECT_TRUE(next.ok) << next.error.toStdString();
}

// SIGTERM while endless statements run (no time limit): the grace period passes, the
// statements are cancelled with their message, and the server exits 0 soon after.
TEST_F(HostileStatements, SigtermCancelsEndlessStatementsAfterTheGracePeriod) {
  ASSERT_TRUE(Start({"--statement-timeout", "0", "--stop-grace", "2"}));
  const QString token = Login("JPEREZ");
  ASSERT_FALSE(token.isEmpty());
  std::vector<protocol::Response> answers(3);
  std::vector<std::thread> clients;
  for (protocol::Response& answer : answers)
    clients.emplace_back([&] { answer = Open(token, kEndless, 20000); });
  const auto joinClients = qScopeGuard([&] {
    for (std::thread& t : clients)
      if (t.joinable()) t.join();
  });
  QThread::msleep(1500);
  QElapsedTimer timer;
  timer.start();
  EXPECT_TRUE(server_.StopWith(SIGTERM, 15000)) << server_.Log().right(2000).toStdString();
  EXPECT_LT(timer.elapsed(), 2000 + 4000);
  for (std::thread& t : clients) t.join();
  for (const protocol::Response& answer : answers) {
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error.toStdString(),
              "La sentencia se canceló porque el servidor de aplicaciones se está deteniendo.");
  }
}

}  // namespace
