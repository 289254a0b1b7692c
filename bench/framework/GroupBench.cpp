// The window's group update and column sum over the embedded server against the sqlite3 shell
// running the same statement, driven by bench/group-ops.sh.
//   group_bench prepare HOME ROWS      HOME's database with the demo data and ROWS deductions
//                                      of company 1, a tenth of them under each of ten concepts
//   group_bench update HOME ROUNDS     the group update's "Log General" statement (built by the
//                                      window's functions, NUM_CUOT of one concept's rows)
//                                      through EjecutarSQL, against sqlite3 running the same
//                                      UPDATE with its values written in on a copy of the file
//                                      taken before the round
//   group_bench sum HOME ROUNDS        the column sum's statement over every row of the company
//                                      through CdsTemporal's provider, against sqlite3 running
//                                      the same SUM on the file
// Each round prints: wall seconds of ours, of sqlite3, then the processor seconds of each.
// Ours is timed from the request to its answer (the session is open, as the window's is);
// sqlite3 as a whole process, its start-up included, since that is what a user waits for.
// Every round checks that both sides did the same (rows changed, the same total).
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <cstdio>
#include <memory>

#include "bench/support/BenchMain.h"
#include "bench/support/ToolTiming.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/data/Transport.h"
#include "platform/kit/RemoteFunction.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/CamposActualizacion.h"
#include "src/framework/GrupoSql.h"

