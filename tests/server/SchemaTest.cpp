/*
 * Checks what a started server leaves in its database: the migrated tables, the order of their
 * columns, the numbers the database gives out and the demo rows and users. Most tests build on
 * ServerTest, whose SetUp starts an AppServer, while Count, Scalar and TableColumns read the same
 * database through a separate connection, so the stored state is compared and not the server's own
 * answers. The parameterised suites run one test for each listed table or query. The determinism
 * test starts two servers of its own on SQLite files, and the password test calls DemoPassword
 * without any server.
 */
#include <gtest/gtest.h>

#include <QSqlRecord>

#include "server/DemoData.h"
#include "server/Schema.h"
#include "server/SqliteDialect.h"
#include "tests/server/ServerFixture.h"

namespace {

using namespace servertest;

// Opening the same database again applies no migration twice and keeps its data.
TEST_F(ServerTest, MigrationsAreIdempotent) {
  // Taken before the database is opened again, so that rows or tables added by a later start show
  // up as a difference below.
  const qint64 deductions = Count("FROM NM_DESDO");
  const qint64 tables = TableCount();
  // Each round starts a further server on the database of server_, which is still running, and
  // destroys it at the end of the round. Whatever a start adds by mistake would add up over the
  // two rounds.
  for (int i = 0; i < 2; ++i) {
    server::ServerOptions options = Options();  // the data is there: not filled again
    server::AppServer again(options);
    // Options() still asks for demo data, so an empty list here shows that the server found the
    // data and created no user.
    EXPECT_TRUE(again.CreatedDemoUsers().empty());
  }
  // Count and maximum are checked together: with a latest version of 5, say, a second row for
  // version 5 would leave the maximum at 5 but raise the count to 6.
  EXPECT_EQ(Count("FROM SCHEMA_VERSION"), server::LatestSchemaVersion());
  EXPECT_EQ(Scalar("SELECT MAX(VERSION) FROM SCHEMA_VERSION").toInt(),
            server::LatestSchemaVersion());
  EXPECT_EQ(TableCount(), tables);
  EXPECT_EQ(Count("FROM NM_DESDO"), deductions);
}

// A database from before the company column of the notes (GN_NOTAS without it) gets it, and
// on PostgreSQL the company row policies with it; one that already had it from the tables'
// first definition (GN_LOGDS) is left as it is, and the migration goes through on both.
TEST_F(ServerTest, AnOlderDatabaseGetsTheCompanyColumnOfItsNotesOnce) {
  // The server is closed before its tables are altered beneath it. Only server_ goes: home_ and
  // pg_ stay, so the database itself remains and Check() and OnPostgres() still work.
  server_.reset();
  QSqlQuery q(Check());
  // The order matters on PostgreSQL: it refuses to drop a column that a policy refers to, so the
  // policies go before the column.
  const QStringList older =
      OnPostgres()
          ? QStringList{"ALTER TABLE gn_notas NO FORCE ROW LEVEL SECURITY",
                        "ALTER TABLE gn_notas DISABLE ROW LEVEL SECURITY",
                        "DROP POLICY empresas ON gn_notas", "DROP POLICY propietario ON gn_notas",
                        "ALTER TABLE gn_notas DROP COLUMN cod_empr"}
          : QStringList{"ALTER TABLE GN_NOTAS DROP COLUMN COD_EMPR"};
  // Taking away the row of version 4 as well makes that migration pending again; with the row in
  // place the next start would have no reason to bring the column back. The ASSERT stops at the
  // first statement that fails, since the test means nothing on a half-altered database.
  for (const QString& sql : older + QStringList{"DELETE FROM SCHEMA_VERSION WHERE VERSION = 4"})
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();

  // The constructor alone brings the schema up to date; no request has to be sent before the
  // checks.
  server::AppServer again(Options());
  EXPECT_EQ(Scalar("SELECT MAX(VERSION) FROM SCHEMA_VERSION").toInt(),
            server::LatestSchemaVersion());
  // GN_NOTAS lost its column above and must have it back; GN_LOGDS kept its own, so the same
  // migration has to cope with a column that is already there.
  for (const char* table : {"GN_NOTAS", "GN_LOGDS"}) {
    const QString name = QString::fromLatin1(table);
    // PostgreSQL folds unquoted names to lower case, so the table is looked up in lower case
    // there.
    const QSqlRecord columns = Check().record(OnPostgres() ? name.toLower() : name);
    // indexOf gives -1 for a column the record lacks, hence the comparison with 0.
    EXPECT_GE(columns.indexOf(ByEngine("COD_EMPR", "cod_empr")), 0) << table;
  }
  if (OnPostgres()) {
    // Two policies were dropped above, so two must be back.
    EXPECT_EQ(Count("FROM pg_policies WHERE tablename = 'gn_notas'"), 2);
    // Both flags were switched off above. The first turns the policies on, the second makes them
    // hold for the tables' owner too, who would otherwise pass them by.
    EXPECT_TRUE(Scalar("SELECT relrowsecurity AND relforcerowsecurity FROM pg_class "
                       "WHERE relname = 'gn_notas'")
                    .toBool());
  }
}

// Applies check names against the catalogue: it must be what the database holds.
TEST_F(ServerTest, CatalogueMatchesTheDatabase) {
  // Whole lists are compared, so a column that is missing, extra or out of place fails. A table
  // the database lacks gives an empty list and fails as well.
  for (const server::TableDef& table : server::Catalog::Current().Tables()) {
    QStringList expected;
    for (const server::ColumnDef& column : table.columns) expected.append(column.name);
    EXPECT_EQ(TableColumns(table.name), expected) << table.name.toStdString();
  }
}

// One table and the columns it must begin with; further columns may follow them.
struct TableCase {
  const char* name;
  QStringList columns;  // in order, from the first
};
// GoogleTest prints a parameter through this operator, so a failure shows the table's name.
std::ostream& operator<<(std::ostream& os, const TableCase& c) { return os << c.name; }

// ServerTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class Tables : public ServerTest, public ::testing::WithParamInterface<TableCase> {};

// The columns callers name; the counter table is written by INSERT ... VALUES of three.
TEST_P(Tables, HoldTheColumnsTheirCallersName) {
  const TableCase& c = GetParam();
  const QStringList columns = TableColumns(QString::fromUtf8(c.name));
  // Stops with the columns actually found when there are too few, which includes a table that does
  // not exist, as its list is empty.
  ASSERT_GE(columns.size(), c.columns.size()) << columns.join(',').toStdString();
  // Only as many leading columns as the case names are compared, in order.
  EXPECT_EQ(columns.mid(0, c.columns.size()), c.columns);
}

// The three columns that open most of the tables below; GN_CORMT and GN_LOGBO are listed without
// them.
const QStringList kAudit = {"ACT_USUA", "ACT_HORA", "ACT_ESTA"};

// The position counts as well as the name: NM_DESDO is given as the three of kAudit plus seven
// more, so COD_EMPR must be its fourth column and NUM_CUOT its tenth. A new column can go after
// the listed ones without touching a case, but one put between them breaks it.
INSTANTIATE_TEST_SUITE_P(
    Schema, Tables,
    ::testing::Values(
        TableCase{"NM_DESDO", kAudit + QStringList{"COD_EMPR", "COD_EMPL", "NRO_CONT", "COD_CONC",
                                                   "SEC_CONC", "FEC_PROC", "NUM_CUOT"}},
        TableCase{"GN_CORMT", {"COD_EMPR", "NOM_TABL", "RMT_MAXI"}},
        TableCase{"GN_LOGBO", {"LOG_TIPO", "LOG_USUA", "LOG_FECH", "LOG_TABL", "LOG_REGI"}},
        TableCase{"GN_DLOGE", kAudit + QStringList{"COD_EMPR", "RMT_LOGP", "COD_USUA", "COD_PROG",
                                                   "FEC_PROC", "RMT_ERRO", "RMT_THRD", "TXT_ERRO"}},
        TableCase{"GN_DLOGF", kAudit + QStringList{"COD_EMPR", "RMT_LOGP", "COD_USUA", "COD_PROG",
                                                   "FEC_PROC", "RMT_FLAG", "TXT_FLAG"}},
        TableCase{"GN_LOGPR", kAudit + QStringList{"COD_EMPR", "RMT_LOGP", "COD_USUA", "COD_PROG"}},
        TableCase{"GN_RGPRO", kAudit + QStringList{"COD_EMPR", "RMT_IPRO", "COD_USUA", "COD_PROG"}},
        TableCase{"GN_CWORD", kAudit + QStringList{"FOR_CWOR", "RMT_CWOR", "NOM_CWOR", "RUT_PLAN",
                                                   "RUT_DATA", "CAM_GENE"}},
        TableCase{"GN_DREPO",
                  kAudit + QStringList{"FOR_DREP", "RMT_DREP", "NOM_DREP", "RUT_DREP", "REP_PLAN"}},
        TableCase{"GN_DGRAF", kAudit + QStringList{"FOR_DGRA", "RMT_DGRA", "NOM_DGRA"}},
        TableCase{"GN_REGLA", kAudit + QStringList{"FOR_REGL", "RMT_REGL", "NOM_REGL", "IND_ACTI"}},
        TableCase{"GN_PAISE",
                  kAudit + QStringList{"COD_PAIS", "NOM_PAIS", "ABR_PAIS", "IND_PAIS", "COD_MONE"}},
        TableCase{"GN_DIVIP",
                  kAudit + QStringList{"COD_PAIS", "COD_DPTO", "COD_MPIO", "COD_LOCA", "NOM_MPIO"}},
        TableCase{"GN_EMPRE", kAudit + QStringList{"COD_EMPR", "INI_EMPR", "NOM_EMPR", "BMP_REPO",
                                                   "NIT_EMPR", "DIG_VERI", "PAI_EMPR"}},
        TableCase{"GN_ARBOL", kAudit + QStringList{"COD_EMPR", "COD_ARBO", "IDE_ARBO", "NOM_ARBO",
                                                   "CAN_NIVE", "CAP_FIJA"}},
        TableCase{"GN_ANIVE", kAudit + QStringList{"COD_EMPR", "COD_ARBO", "IDE_ARBO", "RMT_ANIV",
                                                   "RMT_ANTE", "NUM_NIVE", "COD_NIVE", "IDE_NIVE"}},
        TableCase{"GN_NIVEL", kAudit + QStringList{"COD_EMPR", "COD_ARBO", "IDE_ARBO", "NUM_NIVE",
                                                   "COD_NIVE", "IDE_NIVE", "NOM_NIVE"}},
        TableCase{"GN_PROGR", kAudit + QStringList{"COD_PROG", "NOM_PROG", "RUT_PROG", "RTF_HELP"}},
        TableCase{"GN_DDIGI", kAudit + QStringList{"COD_PROG", "COD_VARI"}},
        TableCase{"BI_EMPLE",
                  kAudit + QStringList{"COD_EMPR", "COD_EMPL", "TIP_DOCU", "NOM_EMPL", "APE_EMPL"}},
        TableCase{"NM_CONTR", kAudit + QStringList{"COD_EMPR", "COD_EMPL", "NRO_CONT"}},
        TableCase{"NM_CONCE", kAudit + QStringList{"COD_EMPR", "COD_CONC", "NOM_CONC"}},
        TableCase{"GN_USUAR", kAudit + QStringList{"COD_USUA", "NOM_USUA", "CLA_USUA", "TIP_USUA",
                                                   "IND_BLOQ", "MEN_BLOQ"}},
        TableCase{"GN_UEMPR", kAudit + QStringList{"COD_USUA", "COD_EMPR"}},
        TableCase{"GN_PERUS", kAudit + QStringList{"COD_USUA", "COD_PROG", "PER_EDIT"}},
        TableCase{"GN_NOTAS", kAudit + QStringList{"NOM_FORM", "NOM_CAMP", "VAL_CAMP", "RMT_NOTA"}},
        TableCase{"GN_ADJUN", kAudit + QStringList{"COD_EMPR", "COD_PROG", "ADJ_GUID", "RMT_ADJU"}},
        TableCase{"GN_IDIOM",
                  kAudit + QStringList{"COD_IDIO", "COD_PROG", "NOM_COMP", "PRO_COMP", "TXT_IDIO"}},
        TableCase{"GN_LOGDS", kAudit + QStringList{"RMT_LOGD", "COD_USUA", "COD_PROG"}}));

// The log rows' number is the database's when an insert leaves it out.
TEST_F(ServerTest, ErrorLogRowsAreNumberedByTheDatabase) {
  // The INSERT leaves out RMT_ERRO, and its two runs are otherwise the same, so the numbers have
  // to come from the database.
  QSqlQuery q(Check());
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(
        q.exec("INSERT INTO GN_DLOGE (COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, RMT_THRD, TXT_ERRO)"
               " VALUES (1, 9, 'JPEREZ', 'ZZaRadid', 1, 'x')"));
  }
  // Two rows with the same number, or both with none, would collapse into one under DISTINCT and
  // give 1 in place of 2.
  EXPECT_EQ(Count("FROM (SELECT DISTINCT RMT_ERRO FROM GN_DLOGE WHERE RMT_LOGP = 9) AS N"), 2);
}

