// Benchmarks of the HTTP front end and the network transport, driven by bench/appserver.sh
// against a running zentia-appserver on loopback.
//   net_bench roundtrip COMPUTER DB REPS   one small provider open over HTTP against the same
//                                          statement through QtSql on DB; prints both
//                                          medians in seconds
//   net_bench rps COMPUTER CLIENTS SECONDS  CLIENTS connections opening the small provider as
//                                          fast as they can; prints requests per second
//   net_bench open COMPUTER REPS           opens every NM_DESDO row; one line per open:
//                                          seconds, rows
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "bench/support/BenchMain.h"
#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/rtl/Exceptions.h"

namespace {

// The demo password bench/appserver.sh gives the server (the one data_bench prepares with).
const char* const kPassword = "clave-bench";
// One row by its key (row 5 as data_bench prepares them).
const char* const kSmall =
    "SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 AND COD_EMPL = 79000005 AND NRO_CONT = 'C-00005' "
    "AND COD_CONC = 105 AND SEC_CONC = 5";

std::unique_ptr<data::SDCOMConnection> Login(const QString& computer) {
  auto c = std::make_unique<data::SDCOMConnection>();
  c->SetClassID(QStringLiteral("{9321A83D-1511-4EE9-98CB-00707943553F}"));
  c->SetComputerName(computer);
  QVariantList args{
      QVariantList{QString(), QStringLiteral("JPEREZ"), QString::fromLatin1(kPassword),
                   QStringLiteral("D"), 0, QStringLiteral("ZZaRadid"), QStringLiteral("127.0.0.1"),
                   QStringLiteral("DCOM")},
      QVariantList{}, QString()};
  if (c->Call(QStringLiteral("ProgramLogin"), args).toInt() == 1)
    throw rtl::EDatabaseError(args[2].toString());
  return c;
}

int OpenOnce(data::SDCOMConnection& c, const char* sql) {
  data::SClientDataSet ds;
  ds.SetRemoteServer(&c);
  ds.SetProviderName(QStringLiteral("DtspZaRadid"));
  ds.SetSMainTable(QStringLiteral("NM_DESDO"));
  ds.SetCommandText(QString::fromLatin1(sql));
  ds.Open();
  return ds.RecordCount();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void RoundTrip(const QString& computer, const QString& dbPath, int reps) {
  auto c = Login(computer);
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("direct"));
  db.setDatabaseName(dbPath);
  if (!db.open()) throw rtl::EDatabaseError(db.lastError().text());
  std::vector<double> http, direct;
  if (OpenOnce(*c, kSmall) != 1) throw rtl::EDatabaseError(QStringLiteral("la fila 5 no está"));
  for (int r = 0; r < reps; ++r) {
    QElapsedTimer t;
    t.start();
    OpenOnce(*c, kSmall);
    http.push_back(t.nsecsElapsed() / 1e9);
    t.restart();
    QSqlQuery q(db);
    q.exec(QString::fromLatin1(kSmall));
    int rows = 0;
    while (q.next()) {
      for (int i = 0; i < 10; ++i) q.value(i);
      ++rows;
    }
    direct.push_back(t.nsecsElapsed() / 1e9);
  }
  std::printf("%.6f %.6f\n", Median(http), Median(direct));
}

void RequestsPerSecond(const QString& computer, int clients, double seconds) {
  std::atomic<long> requests{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < clients; ++i)
    threads.emplace_back([&] {
      try {
        auto c = Login(computer);
        while (clock.nsecsElapsed() / 1e9 < seconds) {
          OpenOnce(*c, kSmall);
          ++requests;
        }
      } catch (const rtl::Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        failed = true;
      }
    });
  for (std::thread& t : threads) t.join();
  if (failed) throw rtl::EDatabaseError(QStringLiteral("un cliente falló"));
  std::printf("%.1f\n", requests / (clock.nsecsElapsed() / 1e9));
}

void OpenAll(const QString& computer, int reps) {
  auto c = Login(computer);
  for (int r = 0; r < reps; ++r) {
    QElapsedTimer t;
    t.start();
    const int rows = OpenOnce(*c, "SELECT * FROM NM_DESDO");
    std::printf("%.6f %d\n", t.nsecsElapsed() / 1e9, rows);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::RunBench(argc, argv, 4, "net_bench roundtrip|rps|open COMPUTER ...",
                                [](const QStringList& a) {
                                  if (a[1] == u"roundtrip" && a.size() >= 5)
                                    RoundTrip(a[2], a[3], a[4].toInt());
                                  else if (a[1] == u"rps" && a.size() >= 5)
                                    RequestsPerSecond(a[2], a[3].toInt(), a[4].toDouble());
                                  else if (a[1] == u"open")
                                    OpenAll(a[2], a[3].toInt());
                                  else
                                    return false;
                                  return true;
                                });
}
