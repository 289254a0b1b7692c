// The label permissions: registering labels, the program list and the server's answer as
// plain logic; then over the embedded demo server with a started maintenance window, the
// programs each user gets on the deduction window's three labels, their information keys,
// the focus-control checks and the refusals that leave an earlier binding as it was.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <ostream>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/kit/DBEdit.h"
#include "platform/kit/ZInfoAyuda.h"
#include "platform/rtl/CommaText.h"
#include "platform/rtl/Exceptions.h"
#include "src/auxiliary/PermisosLabels.h"
#include "tests/src/framework/WindowFixture.h"

namespace {

using auxiliary::TEtiquetas;
using auxiliary::TnvPermisosLabels;

// Turns the values into texts so they can be compared with a plain list. An invalid variant
// becomes an empty text, the same as a refused program.
QStringList Textos(const QVariantList& valores) {
  QStringList textos;
  for (const QVariant& v : valores) textos << v.toString();
  return textos;
}

// ---- plain logic ----

struct ListaCase {
  const char* name;
  QStringList programas;
  // The expected comma text, in UTF-8.
  const char* lista;
};
void PrintTo(const ListaCase& c, std::ostream* os) { *os << c.name; }

class ProgramList : public ::testing::TestWithParam<ListaCase> {};

// Registers one label per code and compares the resulting text, then reads it back with the
// comma-text parser. The second step shows that the quoting loses neither a code nor a place.
TEST_P(ProgramList, QuotesEachCodeInEntryOrder) {
  const ListaCase& c = GetParam();
  QWidget owner;
  TnvPermisosLabels permisos;
  for (const QString& programa : c.programas) {
    // Each code needs a label of its own, since registering the same label again would replace its
    // entry instead of adding one. The labels belong to owner, which is declared before permisos
    // and so outlives the entries that point to them.
    permisos.setLabel(new QLabel(&owner), programa, QString(), QString());
  }
  const QString lista = auxiliary::ListaProgramas(permisos.Etiquetas());
  EXPECT_EQ(lista, QString::fromUtf8(c.lista));
  // What the server reads back: one program per label.
  if (!c.programas.isEmpty()) {
    // Left out for the empty list, where only the empty text itself is checked.
    EXPECT_EQ(rtl::FromCommaText(lista), c.programas);
  }
}

// Each code is quoted, even an empty one, so that the number of items equals the number of labels.
// A quote inside a code is doubled: Z"X is written as "Z""X".
INSTANTIATE_TEST_SUITE_P(Cases, ProgramList,
                         ::testing::Values(ListaCase{"three_labels",
                                                     {"ZNmContr", "ZBiEmple", "ZNmConce"},
                                                     R"("ZNmContr","ZBiEmple","ZNmConce")"},
                                           ListaCase{"one_label", {"ZNmConce"}, R"("ZNmConce")"},
                                           ListaCase{"no_labels", {}, ""},
                                           ListaCase{"empty_code_keeps_its_place",
                                                     {"ZNmContr", "", "ZNmConce"},
                                                     R"("ZNmContr","","ZNmConce")"},
                                           ListaCase{"quote_inside_is_doubled",
                                                     {"Z\"X", "ZNmConce"},
                                                     R"("Z""X","ZNmConce")"}));

TEST(LabelRegistration, TheSameLabelTwiceKeepsOneEntryWithTheSecondRegistration) {
  QWidget owner;
  auto* contrato = new QLabel(QStringLiteral("Nro. Contrato"), &owner);
  auto* concepto = new QLabel(QStringLiteral("Concepto"), &owner);
  TnvPermisosLabels permisos;

  // The calls can be chained because each returns the object itself. The third one names contrato
  // again, so it overwrites the program and both keys of the first entry and leaves the list at
  // two.
  TnvPermisosLabels& mismo = permisos.setLabel(contrato, "ZNmEmple", "COD_EMPL", "COD_EMPL")
                                 .setLabel(concepto, "ZNmConce", "COD_CONC", "COD_CONC")
                                 .setLabel(contrato, "ZNmContr", "COD_EMPR;NRO_CONT", "A;B")
                                 .SetValidaFocusControl(true);

  EXPECT_EQ(&mismo, &permisos);
  EXPECT_TRUE(permisos.ValidaFocusControl());
  ASSERT_EQ(permisos.Etiquetas().size(), 2);
  const TEtiquetas* primera = permisos.Etiquetas()[0];
  EXPECT_EQ(primera->FObjeto, contrato) << "the entry keeps its place";
  EXPECT_EQ(primera->FPrograma, "ZNmContr");
  EXPECT_EQ(primera->FLlaveOrigen, "COD_EMPR;NRO_CONT");
  EXPECT_EQ(primera->FLlaveDestino, "A;B");
  EXPECT_EQ(permisos.Etiquetas()[1]->FObjeto, concepto);
  EXPECT_EQ(auxiliary::ListaProgramas(permisos.Etiquetas()), R"("ZNmContr","ZNmConce")");

  // A null label raises before anything is stored, as the unchanged count on the next line shows.
  EXPECT_THROW(permisos.setLabel(nullptr, "ZNmConce", "", ""), rtl::Exception);
  EXPECT_EQ(permisos.Etiquetas().size(), 2);
}

struct RespuestaCase {
  const char* name;
  QVariant resultado;
  // How many labels were asked about. The answer must hold exactly this many items.
  int etiquetas;
  QStringList valores;  // empty with `error`
  const char* error;    // "" when the answer is read
};
void PrintTo(const RespuestaCase& c, std::ostream* os) { *os << c.name; }

class ServerAnswer : public ::testing::TestWithParam<RespuestaCase> {};

// One body for both outcomes: an empty error text selects the comparison of values, any other text
// the comparison of the exception's message.
TEST_P(ServerAnswer, GivesOneValuePerLabelOrRaises) {
  const RespuestaCase& c = GetParam();
  if (!*c.error) {
    EXPECT_EQ(Textos(auxiliary::ValoresDeRespuesta(c.resultado, c.etiquetas)), c.valores);
    return;
  }
  try {
    auxiliary::ValoresDeRespuesta(c.resultado, c.etiquetas);
    // Reached only when the call returns normally. FAIL records the failure and leaves the test
    // function, so it does not end up in the handler below.
    FAIL() << "no exception";
  } catch (const rtl::Exception& e) {
    // The message is a fixed opening that names the server method, followed by the reason the case
    // gives.
    EXPECT_EQ(e.Message(), "La respuesta del servidor a BuscarPathProgramaArreglo no es válida: " +
                               QString::fromUtf8(c.error));
  }
}

// A valid answer is a list whose element 0 is a comma text. In libRNmContr.so,"",ZNmConce the
// empty item in the middle still counts, which keeps ZNmConce on the third label. Too few and too
// many items are both refused, since values could otherwise land on the wrong label.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerAnswer,
    ::testing::Values(
        RespuestaCase{"empty_items_keep_their_label",
                      QVariantList{QString(R"(libRNmContr.so,"",ZNmConce)")},
                      3,
                      {"libRNmContr.so", "", "ZNmConce"},
                      ""},
        RespuestaCase{"all_refused", QVariantList{QString(R"("","","")")}, 3, {"", "", ""}, ""},
        RespuestaCase{"a_path_with_blanks",
                      QVariantList{QString(R"("/opt/zentia/lib R.so",ZNmConce)")},
                      2,
                      {"/opt/zentia/lib R.so", "ZNmConce"},
                      ""},
        RespuestaCase{"no_labels", QVariantList{QString()}, 0, {}, ""},
        RespuestaCase{"not_a_list", QVariant(QString("ZNmConce")), 1, {}, "no es un arreglo."},
        RespuestaCase{"no_answer", QVariant(), 1, {}, "no es un arreglo."},
        RespuestaCase{
            "element_0_missing", QVariantList{}, 1, {}, "falta el texto con los programas."},
        RespuestaCase{"element_0_not_a_text",
                      QVariantList{QVariant()},
                      1,
                      {},
                      "falta el texto con los programas."},
        RespuestaCase{"fewer_items",
                      QVariantList{QString("ZNmConce")},
                      3,
                      {},
                      "trae 1 programas para 3 etiquetas."},
        RespuestaCase{"more_items",
                      QVariantList{QString("A,B,C")},
                      2,
                      {},
                      "trae 3 programas para 2 etiquetas."}));

