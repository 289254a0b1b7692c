#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>
#include <optional>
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

// A server restarted under an open session: each kind of request is refused, handed to the
// recovery handler, which logs in anew, and sent once more; it then does its work.
enum class Pedido { Call, Open, Apply };
struct RecoveryCase {
  const char* name;
  Pedido pedido;
};
void PrintTo(const RecoveryCase& c, std::ostream* os) { *os << c.name; }

class Recovery : public Network, public ::testing::WithParamInterface<RecoveryCase> {
 protected:
  // Stops the server and starts it again on the same port: its sessions are gone.
  void Restart() {
    const quint16 port = server_.Port();
    ASSERT_TRUE(server_.StopWith(SIGTERM));
    ASSERT_TRUE(again_.Start(Database(), port, EngineOptions()));
  }
  testsupport::ServerProcess again_;
};

TEST_P(Recovery, RefusedRequestIsSentOnceMoreAfterANewLogin) {
  auto c = Connect(server_.Computer());
  const QString where = FirstRow(*c);
  auto ds = Deductions(*c, "QryZaRadid", where);
  ds->Open();
  ASSERT_EQ(ds->RecordCount(), 1);
  const QString oldToken = c->SessionToken();
  if (GetParam().pedido == Pedido::Apply) {
    ds->Edit();
    ds->FieldByName("NUM_CUOT")->SetAsInteger(77);
  }
  Restart();
  QStringList avisos;
  c->SetSessionRecovery([&](const QString& mensaje) {
    avisos << mensaje;
    return Login(*c) != 1;
  });
  switch (GetParam().pedido) {
    case Pedido::Call:
      EXPECT_EQ(c->Call("BuscarFechaServidor").typeId(), qMetaTypeId<rtl::TDateTime>());
      break;
    case Pedido::Open:
      ds->Close();
      ds->Open();
      EXPECT_EQ(ds->RecordCount(), 1);
      break;
    case Pedido::Apply:
      ds->Post();
      EXPECT_EQ(ds->ChangeCount(), 0);
      EXPECT_EQ(ReadDirect("SELECT NUM_CUOT FROM NM_DESDO" + where), 77);
      break;
  }
  EXPECT_EQ(avisos, QStringList{"Sesión no válida o vencida: inicie sesión nuevamente."});
  EXPECT_NE(c->SessionToken(), oldToken);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Recovery,
                         ::testing::Values(RecoveryCase{"Call", Pedido::Call},
                                           RecoveryCase{"Open", Pedido::Open},
                                           RecoveryCase{"Apply", Pedido::Apply}),
                         [](const auto& info) { return std::string(info.param.name); });

// Declined, or answered true without a new session: the request fails with the server's
// message as ESessionExpired, the handler asked once; a paused recovery asks nobody.
TEST_F(Recovery, DeclinedFalselyAnsweredOrPausedTheRequestFailsAsExpired) {
  auto c = Connect(server_.Computer());
  Restart();
  for (const int caso : {0, 1, 2}) {
    int llamadas = 0;
    c->SetSessionRecovery([&](const QString&) {
      ++llamadas;
      return caso == 1;  // "recovered" without logging in
    });
    std::optional<data::TSessionRecoveryPause> pausa;
    if (caso == 2) pausa.emplace(c->SessionRecovery());
    try {
      c->Call("BuscarFechaServidor");
      ADD_FAILURE() << "answered without a session, case " << caso;
    } catch (const ESessionExpired& e) {
      EXPECT_EQ(e.Message(), "Sesión no válida o vencida: inicie sesión nuevamente.");
    }
    EXPECT_EQ(llamadas, caso == 2 ? 0 : 1) << "case " << caso;
  }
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

// The server runs with four workers and one libmicrohttpd thread, so both connections share
// that thread: a long statement of one client must not hold up the other's short call, nor
// a client that only connects (and logs in) once the long statement runs.
class LongRequest : public Network, public ::testing::WithParamInterface<bool> {};

TEST_P(LongRequest, DoesNotHoldUpAnotherClient) {
  const bool connectsLater = GetParam();
  auto slow = Connect(server_.Computer());
  std::unique_ptr<SDCOMConnection> quick;
  if (!connectsLater) quick = Connect(server_.Computer());
  std::atomic<bool> slowDone{false};
  std::thread longRequest([&] {
    SClientDataSet ds;
    ds.setObjectName("CdsLarga");
    ds.SetRemoteServer(slow.get());
    ds.SetProviderName("DtsPTemporal");
    // A few seconds of work for the engine, whatever the machine.
    ds.SetCommandText(
        "SELECT COUNT(*) AS N FROM (WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 "
        "FROM C WHERE X < 3000000) SELECT X FROM C) AS T");
    EXPECT_NO_THROW(ds.Open());
    slowDone = true;
  });
  QThread::msleep(300);  // the long statement is on its way
  if (connectsLater) quick = Connect(server_.Computer());
  QVariantList none;
  EXPECT_NO_THROW(quick->Call("BuscarFechaServidor", none));
  EXPECT_FALSE(slowDone) << "the short call waited for the long one";
  longRequest.join();
}

INSTANTIATE_TEST_SUITE_P(Clients, LongRequest, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "ConnectingLater" : "AlreadyConnected");
                         });

