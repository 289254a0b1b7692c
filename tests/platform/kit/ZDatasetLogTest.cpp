#include "platform/kit/ZDatasetLog.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/data/DeductionsFixture.h"
#include "tests/platform/kit/StoresFixture.h"

namespace {

QJsonObject Json(const QVariant& text) {
  return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

// The logged rows, oldest first: operation, user, program, table, key, old and new values.
struct LogRow {
  QString operation, user, program, table;
  QJsonObject key, before, after;
  bool beforeNull, afterNull;
};

class ChangeLog : public storestest::StoresTest {
 protected:
  QList<LogRow> Rows() {
    QSqlQuery q = Exec(
        "SELECT TIP_OPER, COD_USUA, COD_PROG, NOM_TABL, LLA_REGI, VAL_ANTE, VAL_NUEV "
        "FROM GN_LOGDS ORDER BY RMT_LOGD");
    QList<LogRow> rows;
    while (q.next()) {
      rows.append(LogRow{q.value(0).toString(), q.value(1).toString().trimmed(),
                         q.value(2).toString().trimmed(), q.value(3).toString(), Json(q.value(4)),
                         Json(q.value(5)), Json(q.value(6)), q.value(5).isNull(),
                         q.value(6).isNull()});
    }
    return rows;
  }
  // A deduction dataset of company 1 watched by `log` for the session's user.
  std::unique_ptr<data::SClientDataSet> Watched(data::SDCOMConnection& c, kit::TZDatasetLog& log) {
    auto ds = datatest::Deductions(c, "QryZaRadid", " WHERE COD_EMPR = 1");
    EXPECT_TRUE(log.SetDataSet(ds.get()));
    log.SetCodUsua("JPEREZ");
    log.SetEnabled(true);
    ds->Open();
    return ds;
  }
  void Insert(data::TDataSet& ds, double employee, double installments) {
    ds.Append();
    ds.FieldByName("COD_EMPR")->SetAsInteger(1);
    ds.FieldByName("COD_EMPL")->SetAsFloat(employee);
    ds.FieldByName("NRO_CONT")->SetAsString("C-77");
    ds.FieldByName("COD_CONC")->SetAsInteger(5);
    ds.FieldByName("SEC_CONC")->SetAsInteger(1);
    ds.FieldByName("NUM_CUOT")->SetAsFloat(installments);
    ds.Post();
  }
};

// Insert, edit and delete through a watched dataset each leave one row with the session's
// user, the table, the key and the values before and after; an edit records the fields it
// changed, and one that changed nothing leaves no row.
TEST_F(ChangeLog, RecordsInsertEditAndDelete) {
  auto c = Connect("JPEREZ");
  kit::TZDatasetLog log;
  auto ds = Watched(*c, log);
  Insert(*ds, 4242, 6);
  ds->Edit();
  ds->FieldByName("NUM_CUOT")->SetAsFloat(9);
  ds->Post();
  ds->Edit();
  ds->Post();  // nothing changed
  ds->Delete();
  EXPECT_EQ(log.Pendientes(), 0);

  const QList<LogRow> rows = Rows();
  ASSERT_EQ(rows.size(), 3);
  const QJsonObject key{{"COD_EMPR", 1}, {"COD_EMPL", 4242}, {"NRO_CONT", "C-77"}, {"COD_CONC", 5}};
  for (const LogRow& r : rows) {
    EXPECT_EQ(r.user, "JPEREZ");
    EXPECT_EQ(r.program, "ZZaRadid");
    EXPECT_EQ(r.table, "NM_DESDO");
    EXPECT_EQ(r.key, key) << r.operation.toStdString();
  }
  EXPECT_EQ(rows[0].operation, "I");
  EXPECT_TRUE(rows[0].beforeNull);
  EXPECT_EQ(rows[0].after.value("NUM_CUOT"), 6);
  EXPECT_EQ(rows[0].after.value("SEC_CONC"), 1);
  EXPECT_FALSE(rows[0].after.contains("ACT_USUA")) << "the audit columns are the log's own";
  EXPECT_EQ(rows[1].operation, "M");
  EXPECT_EQ(rows[1].before, QJsonObject({{"NUM_CUOT", 6}}));
  EXPECT_EQ(rows[1].after, QJsonObject({{"NUM_CUOT", 9}}));
  EXPECT_EQ(rows[2].operation, "B");
  EXPECT_EQ(rows[2].before.value("NUM_CUOT"), 9);
  EXPECT_TRUE(rows[2].afterNull);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GN_LOGDS WHERE COD_EMPR = 1").toInt(), 3)
      << "filed under the record's company";
}

// Dates are logged as the one ISO text of the suite: the time only when there is one.
TEST_F(ChangeLog, LogsDatesAsIsoText) {
  auto c = Connect("JPEREZ");
  kit::TZDatasetLog log;
  auto ds = Watched(*c, log);
  Insert(*ds, 4242, 6);
  for (const rtl::TDateTime when :
       {rtl::EncodeDateTime(2026, 12, 24, 9, 15, 0, 0), rtl::EncodeDate(2026, 12, 25)}) {
    ds->Edit();
    ds->FieldByName("FEC_PROC")->SetValue(QVariant::fromValue(when));
    ds->Post();
  }
  const QList<LogRow> rows = Rows();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[1].after.value("FEC_PROC"), "2026-12-24 09:15:00");
  EXPECT_EQ(rows[2].before.value("FEC_PROC"), "2026-12-24 09:15:00");
  EXPECT_EQ(rows[2].after.value("FEC_PROC"), "2026-12-25");
}

// The window's own handlers keep running around the log's, whether bound before or after
// it; a change they refuse is not recorded.
TEST_F(ChangeLog, ChainsTheWindowsHandlers) {
  auto c = Connect();
  auto ds = datatest::Deductions(*c, "QryZaRadid", " WHERE COD_EMPR = 1");
  QStringList calls;
  bool refuseDelete = true;
  ds->BeforeDelete = [&](data::TDataSet&) {
    calls << "BeforeDelete";
    if (refuseDelete) rtl::Abort();
  };
  ds->AfterPost = [&](data::TDataSet&) { calls << "AfterPost"; };
  kit::TZDatasetLog log;
  ASSERT_TRUE(log.SetDataSet(ds.get()));
  log.SetEnabled(true);
  // A handler chained later, as the window chains its own.
  ds->AfterDelete = [&, previous = ds->AfterDelete](data::TDataSet& d) {
    calls << "AfterDelete";
    if (previous) previous(d);
  };
  ds->Open();
  Insert(*ds, 4343, 2);
  EXPECT_THROW(ds->Delete(), rtl::EAbort);
  refuseDelete = false;
  ds->Delete();
  EXPECT_EQ(calls, QStringList({"AfterPost", "BeforeDelete", "BeforeDelete", "AfterDelete"}));
  QStringList operations;
  for (const LogRow& r : Rows()) operations << r.operation;
  EXPECT_EQ(operations, QStringList({"I", "B"}));
}

// A dataset is watched by one log at a time; once that log goes, another may watch it.
TEST_F(ChangeLog, OneLogPerDataset) {
  auto c = Connect();
  auto ds = datatest::Deductions(*c, "QryZaRadid", " WHERE COD_EMPR = 1");
  auto first = std::make_unique<kit::TZDatasetLog>();
  ASSERT_TRUE(first->SetDataSet(ds.get()));
  kit::TZDatasetLog second;
  EXPECT_FALSE(second.SetDataSet(ds.get()));
  kit::TZDatasetLogList list(nullptr, "JPEREZ");
  EXPECT_FALSE(list.Add(ds.get()));
  first.reset();
  EXPECT_TRUE(list.Add(ds.get()));
  EXPECT_FALSE(list.Add(ds.get()));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_TRUE(list.Items(0)->Enabled());
  EXPECT_EQ(list.Items(0)->CloseTime(), 60000);
  list.SetUsua("MLOPEZ");
  EXPECT_EQ(list.Items(0)->CodUsua(), "MLOPEZ");

  ds->Open();
  Insert(*ds, 4444, 1);
  ASSERT_EQ(Rows().size(), 1) << "recorded once, by the list's log";
}

// Changes the server could not take wait on the client and go with the next attempt.
TEST_F(ChangeLog, KeepsWhatTheServerCouldNotTake) {
  auto c = Connect();
  auto logConnection = Connect();
  kit::TZDatasetLog log;
  log.SetServidor(logConnection.get());
  auto ds = Watched(*c, log);
  QVariantList args{QString(storestest::kProgram)};
  logConnection->Call("ActualizarSalidas", args);  // the log's session ends
  Insert(*ds, 4545, 3);
  EXPECT_EQ(log.Pendientes(), 1);
  EXPECT_TRUE(Rows().isEmpty());
  Login(*logConnection);
  EXPECT_TRUE(log.Enviar());
  EXPECT_EQ(log.Pendientes(), 0);
  ASSERT_EQ(Rows().size(), 1);
  EXPECT_EQ(Rows()[0].after.value("COD_EMPL"), 4545);
}

}  // namespace