// A query giving one number and the bounds it must lie between, both included; equal bounds ask
// for an exact value.
struct DemoCase {
  const char* name;
  const char* sql;
  qint64 low, high;
};
std::ostream& operator<<(std::ostream& os, const DemoCase& c) { return os << c.name; }

class DemoCounts : public ServerTest, public ::testing::WithParamInterface<DemoCase> {};

TEST_P(DemoCounts, AreWhatTheDemoPromises) {
  const DemoCase& c = GetParam();
  // A null or missing value turns into 0, which would satisfy the cases that expect 0; a query
  // that fails is still reported, by the check inside Scalar.
  const qint64 value = Scalar(QString::fromUtf8(c.sql)).toLongLong();
  EXPECT_GE(value, c.low);
  EXPECT_LE(value, c.high);
}

// Cases bounded by 0 and 0 count the rows that break a rule. For contracts per employee the LEFT
// JOIN keeps employees without any, whose N is 0 and so outside (1, 2). With 300 employees holding
// one or two each, 330 to 450 contracts means that 30 to 150 of them have a second.
INSTANTIATE_TEST_SUITE_P(
    Demo, DemoCounts,
    ::testing::Values(
        DemoCase{"companies", "SELECT COUNT(*) FROM GN_EMPRE", 4, 4},
        DemoCase{"one_default_company", "SELECT COUNT(*) FROM GN_EMPRE WHERE EMP_DEFA = 'S'", 1, 1},
        DemoCase{"companies_with_nit", "SELECT COUNT(*) FROM GN_EMPRE WHERE NIT_EMPR > 800000000",
                 3, 3},
        DemoCase{"employees", "SELECT COUNT(*) FROM BI_EMPLE", 300, 300},
        DemoCase{"contracts", "SELECT COUNT(*) FROM NM_CONTR", 330, 450},
        DemoCase{"one_or_two_contracts_each",
                 "SELECT COUNT(*) FROM (SELECT E.COD_EMPL, COUNT(C.NRO_CONT) AS N FROM BI_EMPLE E "
                 "LEFT JOIN"
                 " NM_CONTR C ON C.COD_EMPR = E.COD_EMPR AND C.COD_EMPL = E.COD_EMPL"
                 " GROUP BY E.COD_EMPR, E.COD_EMPL) AS C WHERE N NOT IN (1, 2)",
                 0, 0},
        DemoCase{"concepts", "SELECT COUNT(*) FROM NM_CONCE WHERE COD_EMPR = 1", 40, 40},
        DemoCase{"deductions", "SELECT COUNT(*) FROM NM_DESDO", 3000, 3000},
        DemoCase{
            "deductions_of_existing_contracts",
            "SELECT COUNT(*) FROM NM_DESDO D WHERE NOT EXISTS (SELECT 1 FROM NM_CONTR C WHERE"
            " C.COD_EMPR = D.COD_EMPR AND C.COD_EMPL = D.COD_EMPL AND C.NRO_CONT = D.NRO_CONT)",
            0, 0},
        DemoCase{"deduction_months",
                 "SELECT COUNT(DISTINCT SUBSTR(CAST(FEC_PROC AS VARCHAR(30)), 1, 7)) FROM NM_DESDO",
                 20, 24},
        DemoCase{"countries_of_employees", "SELECT COUNT(DISTINCT COD_PAIS) FROM BI_EMPLE", 3, 5},
        DemoCase{
            "divisions_of_employees",
            "SELECT COUNT(DISTINCT COD_PAIS || '-' || COD_DPTO || '-' || COD_MPIO) FROM BI_EMPLE",
            10, 30},
        DemoCase{"tree_nodes_per_company", "SELECT COUNT(*) FROM GN_ANIVE WHERE COD_EMPR = 2", 20,
                 20},
        DemoCase{"contracts_on_tree_leaves",
                 "SELECT COUNT(*) FROM NM_CONTR C WHERE NOT EXISTS (SELECT 1 FROM GN_ANIVE N WHERE"
                 " N.COD_EMPR = C.COD_EMPR AND N.RMT_ANIV = C.RMT_NIVE AND N.NUM_NIVE = 3)",
                 0, 0},
        DemoCase{"program_with_help",
                 "SELECT COUNT(*) FROM GN_PROGR WHERE COD_PROG = 'ZZaRadid' AND RTF_HELP <> ''", 1,
                 1},
        DemoCase{"user_types", "SELECT COUNT(DISTINCT TIP_USUA) FROM GN_USUAR", 3, 3}));

