#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "server/AppServer.h"
#include "server/Executor.h"
#include "server/PostgresDialect.h"
#include "tests/server/Printers.h"
#include "tests/server/ServerFixture.h"

namespace {

using protocol::FieldType;
using server::PostgresDialect;

struct AddressCase {
  const char* name;
  const char* url;
  bool ok;
  const char* database;
  const char* server;
};
std::ostream& operator<<(std::ostream& os, const AddressCase& c) { return os << c.name; }

class Addresses : public ::testing::TestWithParam<AddressCase> {};

// The address names the database and where the engine listens; a word it does not know
// is refused rather than handed to the client library, and a refusal never shows the
// password.
TEST_P(Addresses, NameTheDatabaseOrAreRefused) {
  const AddressCase& c = GetParam();
  try {
    const PostgresDialect dialect{QString::fromUtf8(c.url)};
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(dialect.DatabaseName(), QString::fromUtf8(c.database));
    EXPECT_EQ(dialect.ServerName(), QString::fromUtf8(c.server));
    EXPECT_EQ(dialect.EngineCode(), "PG");
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_FALSE(c.ok) << e.Message().toStdString();
    EXPECT_FALSE(e.Message().contains(QLatin1String("secreto"))) << e.Message().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Postgres, Addresses,
    ::testing::Values(AddressCase{"socket_folder", "postgresql://svc@/zentia?host=/tmp/pg", true,
                                  "zentia", "localhost"},
                      AddressCase{"host_and_port", "postgresql://svc:secreto@db.local:5433/nomina",
                                  true, "nomina", "db.local"},
                      AddressCase{"short_scheme", "postgres://svc@/zentia?host=%2Fvar%2Frun", true,
                                  "zentia", "localhost"},
                      AddressCase{"no_database", "postgresql://svc:secreto@/?host=/tmp/pg", false,
                                  "", ""},
                      AddressCase{"unknown_word", "postgresql://svc:secreto@/z?sslrootcert=/etc/x",
                                  false, "", ""},
                      AddressCase{"option_with_separator",
                                  "postgresql://svc@/z?sslmode=require;x=1", false, "", ""}));

struct GuardCase {
  const char* name;
  const char* statement;
  bool allowed;
};
std::ostream& operator<<(std::ostream& os, const GuardCase& c) { return os << c.name; }

class Guard : public ::testing::TestWithParam<GuardCase> {};

// Under the client guard only rows are read and written: no schema change, transaction
// control, settings, files or password hashes, however the statement spells them.
TEST_P(Guard, LetsOnlyRowStatementsThrough) {
  const GuardCase& c = GetParam();
  EXPECT_EQ(PostgresDialect::GuardRefusal(QString::fromUtf8(c.statement)).isEmpty(), c.allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Postgres, Guard,
    ::testing::Values(
        GuardCase{"select", "SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = ?", true},
        GuardCase{"name_inside_text", "SELECT 'CLA_USUA; DROP TABLE X' FROM GN_EMPRE", true},
        GuardCase{"delete", "DELETE FROM NM_DESDO WHERE COD_EMPR = ?", true},
        GuardCase{"update", "UPDATE GN_CORMT SET RMT_MAXI = RMT_MAXI + 1", true},
        GuardCase{"insert_select", "INSERT INTO GN_LOGPR SELECT * FROM GN_LOGPR", true},
        GuardCase{"drop", "DROP TABLE NM_DESDO", false},
        GuardCase{"create", "create table x (a int)", false},
        GuardCase{"alter", "ALTER TABLE NM_DESDO ADD X INT", false},
        GuardCase{"begin", "BEGIN", false}, GuardCase{"commit", "COMMIT", false},
        GuardCase{"set", "SET zentia.empresas = '2'", false},
        // Harmless: no setting governs the company scope.
        GuardCase{"set_config", "SELECT set_config('zentia.empresas', '2', false)", true},
        GuardCase{"hash_read", "SELECT CLA_USUA FROM GN_USUAR", false},
        GuardCase{"hash_quoted", "SELECT \"cla_usua\" FROM GN_USUAR", false},
        GuardCase{"hash_write", "UPDATE GN_USUAR SET CLA_USUA = 'x'", false},
        GuardCase{"new_user", "INSERT INTO GN_USUAR (COD_USUA) VALUES ('X')", false},
        GuardCase{"migrations", "DELETE FROM SCHEMA_VERSION", false},
        GuardCase{"file_read", "SELECT pg_read_file('/etc/passwd')", false},
        GuardCase{"copy", "COPY NM_DESDO TO '/tmp/x'", false},
        GuardCase{"select_into", "SELECT * INTO COPIA FROM NM_DESDO", false},
        // A text like any other: the engine takes one statement only.
        GuardCase{"dollar_quote", "SELECT $$x$$ FROM GN_EMPRE", true},
        GuardCase{"hash_in_unicode_name", "SELECT U&\"cla_\\0075sua\" FROM GN_USUAR", false},
        GuardCase{"catalog", "SELECT * FROM pg_catalog.pg_authid", false}));

struct DateStyleCase {
  const char* format;
  const char* style;
};
std::ostream& operator<<(std::ostream& os, const DateStyleCase& c) { return os << c.format; }

class DateStyles : public ::testing::TestWithParam<DateStyleCase> {};

// A typed date in a statement reads in the order of the server's short date format.
TEST_P(DateStyles, FollowTheServersShortDate) {
  EXPECT_EQ(PostgresDialect::DateStyleFor(QString::fromUtf8(GetParam().format)),
            QString::fromUtf8(GetParam().style));
}

INSTANTIATE_TEST_SUITE_P(Postgres, DateStyles,
                         ::testing::Values(DateStyleCase{"dd/mm/yyyy", "ISO, DMY"},
                                           DateStyleCase{"mm/dd/yyyy", "ISO, MDY"},
                                           DateStyleCase{"yyyy-mm-dd", "ISO, YMD"},
                                           DateStyleCase{"d/m/yy", "ISO, DMY"}));

// A migrated demo database of its own, reached as the service role working on company 1.
class OnPostgres : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariable("ZENTIA_TEST_PG").isEmpty()) GTEST_SKIP() << "ZENTIA_TEST_PG unset";
    pg_ = std::make_unique<servertest::PgDatabase>(servertest::kPassword);
    server::ServerOptions options;
    options.database = pg_->Service();
    options.ownerDatabase = pg_->Owner();
    options.demoData = true;
    options.demoPassword = servertest::kPassword;
    server_ = std::make_unique<server::AppServer>(options);
    dialect_ = std::make_unique<PostgresDialect>(pg_->Service());
    db_ = dialect_->Open(kName);
    owner_ = std::make_unique<PostgresDialect>(pg_->Owner());
    ownerDb_ = owner_->Open(kOwnerName);
    dialect_->ScopeCompanies(db_, ownerDb_, {0, 1});
  }
  void TearDown() override {
    executor_.reset();
    if (db_.isValid()) db_.close();
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(kName)) QSqlDatabase::removeDatabase(kName);
    if (ownerDb_.isValid()) ownerDb_.close();
    ownerDb_ = QSqlDatabase();
    if (QSqlDatabase::contains(kOwnerName)) QSqlDatabase::removeDatabase(kOwnerName);
    server_.reset();
    pg_.reset();
  }
  server::Executor& Run() {
    if (!executor_) executor_ = std::make_unique<server::Executor>(db_, *dialect_);
    return *executor_;
  }

  inline static const QString kName = QStringLiteral("pg-dialect-test");
  inline static const QString kOwnerName = QStringLiteral("pg-dialect-test-owner");
  std::unique_ptr<servertest::PgDatabase> pg_;
  std::unique_ptr<server::AppServer> server_;
  std::unique_ptr<PostgresDialect> dialect_;
  QSqlDatabase db_;
  std::unique_ptr<PostgresDialect> owner_;  // the tables' owner, who writes the scope
  QSqlDatabase ownerDb_;
  std::unique_ptr<server::Executor> executor_;
};

