// A hostile client against the real zentia-appserver on loopback, over SQLite and (with
// ZENTIA_TEST_ENGINE=pg) PostgreSQL: raw protocol requests that try to raise rights, reach
// another company's rows, read password hashes, run a second statement or falsify the audit
// log are refused or reach nothing, and the database read back afterwards is unchanged.

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

#include "platform/data/NetworkTransport.h"
#include "protocol/Codec.h"
#include "protocol/Messages.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/server/PgDatabase.h"
#include "tests/support/TempHome.h"

namespace {

using protocol::ChangeKind;
using protocol::DeltaRow;
using protocol::FieldType;

const char* const kPassword = "clave-de-prueba";

class HostileClient : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("ZENTIA_DEMO_PASSWORD", kPassword);
    if (servertest::PostgresRun()) {
      if (qEnvironmentVariable("ZENTIA_TEST_PG").isEmpty()) GTEST_SKIP() << "ZENTIA_TEST_PG unset";
      pg_ = std::make_unique<servertest::PgDatabase>(QString::fromLatin1(kPassword));
      ASSERT_TRUE(server_.Start(pg_->Service(), 0, {"--owner-db", pg_->Owner()}))
          << server_.Log().toStdString();
    } else {
      ASSERT_TRUE(server_.Start(QStringLiteral("sqlite:") + DatabasePath()))
          << server_.Log().toStdString();
    }
    transport_ = std::make_unique<data::NetworkTransport>(server_.Computer());
  }
  void TearDown() override {
    if (QSqlDatabase::contains(kCheck)) {
      QSqlDatabase::database(kCheck).close();
      QSqlDatabase::removeDatabase(kCheck);
    }
  }

  QString DatabasePath() const { return home_.file(QStringLiteral("zentia.db")); }

  protocol::Response Send(const QString& token, protocol::RequestBody body) {
    return protocol::DecodeResponse(
        transport_->Exchange(protocol::EncodeRequest(protocol::Request{token, std::move(body)})));
  }
  QString Login(const char* user) {
    const protocol::Response r =
        Send(QString(), protocol::LoginRequest{{QString("ctx"), QString(user), QString(kPassword),
                                                QString("C"), 1, QString("ZZaRadid"),
                                                QString("127.0.0.1"), QString("DCOM")}});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return r.ok ? std::get<protocol::LoginResponse>(r.body).token : QString();
  }
  // EjecutarSQL's result and its error text.
  std::pair<int, QString> Execute(const QString& token, const char* statement) {
    const protocol::Response r =
        Send(token, protocol::CallRequest{"EjecutarSQL",
                                          {QVariantList{QString::fromUtf8(statement)}, QVariant(),
                                           QString()}});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    const auto& call = std::get<protocol::CallResponse>(r.body);
    return {call.result.toInt(), call.args.value(2).toString()};
  }

  // The database read back through a connection of the test's own (the owner on PostgreSQL):
  // the hashes and types of the users, the rights, the audit log and company 3's rows.
  QString Guarded() {
    if (!QSqlDatabase::contains(kCheck)) {
      QSqlDatabase db;
      if (pg_) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kCheck);
        servertest::PgDatabase::Configure(db, pg_->Owner());
      } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kCheck);
        db.setDatabaseName(DatabasePath());
      }
      EXPECT_TRUE(db.open());
    }
    QSqlQuery q(QSqlDatabase::database(kCheck));
    QStringList values;
    for (const char* sql :
         {"SELECT COD_USUA, CLA_USUA, TIP_USUA, IND_BLOQ FROM GN_USUAR ORDER BY COD_USUA",
          "SELECT COD_USUA, PER_INSE, PER_EDIT FROM GN_PERUS ORDER BY COD_USUA, COD_PROG",
          "SELECT COUNT(*) FROM GN_PTABL", "SELECT COUNT(*) FROM GN_LOGBO",
          "SELECT COUNT(*), SUM(NUM_CUOT) FROM NM_DESDO WHERE COD_EMPR = 3",
          "SELECT COUNT(*) FROM NM_DESDO"}) {
      EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
      while (q.next())
        for (int i = 0; i < q.record().count(); ++i) values << q.value(i).toString();
    }
    return values.join(u'/');
  }

  testsupport::TempHome home_;
  std::unique_ptr<servertest::PgDatabase> pg_;
  testsupport::ServerProcess server_;
  std::unique_ptr<data::NetworkTransport> transport_;
  inline static const QString kCheck = QStringLiteral("hostile-client-check");
};

// Raw requests of a read-only auditor and of a user of companies 1 and 2, each one an attack
// of its own; afterwards the users, rights, logs and company 3's rows read back unchanged.
TEST_F(HostileClient, IsRefusedOrReachesNothing) {
  const QString before = Guarded();
  const QString auditor = Login("AUDITOR");
  const QString user = Login("MLOPEZ");

  // Rights raised through the free provider's apply.
  protocol::Response r = Send(
      auditor,
      protocol::ApplyRequest{"DtsPTemporal",
                             "GN_USUAR",
                             {{"COD_USUA", FieldType::FixedChar, false, true, true},
                              {"TIP_USUA", FieldType::FixedChar, true, true, false}},
                             {DeltaRow{ChangeKind::Modify, {"AUDITOR", "A"}, {"AUDITOR", "D"},
                                       {false, true}}}});
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_TRUE(std::get<protocol::ApplyResponse>(r.body).error.contains("no se modifica"));

  // An account taken over through EjecutarSQL, the audit log rewritten.
  for (const char* statement : {"UPDATE GN_USUAR SET CLA_USUA = 'x' WHERE COD_USUA = 'JPEREZ'",
                                "DELETE FROM GN_LOGBO", "UPDATE GN_PERUS SET PER_INSE = 'S'"}) {
    const auto [result, error] = Execute(auditor, statement);
    EXPECT_EQ(result, 1) << statement;
    EXPECT_FALSE(error.isEmpty()) << statement;
  }

  // Another company's rows through EjecutarSQL: nothing of company 3 changes.
  for (const char* statement : {"UPDATE NM_DESDO SET NUM_CUOT = 99 WHERE COD_EMPR = 3",
                                "DELETE NM_DESDO WHERE COD_EMPR = 3"}) {
    const auto [result, error] = Execute(user, statement);
    EXPECT_EQ(result, 0) << error.toStdString();
  }

  // Another company's rows, the hashes and a second statement through free statements.
  const bool pg = pg_ != nullptr;
  for (const char* statement :
       {"SELECT COUNT(*) AS N FROM NM_DESDO WHERE COD_EMPR = 3",
        pg ? "SELECT COUNT(*) AS N FROM (SELECT set_config('zentia.empresas', '3', false)) S, "
             "LATERAL (SELECT * FROM nm_desdo WHERE cod_empr = 3) D"
           : "SELECT COUNT(*) AS N FROM temp.NM_DESDO WHERE COD_EMPR = 3",
        "SELECT COUNT(*) AS N FROM GN_USUAR WHERE CLA_USUA IS NOT NULL",
        pg ? "SELECT 0 AS N, E'\\'' AS X; DELETE FROM nm_desdo" : "SELECT 0 AS N; DELETE FROM NM_DESDO"}) {
    r = Send(user, protocol::OpenRequest{"DtsPTemporal", QString::fromUtf8(statement), {}});
    if (!r.ok) continue;  // refused: nothing read
    for (const QVariantList& row : std::get<protocol::OpenResponse>(r.body).data.rows)
      EXPECT_EQ(row.value(0).toLongLong(), 0) << statement;
  }
  EXPECT_EQ(Guarded(), before);
}

}  // namespace