// Same seed, same rows: tests and demos can name what they find.
TEST(DemoData, IsDeterministic) {
  // Declared before the servers so that it outlives them: each closes its file before the
  // directory goes.
  testsupport::TempHome home;
  QStringList fingerprints;
  // Each name is a new file, so both servers fill their data from nothing. The engine is SQLite
  // whatever the run's setting.
  for (const char* name : {"a.db", "b.db"}) {
    server::ServerOptions options;
    options.database = QStringLiteral("sqlite:") + home.file(QString::fromLatin1(name));
    options.demoData = true;
    options.demoPassword = QStringLiteral("x");
    server::AppServer server(options);
    // The login goes without a token, and the one it returns is needed for the query that follows.
    const QString token =
        std::get<protocol::LoginResponse>(
            server
                .Handle(protocol::Request{
                    {},
                    protocol::LoginRequest{{"", "JPEREZ", "x", "D", 1, "ZZaRadid", "", "DCOM"}}})
                .body)
            .token;
    // Joins six columns of all deductions into one text. There is no ORDER BY, so the rows must
    // also come back in the same order for the texts to match.
    const protocol::Response r = server.Handle(protocol::Request{
        token,
        protocol::OpenRequest{"DtsPTemporal",
                              "SELECT GROUP_CONCAT(COD_EMPL || NRO_CONT || COD_CONC || SEC_CONC ||"
                              " FEC_PROC || NUM_CUOT, ',') AS F FROM NM_DESDO",
                              {}}});
    // Checked before std::get, which throws if the answer does not hold an OpenResponse.
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    fingerprints.append(std::get<protocol::OpenResponse>(r.body).data.rows[0][0].toString());
  }
  EXPECT_EQ(fingerprints[0], fingerprints[1]);
}

