/*
 * Checks how the row chosen in a lookup query is copied into a dataset being edited, first by
 * calling kit::AplicarSeleccion directly and then through a TZPField button holding the same
 * settings. One parameterised body runs the table of cases: Query supplies the source row,
 * EditedRow the target in the wanted state, and both the returned result and the target are
 * compared with the table. The button tests add what the button keeps from one hand-over to the
 * next, the dialogs its messages become and the guard around its click handler. They create
 * ScopedDialogs first, so that prompts are recorded from the start.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <optional>
#include <ostream>

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/kit/Application.h"
#include "platform/kit/LookupSelection.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZPField.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/kit/PackageTestSupport.h"
#include "tests/server/Printers.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using data::TClientDataSet;
using kit::TMensajeSeleccion;

// The employee lookup's query, on one chosen row.
std::unique_ptr<TClientDataSet> Query() {
  auto q = std::make_unique<TClientDataSet>();
  q->setObjectName("CdsTmp");
  q->AddField("COD_EMPL", data::ftFloat);
  q->AddField("NRO_CONT", data::ftString, 12);
  q->AddField("NOM_EMPL", data::ftString, 40);
  q->CreateDataSet();
  // COD_EMPL is a float, yet the cases expect the text "1020304", so the conversion must give
  // neither decimals nor an exponent.
  q->AppendRecord({1020304.0, QString("C-01"), QString("ANA")});
  q->AppendRecord({5.0, QString("C-09"), QString("LUIS")});
  // The cases expect the ANA row to be current; the LUIS row is there for the button test, which
  // reaches it with Next.
  q->First();
  return q;
}

// None passes no dataset at all to the hand-over, while the other three pass one in that state.
enum class Edited { None, Browse, Edit, Insert };

// The edited deduction row: COD_EMPL 7, NRO_CONT "OLD", tag 5 on both fields.
struct EditedRow {
  explicit EditedRow(Edited mode) {
    // The dataset's name is part of an expected message: "QryZaRadid: Campo 'NO_HAY' no
    // encontrado".
    ds.setObjectName("QryZaRadid");
    ds.AddField("COD_EMPL", data::ftFloat)->SetTag(5);
    ds.AddField("NRO_CONT", data::ftString, 12)->SetTag(5);
    ds.CreateDataSet();
    ds.AppendRecord({7.0, QString("OLD")});
    for (int i = 0; i < ds.FieldCount(); ++i) {
      // The handler captures `this`, so an EditedRow must stay where it was built; a copy would
      // still record into the first object's list.
      ds.Fields(i)->OnValidate = [this](data::TField& f) { tagsSeen << f.Tag(); };
    }
    if (mode == Edited::Edit) ds.Edit();
    // Append makes a new blank row current. The OLD row stays in the dataset but Text no longer
    // reads it, so the insert case sees only copied values.
    if (mode == Edited::Insert) ds.Append();
    // Anything recorded while the state was being set up is dropped, leaving only the tags seen
    // during the hand-over.
    tagsSeen.clear();
  }
  QString Text(const char* field) const { return ds.FieldByName(field)->AsString(); }
  TClientDataSet ds;
  QList<int> tagsSeen;  // the field tags the validation saw while a value was set
};

// variables and destino are paired by position: line i of variables names a query column and line
// i of destino the field that receives it. The name must stay unique once CaseName has turned
// blanks and signs into "_", because gtest rejects repeated test names.
struct HandOverCase {
  const char* name;
  QStringList variables, destino;
  Edited edited;
  const char* lookUpField;
  // A value is taken before its destination is looked at. An empty second DESTINO line therefore
  // still leaves two values here, while an empty second VARIABLES line leaves one.
  QStringList valores;  // values taken
  const char* codEmpl;  // the edited row afterwards
  const char* nroCont;  // ("" for a new row's null)
  // nullopt means the hand-over gave no value back, as when browsing or when the query lacks the
  // field. QString() means it gave an empty one, as when editing with no LookUpField set.
  std::optional<QString> valorLookUp;
  QList<TMensajeSeleccion> mensajes;  // a text ending in "*" matches by its beginning
  // False when a pair stopped the copy. A wrong LookUpField is reported but leaves this true,
  // since every pair was still copied.
  bool completa;
};

// gtest finds this by argument lookup and shows the case name in its output instead of the bytes
// of the struct.
void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.name; }

class HandOver : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(HandOver, CopiesTheChosenRowAsTheButtonDescribesIt) {
  const HandOverCase& c = GetParam();
  auto query = Query();
  // The row is built for None as well, so the test can show that it kept 7 and "OLD" although it
  // was never passed.
  EditedRow row(c.edited == Edited::None ? Edited::Browse : c.edited);
  const kit::TResultadoSeleccion r = kit::AplicarSeleccion(
      *query, c.variables, c.destino, c.edited == Edited::None ? nullptr : &row.ds, c.lookUpField,
      "ZPFldCodEmpl");
  EXPECT_EQ(r.valores, c.valores);
  EXPECT_EQ(row.Text("COD_EMPL"), QString(c.codEmpl));
  EXPECT_EQ(row.Text("NRO_CONT"), QString(c.nroCont));
  EXPECT_EQ(r.valorLookUp, c.valorLookUp);
  // A fatal check, because the loop below indexes both lists by the size of one.
  ASSERT_EQ(r.mensajes.size(), c.mensajes.size());
  for (int i = 0; i < c.mensajes.size(); ++i) {
    const QString& wanted = c.mensajes[i].texto;
    if (wanted.endsWith('*'))
      EXPECT_TRUE(r.mensajes[i].texto.startsWith(wanted.chopped(1)))
          << r.mensajes[i].texto.toStdString();
    else
      EXPECT_EQ(r.mensajes[i].texto, wanted);
    EXPECT_EQ(r.mensajes[i].error, c.mensajes[i].error);
  }
  EXPECT_EQ(r.completa, c.completa);
  // Every value written was written with the tag raised by 1000, and the tags came back.
  for (int tag : row.tagsSeen) EXPECT_EQ(tag, 1005);
  // This also runs for the cases that stop halfway, so the tags have to come back after a failed
  // conversion too, not only after a full copy.
  EXPECT_EQ(row.ds.FieldByName("COD_EMPL")->Tag(), 5);
  EXPECT_EQ(row.ds.FieldByName("NRO_CONT")->Tag(), 5);
}

// The blanks at both ends belong to the message, which is compared whole.
const QString kLookUpError = QString::fromUtf8(
    " Error de parametrización de componente [ZPFldCodEmpl] campo LookUpField [APE_EMPL] no "
    "encontrado en query de consulta ");

// Pairs are handled in order and a stop undoes nothing: with a bad second line COD_EMPL is already
// 1020304 while NRO_CONT is still "OLD". Names are matched without surrounding blanks and in any
// letter case, so " cod_empl " finds COD_EMPL. The last case expects its error twice because the
// LookUpField is looked up once for each of the two pairs.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandOver,
    ::testing::Values(
        HandOverCase{"editing copies every pair",
                     {" cod_empl ", "NRO_CONT"},
                     {"COD_EMPL", " nro_cont"},
                     Edited::Edit,
                     "",
                     {"1020304", "C-01"},
                     "1020304",
                     "C-01",
                     QString(),
                     {},
                     true},
        HandOverCase{"inserting copies into the new row",
                     {"COD_EMPL", "NRO_CONT"},
                     {"COD_EMPL", "NRO_CONT"},
                     Edited::Insert,
                     "",
                     {"1020304", "C-01"},
                     "1020304",
                     "C-01",
                     QString(),
                     {},
                     true},
        HandOverCase{"browsing takes the values and writes nothing",
                     {"COD_EMPL", "NRO_CONT"},
                     {"COD_EMPL", "NRO_CONT"},
                     Edited::Browse,
                     "NOM_EMPL",
                     {"1020304", "C-01"},
                     "7",
                     "OLD",
                     std::nullopt,
                     {},
                     true},
        HandOverCase{"without an edited dataset only takes the values",
                     {"COD_EMPL", "NRO_CONT"},
                     {},
                     Edited::None,
                     "",
                     {"1020304", "C-01"},
                     "7",
                     "OLD",
                     std::nullopt,
                     {},
                     true},
        HandOverCase{"an empty second variable line stops after the first",
                     {"COD_EMPL", "  "},
                     {"COD_EMPL", "NRO_CONT"},
                     Edited::Edit,
                     "",
                     {"1020304"},
                     "1020304",
                     "OLD",
                     QString(),
                     {{"[Error en VARIABLES][Linea (2) vacia ]", false}},
                     false},
        HandOverCase{"a variable the query lacks",
                     {"COD_EMPL", "ape_empl"},
                     {"COD_EMPL", "NRO_CONT"},
                     Edited::Edit,
                     "",
                     {"1020304"},
                     "1020304",
                     "OLD",
                     QString(),
                     {{"[Error en VARIABLES][no existe variable <APE_EMPL> en Query ]", false}},
                     false},
        HandOverCase{"an empty destination line",
                     {"COD_EMPL", "NRO_CONT"},
                     {"COD_EMPL", ""},
                     Edited::Edit,
                     "",
                     {"1020304", "C-01"},
                     "1020304",
                     "OLD",
                     QString(),
                     {{"[Error en DESTINO][Linea (2) vacia ]", false}},
                     false},
        HandOverCase{"a missing destination line",
                     {"COD_EMPL", "NRO_CONT"},
                     {"COD_EMPL"},
                     Edited::Edit,
                     "",
                     {"1020304", "C-01"},
                     "1020304",
                     "OLD",
                     QString(),
                     {{"[Error en DESTINO][Linea (2) vacia ]", false}},
                     false},
        HandOverCase{"a destination field the dataset lacks",
                     {"COD_EMPL", "NRO_CONT"},
                     {"COD_EMPL", "NO_HAY"},
                     Edited::Edit,
                     "",
                     {"1020304", "C-01"},
                     "1020304",
                     "OLD",
                     QString(),
                     {{"QryZaRadid: Campo 'NO_HAY' no encontrado", false}},
                     false},
        HandOverCase{"a text that does not convert keeps the old value",
                     {"NOM_EMPL", "NRO_CONT"},
                     {"COD_EMPL", "NRO_CONT"},
                     Edited::Edit,
                     "",
                     {"ANA"},
                     "7",
                     "OLD",
                     QString(),
                     {{"*", false}},
                     false},
        HandOverCase{"the LookUpField value is handed back",
                     {"COD_EMPL"},
                     {"COD_EMPL"},
                     Edited::Edit,
                     "nom_empl",
                     {"1020304"},
                     "1020304",
                     "OLD",
                     QString("ANA"),
                     {},
                     true},
        HandOverCase{"a LookUpField the query lacks is reported and the copy goes on",
                     {"COD_EMPL", "NRO_CONT"},
                     {"COD_EMPL", "NRO_CONT"},
                     Edited::Edit,
                     "APE_EMPL",
                     {"1020304", "C-01"},
                     "1020304",
                     "C-01",
                     std::nullopt,
                     {{kLookUpError, true}, {kLookUpError, true}},
                     true}),
    kittest::CaseName());

// The three hand-overs share one button, query, row and prompt list, so each step builds on the
// state left by the one before.
TEST(LookupButton, KeepsWhatTheHandOverTookAndShowsItsMessages) {
  testsupport::ScopedDialogs dialogs;
  kit::TApplication::Instance().SetTitle("Descuentos Adicionales de Cuotas");
  auto query = Query();
  EditedRow row(Edited::Edit);
  kit::TZPField button;
  button.setObjectName("ZPFldCodEmpl");
  button.SetVariables({"COD_EMPL", "NRO_CONT"});
  button.SetDestino({"COD_EMPL", "NRO_CONT"});
  // The button holds a pointer to row's dataset; being declared after row, it is destroyed first.
  button.SetDataSet(&row.ds);
  button.SetLookUpField("NOM_EMPL");

  kit::TResultadoSeleccion r = button.AplicarSeleccion(*query);
  EXPECT_TRUE(r.completa);
  EXPECT_EQ(button.Valores(), (QStringList{"1020304", "C-01"}));
  EXPECT_EQ(button.ValorLookUp(), "ANA");
  EXPECT_TRUE(dialogs->Prompts().empty());

  // A first line that stops the copy takes nothing: the earlier values stay.
  button.SetVariables({"", "NRO_CONT"});
  button.SetLookUpField("APE_EMPL");
  // The query now stands on LUIS, code 5, so finding "1020304" again below proves that nothing was
  // taken from the new row.
  query->Next();
  r = button.AplicarSeleccion(*query);
  EXPECT_FALSE(r.completa);
  EXPECT_EQ(button.Valores(), (QStringList{"1020304", "C-01"}));
  // Only one prompt although APE_EMPL is missing from the query too: the empty first line stops
  // the copy before the LookUpField is looked up.
  ASSERT_EQ(dialogs->Prompts().size(), 1u);
  EXPECT_EQ(dialogs->Prompts()[0].text, "[Error en VARIABLES][Linea (1) vacia ]");
  EXPECT_EQ(dialogs->Prompts()[0].caption, "Descuentos Adicionales de Cuotas");

  // The LookUpField error is an error dialog; the copy goes on.
  button.SetVariables({"COD_EMPL"});
  button.SetDestino({"COD_EMPL"});
  r = button.AplicarSeleccion(*query);
  // The new values replace the two earlier ones rather than being added to them.
  EXPECT_EQ(button.Valores(), QStringList{"5"});
  EXPECT_EQ(row.Text("COD_EMPL"), "5");
  ASSERT_EQ(dialogs->Prompts().size(), 2u);
  // Prompts accumulate, so this one is at index 1. The mask leaves just the icon bits, whatever
  // buttons the dialog has.
  EXPECT_EQ(dialogs->Prompts()[1].flags & kit::MB_ICONMASK, unsigned(kit::MB_ICONERROR));
}

TEST(LookupButton, ItsClickRunsTheOwnersHandlerGuarded) {
  testsupport::ScopedDialogs dialogs;
  QWidget window;
  auto* button = new kit::TZPField(&window);
  button->SQL() << "SELECT COD_CONC, NOM_CONC FROM NM_CONCE"
                << "WHERE COD_EMPR = 1";
  // The lines are joined by a single newline with none at the end.
  EXPECT_EQ(button->SQLText(), "SELECT COD_CONC, NOM_CONC FROM NM_CONCE\nWHERE COD_EMPR = 1");
  EXPECT_FALSE(button->icon().isNull()) << "the ZPFIELD glyph";
  int clicks = 0;
  button->OnClick = [&] {
    ++clicks;
    // Qt does not support exceptions passing out of a slot, so the button has to catch this one
    // and show its message; escaping from click() would fail the test.
    throw rtl::Exception("Sin conexión");
  };
  button->click();
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(dialogs->Prompts().size(), 1u) << "the exception reached the message box";
  EXPECT_EQ(dialogs->Prompts()[0].text, "Sin conexión");
}

}  // namespace