// ---- over the embedded demo server ----

// The deduction window's three information labels, each with a data-aware edit as its focus
// control, over one current deduction.
struct Etiquetas {
  Etiquetas() {
    auto* layout = new QVBoxLayout(&widget);
    const char* names[] = {"Label1", "Label2", "Label5"};
    const char* texts[] = {"Nro. Contrato", "Identificación", "Concepto"};
    const char* fields[] = {"NRO_CONT", "COD_EMPL", "COD_CONC"};
    ds.AddField("COD_EMPR", data::ftSmallint);
    ds.AddField("COD_EMPL", data::ftFloat);
    ds.AddField("NRO_CONT", data::ftString, 12);
    ds.AddField("COD_CONC", data::ftSmallint);
    ds.CreateDataSet();
    // The only record, and so the current one. Its company 1 and concept 45 are the key values the
    // tests expect on the third label.
    ds.AppendRecord({1, 1020304.0, QString("C-01"), 45});
    source.SetDataSet(&ds);
    for (int i = 0; i < 3; ++i) {
      auto* label = new QLabel(QString::fromUtf8(texts[i]), &widget);
      // The object name identifies the label in the focus-control refusals, while the refusal
      // about unequal keys quotes the label's caption.
      label->setObjectName(names[i]);
      auto* edit = new kit::TDBEdit(&widget);
      edit->SetDataSource(&source);
      edit->SetDataField(fields[i]);
      // The buddy is Qt's counterpart of the focus control. The permission check looks here for a
      // data-aware edit.
      label->setBuddy(edit);
      layout->addWidget(label);
      layout->addWidget(edit);
      // Fixes the order the tests index by: 0 is the contract, 1 the identification, 2 the
      // concept.
      labels << label;
    }
    info.setObjectName("ZInfoAyuda1");
    // The key values of a binding are read from this dataset, so it has to be set before the
    // labels are bound.
    info.SetDataSet(&ds);
  }
  // Registers the labels as the deduction window does at a company change.
  void Registrar(TnvPermisosLabels& p) const {
    // Only records what each label asks for. Nothing reaches the ZInfoAyuda component until
    // AsignarPermisos has the server's answer.
    p.setLabel(labels[0], "ZNmContr", "COD_EMPR;COD_EMPL;NRO_CONT", "COD_EMPR;COD_EMPL;NRO_CONT")
        .setLabel(labels[1], "ZBiEmple", "COD_EMPR;COD_EMPL", "COD_EMPR;COD_EMPL")
        .setLabel(labels[2], "ZNmConce", "COD_EMPR;COD_CONC", "COD_EMPR;COD_CONC");
  }
  // Reads the programs back from the component rather than from the registrations, in the order of
  // labels, whatever order they were registered in.
  QStringList Programas() const {
    QStringList programas;
    for (const QLabel* l : labels) programas << info.Programa(l);
    return programas;
  }
  QStringList Llaves(int label) const { return info.Vinculo(labels[label]).llaves; }

