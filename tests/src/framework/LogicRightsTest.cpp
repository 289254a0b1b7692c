// The rights text decoded by user type, and the navigator buttons each type is left with.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/kit/ZNavegador.h"
#include "src/framework/UserRights.h"

namespace {

using namespace framework;
using namespace kit;

// The nine rights as "S"/"N" letters in the text's order, then the auditor flag.
QString Letras(const TDerechos& d) {
  // The list below must keep the order of the text, since the expected strings are compared letter
  // by letter. A clerk without insert reads "SNSSSNNNN"; an auditor who may only query and print
  // reads "NNNSSNNNN+A".
  QString s;
  for (bool b : {d.edicion, d.insercion, d.borrado, d.consulta, d.impresion, d.actualizaRegistro,
                 d.actualizaGeneral, d.borraRegistro, d.borraGeneral})
    s += b ? u'S' : u'N';
  return s + (d.auditor ? "+A" : "");
}

struct RightsCase {
  const char* name;
  const char* texto;
  // Zero-based index of the type letter: 1 finds the C of "1CSSS", 2 finds the D of "12D". An
  // index of -1 or one past the end of the text grants nothing.
  int posicion;
  const char* esperado;  // Letras() of the result
  // In the rows below, either the sixth or the seventh letter is enough for group update, and the
  // ninth alone is enough for group delete.
  bool borradoGrupo, actualizacionGrupo;
};
// GoogleTest finds this overload by the argument's type and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const RightsCase& c, std::ostream* os) { *os << c.name; }

class LogicDerechos : public ::testing::TestWithParam<RightsCase> {};

TEST_P(LogicDerechos, DecodesByType) {
  const RightsCase& c = GetParam();
  const TDerechos d = DecodificarDerechos(QString::fromUtf8(c.texto), c.posicion);
  EXPECT_EQ(Letras(d), QString::fromUtf8(c.esperado));
  EXPECT_EQ(d.BorradoEnGrupo(), c.borradoGrupo);
  EXPECT_EQ(d.ActualizacionEnGrupo(), c.actualizacionGrupo);
}

// Type C needs all nine letters: five, or a foreign one among them, grant nothing. Type D has the
// first five rights whatever the text says and reads just the last four, a missing letter counting
// as "N": "12DNNNNNNS" skips five, takes N and S, and gives "SSSSSNSNN".
INSTANTIATE_TEST_SUITE_P(
    Texts, LogicDerechos,
    ::testing::Values(
        RightsCase{"CAllFromText", "1CSSSSSSNNS", 1, "SSSSSSNNS", true, true},
        RightsCase{"CWithoutInsert", "1CSNSSSNNNN", 1, "SNSSSNNNN", false, false},
        // Without browsing, edit and print go too, whatever the text says.
        RightsCase{"CWithoutQuery", "1CSSSNSNNNN", 1, "NSSNNNNNN", false, false},
        RightsCase{"CShortGrantsNothing", "1CSSSSS", 1, "NNNNNNNNN", false, false},
        RightsCase{"CLetterOnlyGrantsNothing", "1C", 1, "NNNNNNNNN", false, false},
        RightsCase{"CForeignLetterIsMissing", "1CSSSS?SSSS", 1, "NNNNNNNNN", false, false},
        RightsCase{"CTextAfterNinthIgnored", "1CSSSSSNNNNSSSS", 1, "SSSSSNNNN", false, false},
        RightsCase{"DLetterOnly", "12D", 2, "SSSSSNNNN", false, false},
        RightsCase{"DGroupRightsFromText", "12DNNNNNSNNS", 2, "SSSSSSNNS", true, true},
        RightsCase{"DPartialGroupRights", "12DNNNNNNS", 2, "SSSSSNSNN", false, true},
        RightsCase{"AuditorQueriesAndPrints", "1ASSSSSSSSS", 1, "NNNSSNNNN+A", false, false},
        RightsCase{"AuditorLetterOnly", "1A", 1, "NNNSSNNNN+A", false, false},
        RightsCase{"OtherLetterNothing", "1XSSSSSSSSS", 1, "NNNNNNNNN", false, false},
        RightsCase{"TextShorterThanPosition", "1", 1, "NNNNNNNNN", false, false},
        RightsCase{"NoPosition", "1CSSSSSSSSS", -1, "NNNNNNNNN", false, false}));

// ---- the navigator ----

struct NavCase {
  const char* name;
  const char* texto;
  int posicion;
  TNavButtonSet visibles;
  bool autoEdit, readOnly;
};
void PrintTo(const NavCase& c, std::ostream* os) { *os << c.name; }

// What remains when there is a right to browse but none to change data.
const TNavButtonSet kMoves{nbFirst, nbPrior, nbNext, nbLast};

class LogicNavegador : public ::testing::TestWithParam<NavCase> {};

TEST_P(LogicNavegador, LeavesTheButtonsTheRightsAllow) {
  const NavCase& c = GetParam();
  data::TClientDataSet ds;
  ds.AddField("COD_EMPR", data::ftSmallint);
  ds.CreateDataSet();
  data::TDataSource fuente;
  fuente.SetDataSet(&ds);
  TZNavegador nav;
  // The rights reach AutoEdit and ReadOnly through navigator, source and dataset, so the chain has
  // to be complete before they are applied.
  nav.SetDataSource(&fuente);
  AplicarDerechosNavegador(nav, DecodificarDerechos(QString::fromUtf8(c.texto), c.posicion));
  EXPECT_EQ(nav.VisibleButtons().Bits(), c.visibles.Bits());
  // The navigator is never shown here, so isVisible() would be false for each button;
  // isVisibleTo() tells whether the button would appear together with its parent.
  for (int b = 0; b < kNavButtonCount; ++b)
    EXPECT_EQ(nav.Button(TNavigateBtn(b))->isVisibleTo(&nav), c.visibles.Contains(TNavigateBtn(b)))
        << NavButtonName(TNavigateBtn(b)).toStdString();
  EXPECT_EQ(fuente.AutoEdit(), c.autoEdit);
  EXPECT_EQ(ds.ReadOnly(), c.readOnly);
}

// AutoEdit follows the edit right, and the dataset turns read-only when edit, insert and delete
// are all missing. The clerk without query loses edit in the decoding, yet keeps insert and
// delete, so the dataset stays writable and the post and cancel buttons stay too.
INSTANTIATE_TEST_SUITE_P(
    UserTypes, LogicNavegador,
    ::testing::Values(NavCase{"Designer", "1D", 1, TNavButtonSet::All(), true, false},
                      NavCase{"ClerkWithoutInsert", "1CSNSSSNNNN", 1,
                              TNavButtonSet::All() - TNavButtonSet{nbInsert}, true, false},
                      NavCase{"ClerkWithoutQuery", "1CSSSNSNNNN", 1,
                              TNavButtonSet{nbInsert, nbDelete, nbPost, nbCancel}, false, false},
                      NavCase{"Auditor", "1A", 1, kMoves, false, true},
                      NavCase{"IncompleteClerk", "1CSS", 1, {}, false, true}));

TEST(LogicNavegadorSinFuente, ANavigatorWithoutDataSourceOnlyLosesButtons) {
  TZNavegador nav;
  // There is no source or dataset to set here; the call must cope with that and still hide the
  // buttons.
  AplicarDerechosNavegador(nav, DecodificarDerechos("1A", 1));
  EXPECT_EQ(nav.VisibleButtons().Bits(), kMoves.Bits());
}

}  // namespace