namespace {

using benchsupport::Seconds;
using benchsupport::Timing;
using benchsupport::Tool;

const char* const kPassword = "clave-bench";
// The window's main query: one concept's rows of the company (a tenth of them).
const char* const kConsulta =
    "SELECT * FROM NM_DESDO WHERE COD_EMPR = 1 AND COD_CONC = 105 ORDER BY SEC_CONC";
const char* const kCompania = "SELECT * FROM NM_DESDO WHERE COD_EMPR = 1 ORDER BY SEC_CONC";

std::unique_ptr<data::SDCOMConnection> Login() {
  auto c = std::make_unique<data::SDCOMConnection>();
  c->SetClassID(QStringLiteral("{9321A83D-1511-4EE9-98CB-00707943553F}"));
  QVariantList args{QVariantList{QString(), QStringLiteral("JPEREZ"),
                                 QString::fromLatin1(kPassword), QStringLiteral("D"), 1,
                                 QStringLiteral("ZZaRadid"), QString(), QStringLiteral("DCOM")},
                    QVariantList{}, QString()};
  if (c->Call(QStringLiteral("ProgramLogin"), args).toInt() == 1)
    throw rtl::EDatabaseError(args[2].toString());
  return c;
}

QString Archivo() { return data::EmbeddedTransport::LocalDatabasePath(); }

// The first value `sql` reads from `file`, as text.
QString Leer(const QString& file, const QString& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  QString value;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return value;
}

void Prepare(int rows) {
  Login();  // creates and fills the database
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
  db.setDatabaseName(Archivo());
  if (!db.open()) throw rtl::EDatabaseError(db.lastError().text());
  QSqlQuery q(db);
  q.exec(QStringLiteral("DELETE FROM NM_DESDO"));
  db.transaction();
  q.prepare(QStringLiteral(
      "INSERT INTO NM_DESDO (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NRO_CONT, "
      "COD_CONC, SEC_CONC, FEC_PROC, NUM_CUOT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  for (int i = 0; i < rows; ++i) {
    q.bindValue(0, QStringLiteral("JPEREZ"));
    q.bindValue(1, QStringLiteral("2026-01-05 10:15:00"));
    q.bindValue(2, QStringLiteral("A"));
    q.bindValue(3, 1);
    q.bindValue(4, 79000000.0 + i % 300);
    q.bindValue(5, QStringLiteral("C-%1").arg(i % 300, 5, 10, QLatin1Char('0')));
    q.bindValue(6, 100 + i % 10);
    q.bindValue(7, i);
    q.bindValue(8, QStringLiteral("2026-%1-01").arg(1 + i % 12, 2, 10, QLatin1Char('0')));
    q.bindValue(9, double(1 + i % 24));
    if (!q.exec()) throw rtl::EDatabaseError(q.lastError().text());
  }
  db.commit();
  db.close();
}

void Update(int rounds) {
  auto c = Login();
  data::TClientDataSet campos;  // the main dataset's field the value is checked against
  campos.AddField(QStringLiteral("NUM_CUOT"), data::ftFloat);
  campos.CreateDataSet();
  const QString copia = Archivo() + QStringLiteral(".copia");
  const qint64 filas =
      Leer(Archivo(), QStringLiteral("SELECT COUNT(*) FROM NM_DESDO WHERE COD_CONC = 105")).toLongLong();
  for (int r = 1; r <= rounds; ++r) {
    QFile::remove(copia);
    QFile::copy(Archivo(), copia);
    const QString valor = QString::number(100 + r);
    const framework::TClausulaSet set =
        framework::ClausulaSet(campos, {{QStringLiteral("NUM_CUOT"), QStringLiteral("N"), valor}});
    const QString sentencia =
        framework::SentenciaActualizacion(QString::fromLatin1(kConsulta), set.texto).trimmed();
    const rtl::TDateTime ahora = rtl::Now();
    QVariant salida;
    QString error;
    const Timing ours = Seconds([&] {
      QHash<QString, QVariant> valores{{QStringLiteral("PST_COD_USUA"), QStringLiteral("JPEREZ")},
                                       {QStringLiteral("PDT_ACT_HORA"), QVariant::fromValue(ahora)},
                                       {QStringLiteral("PST_ACT_ESTA"), QStringLiteral("M")}};
      const QVariantList entrada =
          QVariantList{sentencia} + framework::ValoresEnOrden(sentencia, valores);
      if (kit::ExecRemoteFunction(c.get(), QStringLiteral("EjecutarSQL"), entrada, salida,
                                  error) != 0)
        throw rtl::EDatabaseError(error);
    });
    // The same statement with its values written in.
    QString literal = sentencia;
    literal.replace(QStringLiteral(":PST_COD_USUA"), QStringLiteral("'JPEREZ'"))
        .replace(QStringLiteral(":PDT_ACT_HORA"), QStringLiteral("'2026-12-26 01:00:00'"))
        .replace(QStringLiteral(":PST_ACT_ESTA"), QStringLiteral("'M'"));
    const Timing other = Tool(QStringLiteral("sqlite3"), {copia, literal});
    const QString cuenta = QStringLiteral(
        "SELECT COUNT(*) FROM NM_DESDO WHERE COD_CONC = 105 AND NUM_CUOT = %1 AND ACT_ESTA = 'M'")
                               .arg(valor);
    if (salida.toLongLong() != filas)
      std::fprintf(stderr, "EjecutarSQL changed %lld rows of %lld\n", salida.toLongLong(), filas);
    if (Leer(Archivo(), cuenta) != Leer(copia, cuenta))
      std::fprintf(stderr, "the two files differ after round %d\n", r);
    std::printf("%.6f %.6f %.6f %.6f\n", ours.wall, other.wall, ours.cpu, other.cpu);
    std::fflush(stdout);
  }
  QFile::remove(copia);
}

void Sum(int rounds) {
  auto c = Login();
  data::SClientDataSet tmp;
  tmp.SetRemoteServer(c.get());
  tmp.SetProviderName(QStringLiteral("DtsPTemporal"));
  const QString sentencia = framework::SentenciaSuma(QString::fromLatin1(kCompania), QString(),
                                                     QStringLiteral("NUM_CUOT"));
  const QString referencia = QStringLiteral("SELECT SUM(NUM_CUOT) FROM NM_DESDO WHERE COD_EMPR = 1");
  const QString salida = Archivo() + QStringLiteral(".suma");
  for (int r = 1; r <= rounds; ++r) {
    double total = 0;
    const Timing ours = Seconds([&] {
      tmp.Close();
      tmp.SetCommandText(sentencia);
      tmp.Open();
      total = tmp.Fields(0)->AsFloat();
      tmp.Close();
    });
    const Timing other = Tool(QStringLiteral("sqlite3"), {Archivo(), referencia}, salida);
    QFile f(salida);
    f.open(QIODevice::ReadOnly);
    const double suyo = QString::fromUtf8(f.readAll()).trimmed().toDouble();
    if (std::abs(total - suyo) > 1e-6) std::fprintf(stderr, "sums differ: %f %f\n", total, suyo);
    std::printf("%.6f %.6f %.6f %.6f\n", ours.wall, other.wall, ours.cpu, other.cpu);
    std::fflush(stdout);
  }
  QFile::remove(salida);
}

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::RunBench(argc, argv, 3, "group_bench prepare|update|sum HOME [N]",
                                [](const QStringList& a) {
                                  benchsupport::UseDemoHome(a[2], kPassword);
                                  if (a[1] == u"prepare")
                                    Prepare(a.value(3, QStringLiteral("100000")).toInt());
                                  else if (a[1] == u"update")
                                    Update(a.value(3, QStringLiteral("9")).toInt());
                                  else if (a[1] == u"sum")
                                    Sum(a.value(3, QStringLiteral("9")).toInt());
                                  else
                                    return false;
                                  return true;
                                });
}
