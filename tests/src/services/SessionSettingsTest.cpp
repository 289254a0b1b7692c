/*
 * Checks how the services derive their settings from the deployment and how the data module uses
 * them. The parameterised suites write a Version/Textos.ini into a temporary home, or leave it
 * out, and compare the server date, the SQL Server version or the direct connection's driver and
 * parameters. ErrorTexts needs no file and checks which driver markers are cut from messages. The
 * last tests build TDtmGnLibre itself: first untouched, then configured for each test engine and
 * opened.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <ostream>
#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "src/services/DirectConnection.h"
#include "src/services/DtmGnLibre.h"
#include "src/services/SessionSettings.h"
#include "tests/src/services/SchemaDatabase.h"
#include "tests/support/FixedMachine.h"
#include "tests/support/TempHome.h"

namespace {

using namespace services;

const char* const kTextos = "Version/Textos.ini";

struct DateCase {
  const char* name;
  const char* ini;       // Textos.ini, or null for no file
  const char* expected;  // null: the missing-pattern error
};

// GoogleTest finds PrintTo by argument-dependent lookup and names the case in its output; without
// it the struct would be printed as raw bytes.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class ServerDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(ServerDates, FollowTheConfiguredPattern) {
  testsupport::TempHome home;
  if (GetParam().ini) home.write(kTextos, GetParam().ini);
  // Month, day, hour, minute and second all differ and have one digit, so a swapped field or a
  // missing leading zero changes the text.
  const rtl::TDateTime date = rtl::EncodeDateTime(2026, 3, 4, 9, 5, 7, 0);
  if (!GetParam().expected) {
    // The exception is caught by hand because its message is compared too. FAIL returns from the
    // test body, so a call that does not throw ends here as a failure.
    try {
      FechaServidor(date);
      FAIL() << "a date without a pattern";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), "No se ha configurado un formato para fecha de servidor");
    }
    return;
  }
  EXPECT_EQ(FechaServidor(date), GetParam().expected);
}

// A missing file, a missing key and an empty value all count as no pattern. In a pattern mm is the
// month and nn the minutes, single letters drop the leading zero (d/m/yy gives 4/3/26) and quoted
// text is copied as it is. Section and key are found in any letter case.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ServerDates,
    ::testing::Values(
        DateCase{"NoFile", nullptr, nullptr},
        DateCase{"NoKey", "[FormatoFechaServidor]\nOtro=1\n", nullptr},
        DateCase{"EmptyKey", "[FormatoFechaServidor]\nFormato=\n", nullptr},
        DateCase{"YearFirst", "[FormatoFechaServidor]\nFormato=yyyy-mm-dd hh:nn:ss\n",
                 "2026-03-04 09:05:07"},
        DateCase{"DayFirstShort", "[formatofechaservidor]\nformato=d/m/yy\n", "4/3/26"},
        DateCase{"QuotedText", "[FormatoFechaServidor]\nFormato='F'yyyymmdd\n", "F20260304"}),
    [](const auto& info) { return std::string(info.param.name); });

struct VersionCase {
  const char* name;
  const char* ini;
  int expected;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class SqlServerVersions : public ::testing::TestWithParam<VersionCase> {};

// Anything but a usable whole number falls back to 65: letters, a fraction, a missing key or no
// file. Size matters as well, since 2008 is accepted while 99999 gives 65.
TEST_P(SqlServerVersions, AreWholeNumbersOr65) {
  testsupport::TempHome home;
  if (GetParam().ini) home.write(kTextos, GetParam().ini);
  EXPECT_EQ(VersionMSSQL(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, SqlServerVersions,
                         ::testing::Values(VersionCase{"Configured", "[VERSION]\nMSSQL=2008\n",
                                                       2008},
                                           VersionCase{"Letters", "[VERSION]\nMSSQL=dos mil\n", 65},
                                           VersionCase{"Fraction", "[VERSION]\nMSSQL=9.5\n", 65},
                                           VersionCase{"TooLarge", "[VERSION]\nMSSQL=99999\n", 65},
                                           VersionCase{"Absent", "[VERSION]\nOtro=1\n", 65},
                                           VersionCase{"NoFile", nullptr, 65}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CleanCase {
  const char* name;
  QString text;
  QString expected;
};

void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }

class ErrorTexts : public ::testing::TestWithParam<CleanCase> {};

// Markers go in any letter case and wherever they stand, even inside a word: sysdbo.x becomes
// sysx. The rest of the text stays untouched, including blanks at both ends, so the function must
// not trim.
TEST_P(ErrorTexts, LoseTheDriverMarkersOnly) {
  EXPECT_EQ(DepurarMensajeError(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ErrorTexts,
    ::testing::Values(
        CleanCase{"AllMarkers",
                  "[FireDAC][Phys][ODBC][Microsoft][SQL Server Native Client 11.0][SQL Server]"
                  "Invalid object name 'dbo.GN_DLOGE'.",
                  "Invalid object name 'GN_DLOGE'."},
        CleanCase{"OtherNativeClients",
                  "[SQL Server Native Client 10.0]a[SQL Server Native Client 12.0]b", "ab"},
        CleanCase{"AnyLetterCase", "[firedac][PHYS][odbc]Fallo en DBO.Tabla", "Fallo en Tabla"},
        CleanCase{"InsideWords", "Tabla sysdbo.x", "Tabla sysx"},
        CleanCase{"NoMarkers", "  Violación de llave primaria  ",
                  "  Violación de llave primaria  "},
        CleanCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- where the direct connection goes ----

struct ConnectionCase {
  const char* name;
  const char* ini;  // null for no file
  const char* servidor;
  const char* password;  // ZENTIA_DB_PASSWORD, or null
  const char* driver;
  QStringList params;  // "<home>" stands for ZENTIA_HOME
};

void PrintTo(const ConnectionCase& c, std::ostream* os) { *os << c.name; }

class DirectConnections : public ::testing::TestWithParam<ConnectionCase> {};

TEST_P(DirectConnections, FollowTheDeployment) {
  const ConnectionCase& c = GetParam();
  testsupport::TempHome home;
  // The machine's user name becomes User_Name when the ini file does not configure the connection,
  // so it is fixed here; the guard puts the real identity back at the end of the test.
  testsupport::ScopedMachine machine(std::make_shared<testsupport::FixedMachine>("nomina"));
  if (c.ini) home.write(kTextos, c.ini);
  // The variable is set or removed in each case, so neither the developer's environment nor an
  // earlier case can add a Password parameter.
  if (c.password)
    qputenv("ZENTIA_DB_PASSWORD", c.password);
  else
    qunsetenv("ZENTIA_DB_PASSWORD");
  const TConexionLibre settings = ConexionLibre(c.servidor);
  // Removed before the checks, so the password does not outlive the call that needs it.
  qunsetenv("ZENTIA_DB_PASSWORD");
  EXPECT_EQ(settings.DriverName, c.driver);
  // GetParam() is constant, so the placeholder is replaced in a copy. The home directory is known
  // only once the test runs.
  QStringList expected = c.params;
  expected.replaceInStrings("<home>", home.path());
  // The lists must agree in order and length too, so an extra parameter fails the case.
  EXPECT_EQ(settings.Params, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Deployments, DirectConnections,
    ::testing::Values(
        ConnectionCase{"Embedded",
                       nullptr,
                       "",
                       nullptr,
                       "SQLITE",
                       {"Database=<home>/zdblocal/zentia.db", "QSQLITE_BUSY_TIMEOUT=30000"}},
        ConnectionCase{
            "NetworkedServer",
            nullptr,
            "appsrv:8080",
            "secreto",
            "PG",
            {"Server=appsrv", "Database=zentia", "User_Name=nomina", "Password=secreto"}},
        ConnectionCase{"NetworkedServerUrl",
                       "[GRILLA]\nColor=1\n",
                       "https://nomina.example:8443",
                       nullptr,
                       "PG",
                       {"Server=nomina.example", "Database=zentia", "User_Name=nomina"}},
        ConnectionCase{"Configured",
                       "[DBGnLibre]\nDriverID=PG\nServer=db1\nPort=5433\nDatabase=planta\n"
                       "User_Name=servicios\nPassword=en-el-archivo\nOpcion=peligrosa\n",
                       "",
                       nullptr,
                       "PG",
                       {"Server=db1", "Port=5433", "Database=planta", "User_Name=servicios"}},
        ConnectionCase{"ConfiguredSqlite",
                       "[DBGnLibre]\nDriverID=SQLITE\nDatabase=/srv/zentia.db\n",
                       "appsrv:8080",
                       "secreto",
                       "SQLITE",
                       {"Database=/srv/zentia.db", "Password=secreto"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataModule, StartsOnTheSessionsDeploymentAndNamesItsComponents) {
  testsupport::TempHome home;
  TDtmGnLibre dtm;
  EXPECT_EQ(dtm.objectName(), "DtmGnLibre");
  EXPECT_EQ(dtm.DBGnLibre->objectName(), "DBGnLibre");
  EXPECT_EQ(dtm.DBGnLibre->DriverName(), "SQLITE") << "no server computer: embedded";
  EXPECT_FALSE(dtm.DBGnLibre->Connected()) << "connects on first use";
  // findChild searches by object name among the module's children, so each component needs both
  // its name and the module as an ancestor.
  for (const char* name : {"CdsRptErrores", "CdsRptErrorAux", "QryInsGnDlogeCache", "QryGnDloge",
                           "DtsRptGnEmpre", "QryGnProgr"})
    EXPECT_NE(dtm.findChild<QObject*>(name), nullptr) << name;
}

// The session statements run on every connection the data module opens.
class SessionStatementsRun : public servicestest::SchemaDatabaseTest {};

TEST_P(SessionStatementsRun, OnEveryConnect) {
  TDtmGnLibre dtm;
  // Replaces the deployment's settings before the first Open, so the module connects to the test
  // database.
  dtm.ConfigurarConexion(Settings());
  dtm.DBGnLibre->Open();
  // DateStyle is a PostgreSQL session setting; on the other engine the test checks only that the
  // connection opens.
  if (OnPostgres()) {
    EjecutarDirecto(*dtm.DBGnLibre, "SET DateStyle = 'ISO, MDY'");
    // Closing ends the session and its MDY setting with it. The new session must report DMY, which
    // the statements run on connecting have to set.
    dtm.DBGnLibre->Close();
    dtm.DBGnLibre->Open();
    data::SQuery q;
    q.SetConnection(dtm.DBGnLibre);
    q.SetSQLText("SELECT current_setting('DateStyle') AS ESTILO");
    q.Open();
    EXPECT_EQ(q.FieldByName("ESTILO")->AsString(), "ISO, DMY") << "restored on reconnect";
  }
  EXPECT_TRUE(dtm.DBGnLibre->Connected());
}

INSTANTIATE_TEST_SUITE_P(Engines, SessionStatementsRun, ::testing::ValuesIn(servicestest::kEngines),
                         servicestest::EngineLabel);

}  // namespace