  QWidget widget;
  // Plain pointers; the labels belong to widget, their parent.
  QList<QLabel*> labels;
  data::TClientDataSet ds;
  data::TDataSource source;
  kit::TZInfoAyuda info;
};

// The server's own answer for `programas`, asked on a connection of its own.
QStringList RespuestaDirecta(const QString& usuario, const QString& tipo,
                             const QString& programas) {
  // A separate login, so the answer does not depend on the connection of the window under test.
  data::SDCOMConnection c;
  testsupport::DemoLogin login;
  login.user = usuario;
  login.userType = tipo;
  EXPECT_EQ(testsupport::LoginDemo(c, login), 0);
  // The list of programs travels as one comma text inside a list. The second argument joins user
  // and type, as in "JPEREZ x 1D". The last one is an empty place that the call fills with the
  // answer.
  QVariantList args{QVariantList{programas}, usuario + " x 1" + tipo, tipo, usuario, QVariant()};
  c.Call("BuscarPathProgramaArreglo", args);
  // If the answer is missing, value() yields empty items down to an empty text. The comparison in
  // the calling test then fails without an invalid access.
  return rtl::FromCommaText(args.value(4).toList().value(0).toString());
}

struct UsuarioCase {
  const char* name;
  const char* usuario;
  const char* tipo;
  // Two things look alike here: a refused program and a program the server does not know both come
  // back as an empty text.
  QStringList programas;  // per label: the module the server names, or empty
};
void PrintTo(const UsuarioCase& c, std::ostream* os) { *os << c.name; }

class LabelPermissions : public windowtest::WindowSuite {};
class LabelPermissionsByUser : public LabelPermissions,
                               public ::testing::WithParamInterface<UsuarioCase> {};

