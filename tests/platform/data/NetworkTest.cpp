#include <gtest/gtest.h>

#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/data/NetworkTransport.h"
#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/platform/data/DeductionsFixture.h"
#include "tests/support/TempHome.h"

namespace {

using namespace data;
using datatest::Deductions;
using datatest::FirstRow;

const char* const kPassword = "clave-red-51ab";
const char* const kConflict = "Registro no encontrado o modificado por otro usuario.";
const QString kUnreachable =
    QStringLiteral("No fue posible comunicarse con el servidor de aplicaciones %1: %2");
const QString kRefused =
    QStringLiteral("la conexión fue rechazada o el servidor no está en marcha");

// One server process for each test over the demo data on this run's engine: a SQLite file
// in a temporary ZENTIA_HOME, or in the PostgreSQL run a copy of the demo database in the
// test cluster.
class Network : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("ZENTIA_DEMO_PASSWORD", kPassword);
    if (datatest::PostgresRun()) pg_ = std::make_unique<servertest::PgDatabase>(kPassword);
    ASSERT_TRUE(server_.Start(Database(), 0, EngineOptions()));
  }
  void TearDown() override {
    qunsetenv("ZENTIA_DEMO_PASSWORD");
    qunsetenv("ZENTIA_CA_FILE");
  }
  QString DbPath() const { return home_.file("red.db"); }
  // The server's database option, and the options it needs besides on this engine.
  QString Database() const { return pg_ ? pg_->Service() : "sqlite:" + DbPath(); }
  QStringList EngineOptions() const {
    return pg_ ? QStringList{"--owner-db", pg_->Owner()} : QStringList{};
  }
  // A connection of the test's own to the database (on PostgreSQL as the tables' owner),
  // named `name`; the caller removes it.
  QSqlDatabase Direct(const QString& name) const {
    QSqlDatabase db;
    if (pg_) {
      db = QSqlDatabase::addDatabase("QPSQL", name);
      servertest::PgDatabase::Configure(db, pg_->Owner());
    } else {
      db = QSqlDatabase::addDatabase("QSQLITE", name);
      db.setDatabaseName(DbPath());
    }
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    return db;
  }
  // Runs `statements` through a connection of the test's own; each must succeed.
  void RunDirect(const QStringList& statements) const {
    {
      QSqlDatabase db = Direct("direct");
      QSqlQuery q(db);
      for (const QString& statement : statements)
        EXPECT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase("direct");
  }
  // The first value `sql` reads through a connection of the test's own.
  qint64 ReadDirect(const QString& sql) const {
    qint64 value = -1;
    {
      QSqlDatabase db = Direct("direct");
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
      if (q.next()) value = q.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase("direct");
    return value;
  }

  // Logs `c` in as JPEREZ; the login's result.
  static int Login(SDCOMConnection& c) {
    QVariantList args{QVariantList{QString(), QString("JPEREZ"), QString(kPassword), QString("D"),
                                   0, QString("ZZaRadid"), QString("127.0.0.1"), QString("DCOM")},
                      QVariantList{}, QString()};
    return c.Call("ProgramLogin", args).toInt();
  }

  // A classic connection to `computer`, logged in.
  std::unique_ptr<SDCOMConnection> Connect(const QString& computer) {
    auto c = std::make_unique<SDCOMConnection>();
    c->SetClassID("{9321A83D-1511-4EE9-98CB-00707943553F}");
    c->SetComputerName(computer);
    EXPECT_NE(Login(*c), 1);
    return c;
  }

  // Appends `count` copies of the first row of `ds` with SEC_CONC from `firstSec` on.
  static void AppendCopies(SClientDataSet& ds, int firstSec, int count) {
    ds.First();
    QVariantList copy;
    for (int i = 0; i < ds.FieldCount(); ++i) copy << ds.Fields(i)->Value();
    for (int n = 0; n < count; ++n) {
      ds.Append();
      for (int i = 0; i < ds.FieldCount(); ++i) ds.Fields(i)->SetValue(copy[i]);
      ds.FieldByName("SEC_CONC")->SetAsInteger(firstSec + n);
      ds.Post();
    }
  }

  testsupport::TempHome home_;
  std::unique_ptr<servertest::PgDatabase> pg_;
  testsupport::ServerProcess server_;
};

struct NamingCase {
  const char* name;
  bool gateway;
  const char* prefix;  // before host:port
};

void PrintTo(const NamingCase& c, std::ostream* os) { *os << c.name; }

class Naming : public Network, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(Naming, ReachesTheServerAndPostsARowOverHttp) {
  const NamingCase& t = GetParam();
  const QString computer = QString::fromLatin1(t.prefix) + server_.Computer();
  SDCOMConnection c;
  if (t.gateway) {
    c.SetServerGUID("{15BD37EC-2242-4FEE-BCEE-1E31C1982496}");
    c.SetServerName("ZZaRadidBD.ZZaRadid");
    c.Open();
    QVariantList args{QString("HTTP"), computer};
    c.Call("Set_Appserver", args);
  } else {
    c.SetClassID("{9321A83D-1511-4EE9-98CB-00707943553F}");
    c.SetComputerName(computer);
  }
  ASSERT_NE(Login(c), 1);
  EXPECT_FALSE(c.SessionToken().isEmpty());
  const QString where = FirstRow(c);
  auto ds = Deductions(c, "QryZaRadid", where + " OR SEC_CONC = 700001");
  ds->Open();
  ASSERT_EQ(ds->RecordCount(), 1);
  AppendCopies(*ds, 700001, 1);
  EXPECT_EQ(ds->ChangeCount(), 0) << "posted to the server";
  auto check = Deductions(c, "QryZaRadid", " WHERE SEC_CONC = 700001");
  check->Open();
  EXPECT_EQ(check->RecordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, Naming,
                         ::testing::Values(NamingCase{"Classic", false, ""},
                                           NamingCase{"ClassicHttpUrl", false, "http://"},
                                           NamingCase{"Gateway", true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Network, StoppedServerGivesTheSpanishMessageAndARestartedOneServesTheNextCall) {
  auto c = Connect(server_.Computer());
  const quint16 port = server_.Port();
  ASSERT_TRUE(server_.StopWith(SIGTERM));
  try {
    c->Call("BuscarFechaServidor");
    FAIL() << "answered with the server stopped";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), kUnreachable.arg(server_.Computer(), kRefused));
  }
  testsupport::ServerProcess again;
  ASSERT_TRUE(again.Start(Database(), port, EngineOptions()));
  // Sessions live in the server's memory: the restarted one wants a new login.
  EXPECT_NE(Login(*c), 1);
  EXPECT_EQ(c->Call("BuscarFechaServidor").typeId(), qMetaTypeId<rtl::TDateTime>());
}

TEST_F(Network, TwoClientsEditingOneRowTheSecondIsRefusedAndTheFirstStands) {
  auto one = Connect(server_.Computer());
  auto two = Connect(server_.Computer());
  const QString where = FirstRow(*one);
  auto a = Deductions(*one, "QryZaRadid", where);
  auto b = Deductions(*two, "QryZaRadid", where);
  a->Open();
  b->Open();
  ASSERT_EQ(a->RecordCount(), 1);
  const double before = a->FieldByName("NUM_CUOT")->AsFloat();
  a->Edit();
  a->FieldByName("NUM_CUOT")->SetAsFloat(before + 1);
  a->Post();
  b->Edit();
  b->FieldByName("NUM_CUOT")->SetAsFloat(before + 5);
  try {
    b->Post();
    FAIL() << "the stale row was written";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), kConflict);
  }
  EXPECT_EQ(b->ChangeCount(), 1) << "kept for a retry";
  auto check = Deductions(*two, "QryZaRadid", where);
  check->Open();
  EXPECT_DOUBLE_EQ(check->FieldByName("NUM_CUOT")->AsFloat(), before + 1);
}

