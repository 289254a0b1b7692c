/*
 * Checks how the start arguments become the session's values. Two suites test the helpers alone:
 * one takes the AND condition out of the filter argument, the other splits the host's version from
 * its date. SessionLoad then runs CargarSesion with all eight arguments and reads the result
 * through Sesion(). That state is shared by the whole process, so the fixture clears it after each
 * test.
 */
#include <gtest/gtest.h>

#include "src/session/SessionArguments.h"
#include "src/session/SessionState.h"

namespace {

using session::CargarSesion;
using session::ExtraerCondicionFiltro;
using session::SepararVersionHost;
using session::Sesion;

struct FiltroCase {
  const char* name;
  QString argumento;
  QString condicion;
};

void PrintTo(const FiltroCase& c, std::ostream* os) { *os << c.name; }

class FilterCondition : public ::testing::TestWithParam<FiltroCase> {};

// The argument is split at blanks, with a quoted term kept whole and trimmed, and the first term
// that begins with "and" in any letter case wins. Unquoted, "x and cod_conc = 3" therefore yields
// just "and".
TEST_P(FilterCondition, KeepsTheFirstAndTerm) {
  EXPECT_EQ(ExtraerCondicionFiltro(GetParam().argumento), GetParam().condicion);
}

// A quote groups words only at the start of a term and when it is closed: "AND A = 1 without its
// closing quote gives AND, and AND"z gives ANDz. Raw strings keep these quotes readable.
INSTANTIATE_TEST_SUITE_P(
    Table, FilterCondition,
    ::testing::Values(FiltroCase{"one_quoted_term", R"("AND COD_EMPL = 5")", "AND COD_EMPL = 5"},
                      FiltroCase{"quoted_terms_first_and_wins",
                                 R"(x "and cod_conc = 3" "AND Y = 1")", "and cod_conc = 3"},
                      FiltroCase{"unquoted_keeps_only_the_word", "x and cod_conc = 3 AND Y = 1",
                                 "and"},
                      FiltroCase{"no_and_term", "x cod_conc = 3", ""},
                      FiltroCase{"quoted_term_is_trimmed", R"("  AND A = 1  ")", "AND A = 1"},
                      FiltroCase{"missing_closing_quote_cuts_plain_terms", R"("AND A = 1)", "AND"},
                      FiltroCase{"leading_blank_gives_empty_term", "  AND X = 1", "AND"},
                      FiltroCase{"quote_inside_a_word_is_dropped", R"(a"b AND"z)", "ANDz"},
                      FiltroCase{"text_after_quoted_term", R"("AND A = 1" resto)", "AND A = 1"},
                      FiltroCase{"only_blanks", "   ", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Another struct of this name with other members stands in SessionSettingsTest.cpp; the unnamed
// namespaces keep the two types apart.
struct VersionCase {
  const char* name;
  QString argumento, version, fecha;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class HostVersion : public ::testing::TestWithParam<VersionCase> {};

// Later semicolons stay in the date: "8;1/2/2026;x" gives 8 and "1/2/2026;x". Without a semicolon
// the whole text is the version and the date is empty.
TEST_P(HostVersion, SplitsAtTheFirstSemicolon) {
  const auto partes = SepararVersionHost(GetParam().argumento);
  EXPECT_EQ(partes.version, GetParam().version);
  EXPECT_EQ(partes.fechaHora, GetParam().fecha);
}

INSTANTIATE_TEST_SUITE_P(Table, HostVersion,
                         ::testing::Values(VersionCase{"version_and_date",
                                                       "8.1.4;22/12/2026 10:15:00", "8.1.4",
                                                       "22/12/2026 10:15:00"},
                                           VersionCase{"no_semicolon", "8.1.4", "8.1.4", ""},
                                           VersionCase{"empty", "", "", ""},
                                           VersionCase{"two_semicolons_rest_is_the_date",
                                                       "8;1/2/2026;x", "8", "1/2/2026;x"}),
                         [](const auto& info) { return std::string(info.param.name); });

class SessionLoad : public ::testing::Test {
 protected:
  void TearDown() override { session::LimpiarSesion(); }
};

// Every argument lands in its own session value; a mix-up would log the user into the
// wrong server or company.
TEST_F(SessionLoad, CopiesEachArgumentToItsValue) {
  // The arguments are told apart by position alone, so each has a value of its own and a swapped
  // pair fails. The seventh is reduced to its condition and the eighth split in two.
  CargarSesion({"DCOM", "ctx-77", "srv01", "JPEREZ", "secreto", "3C", R"(x "AND COD_EMPL = 5")",
                "8.1.4;22/12/2026"});
  const auto& s = Sesion();
  EXPECT_EQ(s.gStProtocolo, "DCOM");
  EXPECT_EQ(s.gStContexto, "ctx-77");
  EXPECT_EQ(s.gStServidor, "srv01");
  EXPECT_EQ(s.gStCodUsuaHost, "JPEREZ");
  EXPECT_EQ(s.gStPasswordHost, "secreto");
  EXPECT_EQ(s.gStEmpresaTipo, "3C");
  EXPECT_EQ(s.gStCondicion, "AND COD_EMPL = 5");
  EXPECT_EQ(s.gStVersionHost, "8.1.4");
  EXPECT_EQ(s.gStFechaHost, "22/12/2026");
  // These identifiers appear in no argument; loading fills them in. The first GUID and name are
  // the ones LoginDemo in EmbeddedDemo.h connects with.
  EXPECT_EQ(s.gStServerGuid, "{9321A83D-1511-4EE9-98CB-00707943553F}");
  EXPECT_EQ(s.gStServerName, "ZZaRadid.ZZaRadidDmr");
  EXPECT_EQ(s.gStServerGuidNet, "{15BD37EC-2242-4FEE-BCEE-1E31C1982496}");
  EXPECT_EQ(s.gStServerNameNet, "ZZaRadidBD.ZZaRadid");
  EXPECT_EQ(s.gStServerPublicT.size(), 16);
}

TEST_F(SessionLoad, BlankFilterStaysAsItCame) {
  CargarSesion({"DCOM", "", "", "", "", "", "   ", ""});
  // ExtraerCondicionFiltro alone would turn three blanks into an empty text, so loading must keep
  // a blank filter without that step.
  EXPECT_EQ(Sesion().gStCondicion, "   ");
  EXPECT_TRUE(Sesion().gStFechaHost.isEmpty());
}

// The current company's number: the selector's code, 0 for "0" and while no company is known.
TEST_F(SessionLoad, TheCompanyNumberFollowsTheCompanyCode) {
  const struct {
    const char* codigo;
    int numero;
  } casos[] = {{"12", 12}, {" 7 ", 7}, {"0", 0}, {"", 0}, {"1D", 0}};
  for (const auto& c : casos) {
    // The code is written straight into the session, since EmpresaActual reads it on every call.
    // Blanks around the number are ignored, but "1D" gives 0, not its leading 1.
    Sesion().gStCodiEmpr = QString::fromLatin1(c.codigo);
    EXPECT_EQ(session::EmpresaActual(), c.numero) << c.codigo;
  }
}

TEST_F(SessionLoad, ReleaseClearsEverything) {
  CargarSesion({"HTTP", "c", "s", "u", "p", "1D", "", "v;f"});
  // TearDown clears the session once more, so clearing an empty one must work too.
  session::LimpiarSesion();
  // One value came from an argument and the other was filled in by loading; both kinds must be
  // emptied.
  EXPECT_TRUE(Sesion().gStProtocolo.isEmpty());
  EXPECT_TRUE(Sesion().gStServerNameNet.isEmpty());
}

}  // namespace