TEST_P(LabelPermissionsByUser, TheLabelsGetTheProgramsTheServerAllowsAndTheirKeys) {
  const UsuarioCase& c = GetParam();
  const QString usuario = QString::fromLatin1(c.usuario), tipo = QString::fromLatin1(c.tipo);
  auto& w = Abrir(windowtest::Entrada{usuario, "1" + tipo});
  // The permissions are asked for over the window's own connection, so a window that did not start
  // would make the later checks meaningless. The messages shown so far are printed as the likely
  // cause.
  ASSERT_TRUE(w.Iniciada()) << Mensajes().join('\n').toStdString();
  Etiquetas e;
  TnvPermisosLabels permisos;
  e.Registrar(permisos);

  // The focus-control check is on and passes, because each label built by Etiquetas has a
  // data-aware edit as its buddy.
  permisos.SetValidaFocusControl(true).AsignarPermisos(w, e.info);

  EXPECT_EQ(e.Programas(), c.programas);
  // The table above pins the expected programs, and this check compares them with what the server
  // says directly. Together they tell a change in the demo rights from a mistake in assigning the
  // answer to the labels.
  EXPECT_EQ(e.Programas(),
            RespuestaDirecta(usuario, tipo, auxiliary::ListaProgramas(permisos.Etiquetas())));
  // Holds for both users. A label whose program was refused is still bound with its keys; only the
  // program text is empty.
  EXPECT_EQ(e.Llaves(0), (QStringList{"COD_EMPR", "COD_EMPL", "NRO_CONT"}));
  EXPECT_EQ(e.Llaves(1), (QStringList{"COD_EMPR", "COD_EMPL"}));
  // The values come from the current record: COD_EMPR is 1 and COD_CONC is 45.
  EXPECT_EQ(e.info.Vinculo(e.labels[2]).valores, (QStringList{"1", "45"}));
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Users, LabelPermissionsByUser,
    ::testing::Values(
        // ZBiEmple is no program of the suite: nobody gets it.
        UsuarioCase{"director", "JPEREZ", "D", {"libRNmContr.so", "", "ZNmConce"}},
        UsuarioCase{"configured_without_rights", "MLOPEZ", "C", {"", "", ""}}));

// Covers keys that are empty on both sides or on one. Neither is an error, and in both cases the
// label still gets its program.
TEST_F(LabelPermissions, ALabelWithEmptyKeysGetsItsProgramButNoKeys) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  Etiquetas e;
  TnvPermisosLabels permisos;
  // The labels are registered in the order 0, 2, 1 on purpose. The server answers in registration
  // order, so each program has to go to the label of its entry, not to the label at the same
  // position in the window.
  permisos.setLabel(e.labels[0], "ZNmContr", "COD_EMPR;NRO_CONT", "COD_EMPR;NRO_CONT")
      .setLabel(e.labels[2], "ZNmConce", "", "")
      .setLabel(e.labels[1], "ZZaRadid", "COD_EMPL", "");  // one side only: no keys either

  permisos.AsignarPermisos(w, e.info);

  EXPECT_EQ(e.Programas(), (QStringList{"libRNmContr.so", "libRIrAziri.so", "ZNmConce"}));
  EXPECT_EQ(e.Llaves(0), (QStringList{"COD_EMPR", "NRO_CONT"}));
  // COD_EMPL was given as origin with an empty destination. That binds no key at all, while two
  // filled keys of different length are refused.
  EXPECT_EQ(e.Llaves(1), QStringList{});
  EXPECT_EQ(e.Llaves(2), QStringList{});
  EXPECT_EQ(e.info.Vinculo(e.labels[2]).programa, "ZNmConce");
}

// What breaks the second application of the labels, after a first one bound them.
enum class Falla { Ninguna, SinBuddy, BuddyNoDatos, LlavesDesiguales, ConexionCerrada };

struct AsignarCase {
  const char* name;
  Falla falla;
  // Whether the second application checks the focus controls.
  bool valida;
  const char* mensaje;  // the refusal; "" when the labels are bound anew
};
void PrintTo(const AsignarCase& c, std::ostream* os) { *os << c.name; }

class LabelPermissionsApply : public LabelPermissions,
                              public ::testing::WithParamInterface<AsignarCase> {};

