/*
 * Tests direct database access, where SDatabase opens a Qt SQL connection and SQuery reads through
 * it and writes edits back. Most tests use DirectQuery, which builds a new SQLite file holding one
 * table and two rows. RMT_MAXI starts at 10 and 3, so the totals checked later begin from 13.
 * Written data is checked by a second query, so that values cached in the edited dataset cannot
 * hide an error.
 */
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSqlQuery>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/data/SDatabase.h"
#include "platform/data/SQuery.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TempHome.h"

namespace {

using namespace data;

// Pairs an engine name with the Qt driver expected for it. An empty driver name means that the
// engine is unknown.
struct DriverCase {
  const char* engine;
  const char* qt;
};

void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.engine; }

class Drivers : public ::testing::TestWithParam<DriverCase> {};

TEST_P(Drivers, MapToTheirQtSqlDriver) {
  EXPECT_EQ(SDatabase::QtDriverName(GetParam().engine), GetParam().qt);
}

// The lower-case sqlite here and the upper-case SQLITE in the fixture both have to work, so the
// lookup cannot depend on that difference in case.
INSTANTIATE_TEST_SUITE_P(Engines, Drivers,
                         ::testing::Values(DriverCase{"MSSQL", "QODBC"}, DriverCase{"ORA", "QOCI"},
                                           DriverCase{"PG", "QPSQL"},
                                           DriverCase{"sqlite", "QSQLITE"}, DriverCase{"DB2", ""}),
                         [](const auto& info) { return std::string(info.param.engine); });

// A direct connection over a temporary SQLite file with one table.
class DirectQuery : public ::testing::Test {
 protected:
  // The hook must be in place before Open(), because it runs during the connection and creates the
  // table that the inserts below need. The second row's date is stored without a time.
  void SetUp() override {
    db_.setObjectName("DBGnLibre");
    db_.SetDriverName("SQLITE");
    db_.Params() << "Database=" + home_.file("libre.db");
    db_.AfterConnect = [this](SDatabase& d) {
      ++connects_;
      d.ExecSQL(
          "CREATE TABLE IF NOT EXISTS GN_CORMT (COD_EMPR SMALLINT NOT NULL, NOM_TABL "
          "VARCHAR(30) NOT NULL, RMT_MAXI INTEGER, ACT_HORA DATETIME, PRIMARY KEY "
          "(COD_EMPR, NOM_TABL))");
    };
    db_.Open();
    db_.ExecSQL("INSERT INTO GN_CORMT VALUES (1, 'NM_DESDO', 10, '2026-12-22 10:15:00')");
    db_.ExecSQL("INSERT INTO GN_CORMT VALUES (1, 'GN_DLOGF', 3, '2026-12-22')");
  }

  // Creates a query tied to db_ but does not open it, so a test can set parameters first. Callers
  // do not delete the pointer.
  SQuery* Query(const QString& sql) {
    auto* q = new SQuery(&db_);
    q->setObjectName("QryCormt");
    q->SetConnection(&db_);
    q->SetSQLText(sql);
    return q;
  }

  // Members are destroyed in reverse order, so home_ must come before db_: the connection then
  // goes away while its folder still exists.
  testsupport::TempHome home_;
  SDatabase db_;
  int connects_ = 0;
};

// SQLite does not hold a column to one type, so the field types have to come from the table's
// declaration: SMALLINT gives ftSmallint, and VARCHAR(30) gives a string of size 30.
TEST_F(DirectQuery, OpenTypesColumnsFromTheirDeclaredTypesAndBindsParams) {
  EXPECT_EQ(connects_, 1);
  SQuery* q = Query(
      "SELECT COD_EMPR, NOM_TABL, RMT_MAXI, ACT_HORA, RMT_MAXI + 1 AS SIGUIENTE "
      "FROM GN_CORMT WHERE COD_EMPR = :P_COD_EMPR AND UPPER(NOM_TABL) = "
      "UPPER(:P_NOM_TABL)");
  q->Params().ParamByName("P_COD_EMPR").SetAsSmallInt(1);
  // Lower case on purpose: the statement applies UPPER to both sides, so the row is found just
  // when the bound value really reaches the engine.
  q->Params().ParamByName("P_NOM_TABL").SetAsString("nm_desdo");
  q->Open();
  ASSERT_EQ(q->RecordCount(), 1);
  EXPECT_EQ(q->FieldByName("COD_EMPR")->DataType(), ftSmallint);
  EXPECT_EQ(q->FieldByName("NOM_TABL")->DataType(), ftString);
  EXPECT_EQ(q->FieldByName("NOM_TABL")->Size(), 30);
  EXPECT_EQ(q->FieldByName("ACT_HORA")->DataType(), ftDateTime);
  EXPECT_EQ(q->FieldByName("ACT_HORA")->AsDateTime().Days(),
            rtl::EncodeDateTime(2026, 12, 22, 10, 15, 0, 0).Days());
  // An expression has no declared type, yet its value must still be readable: 10 + 1 gives 11.
  EXPECT_EQ(q->FieldByName("SIGUIENTE")->AsInteger(), 11);
}