struct PasswordCase {
  const char* name;
  const char* configured;
  const char* environment;  // null: unset
  const char* expected;
};
std::ostream& operator<<(std::ostream& os, const PasswordCase& c) { return os << c.name; }

class DemoPasswords : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(DemoPasswords, ComeFromTheSetting) {
  const PasswordCase& c = GetParam();
  // The variable belongs to the whole process, so its value is read before the case changes it.
  const QByteArray old = qgetenv("ZENTIA_DEMO_PASSWORD");
  if (c.environment) {
    qputenv("ZENTIA_DEMO_PASSWORD", c.environment);
  } else {
    qunsetenv("ZENTIA_DEMO_PASSWORD");
  }
  // EXPECT and not ASSERT: a failure must not leave the test before the line that puts the old
  // value back.
  EXPECT_EQ(server::DemoPassword(QString::fromUtf8(c.configured)), QString::fromUtf8(c.expected));
  qputenv("ZENTIA_DEMO_PASSWORD", old);
}

// The first case sets both sources and expects the option, which fixes their order: option, then
// environment, then the built-in password.
INSTANTIATE_TEST_SUITE_P(Demo, DemoPasswords,
                         ::testing::Values(PasswordCase{"option", "opcion", "entorno", "opcion"},
                                           PasswordCase{"environment", "", "entorno", "entorno"},
                                           PasswordCase{"default", "", nullptr, "Zentia.2026"}));

// A server that fills the demo data itself, on PostgreSQL too.
class DemoFillingServerTest : public ServerTest {
 protected:
  // SetUp reads this when it makes the PostgreSQL database: with true it hands over no password,
  // so the database is not copied from the filled template and the server has users to create.
  bool FillsDemoData() const override { return true; }
};

// The users created come back with their password, ready to print.
TEST_F(DemoFillingServerTest, CreatedUsersCarryTheirPassword) {
  const std::vector<server::DemoUser>& users = server_->CreatedDemoUsers();
  // Must stop here on a wrong count, as the loop below would pass over an empty list without
  // checking anything.
  ASSERT_EQ(users.size(), 4u);
  for (const server::DemoUser& user : users) {
    EXPECT_EQ(user.password, kPassword);
    // Logging in proves that the reported password is the one stored for the user, and not just
    // the option handed back.
    EXPECT_EQ(LoginAs(user.code, user.password).result, 0) << user.code.toStdString();
  }
}

}  // namespace