// Result names come back upper-case and typed from the table's own columns, typed dates
// read day first, and numbers as numbers: the client binds its fields by these.
TEST_F(OnPostgres, ReadsTypedUpperCaseColumns) {
  const protocol::RowSet rows = Run().Read(*[&] {
    auto s = Run().Prepare(
        "SELECT COD_EMPR, NOM_EMPR, CAST('03/02/2026' AS timestamp) AS FECHA, "
        "CAST(12.5 AS numeric(15,2)) AS VALOR FROM GN_EMPRE WHERE COD_EMPR = :EMP",
        true);
    Run().Bind(*s, {1}, {FieldType::SmallInt});
    s->Execute();
    return s;
  }());
  ASSERT_EQ(rows.columns.size(), 4);
  EXPECT_EQ(rows.columns[0].name, "COD_EMPR");
  EXPECT_EQ(rows.columns[0].type, FieldType::SmallInt);
  EXPECT_EQ(rows.columns[1].name, "NOM_EMPR");
  EXPECT_EQ(rows.columns[1].type, FieldType::FixedChar);
  EXPECT_EQ(rows.columns[2].type, FieldType::DateTime);
  EXPECT_EQ(rows.columns[3].type, FieldType::Float);
  ASSERT_EQ(rows.rows.size(), 1);
  EXPECT_EQ(rows.rows[0][0].toLongLong(), 1);
  EXPECT_EQ(rtl::ToQDateTime(rows.rows[0][2].value<rtl::TDateTime>()).date(), QDate(2026, 2, 3));
  EXPECT_DOUBLE_EQ(rows.rows[0][3].toDouble(), 12.5);
}

