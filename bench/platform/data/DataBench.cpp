// Benchmarks of the data layer over the embedded server, driven by bench/data-*.sh.
//   data_bench prepare HOME ROWS   creates HOME's database with the demo data and ROWS
//                                  deductions in NM_DESDO
//   data_bench open HOME REPS      opens every NM_DESDO row into an SClientDataSet REPS
//                                  times; prints one line per open: seconds, rows
//   data_bench openmem HOME        one open; prints peak RSS before and after it (kB)
//   data_bench apply HOME ROWS REPS  ApplyUpdates of ROWS inserted rows against prepared
//                                  QtSql inserts in one transaction; prints both times
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "bench/support/BenchMain.h"
#include "bench/support/ProcessMemory.h"
#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/data/Transport.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Login sends this password and main hands the same constant to UseDemoHome, so the demo home and
// the login can't drift apart.
const char* const kPassword = "clave-bench";

using benchsupport::ResetPeak;  // the login's password check alone takes tens of megabytes
using benchsupport::StatusKb;

// Logs in as the demo user and gives the caller ownership of the connection. A result of 1 from
// ProgramLogin counts as refusal and becomes an exception, so callers needn't test what they get
// back.
std::unique_ptr<data::SDCOMConnection> Login() {
  auto c = std::make_unique<data::SDCOMConnection>();
  c->SetClassID(QStringLiteral("{9321A83D-1511-4EE9-98CB-00707943553F}"));
  // The third element goes in as an empty string and is read back after the call as the text of
  // the exception, so its position in the list matters.
  QVariantList args{QVariantList{QString(), QStringLiteral("JPEREZ"),
                                 QString::fromLatin1(kPassword), QStringLiteral("D"), 0,
                                 QStringLiteral("ZZaRadid"), QString(), QStringLiteral("DCOM")},
                    QVariantList{}, QString()};
  if (c->Call(QStringLiteral("ProgramLogin"), args).toInt() == 1)
    throw rtl::EDatabaseError(args[2].toString());
  return c;
}

// The dataset comes back configured but not open, so that callers can reset counters or switch off
// automatic applying first. It is given only the address of the connection: callers declare the
// connection before the dataset, which is therefore destroyed first.
std::unique_ptr<data::SClientDataSet> Deductions(data::SDCOMConnection& c, const QString& sql) {
  auto ds = std::make_unique<data::SClientDataSet>();
  ds->SetRemoteServer(&c);
  ds->SetProviderName(QStringLiteral("DtspZaRadid"));
  ds->SetSMainTable(QStringLiteral("NM_DESDO"));
  ds->SetCommandText(sql);
  return ds;
}

// Reaches the local database file through QtSql, without the connection and dataset classes. Qt
// registers the connection under the given name, and adding a name again replaces the earlier one,
// so each caller passes its own.
QSqlDatabase Direct(const QString& name) {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  db.setDatabaseName(data::EmbeddedTransport::LocalDatabasePath());
  if (!db.open()) throw rtl::EDatabaseError(db.lastError().text());
  return db;
}