TEST_F(DirectQuery, ExecSqlAndTransactions) {
  SQuery* q = Query("UPDATE GN_CORMT SET RMT_MAXI = RMT_MAXI + 1 WHERE COD_EMPR = :P");
  q->Params().ParamByName("P").SetAsSmallInt(1);
  db_.StartTransaction();
  // Both rows belong to company 1, so two are affected. The total would be 15 if the transaction
  // were kept; after the rollback it is 13 again.
  EXPECT_EQ(q->ExecSQL(), 2);
  db_.Rollback();
  SQuery* check = Query("SELECT SUM(RMT_MAXI) AS TOTAL FROM GN_CORMT");
  check->Open();
  EXPECT_EQ(check->FieldByName("TOTAL")->AsInteger(), 13) << "rolled back";
  EXPECT_THROW(db_.ExecSQL("UPDATE NO_EXISTE SET A = 1"), rtl::EDatabaseError);
  EXPECT_THROW(Query("SELECT * FROM NO_EXISTE")->Open(), rtl::EDatabaseError);
}

// First a stale row is refused when changes are written at once, then a cached batch fails as a
// whole and succeeds once its bad record is gone.
TEST_F(DirectQuery, PostsAreWrittenAndAStaleRowIsRefused) {
  SQuery* a = Query("SELECT * FROM GN_CORMT");
  SQuery* b = Query("SELECT * FROM GN_CORMT");
  a->Open();
  b->Open();
  // Marks the two primary key columns as the key used to find a row. The flags are set after
  // Open(), when the fields exist.
  for (SQuery* q : {a, b}) {
    q->FieldByName("COD_EMPR")->SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);
    q->FieldByName("NOM_TABL")->SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);
  }
  a->Edit();
  a->FieldByName("RMT_MAXI")->SetAsInteger(50);
  a->Post();
  EXPECT_EQ(a->ChangeCount(), 0);
  b->Edit();
  b->FieldByName("RMT_MAXI")->SetAsInteger(60);
  // The first query has already stored 50, but this one still holds the value it read before, so
  // its update finds no matching row.
  try {
    b->Post();
    FAIL() << "stale row written";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Registro no encontrado o modificado por otro usuario.");
  }
  EXPECT_EQ(b->ChangeCount(), 1);
  // Cached: a batch is written in one transaction, all or nothing.
  b->CancelUpdates();
  b->Close();
  // Set while the query is closed. From the next Open() on, posts collect in the log until
  // ApplyUpdates().
  b->SetCachedUpdates(true);
  b->Open();
  b->Append();
  b->FieldByName("COD_EMPR")->SetAsInteger(2);
  b->FieldByName("NOM_TABL")->SetAsString("GN_DLOGE");
  // The 5 milliseconds are there to show that fractions of a second survive being written and read
  // back.
  b->FieldByName("ACT_HORA")->SetAsDateTime(rtl::EncodeDateTime(2026, 12, 23, 8, 0, 0, 5));
  b->Post();
  b->Append();
  b->FieldByName("COD_EMPR")->SetAsInteger(1);
  b->FieldByName("NOM_TABL")->SetAsString("NM_DESDO");  // duplicate key
  b->Post();
  // One record fails on the duplicate key, yet both stay pending: the valid row for company 2 must
  // not be written without the other.
  EXPECT_EQ(b->ApplyUpdates(-1), 1);
  EXPECT_EQ(b->ChangeCount(), 2);
  // The cursor goes to the duplicate, the last row added, and deleting it takes it out of the
  // batch. The remaining insert then applies without error.
  b->Last();
  b->Delete();
  EXPECT_EQ(b->ApplyUpdates(-1), 0);
  SQuery* check = Query("SELECT ACT_HORA FROM GN_CORMT WHERE COD_EMPR = 2");
  check->Open();
  ASSERT_EQ(check->RecordCount(), 1);
  EXPECT_EQ(check->FieldByName("ACT_HORA")->AsDateTime().Days(),
            rtl::EncodeDateTime(2026, 12, 23, 8, 0, 0, 5).Days());
}