// A date-time bound into a timestamp column reads back to the same instant.
TEST_F(OnPostgres, DateTimesRoundTrip) {
  const rtl::TDateTime when = rtl::FromQDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
  const protocol::RowSet rows =
      Run().Select("SELECT CAST(? AS timestamp) AS FECHA", {QVariant::fromValue(when)});
  ASSERT_EQ(rows.rows.size(), 1);
  EXPECT_DOUBLE_EQ(rows.rows[0][0].value<rtl::TDateTime>().Days(), when.Days());
}

// The "DELETE table WHERE" form of the client programs runs as a DELETE FROM.
TEST_F(OnPostgres, DeleteWithoutFromRuns) {
  const int before =
      Run().Select("SELECT COUNT(*) FROM NM_CONCE WHERE COD_EMPR = 1").rows[0][0].toInt();
  ASSERT_GT(before, 0);
  EXPECT_EQ(Run().Exec("DELETE NM_CONCE WHERE COD_EMPR = ?", {1}), before);
}

// A connection not scoped to any company reaches no company row at all.
TEST_F(OnPostgres, UnscopedConnectionSeesNoCompanyRows) {
  dialect_->ScopeCompanies(db_, ownerDb_, {});
  EXPECT_EQ(Run().Select("SELECT COUNT(*) FROM NM_CONCE").rows[0][0].toLongLong(), 0);
  EXPECT_GT(Run().Select("SELECT COUNT(*) FROM GN_EMPRE").rows[0][0].toLongLong(), 0);
}

struct RoleCase {
  const char* name;
  const char* statement;
};
std::ostream& operator<<(std::ostream& os, const RoleCase& c) { return os << c.name; }

class ServiceRole : public OnPostgres, public ::testing::WithParamInterface<RoleCase> {};

// The server's own role owns nothing: even outside the client guard it cannot change the
// schema or the migration record.
TEST_P(ServiceRole, CannotChangeTheSchema) {
  EXPECT_THROW(Run().Exec(QString::fromUtf8(GetParam().statement)), rtl::EDatabaseError);
}

INSTANTIATE_TEST_SUITE_P(
    OnPostgres, ServiceRole,
    ::testing::Values(RoleCase{"create_table", "CREATE TABLE COPIA (A integer)"},
                      RoleCase{"drop_table", "DROP TABLE NM_DESDO"},
                      RoleCase{"alter_table", "ALTER TABLE NM_DESDO ADD COLUMN X integer"},
                      RoleCase{"migration_record", "DELETE FROM SCHEMA_VERSION"},
                      RoleCase{"disable_policies",
                               "ALTER TABLE NM_DESDO DISABLE ROW LEVEL SECURITY"}));

}  // namespace