void Prepare(int rows) {
  Login();  // creates and fills the database
  QSqlDatabase db = Direct(QStringLiteral("prepare"));
  QSqlQuery q(db);
  // Empties the table first, so that preparing a home again does not pile new rows on the old
  // ones.
  q.exec(QStringLiteral("DELETE FROM NM_DESDO"));
  // One transaction around all the inserts spares SQLite a commit per row. A failed insert throws
  // before the commit below is reached.
  db.transaction();
  q.prepare(QStringLiteral(
      "INSERT INTO NM_DESDO (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NRO_CONT, "
      "COD_CONC, SEC_CONC, FEC_PROC, NUM_CUOT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  for (int i = 0; i < rows; ++i) {
    q.bindValue(0, QStringLiteral("JPEREZ"));
    // The remainders keep each part valid: months 1 to 12, days 1 to 28, which exist in any month,
    // and hours 0 to 23. Row 100 gets 2026-05-17 04:15:00.
    q.bindValue(1, QStringLiteral("2026-%1-%2 %3:15:00")
                       .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                       .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                       .arg(i % 24, 2, 10, QLatin1Char('0')));
    // Every third row, starting with row 0, is an M. The company below follows the same remainder,
    // so the M rows all fall in company 1.
    q.bindValue(2, i % 3 ? QStringLiteral("A") : QStringLiteral("M"));
    q.bindValue(3, 1 + i % 3);
    // Employee and contract share the remainder by 300 and so stay paired: row 301 has employee
    // 79000001 and contract C-00001.
    q.bindValue(4, 79000000.0 + i % 300);
    q.bindValue(5, QStringLiteral("C-%1").arg(i % 300, 5, 10, QLatin1Char('0')));
    q.bindValue(6, 100 + i % 40);
    // The row index makes each row distinct. Apply numbers its rows from 10000000 up, clear of
    // these as long as no more than ten million are prepared.
    q.bindValue(7, i);
    q.bindValue(8, QStringLiteral("2026-%1-01").arg(1 + i % 12, 2, 10, QLatin1Char('0')));
    q.bindValue(9, double(1 + i % 24));
    if (!q.exec()) throw rtl::EDatabaseError(q.lastError().text());
  }
  db.commit();
}

// The embedded transport, timed: how much of an open is the server's.
class TimedTransport : public data::Transport {
 public:
  explicit TimedTransport(std::shared_ptr<data::Transport> inner) : inner_(std::move(inner)) {}
  // Passes the request on unchanged and measures around it. The time adds up over successive
  // exchanges until a caller zeroes it, while the size and the peak are those of the latest
  // exchange.
  QByteArray Exchange(const QByteArray& request) override {
    QElapsedTimer t;
    t.start();
    QByteArray response = inner_->Exchange(request);
    seconds += t.nsecsElapsed() / 1e9;
    bytes = response.size();
    // Read once the answer is there but before the dataset has received it, which separates the
    // server's peak from that of loading the rows. The seconds are already taken, so this reading
    // is not in them.
    peakKb = StatusKb("VmHWM:");
    return response;
  }
  double seconds = 0;
  qsizetype bytes = 0;
  long peakKb = 0;

 private:
  std::shared_ptr<data::Transport> inner_;
};

// Times each open with a new dataset, built before the clock starts. The first printed time less
// the second is what the client side spent.
void Open(int reps) {
  auto c = Login();
  auto timed = std::make_shared<TimedTransport>(data::EmbeddedTransport::Local());
  // Swapped in after the login, so that the login's own exchanges are not measured.
  c->SetTransport(timed);
  for (int r = 0; r < reps; ++r) {
    auto ds = Deductions(*c, QStringLiteral("SELECT * FROM NM_DESDO"));
    // The transport is shared by all the rounds and adds up its time, so each round must start it
    // from zero.
    timed->seconds = 0;
    QElapsedTimer t;
    t.start();
    ds->Open();
    // seconds of the whole open, of the server's part, rows, response bytes
    std::printf("%.6f %.6f %d %lld\n", t.nsecsElapsed() / 1e9, timed->seconds, ds->RecordCount(),
                static_cast<long long>(timed->bytes));
  }
}

void OpenMemory() {
  auto c = Login();
  auto timed = std::make_shared<TimedTransport>(data::EmbeddedTransport::Local());
  c->SetTransport(timed);
  auto ds = Deductions(*c, QStringLiteral("SELECT * FROM NM_DESDO"));
  // Must come after the login and right before the open, or the login's peak would hide that of
  // the open.
  ResetPeak();
  const long before = StatusKb("VmRSS:");
  ds->Open();
  const long peak = StatusKb("VmHWM:");
  // RSS before the open, peak during it, peak by the time the server had answered (kB),
  // rows, bytes of row storage.
  std::printf("%ld %ld %ld %d %zu\n", before, peak, timed->peakKb, ds->RecordCount(),
              ds->Table().MemoryUsed());
}

// Each round stores the same number of rows both ways. Building the dataset's rows is left out of
// the timing, and so is opening the reference connection.
void Apply(int rows, int reps) {
  auto c = Login();
  QSqlDatabase db = Direct(QStringLiteral("reference"));
  for (int r = 0; r < reps; ++r) {
    // The condition is never true, so the open brings the columns without any rows and the dataset
    // holds only what is appended below.
    auto ds = Deductions(*c, QStringLiteral("SELECT * FROM NM_DESDO WHERE 1 = 0"));
    // Leaves the posted rows pending, so that the single timed ApplyUpdates has all of them to
    // send.
    ds->SetAutoApply(false);
    ds->Open();
    // Each round takes two blocks of sequence numbers, one per method, so none repeats within a
    // run. With 10000 rows, round 1 starts at 10020000: the dataset uses 10020000 to 10029999 and
    // QtSql 10030000 to 10039999. The sum is an int, which limits rows times rounds.
    const int base = 10000000 + r * 2 * rows;
    for (int i = 0; i < rows; ++i) {
      ds->Append();
      ds->FieldByName(QStringLiteral("ACT_USUA"))->SetAsString(QStringLiteral("JPEREZ"));
      ds->FieldByName(QStringLiteral("ACT_HORA"))
          ->SetAsDateTime(rtl::EncodeDateTime(2026, 12, 22, 10, 15, 0, 0));
      ds->FieldByName(QStringLiteral("ACT_ESTA"))->SetAsString(QStringLiteral("A"));
      ds->FieldByName(QStringLiteral("COD_EMPR"))->SetAsInteger(1);
      ds->FieldByName(QStringLiteral("COD_EMPL"))->SetAsFloat(79000000.0 + i % 300);
      ds->FieldByName(QStringLiteral("NRO_CONT"))->SetAsString(QStringLiteral("C-%1").arg(i % 300));
      ds->FieldByName(QStringLiteral("COD_CONC"))->SetAsInteger(100 + i % 40);
      ds->FieldByName(QStringLiteral("SEC_CONC"))->SetAsInteger(base + i);
      ds->FieldByName(QStringLiteral("FEC_PROC"))->SetAsDateTime(rtl::EncodeDate(2026, 12, 1));
      ds->FieldByName(QStringLiteral("NUM_CUOT"))->SetAsFloat(double(1 + i % 24));
      ds->Post();
    }
    QElapsedTimer t;
    t.start();
    const int errors = ds->ApplyUpdates(-1);
    const double ours = t.nsecsElapsed() / 1e9;
    // A single rejected row ends the run, since a time for fewer rows could not be compared with
    // the reference.
    if (errors) throw rtl::EDatabaseError(ds->LastApplyError());

    // Restarted before the query exists, so that the reference also pays for beginning the
    // transaction and preparing the statement.
    t.restart();
    QSqlQuery q(db);
    db.transaction();
    q.prepare(QStringLiteral(
        "INSERT INTO NM_DESDO (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NRO_CONT, "
        "COD_CONC, SEC_CONC, FEC_PROC, NUM_CUOT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < rows; ++i) {
      q.bindValue(0, QStringLiteral("JPEREZ"));
      q.bindValue(1, QStringLiteral("2026-12-22 10:15:00"));
      q.bindValue(2, QStringLiteral("A"));
      q.bindValue(3, 1);
      q.bindValue(4, 79000000.0 + i % 300);
      q.bindValue(5, QStringLiteral("C-%1").arg(i % 300));
      q.bindValue(6, 100 + i % 40);
      // The second block of the round, just above the numbers the dataset has used.
      q.bindValue(7, base + rows + i);
      q.bindValue(8, QStringLiteral("2026-12-01"));
      q.bindValue(9, double(1 + i % 24));
      if (!q.exec()) throw rtl::EDatabaseError(q.lastError().text());
    }
    // Belongs to the timed part, because SQLite makes the inserted rows durable at the commit.
    db.commit();
    const double reference = t.nsecsElapsed() / 1e9;
    std::printf("%.6f %.6f\n", ours, reference);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::RunBench(argc, argv, 3,
                                "data_bench prepare|open|openmem|apply HOME [N] [REPS]",
                                [](const QStringList& a) {
                                  // Has to run before any mode, since they all begin by logging
                                  // in.
                                  benchsupport::UseDemoHome(a[2], kPassword);
                                  // Missing arguments take the defaults given here. Text that is
                                  // not a number turns into 0, and the loops then do nothing,
                                  // though prepare still empties the table. Returning false
                                  // reports an unknown mode to RunBench.
                                  if (a[1] == u"prepare")
                                    Prepare(a.value(3, QStringLiteral("100000")).toInt());
                                  else if (a[1] == u"open")
                                    Open(a.value(3, QStringLiteral("5")).toInt());
                                  else if (a[1] == u"openmem")
                                    OpenMemory();
                                  else if (a[1] == u"apply")
                                    Apply(a.value(3, QStringLiteral("10000")).toInt(),
                                          a.value(4, QStringLiteral("5")).toInt());
                                  else
                                    return false;
                                  return true;
                                });
}