// One client of the load test: its own connection and dataset of the rows it inserted, and
// what it expects the database to hold afterwards.
class LoadClient {
 public:
  // The rows the load inserts have SEC_CONC kBase + kSpan * counter + number.
  static constexpr int kBase = 900000, kSpan = 10000;

  // Client `index` of the load, taking its numbers from counter `counter` ("CARGA<counter>",
  // shared with other clients) and inserting rows in the contract of `contract`.
  LoadClient(SDCOMConnection& c, int index, int counter, const QString& contract,
             const QString& shared)
      : c_(c),
        mark_(QStringLiteral("L%1").arg(index)),
        counter_(counter),
        counterName_(QStringLiteral("CARGA%1").arg(counter)),
        shared_(shared) {
    auto model = Deductions(c, "QryModelo", shared);
    model->Open();
    for (int i = 0; i < model->FieldCount(); ++i) template_ << model->Fields(i)->Value();
    mine_ = Deductions(c, "QryPropias", contract + " AND ACT_USUA = '" + mark_ + "'");
    mine_->Open();
  }

  // Step `n` of the cycle open, counter, insert, edit, delete. Throws on anything but the
  // refusals a concurrent user expects (a counter taken by someone else, a row changed by
  // someone else).
  void Step(int n) {
    const int cycle = n / 5;
    switch (n % 5) {
      case 0:
        mine_->Close();
        mine_->Open();
        if (mine_->RecordCount() != int(expected_.size()))
          Fail(QStringLiteral("%1 rows read, %2 expected")
                   .arg(mine_->RecordCount())
                   .arg(expected_.size()));
        break;
      case 1:
        taken_.append(TakeNumber());
        number_ = kSpan * counter_ + taken_.back();
        break;
      case 2:
        mine_->Append();
        for (int i = 0; i < mine_->FieldCount(); ++i) mine_->Fields(i)->SetValue(template_[i]);
        mine_->FieldByName("ACT_USUA")->SetAsString(mark_);
        mine_->FieldByName("SEC_CONC")->SetAsInteger(kBase + number_);
        mine_->FieldByName("NUM_CUOT")->SetAsFloat(0);
        mine_->Post();
        expected_[number_] = 0;
        order_.append(number_);
        break;
      case 3:
        if (cycle % 2 == 0) {
          Locate(number_);
          mine_->Edit();
          mine_->FieldByName("NUM_CUOT")->SetAsFloat(cycle);
          mine_->Post();
          expected_[number_] = cycle;
        } else {
          EditShared();
        }
        break;
      case 4:
        if (cycle % 2 == 1) {
          const int oldest = order_.takeFirst();
          Locate(oldest);
          mine_->Delete();
          expected_.remove(oldest);
        }
        break;
    }
  }