// 32 clients at once, each making 500 calls in turn of four kinds: the server's date, a read
// of a counter, the counter's increment and a log row of its own. Every call is answered,
// no increment is lost and no row is lost or written twice.
TEST_F(Network, ThirtyTwoClientsTimesFiveHundredCallsAreAllAnswered) {
  constexpr int kClients = 32, kCalls = 500;
  RunDirect({"INSERT INTO GN_CORMT (COD_EMPR, NOM_TABL, RMT_MAXI) VALUES (1, 'CARGA', 0)"});
  // Logged in one after another: each password check takes its own working memory.
  std::vector<std::unique_ptr<SDCOMConnection>> clients;
  for (int i = 0; i < kClients; ++i) clients.push_back(Connect(server_.Computer()));
  std::atomic<int> answered{0}, failed{0};
  QMutex mutex;
  QString failure;
  std::vector<std::thread> threads;
  for (int client = 0; client < kClients; ++client)
    threads.emplace_back([&, client, c = clients[client].get()] {
      for (int n = 0; n < kCalls; ++n) {
        try {
          bool ok = false;
          if (n % 4 == 0) {
            ok = c->Call("BuscarFechaServidor").typeId() == qMetaTypeId<rtl::TDateTime>();
          } else if (n % 4 == 1) {
            SClientDataSet counter;
            counter.setObjectName("QryCormt");
            counter.SetRemoteServer(c);
            counter.SetProviderName("DtsPTemporal");
            counter.SetCommandText(
                "SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = 1 AND NOM_TABL = 'CARGA'");
            counter.Open();
            ok = counter.RecordCount() == 1;
          } else {
            QVariantList args{
                n % 4 == 2
                    ? QVariantList{"UPDATE GN_CORMT SET RMT_MAXI = RMT_MAXI + 1 WHERE COD_EMPR = 1 "
                                   "AND NOM_TABL = 'CARGA'"}
                    : QVariantList{"INSERT INTO GN_LOGBO (LOG_TIPO, LOG_USUA, LOG_TABL, LOG_REGI) "
                                   "VALUES ('B', 'JPEREZ', 'CARGA', :REGI)",
                                   QStringLiteral("%1-%2").arg(client).arg(n)},
                QVariant(), QString()};
            ok = c->Call("EjecutarSQL", args).toInt() == 0;
            if (!ok) {
              QMutexLocker lock(&mutex);
              failure = args[2].toString();
            }
          }
          ++(ok ? answered : failed);
        } catch (const rtl::Exception& e) {
          ++failed;
          QMutexLocker lock(&mutex);
          failure = e.Message();
        }
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(answered, kClients * kCalls) << failure.toStdString();
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(server_.Running());
  constexpr int kEach = kClients * kCalls / 4;
  EXPECT_EQ(ReadDirect("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = 1 AND NOM_TABL = 'CARGA'"),
            kEach)
      << "increments lost";
  EXPECT_EQ(ReadDirect("SELECT COUNT(*) FROM GN_LOGBO WHERE LOG_TABL = 'CARGA'"), kEach);
  EXPECT_EQ(ReadDirect("SELECT COUNT(DISTINCT LOG_REGI) FROM GN_LOGBO WHERE LOG_TABL = 'CARGA'"),
            kEach);
}

// The server's CPU time in clock ticks, from /proc.
long CpuTicks(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 12 ? fields[11].toLong() + fields[12].toLong() : -1;
}

TEST_F(Network, ServerKilledDuringAnApplyLeavesAllOrNoneAndTheClientKeepsItsRows) {
  // Every insert of a deduction from SEC_CONC 800000 on costs the server about a millisecond,
  // so that a 1,000-row apply lasts long enough for a kill to land inside it on any machine.
  if (pg_) {
    RunDirect({"CREATE FUNCTION test_slow_insert() RETURNS trigger LANGUAGE plpgsql AS "
               "'BEGIN PERFORM pg_sleep(0.001); RETURN NEW; END'",
               "CREATE TRIGGER test_slow_insert AFTER INSERT ON NM_DESDO FOR EACH ROW WHEN "
               "(NEW.SEC_CONC >= 800000) EXECUTE FUNCTION test_slow_insert()"});
  } else {
    RunDirect({"CREATE TRIGGER test_slow_insert AFTER INSERT ON NM_DESDO WHEN NEW.SEC_CONC >= "
               "800000 BEGIN SELECT COUNT(*) FROM (WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
               "SELECT x + 1 FROM n WHERE x < 20000) SELECT x FROM n); END"});
  }
  auto c = Connect(server_.Computer());
  auto ds = Deductions(*c, "QryZaRadid", FirstRow(*c) + " OR SEC_CONC >= 800000");
  ds->SetAutoApply(false);
  ds->Open();
  ASSERT_EQ(ds->RecordCount(), 1);
  AppendCopies(*ds, 800000, 1000);
  ASSERT_EQ(ds->ChangeCount(), 1000);

  // Killed once the server is busy with the request.
  const qint64 pid = server_.Pid();
  const long idle = CpuTicks(pid);
  std::atomic<bool> done{false};
  std::thread killer([&] {
    while (!done && CpuTicks(pid) <= idle)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    ::kill(pid_t(pid), SIGKILL);
  });
  int errors = 0;
  QString error;
  try {
    errors = ds->ApplyUpdates(0);
    error = ds->LastApplyError();
  } catch (const rtl::EDatabaseError& e) {
    errors = 1;
    error = e.Message();
  }
  done = true;
  killer.join();
  EXPECT_GT(errors, 0) << "the kill came after the answer";
  EXPECT_TRUE(error.startsWith(kUnreachable.arg(server_.Computer(), QString())))
      << error.toStdString();
  EXPECT_EQ(ds->ChangeCount(), 1000) << "the rows stay pending";

  const qint64 written = ReadDirect("SELECT COUNT(*) FROM NM_DESDO WHERE SEC_CONC >= 800000");
  EXPECT_TRUE(written == 0 || written == 1000) << written;
}

struct UrlCase {
  const char* name;
  const char* computer;
  bool tlsSetting;
  const char* url;  // null: the name is refused
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }

class Urls : public ::testing::TestWithParam<UrlCase> {};

TEST_P(Urls, ComputerNameGivesTheEndpointAndNothingElse) {
  const UrlCase& t = GetParam();
  NetworkSettings settings;
  settings.tls = t.tlsSetting;
  try {
    NetworkTransport transport(QString::fromUtf8(t.computer), settings);
    ASSERT_NE(t.url, nullptr) << transport.Url().toStdString();
    EXPECT_EQ(transport.Url(), QString::fromUtf8(t.url));
  } catch (const rtl::EDatabaseError& e) {
    ASSERT_EQ(t.url, nullptr) << e.Message().toStdString();
    EXPECT_EQ(e.Message(), kUnreachable.arg(QString::fromUtf8(t.computer).trimmed(),
                                            "el nombre del equipo no es válido"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Urls,
    ::testing::Values(UrlCase{"HostPort", "nomina01:8099", false, "http://nomina01:8099/zentia"},
                      UrlCase{"Spaces", "  nomina01:8099 ", false, "http://nomina01:8099/zentia"},
                      UrlCase{"HttpsPrefix", "https://nomina01:8443", false,
                              "https://nomina01:8443/zentia"},
                      UrlCase{"TlsSetting", "nomina01:8443", true, "https://nomina01:8443/zentia"},
                      UrlCase{"HttpPrefixWithSlash", "http://nomina01:8099/", false,
                              "http://nomina01:8099/zentia"},
                      UrlCase{"PathRefused", "nomina01:8099/otra", false, nullptr},
                      UrlCase{"QueryRefused", "nomina01:8099?x=1", false, nullptr},
                      UrlCase{"UserRefused", "yo@nomina01:8099", false, nullptr},
                      UrlCase{"OtherSchemeRefused", "file:///etc/passwd", false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct TlsCase {
  const char* name;
  bool trustCertificate;
  const char* reason;  // null: the login succeeds
};

void PrintTo(const TlsCase& c, std::ostream* os) { *os << c.name; }

class Tls : public ::testing::Test, public ::testing::WithParamInterface<TlsCase> {};

TEST_P(Tls, SelfSignedCertificateWorksOnlyWhenTrusted) {
  const TlsCase& t = GetParam();
  testsupport::TempHome home;
  const QString cert = home.file("server.pem"), key = home.file("server.key");
  QProcess openssl;
  openssl.setStandardOutputFile(QProcess::nullDevice());
  openssl.setStandardErrorFile(QProcess::nullDevice());
  openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                            "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                            key, "-out", cert});
  const int made = openssl.waitForFinished(60000) ? openssl.exitCode() : -1;
  ASSERT_EQ(made, 0) << "openssl";
  qputenv("ZENTIA_DEMO_PASSWORD", kPassword);
  testsupport::ServerProcess server;
  ASSERT_TRUE(
      server.Start("sqlite:" + home.file("tls.db"), 0, {"--tls-cert", cert, "--tls-key", key}));
  if (t.trustCertificate) qputenv("ZENTIA_CA_FILE", cert.toLocal8Bit());
  const QString computer = "https://" + server.Computer();
  SDCOMConnection c;
  c.SetClassID("{9321A83D-1511-4EE9-98CB-00707943553F}");
  c.SetComputerName(computer);
  QVariantList args{QVariantList{QString(), QString("JPEREZ"), QString(kPassword), QString("D"), 0,
                                 QString("ZZaRadid"), QString("127.0.0.1"), QString("DCOM")},
                    QVariantList{}, QString()};
  try {
    EXPECT_NE(c.Call("ProgramLogin", args).toInt(), 1);
    EXPECT_EQ(t.reason, nullptr);
  } catch (const rtl::EDatabaseError& e) {
    ASSERT_NE(t.reason, nullptr) << e.Message().toStdString();
    EXPECT_EQ(e.Message(), kUnreachable.arg(computer, QString::fromUtf8(t.reason)));
  }
  qunsetenv("ZENTIA_CA_FILE");
  qunsetenv("ZENTIA_DEMO_PASSWORD");
}

INSTANTIATE_TEST_SUITE_P(Cases, Tls,
                         ::testing::Values(TlsCase{"Trusted", true, nullptr},
                                           TlsCase{
                                               "Untrusted", false,
                                               "el certificado del servidor no es de confianza"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
