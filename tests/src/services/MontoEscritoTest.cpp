/*
 * Checks how MontoEscrito writes an amount in Spanish words and where the currency words come
 * from. They are process-wide state: MontoEscrito takes them from the section of
 * Version/Textos.ini chosen by SetConjuntoMonto, while CargarPalabrasMonto takes them from a
 * company row and falls back to the file. The fixtures therefore reset that state around their
 * tests. The later suites feed the company row through a direct SQLite query and then through the
 * embedded server.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "platform/data/ClientDataSet.h"
#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/data/SDatabase.h"
#include "platform/data/SQuery.h"
#include "platform/rtl/Exceptions.h"
#include "src/services/MontoEscrito.h"
#include "tests/support/EmbeddedDemo.h"
#include "tests/support/TempHome.h"

namespace {

using namespace services;
using rtl::Extended;

// A temporary ZENTIA_HOME whose Textos.ini has no currency section: the default words.
class AmountWords : public ::testing::Test {
 protected:
  // A file is written even though it names no currency, because with no file at all MontoEscrito
  // keeps the words of an earlier call, which could come from another test.
  void SetUp() override {
    SetConjuntoMonto(0);
    Textos("[GRILLA]\r\nColorFoco=0\r\n");
  }
  // The chosen set outlives the fixture, so it goes back to 0 for whatever test runs next.
  void TearDown() override { SetConjuntoMonto(0); }
  void Textos(const QByteArray& content) { home_.write("Version/Textos.ini", content); }

  testsupport::TempHome home_;
};

struct AmountCase {
  const char* name;
  Extended amount;
  const char* expected;
};

// GoogleTest uses this to print the case name instead of the raw bytes of the struct.
void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }

class AmountsInWords : public AmountWords, public ::testing::WithParamInterface<AmountCase> {};

// The comparison is exact, so the double spaces and the closing asterisks are part of the expected
// result.
TEST_P(AmountsInWords, ReadWithTheDefaultWords) {
  EXPECT_EQ(MontoEscrito(GetParam().amount), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AmountsInWords,
    ::testing::Values(
        AmountCase{"zero", 0, "CERO PESOS MCTE"},
        AmountCase{"fifteen", 15, "QUINCE PESOS  MCTE *****"},
        AmountCase{"twenty_one", 21, "VEINTIUN PESOS  MCTE *****"},
        AmountCase{"hundred", 100, "CIEN PESOS  MCTE *****"},
        AmountCase{"hundred_and_one", 101, "CIENTO  UN PESOS  MCTE *****"},
        AmountCase{"thousand", 1000, "UN MIL PESOS  MCTE *****"},
        AmountCase{"million", 1000000, "UN MILLON DE PESOS  MCTE *****"},
        AmountCase{"millions_with_cents", 2500000.50,
                   "DOS MILLONES QUINIENTOS MIL PESOS CON CINCUENTA CENTAVOS  MCTE *****"},
        AmountCase{"every_group", 1234567.89,
                   "UN MILLON DOSCIENTOS TREINTA Y CUATRO MIL QUINIENTOS SESENTA Y SIETE PESOS CON "
                   "OCHENTA Y NUEVE CENTAVOS  MCTE *****"},
        AmountCase{"cents_only", 0.50, "PESOS CON CINCUENTA CENTAVOS  MCTE *****"},
        AmountCase{"negative", -45.50,
                   "MENOS CUARENTA Y CINCO PESOS CON CINCUENTA CENTAVOS  MCTE *****"},
        AmountCase{"twenty_one_millions", 21000000, "VEINTIUN MILLONES DE PESOS  MCTE *****"},
        AmountCase{"thousand_millions", 1000000000, "UN MIL MILLONES DE PESOS  MCTE *****"},
        AmountCase{"ten_thousand_millions", 10000000000.0,
                   "DIEZ MIL MILLONES DE PESOS  MCTE *****"},
        AmountCase{"cents_round_to_a_hundred", 5.999, "CINCO PESOS CON CIEN CENTAVOS  MCTE *****"},
        AmountCase{"million_and_thousand", 1001000, "UN MILLON UN MIL PESOS  MCTE *****"},
        AmountCase{"two_millions", 2000000, "DOS MILLONES DE PESOS  MCTE *****"},
        AmountCase{"million_and_one", 1000001, "UN MILLON UN PESOS  MCTE *****"},
        // Beyond the table: the choices for one unit, teens, tens and the billions.
        AmountCase{"one_takes_the_singular", 1, "UN PESO  MCTE *****"},
        AmountCase{"one_with_cents", 1.05, "UN PESO CON CINCO CENTAVOS  MCTE *****"},
        AmountCase{"teen_and_tens", 16.20, "DIECISEIS PESOS CON VEINTE CENTAVOS  MCTE *****"},
        AmountCase{"tens_and_units", 99.31,
                   "NOVENTA Y NUEVE PESOS CON TREINTA Y UN CENTAVOS  MCTE *****"},
        AmountCase{"hundred_and_ten", 110, "CIENTO  DIEZ PESOS  MCTE *****"},
        AmountCase{"hundred_thousand", 100000, "CIEN MIL PESOS  MCTE *****"},
        AmountCase{"thousand_millions_and_thousand", 1000001000,
                   "UN MIL MILLONES UN MIL PESOS  MCTE *****"},
        AmountCase{"billion", 1000000000000.0, "UN BILLON DE PESOS  MCTE *****"},
        AmountCase{"billions_and_millions", 2500000000000.0,
                   "DOS BILLONES QUINIENTOS MIL MILLONES DE PESOS  MCTE *****"},
        AmountCase{"billion_and_one", 1000000000001.0, "UN BILLON UN PESOS  MCTE *****"},
        AmountCase{"largest", 999999999999999.0,
                   "NOVECIENTOS NOVENTA Y NUEVE BILLONES NOVECIENTOS NOVENTA Y NUEVE MIL "
                   "NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL "
                   "NOVECIENTOS NOVENTA Y NUEVE PESOS  MCTE *****"},
        AmountCase{"below_half_a_cent_is_zero", 0.004, "CERO PESOS MCTE"},
        AmountCase{"half_cent_to_even_down", 2.125, "DOS PESOS CON DOCE CENTAVOS  MCTE *****"},
        AmountCase{"half_cent_to_even_up", 2.375,
                   "DOS PESOS CON TREINTA Y OCHO CENTAVOS  MCTE *****"},
        AmountCase{"negative_below_a_cent_is_zero", -0.001, "CERO PESOS MCTE"}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit lies right after the largest case of the table: 999999999999999 is written and 1e15 is
// refused, with either sign. NaN and infinity get the same exception and message.
TEST_F(AmountWords, TooLargeAmountsAreRefusedWithAClearMessage) {
  for (const Extended amount :
       {Extended(1e15), Extended(-1e15), Extended(1e300),
        std::numeric_limits<Extended>::quiet_NaN(), std::numeric_limits<Extended>::infinity()}) {
    // The try block sits inside the loop and ADD_FAILURE does not return, so one amount that is
    // wrongly accepted does not hide the others.
    try {
      MontoEscrito(amount);
      ADD_FAILURE() << "written: " << double(amount);
    } catch (const rtl::EConvertError& e) {
      EXPECT_TRUE(e.Message().contains("No se puede escribir en letras el monto")) << e.what();
    }
  }
}

struct FormatCase {
  const char* name;
  const char* format;
  const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class CentsFormats : public AmountWords, public ::testing::WithParamInterface<FormatCase> {};

// The first capital U is replaced by the cents in digits and the rest of the format stays: "(U de
// 100 U)" gives "(50 de 100 U)". A format without a capital U gives just the digits, so "u/100"
// ends up as 50. Without the key, the cents come in words as in the table above.
TEST_P(CentsFormats, WriteTheCentsInDigitsWhereTheFirstCapitalUStands) {
  // Rewrites the file from SetUp; the next MontoEscrito picks the format up without a reload call.
  Textos(QByteArray("[MONTO0]\r\nformato_centavo=") + GetParam().format + "\r\n");
  EXPECT_EQ(MontoEscrito(2500000.50), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CentsFormats,
    ::testing::Values(
        FormatCase{"over_a_hundred", "U/100",
                   "DOS MILLONES QUINIENTOS MIL PESOS CON 50/100 CENTAVOS  MCTE *****"},
        FormatCase{"first_u_only", "(U de 100 U)",
                   "DOS MILLONES QUINIENTOS MIL PESOS CON (50 de 100 U) CENTAVOS  MCTE *****"},
        FormatCase{"without_u", "digitos",
                   "DOS MILLONES QUINIENTOS MIL PESOS CON 50 CENTAVOS  MCTE *****"},
        FormatCase{"lower_case_u_is_no_marker", "u/100",
                   "DOS MILLONES QUINIENTOS MIL PESOS CON 50 CENTAVOS  MCTE *****"}),
    [](const auto& info) { return std::string(info.param.name); });

// Set 0 reads [MONTO0], set 1 reads the plain [MONTO] and set 2 reads [MONTO2]. Key names match in
// either case, as UNIDADES and Centavos show.
TEST_F(AmountWords, TheWordsComeFromTheCurrencySetsSection) {
  Textos(
      "[MONTO]\r\nunidades=BOLIVARES\r\nterminal=BS\r\n"
      "[MONTO0]\r\nunidad=DOLAR\r\nunidades=DOLARES\r\nCentavos=CENTAVOS DE DOLAR\r\n"
      "terminal=USD\r\n"
      "[MONTO2]\r\nUNIDADES=SOLES\r\n");
  EXPECT_EQ(MontoEscrito(15.25), "QUINCE DOLARES CON VEINTICINCO CENTAVOS DE DOLAR  USD *****");
  EXPECT_EQ(MontoEscrito(1), "UN DOLAR  USD *****");
  SetConjuntoMonto(1);
  EXPECT_EQ(MontoEscrito(15), "QUINCE BOLIVARES  BS *****");
  SetConjuntoMonto(2);
  // [MONTO2] has no terminal, so the built-in MCTE is used, neither the BS of the set read just
  // before nor the USD of set 0.
  EXPECT_EQ(MontoEscrito(15), "QUINCE SOLES  MCTE *****");
  EXPECT_EQ(ConjuntoMonto(), 2);
}

// The words are refreshed from the file on each of the first two calls, while a missing file
// leaves the last ones in force: EUROS stays and does not turn back into PESOS.
TEST_F(AmountWords, AChangedFileCountsAtTheNextCallAndAMissingOneKeepsTheWords) {
  Textos("[MONTO0]\r\nunidades=DOLARES\r\n");
  EXPECT_EQ(MontoEscrito(15), "QUINCE DOLARES  MCTE *****");
  Textos("[MONTO0]\r\nunidades=EUROS\r\n");
  EXPECT_EQ(MontoEscrito(15), "QUINCE EUROS  MCTE *****");
  // Fatal on failure, because with the file still there the last expectation would pass without
  // testing anything.
  ASSERT_TRUE(QFile::remove(home_.file("Version/Textos.ini")));
  EXPECT_EQ(MontoEscrito(15), "QUINCE EUROS  MCTE *****");
}

// A direct connection with a company table that carries the currency columns.
class CompanyWords : public AmountWords {
 protected:
  // The base version runs first, since it writes a Textos.ini of its own that is replaced here.
  // The text DEL ARCHIVO is neither a built-in word nor in the table, so a test can tell which
  // source the words came from.
  void SetUp() override {
    AmountWords::SetUp();
    Textos("[MONTO0]\r\nunidades=DEL ARCHIVO\r\n");
    db_.SetDriverName("SQLITE");
    db_.Params() << "Database=" + home_.file("empresas.db");
    db_.Open();
    db_.ExecSQL(
        "CREATE TABLE GN_EMPRE (COD_EMPR SMALLINT PRIMARY KEY, UNI_DADE VARCHAR(20), "
        "UNI_DADS VARCHAR(20), CEN_TAVO VARCHAR(20), TER_MINA VARCHAR(20), FOR_CTVO VARCHAR(20))");
    db_.ExecSQL("INSERT INTO GN_EMPRE VALUES (1, 'SOL', 'SOLES', 'CENTIMOS', 'S/.', 'U/100')");
    // Company 2 exists but has no words, which is a different case from a company without a row.
    db_.ExecSQL("INSERT INTO GN_EMPRE VALUES (2, NULL, NULL, NULL, NULL, NULL)");
    query_.setObjectName("QryEmpresa");
    query_.SetConnection(&db_);
  }

  // Destroyed after query_, which points to it, and before the temporary home of the base class,
  // which holds its database file.
  data::SDatabase db_;
  data::SQuery query_;
};

// Loads company 1 and then company 2 with the same query, so the second half also shows that
// nothing of the first company is left behind.
TEST_F(CompanyWords, ComeFromTheCompanyRowWithDefaultsForNullColumns) {
  CargarPalabrasMonto(1, &query_);
  EXPECT_EQ(PalabrasMonto().Unidad, "SOL");
  EXPECT_EQ(PalabrasMonto().Unidades, "SOLES");
  EXPECT_EQ(PalabrasMonto().Centavos, "CENTIMOS");
  EXPECT_EQ(PalabrasMonto().Terminal, "S/.");
  EXPECT_EQ(PalabrasMonto().FormatoCentavo, "U/100");
  // The statement stays in the query after loading, with the company code written into its text.
  EXPECT_TRUE(query_.SQLText().endsWith("  FROM GN_EMPRE WHERE COD_EMPR = 1"));
  CargarPalabrasMonto(2, &query_);
  EXPECT_EQ(PalabrasMonto().Unidad, "PESO");
  // PESOS and not DEL ARCHIVO: once the row is found, a null column takes the built-in word and
  // the file is not consulted for it.
  EXPECT_EQ(PalabrasMonto().Unidades, "PESOS");
  EXPECT_EQ(PalabrasMonto().Centavos, "CENTAVOS");
  EXPECT_EQ(PalabrasMonto().Terminal, "MCTE");
  EXPECT_EQ(PalabrasMonto().FormatoCentavo, "$U");
}

// Five sources that cannot deliver a complete row, each for a different reason. In every case the
// call must not throw and the words must come from Textos.ini.
TEST_F(CompanyWords, AFailingCompanySourceFallsBackToTheFileSilently) {
  // An older company table without the cents format column.
  data::SDatabase old;
  old.SetDriverName("SQLITE");
  old.Params() << "Database=" + home_.file("viejas.db");
  old.Open();
  old.ExecSQL(
      "CREATE TABLE GN_EMPRE (COD_EMPR SMALLINT, UNI_DADE VARCHAR(20), "
      "UNI_DADS VARCHAR(20), CEN_TAVO VARCHAR(20), TER_MINA VARCHAR(20))");
  old.ExecSQL("INSERT INTO GN_EMPRE VALUES (1, 'SOL', 'SOLES', 'CENTIMOS', 'S/.')");
  data::SQuery oldQuery;
  oldQuery.SetConnection(&old);
  data::SQuery unconnected;
  data::TClientDataSet memory;
  struct Source {
    const char* name;
    int company;
    data::TDataSet* dataset;
  };
  const Source sources[] = {{"no_such_company", 9, &query_},
                            {"missing_column", 1, &oldQuery},
                            {"no_connection", 1, &unconnected},
                            {"dataset_without_statement", 1, &memory},
                            {"no_dataset", 1, nullptr}};
  // Loading company 1 first puts SOL and SOLES in place, so a fallback that merely left the old
  // words alone would fail the checks below.
  for (const Source& s : sources) {
    CargarPalabrasMonto(1, &query_);  // the company's words first
    ASSERT_EQ(PalabrasMonto().Unidades, "SOLES") << s.name;
    EXPECT_NO_THROW(CargarPalabrasMonto(s.company, s.dataset)) << s.name;
    EXPECT_EQ(PalabrasMonto().Unidades, "DEL ARCHIVO") << s.name;
    // The section in the file names only unidades, so the other words are the built-in ones and
    // not those of company 1.
    EXPECT_EQ(PalabrasMonto().Unidad, "PESO") << s.name;
    EXPECT_EQ(PalabrasMonto().FormatoCentavo, "$U") << s.name;
  }
}

}  // namespace

// The company's words read through the free-statement provider of the embedded server, from
// the company table of the suite's own schema.
class CompanyWordsOnTheServer : public testsupport::EmbeddedDemoSuite {
 protected:
  // With no dataset the words fall back to those of the file, so DOLARES does not leak into a
  // later test of this process.
  void TearDown() override { CargarPalabrasMonto(0, nullptr); }
};

TEST_F(CompanyWordsOnTheServer, ComeFromTheCompanyRowAndDefaultWhereNull) {
  data::SDCOMConnection connection;
  Login(connection);
  // Stops here if Login has recorded a failure, since the steps below depend on the connection.
  ASSERT_FALSE(HasFailure());
  // Changes the server's database file behind its back. Only two columns are set, which leaves the
  // others to show the defaults.
  data::SDatabase direct;
  direct.SetDriverName("SQLITE");
  direct.Params() << "Database=" + DatabaseFile();
  direct.Open();
  direct.ExecSQL("UPDATE GN_EMPRE SET UNI_DADE = 'DOLAR', UNI_DADS = 'DOLARES' WHERE COD_EMPR = 1");
  // Closed before the dataset asks the server for the row, so this connection holds nothing on the
  // file during the read.
  direct.Close();

  data::SClientDataSet dataset;
  dataset.setObjectName("CdsEmpresa");
  dataset.SetRemoteServer(&connection);
  dataset.SetProviderName("DtsPTemporal");
  CargarPalabrasMonto(1, &dataset);
  EXPECT_EQ(PalabrasMonto().Unidad, "DOLAR");
  EXPECT_EQ(PalabrasMonto().Unidades, "DOLARES");
  EXPECT_EQ(PalabrasMonto().Centavos, "CENTAVOS") << "a null column keeps the default";
  EXPECT_EQ(PalabrasMonto().Terminal, "MCTE");
}