  const QString& Mark() const { return mark_; }
  int Counter() const { return counter_; }
  // The numbers this client took from its counter.
  const QList<int>& Taken() const { return taken_; }
  // NUM_CUOT of each row (SEC_CONC less kBase) that should be there.
  const QMap<int, double>& Expected() const { return expected_; }
  int SharedEdits() const { return sharedEdits_; }
  int Refusals() const { return refusals_; }

 private:
  [[noreturn]] static void Fail(const QString& what) { throw rtl::Exception(what); }

  void Locate(int number) {
    if (!mine_->Locate("SEC_CONC", kBase + number))
      Fail(QStringLiteral("row %1 is gone").arg(number));
  }

  // The next number of the counter: read it, then store it one higher only if nobody else
  // did in between; another client's number in between is a refusal and a new try.
  int TakeNumber() {
    for (;;) {
      SClientDataSet counter;
      counter.setObjectName("QryCormt");
      counter.SetRemoteServer(&c_);
      counter.SetProviderName("DtsPTemporal");
      counter.SetCommandText("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = 1 AND NOM_TABL = :T");
      counter.Params().ParamByName("T").SetAsString(counterName_);
      counter.Open();
      if (counter.RecordCount() != 1) Fail("the counter is gone");
      const int last = counter.Fields(0)->AsInteger();
      QVariantList args{QVariantList{"UPDATE GN_CORMT SET RMT_MAXI = :NUEVO WHERE COD_EMPR = 1 "
                                     "AND NOM_TABL = :T AND RMT_MAXI = :ULTIMO",
                                     last + 1, counterName_, last},
                        QVariant(), QString()};
      if (c_.Call("EjecutarSQL", args).toInt() != 0) Fail(args[2].toString());
      if (args[1].toInt() == 1) return last + 1;
      if (args[1].toInt() != 0) Fail(QStringLiteral("%1 counters changed").arg(args[1].toInt()));
      ++refusals_;
    }
  }

  // One more installment on the row every client edits; a refusal when another client
  // changed it since it was read.
  void EditShared() {
    auto row = Deductions(c_, "QryComun", shared_);
    row->Open();
    row->Edit();
    row->FieldByName("NUM_CUOT")->SetAsFloat(row->FieldByName("NUM_CUOT")->AsFloat() + 1);
    try {
      row->Post();
      ++sharedEdits_;
    } catch (const rtl::EDatabaseError& e) {
      if (e.Message() != kConflict) throw;
      ++refusals_;
    }
  }

  SDCOMConnection& c_;
  const QString mark_;
  const int counter_;
  const QString counterName_;
  const QString shared_;
  std::unique_ptr<SClientDataSet> mine_;
  QVariantList template_;
  int number_ = 0;
  QList<int> taken_;
  QList<int> order_;
  QMap<int, double> expected_;
  int sharedEdits_ = 0;
  int refusals_ = 0;
};