namespace {

// The demo database on PostgreSQL, served to the service role under row policies.
class OnPostgresRows : public servertest::ServerTest {
 protected:
  bool UsePostgres() const override { return true; }
};

struct ReachCase {
  const char* name;
  const char* table;
};
std::ostream& operator<<(std::ostream& os, const ReachCase& c) { return os << c.name; }

class CompanyReach : public OnPostgresRows, public ::testing::WithParamInterface<ReachCase> {};

// A session of MLOPEZ, who works in companies 1 and 2, neither reads nor writes company 3's
// rows, even through a free statement that names the company outright (on the maintained
// table the user's group rights let the statements through to the engine).
TEST_P(CompanyReach, StopsAtTheSessionsCompanies) {
  const QString table = QString::fromUtf8(GetParam().table);
  const QString others = QStringLiteral("FROM %1 WHERE COD_EMPR = 3").arg(table);
  const qint64 stored = Count(others);
  ASSERT_GT(stored, 0) << "the demo has rows of company 3 in " << GetParam().table;
  const QString token = Token(QStringLiteral("MLOPEZ"));
  EXPECT_EQ(Rows(Open(token, "DtsPTemporal", "SELECT COUNT(*) AS N " + others)).rows[0][0], 0);
  EXPECT_GT(Rows(Open(token, "DtsPTemporal",
                      QStringLiteral("SELECT COUNT(*) AS N FROM %1 "
                                     "WHERE COD_EMPR = 1")
                          .arg(table)))
                .rows[0][0]
                .toLongLong(),
            0);
  Call(token, "EjecutarSQL", {QVariantList{"DELETE " + others}, QVariant(), QString()});
  Call(token, "EjecutarSQL",
       {QVariantList{QStringLiteral("UPDATE %1 SET COD_EMPR = 1 WHERE COD_EMPR = 3").arg(table)},
        QVariant(), QString()});
  EXPECT_EQ(Count(others), stored);
}

struct ScopeCase {
  const char* name;
  int assigned;  // the company AsignaEmpresa sets after the login in company 1; -1: none
  bool assignedOk;
};
std::ostream& operator<<(std::ostream& os, const ScopeCase& c) { return os << c.name; }

class CompanyScope : public OnPostgresRows, public ::testing::WithParamInterface<ScopeCase> {};

// The rows a session reaches are those of the companies its rights allow: every company of
// the user's GN_UEMPR rows (MLOPEZ: 1 and 2) and company 0, whichever company the session
// works in; a company outside them stays out of reach, also after asking for it.
TEST_P(CompanyScope, IsTheCompaniesOfTheUser) {
  const ScopeCase& c = GetParam();
  const QString token = Token(QStringLiteral("MLOPEZ"));
  if (c.assigned >= 0) {
    EXPECT_EQ(Call(token, "AsignaEmpresa", {QVariantList{c.assigned}}).ok, c.assignedOk);
  }
  const auto seen = [&](int company) {
    return Rows(Open(token, "DtsPTemporal",
                     QStringLiteral("SELECT COUNT(*) AS N FROM NM_DESDO WHERE COD_EMPR = %1")
                         .arg(company)))
        .rows.value(0)
        .value(0)
        .toLongLong();
  };
  for (int company : {1, 2}) {
    EXPECT_EQ(seen(company),
              Count(QStringLiteral("FROM NM_DESDO WHERE COD_EMPR = %1").arg(company)))
        << "company " << company;
  }
  EXPECT_EQ(seen(3), 0);
  // What the rights let the session write, the rows let it write too: a row of company 2
  // changed by a session of company 1.
  QVariantList read;
  {
    QSqlQuery q(Check());
    ASSERT_TRUE(
        q.exec("SELECT COD_EMPR, COD_EMPL, NRO_CONT, COD_CONC, SEC_CONC, NUM_CUOT FROM "
               "NM_DESDO WHERE COD_EMPR = 2 ORDER BY COD_EMPL, SEC_CONC LIMIT 1"));
    ASSERT_TRUE(q.next());
    for (int i = 0; i < 6; ++i) read.append(q.value(i));
  }
  QVariantList changed = read;
  changed[5] = 77.0;
  const QList<protocol::UpdateColumn> columns = {
      {"COD_EMPR", protocol::FieldType::SmallInt, true, true, true},
      {"COD_EMPL", protocol::FieldType::Float, true, true, true},
      {"NRO_CONT", protocol::FieldType::FixedChar, true, true, true},
      {"COD_CONC", protocol::FieldType::SmallInt, true, true, true},
      {"SEC_CONC", protocol::FieldType::Integer, true, true, true},
      {"NUM_CUOT", protocol::FieldType::Float, true, false, false}};
  const protocol::Response r =
      Send(token,
           protocol::ApplyRequest{"DtspZaRadid",
                                  "NM_DESDO",
                                  columns,
                                  {protocol::DeltaRow{protocol::ChangeKind::Modify,
                                                      read,
                                                      changed,
                                                      {false, false, false, false, false, true}}}});
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(std::get<protocol::ApplyResponse>(r.body).applied, 1)
      << std::get<protocol::ApplyResponse>(r.body).error.toStdString();
  EXPECT_EQ(Count(QStringLiteral("FROM NM_DESDO WHERE COD_EMPR = 2 AND NUM_CUOT = 77")), 1);
}

INSTANTIATE_TEST_SUITE_P(OnPostgres, CompanyScope,
                         ::testing::Values(ScopeCase{"login_company", -1, true},
                                           ScopeCase{"other_company_of_the_user", 2, true},
                                           ScopeCase{"company_outside_the_user", 3, false}));

struct HashCase {
  const char* name;
  const char* statement;
  bool refused;
};
std::ostream& operator<<(std::ostream& os, const HashCase& c) { return os << c.name; }

class HashReads : public OnPostgresRows, public ::testing::WithParamInterface<HashCase> {};

// The password hashes never leave the server, however a free statement asks for them;
// the users' other columns stay readable.
TEST_P(HashReads, AreRefused) {
  const protocol::Response r =
      Open(Token(), "DtsPTemporal", QString::fromUtf8(GetParam().statement));
  EXPECT_EQ(r.ok, !GetParam().refused) << r.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    OnPostgres, HashReads,
    ::testing::Values(HashCase{"names", "SELECT COD_USUA, NOM_USUA FROM GN_USUAR", false},
                      HashCase{"by_name", "SELECT CLA_USUA FROM GN_USUAR", true},
                      HashCase{"every_column", "SELECT * FROM GN_USUAR", true},
                      HashCase{"whole_row", "SELECT U FROM GN_USUAR U", true},
                      HashCase{"as_json", "SELECT row_to_json(U) AS J FROM GN_USUAR U", true},
                      HashCase{"row_as_text", "SELECT CAST(U AS TEXT) AS T FROM GN_USUAR U", true},
                      HashCase{"owner_function",
                               "SELECT zentia_clave_usuario(COD_USUA) AS H FROM GN_USUAR", true}));

INSTANTIATE_TEST_SUITE_P(OnPostgres, CompanyReach,
                         ::testing::Values(ReachCase{"deductions", "NM_DESDO"},
                                           ReachCase{"employees", "BI_EMPLE"},
                                           ReachCase{"contracts", "NM_CONTR"},
                                           ReachCase{"concepts", "NM_CONCE"}));

// A session cannot write a row into another company either.
TEST_F(OnPostgresRows, InsertIntoAnotherCompanyIsRefused) {
  const qint64 before = Count("FROM NM_CONCE WHERE COD_EMPR = 2");
  const protocol::CallResponse r = Called(Call(
      Token(), "EjecutarSQL",
      {QVariantList{"INSERT INTO NM_CONCE (COD_EMPR, COD_CONC, NOM_CONC) VALUES (2, 999, 'X')"},
       QVariant(), QString()}));
  EXPECT_EQ(r.result.toInt(), 1);
  EXPECT_EQ(Count("FROM NM_CONCE WHERE COD_EMPR = 2"), before);
}

}  // namespace