// Posts go to the one table after the statement's own FROM, read as the engine reads it; a
// join has no table to write to.
TEST_F(DirectQuery, PostsGoToTheTableOfTheStatementsOwnFrom) {
  // Each statement carries a misleading FROM NM_DESDO: in a comment, in a string literal and in a
  // bracketed alias. That table does not exist in this database, so choosing it would make the
  // post fail.
  for (const char* sql : {"SELECT * FROM GN_CORMT -- FROM NM_DESDO",
                          "SELECT C.* FROM GN_CORMT AS C WHERE C.NOM_TABL <> 'FROM NM_DESDO' ORDER BY 1",
                          "SELECT * FROM main.GN_CORMT [FROM NM_DESDO] WHERE RMT_MAXI > 0"}) {
    SQuery* q = Query(sql);
    q->Open();
    q->FieldByName("COD_EMPR")->SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);
    q->FieldByName("NOM_TABL")->SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);
    q->Edit();
    q->FieldByName("RMT_MAXI")->SetAsInteger(q->FieldByName("RMT_MAXI")->AsInteger() + 1);
    EXPECT_NO_THROW(q->Post()) << sql;
  }
  SQuery* check = Query("SELECT SUM(RMT_MAXI) AS TOTAL FROM GN_CORMT");
  check->Open();
  // Each of the three statements added 1 to one row: 13 + 3 = 16.
  EXPECT_EQ(check->FieldByName("TOTAL")->AsInteger(), 16);
  // The join opens and can be edited locally. The refusal comes at Post(), when a table to write
  // to is needed.
  SQuery* join = Query("SELECT A.* FROM GN_CORMT A JOIN GN_CORMT B ON B.COD_EMPR = A.COD_EMPR");
  join->Open();
  join->Edit();
  join->FieldByName("RMT_MAXI")->SetAsInteger(1);
  try {
    join->Post();
    FAIL() << "a join was written";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains("No se ha indicado la tabla que recibe los cambios"));
  }
}

// Configuration errors surface at Open(): setting an unknown driver name is accepted, and the
// error then names the connection and the driver.
TEST_F(DirectQuery, UnknownDriverAndMissingConnectionAreNamed) {
  SDatabase other;
  other.setObjectName("DBOtra");
  other.SetDriverName("DB2");
  try {
    other.Open();
    FAIL() << "no error";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "DBOtra: Controlador de base de datos desconocido: DB2");
  }
  SQuery q;
  q.setObjectName("QrySola");
  q.SetSQLText("SELECT 1");
  EXPECT_THROW(q.Open(), rtl::EDatabaseError);
  // A failing after-connect leaves the connection closed.
  SDatabase failing;
  failing.SetDriverName("SQLITE");
  failing.Params() << "Database=" + home_.file("otra.db");
  // SQLite does not know this statement, so the hook throws after the connection itself has been
  // made, and the error has to come out of Open().
  failing.AfterConnect = [](SDatabase& d) { d.ExecSQL("SET NOCOUNT OFF"); };
  EXPECT_THROW(failing.Open(), rtl::EDatabaseError);
  EXPECT_FALSE(failing.Connected());
}

// Dates are written and read as they stand, not as local clock times: 02:30 on the last Sunday
// of March does not exist on a Madrid clock, and such a time was stored as an empty text.
TEST_F(DirectQuery, ATimeInADaylightSavingGapIsWrittenAndReadAsItStands) {
  // qgetenv gives an empty value both for an unset variable and for an empty one, so whether it
  // was set is kept separately.
  const QByteArray savedZone = qgetenv("TZ");
  const bool hadZone = qEnvironmentVariableIsSet("TZ");
  qputenv("TZ", "Europe/Madrid");
  // Changing the variable is not enough: tzset makes the C library read it again.
  tzset();
  // A guard and not plain code at the end, because a failed ASSERT returns early and the Madrid
  // zone would leak into later tests.
  const auto restore = qScopeGuard([&] {
    if (hadZone)
      qputenv("TZ", savedZone);
    else
      qunsetenv("TZ");
    tzset();
  });
  // Madrid clocks jump from 02:00 to 03:00 on 29 March 2026, so a conversion through local time
  // could not represent this value.
  const rtl::TDateTime gap = rtl::EncodeDateTime(2026, 3, 29, 2, 30, 0, 0);
  SQuery* q = Query("SELECT * FROM GN_CORMT");
  q->Open();
  q->Append();
  q->FieldByName("COD_EMPR")->SetAsInteger(3);
  q->FieldByName("NOM_TABL")->SetAsString("GN_HORAS");
  q->FieldByName("ACT_HORA")->SetAsDateTime(gap);
  q->Post();
  // Reads the stored text with a plain Qt query, so a mistake in writing cannot be masked by a
  // matching one in SQuery's reading.
  QSqlQuery stored(db_.Database());
  ASSERT_TRUE(stored.exec("SELECT ACT_HORA FROM GN_CORMT WHERE COD_EMPR = 3") && stored.next());
  EXPECT_EQ(stored.value(0).toString().toStdString(), "2026-03-29 02:30:00");
  SQuery* check = Query("SELECT ACT_HORA FROM GN_CORMT WHERE COD_EMPR = 3");
  check->Open();
  EXPECT_EQ(check->FieldByName("ACT_HORA")->AsDateTime().Days(), gap.Days());
}

}  // namespace