// 32 clients at once, each making 500 steps in turn: open its rows, take a number of a
// counter, insert a row under that number, edit a row (its own, or one every client edits)
// and delete its oldest row. No error but the refusals of concurrent work; every number is
// handed out once; the database holds exactly the rows and values the clients expect, and
// the shared row every edit that was accepted.
TEST_F(Network, ThirtyTwoClientsTimesFiveHundredStepsLoseAndDuplicateNothing) {
  constexpr int kClients = 32, kSteps = 500, kCounters = 8;
  for (int k = 0; k < kCounters; ++k)
    RunDirect({QStringLiteral("INSERT INTO GN_CORMT (COD_EMPR, NOM_TABL, RMT_MAXI) VALUES (1, "
                              "'CARGA%1', 0)")
                   .arg(k)});
  // Logged in one after another: each password check takes its own working memory.
  std::vector<std::unique_ptr<SDCOMConnection>> connections;
  for (int i = 0; i < kClients; ++i) connections.push_back(Connect(server_.Computer()));
  const QString shared = FirstRow(*connections[0]);
  const QString contract = shared.left(shared.indexOf(" AND SEC_CONC"));
  const double sharedBefore = ReadDirect("SELECT NUM_CUOT * 1000 FROM NM_DESDO" + shared) / 1000.0;
  std::vector<std::unique_ptr<LoadClient>> clients;
  for (int i = 0; i < kClients; ++i)
    clients.push_back(
        std::make_unique<LoadClient>(*connections[i], i, i % kCounters, contract, shared));

  QMutex mutex;
  QStringList failures;
  std::vector<std::thread> threads;
  for (auto& client : clients)
    threads.emplace_back([&, c = client.get()] {
      for (int n = 0; n < kSteps; ++n) {
        try {
          c->Step(n);
        } catch (const rtl::Exception& e) {
          QMutexLocker lock(&mutex);
          failures << QStringLiteral("%1 step %2: %3").arg(c->Mark()).arg(n).arg(e.Message());
          return;
        }
      }
    });
  for (std::thread& t : threads) t.join();
  ASSERT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
  EXPECT_TRUE(server_.Running());

  // Each counter handed out every number once, and stands at the last of them.
  std::vector<QList<int>> taken(kCounters);
  QMap<int, std::pair<QString, double>> expected;
  int sharedEdits = 0, refusals = 0;
  for (const auto& c : clients) {
    taken[c->Counter()] += c->Taken();
    for (auto it = c->Expected().begin(); it != c->Expected().end(); ++it)
      expected.insert(it.key(), {c->Mark(), it.value()});
    sharedEdits += c->SharedEdits();
    refusals += c->Refusals();
  }
  for (int k = 0; k < kCounters; ++k) {
    QList<int>& numbers = taken[k];
    std::sort(numbers.begin(), numbers.end());
    QList<int> once(numbers.size());
    std::iota(once.begin(), once.end(), 1);
    EXPECT_EQ(numbers, once) << "counter " << k;
    EXPECT_EQ(ReadDirect(QStringLiteral("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = 1 AND "
                                        "NOM_TABL = 'CARGA%1'")
                             .arg(k)),
              numbers.size());
  }

  // The rows: those inserted and not deleted, each once, with its last edit.
  QMap<int, std::pair<QString, double>> held;
  qint64 rows = 0;
  {
    QSqlDatabase db = Direct("direct");
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT SEC_CONC, ACT_USUA, NUM_CUOT FROM NM_DESDO WHERE "
                                      "SEC_CONC > %1")
                           .arg(LoadClient::kBase)))
        << q.lastError().text().toStdString();
    while (q.next()) {
      ++rows;
      held.insert(q.value(0).toInt() - LoadClient::kBase,
                  {q.value(1).toString().trimmed(), q.value(2).toDouble()});
    }
  }
  QSqlDatabase::removeDatabase("direct");
  EXPECT_EQ(rows, kClients * kSteps / 10);
  EXPECT_TRUE(held == expected) << held.size() << " rows held, " << expected.size() << " expected";

  // The shared row: every accepted edit, none lost.
  EXPECT_GT(sharedEdits, 0);
  EXPECT_DOUBLE_EQ(ReadDirect("SELECT NUM_CUOT * 1000 FROM NM_DESDO" + shared) / 1000.0,
                   sharedBefore + sharedEdits);
  RecordProperty("refusals", refusals);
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
    RunDirect(
        {"CREATE FUNCTION test_slow_insert() RETURNS trigger LANGUAGE plpgsql AS "
         "'BEGIN PERFORM pg_sleep(0.001); RETURN NEW; END'",
         "CREATE TRIGGER test_slow_insert AFTER INSERT ON NM_DESDO FOR EACH ROW WHEN "
         "(NEW.SEC_CONC >= 800000) EXECUTE FUNCTION test_slow_insert()"});
  } else {
    RunDirect(
        {"CREATE TRIGGER test_slow_insert AFTER INSERT ON NM_DESDO WHEN NEW.SEC_CONC >= "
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