// Binds the labels once, prepares a second registration with one fault in it, and applies that.
// Either the new binding replaces the old one completely, or an exception is raised and the old
// one is still there in full.
TEST_P(LabelPermissionsApply, BindsAnewOrRaisesLeavingTheEarlierBinding) {
  const AsignarCase& c = GetParam();
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  Etiquetas e;
  {
    // The block destroys this object before the second application. The bindings survive it
    // because they are kept in e.info, as the list read just after the block shows.
    TnvPermisosLabels primera;
    primera.setLabel(e.labels[0], "ZNmConce", "COD_EMPR;COD_CONC", "COD_EMPR;COD_CONC")
        .setLabel(e.labels[1], "ZNmContr", "", "")
        .setLabel(e.labels[2], "ZZaRadid", "", "")
        .AsignarPermisos(w, e.info);
  }
  const QStringList antes = e.Programas();
  // Each of the three programs differs from what the second application would give: ZNmConce would
  // become libRNmContr.so, libRNmContr.so an empty text, and libRIrAziri.so ZNmConce. A partly
  // applied change would therefore show on whichever label it touched.
  ASSERT_EQ(antes, (QStringList{"ZNmConce", "libRNmContr.so", "libRIrAziri.so"}));

  auto permisos = std::make_unique<TnvPermisosLabels>(&e.widget);
  e.Registrar(*permisos);
  permisos->SetValidaFocusControl(c.valida);
  switch (c.falla) {
    case Falla::Ninguna:
      break;
    case Falla::SinBuddy:
      e.labels[1]->setBuddy(nullptr);
      break;
    case Falla::BuddyNoDatos:
      // A control is present but is not data-aware, so it gets past the check for a missing one
      // and is refused by the next.
      e.labels[1]->setBuddy(new QLineEdit(&e.widget));
      break;
    case Falla::LlavesDesiguales:
      // Registering the label again replaces the entry Registrar made, now with two origin fields
      // against one destination field.
      permisos->setLabel(e.labels[2], "ZNmConce", "COD_EMPR;COD_CONC", "COD_CONC");
      break;
    case Falla::ConexionCerrada:
      // Closed only now, after the window has started and the first binding has used the
      // connection, so that just the second request to the server fails.
      w.DCOMCnction()->Close();
      break;
  }

  if (!*c.mensaje) {
    permisos->AsignarPermisos(w, e.info);
    // With the check off, a missing or plain focus control does not matter: the label is bound
    // like the others.
    EXPECT_EQ(e.Programas(), (QStringList{"libRNmContr.so", "", "ZNmConce"}));
    EXPECT_EQ(e.Llaves(2), (QStringList{"COD_EMPR", "COD_CONC"}));
    return;
  }
  try {
    permisos->AsignarPermisos(w, e.info);
    FAIL() << "no exception";
  } catch (const rtl::Exception& error) {
    EXPECT_EQ(error.Message(), QString::fromUtf8(c.mensaje));
    // The refusal may carry the text of a connection error, and the login password must not appear
    // in it.
    EXPECT_FALSE(error.Message().contains(QString::fromLatin1(testsupport::kDemoPassword)));
  }
  EXPECT_EQ(e.Programas(), antes);
  // Programs alone would not prove that the binding is untouched. The first label must still have
  // the keys of the first registration, and the third must still have none, although Registrar
  // gave it two.
  EXPECT_EQ(e.Llaves(0), (QStringList{"COD_EMPR", "COD_CONC"}));
  EXPECT_EQ(e.Llaves(2), QStringList{});
}

// The two focus-control faults appear once with the check on, which refuses them, and once with it
// off, which binds. Unequal keys and a closed connection are refused with the check off, so those
// two refusals do not depend on it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelPermissionsApply,
    ::testing::Values(
        AsignarCase{"data_aware_edit_checked", Falla::Ninguna, true, ""},
        AsignarCase{"no_focus_control_unchecked", Falla::SinBuddy, false, ""},
        AsignarCase{"plain_edit_unchecked", Falla::BuddyNoDatos, false, ""},
        AsignarCase{"no_focus_control", Falla::SinBuddy, true,
                    "El Label: Label2 no tiene asignado un control en la propiedad FocusControl"},
        AsignarCase{"plain_edit", Falla::BuddyNoDatos, true,
                    "El Label: Label2 no tiene asignado un DBEdit en la propiedad FocusControl"},
        AsignarCase{
            "unequal_keys", Falla::LlavesDesiguales, false,
            "La etiqueta \"Concepto\" tiene 2 campos en la llave de origen (\"COD_EMPR;COD_CONC\") "
            "y 1 en la de destino (\"COD_CONC\"); deben ser los mismos."},
        AsignarCase{
            "connection_closed", Falla::ConexionCerrada, false,
            "No fue posible consultar en el servidor los programas de las etiquetas: Sesión no "
            "válida o vencida: inicie sesión nuevamente."}));

}  // namespace
