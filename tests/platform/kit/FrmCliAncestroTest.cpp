/*
 * Exercises the window base class through its visible results: texts replaced in components, texts
 * loaded from a server, remote calls, an option dialog and a list of loaded libraries. The text
 * cases build a fresh Window, run Traducir and read a property back. The server tests derive from
 * StoresTest and reach the database through its Exec and Connect. The dialog tests create
 * ScopedDialogs and give Drive a callback before they open the dialog, then check the single
 * prompt it recorded.
 */
#include "platform/kit/FrmCliAncestro.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "platform/data/ClientDataSet.h"
#include "platform/data/SClientDataSet.h"
#include "platform/kit/DependInfo.h"
#include "platform/kit/RemoteFunction.h"
#include "platform/kit/ZLngDefi.h"
#include "tests/platform/kit/StoresFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using storestest::kProgram;
using testsupport::ScopedDialogs;

// A window with one component of each kind the texts reach, and a data module.
struct Window {
  // Declared first because members are initialised in order and the ones below pass its address as
  // parent. It owns those children and deletes them, so the raw pointers here are never deleted by
  // hand.
  kit::TFrmCliAncestro form;
  QLabel* label = new QLabel("Nombre", &form);
  QPushButton* button = new QPushButton("Aceptar", &form);
  QGroupBox* group = new QGroupBox("Datos", &form);
  QLineEdit* edit = new QLineEdit(&form);
  QAction* action = new QAction("Imprimir", &form);
  QMenu* menu = new QMenu("Archivo", &form);
  data::TClientDataSet* formData = new data::TClientDataSet(&form);
  // Has no link to the form, so its datasets are reached only by passing the module itself to
  // Traducir.
  QObject module;
  data::TClientDataSet* moduleData = new data::TClientDataSet(&module);

  Window() {
    form.setObjectName("frmPrueba");
    form.setWindowTitle("Prueba");
    label->setObjectName("lblNombre");
    button->setObjectName("btnAceptar");
    group->setObjectName("grpDatos");
    edit->setObjectName("edtCodigo");
    action->setObjectName("actImprimir");
    menu->setObjectName("mnuArchivo");
    formData->setObjectName("CdsTemporal");
    // A field is addressed by the dataset's object name and the field name run together: this one
    // is CdsTemporalCOD_EMPL.
    formData->AddField("COD_EMPL", data::ftFloat);
    module.setObjectName("DtmPrueba");
    moduleData->setObjectName("QryZaRadid");
    moduleData->AddField("NUM_CUOT", data::ftFloat);
  }
};

// One text to store and the property read back to see whether it landed. The misses read the label
// as well, to show that its text stayed the same.
struct TextCase {
  const char* name;
  const char* component;
  const char* property;
  bool dataModule;  // Traducir on the data module instead of the window
  // Takes the Window as an argument because the case table is built before the test body creates
  // one.
  std::function<QString(Window&)> read;
  const char* expected;  // what `read` gives after Traducir
  // The count Traducir returns: 1 when the text found its target, 0 when the component or the
  // property did not match.
  int applied;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase; a failing case is then reported by its name instead of its raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class Texts : public ::testing::TestWithParam<TextCase> {};

// Each text lands on the component of that name and the property it names; a component or
// property that is not there changes nothing and raises nothing.
TEST_P(Texts, ReplaceByComponentName) {
  const TextCase& c = GetParam();
  Window w;
  // Puts the text straight into the form's table, so these cases need no server.
  w.form.LngDefi()->Add(c.component, c.property, "TRADUCIDO");
  const int applied = c.dataModule ? w.form.Traducir(&w.module) : w.form.Traducir(&w.form);
  EXPECT_EQ(applied, c.applied);
  EXPECT_EQ(c.read(w), QString::fromUtf8(c.expected));
}

// FRMPRUEBA finds the form named frmPrueba and "caption" works like "Caption", so both names match
// in any case. A field takes its text through either DisplayLabel or Caption. The last case stores
// a text for lblNombre but runs Traducir on the module, which has no such component: 0 applied and
// the label still reads "Nombre".
INSTANTIATE_TEST_SUITE_P(
    Kit, Texts,
    ::testing::Values(
        TextCase{"window_caption", "FRMPRUEBA", "Caption", false,
                 [](Window& w) { return w.form.windowTitle(); }, "TRADUCIDO", 1},
        TextCase{"label_caption", "lblNombre", "caption", false,
                 [](Window& w) { return w.label->text(); }, "TRADUCIDO", 1},
        TextCase{"button_caption", "btnAceptar", "Caption", false,
                 [](Window& w) { return w.button->text(); }, "TRADUCIDO", 1},
        TextCase{"button_hint", "btnAceptar", "Hint", false,
                 [](Window& w) { return w.button->toolTip(); }, "TRADUCIDO", 1},
        TextCase{"group_caption", "grpDatos", "Caption", false,
                 [](Window& w) { return w.group->title(); }, "TRADUCIDO", 1},
        TextCase{"menu_caption", "mnuArchivo", "Caption", false,
                 [](Window& w) { return w.menu->title(); }, "TRADUCIDO", 1},
        TextCase{"action_caption", "actImprimir", "Caption", false,
                 [](Window& w) { return w.action->text(); }, "TRADUCIDO", 1},
        TextCase{"qt_property_by_name", "edtCodigo", "placeholdertext", false,
                 [](Window& w) { return w.edit->placeholderText(); }, "TRADUCIDO", 1},
        TextCase{"field_of_a_window_dataset", "CdsTemporalCOD_EMPL", "DisplayLabel", false,
                 [](Window& w) { return w.formData->FieldByName("COD_EMPL")->DisplayLabel(); },
                 "TRADUCIDO", 1},
        TextCase{"field_of_a_data_module", "QryZaRadidNUM_CUOT", "Caption", true,
                 [](Window& w) { return w.moduleData->FieldByName("NUM_CUOT")->DisplayLabel(); },
                 "TRADUCIDO", 1},
        TextCase{"unknown_component", "lblNoExiste", "Caption", false,
                 [](Window& w) { return w.label->text(); }, "Nombre", 0},
        TextCase{"unknown_property", "lblNombre", "Propiedad", false,
                 [](Window& w) { return w.label->text(); }, "Nombre", 0},
        TextCase{"read_only_property", "lblNombre", "width", false,
                 [](Window& w) { return w.label->text(); }, "Nombre", 0},
        TextCase{"window_text_misses_the_module", "lblNombre", "Caption", true,
                 [](Window& w) { return w.label->text(); }, "Nombre", 0}));

class Language : public storestest::StoresTest {};

// The texts come from the server in the user's language, for the program; the dataset they
// came through is left as it was.
TEST_F(Language, LoadsTheUsersTextsThroughTheDataset) {
  // InicLanguage receives only the user and the program, so the language it loads has to come from
  // this row.
  Exec("UPDATE GN_USUAR SET COD_IDIO = 'ENG' WHERE COD_USUA = 'MLOPEZ'");
  // Only the first three rows have both the user's language and the program. The fourth differs in
  // language and the fifth in program; both aim at the label's caption, so loading either would
  // show in the count or in the label's text.
  const QList<QStringList> texts = {
      {"ENG", kProgram, "frmPrueba", "Caption", "Test window"},
      {"ENG", kProgram, "lblNombre", "Caption", "Name"},
      {"ENG", kProgram, "QryZaRadidNUM_CUOT", "DisplayLabel", "Installments"},
      {"ESP", kProgram, "lblNombre", "Caption", "Nombre completo"},
      {"ENG", "ZNmEmple", "lblNombre", "Caption", "Employee"}};
  for (const QStringList& row : texts) {
    QVariantList values;
    for (const QString& v : row) values << v;
    Exec(
        "INSERT INTO GN_IDIOM (COD_IDIO, COD_PROG, NOM_COMP, PRO_COMP, TXT_IDIO) "
        "VALUES (?, ?, ?, ?, ?)",
        values);
  }
  auto c = Connect("MLOPEZ");
  Window w;
  data::SClientDataSet temporal;
  temporal.setObjectName("CdsTemporal");
  temporal.SetRemoteServer(c.get());
  // Provider, command and parameter are given values of their own before the dataset is lent to
  // InicLanguage, so that the checks at the end can tell whether each one was put back.
  temporal.SetProviderName("DtsPTemporal");
  temporal.SetCommandText("SELECT COD_EMPR FROM GN_EMPRE WHERE COD_EMPR = :P_COD_EMPR");
  temporal.Params().ParamByName("P_COD_EMPR").SetAsInteger(1);

  w.form.InicLanguage(&temporal, "MLOPEZ", kProgram);
  EXPECT_EQ(w.form.LngDefi()->Idioma(), "ENG");
  EXPECT_EQ(w.form.LngDefi()->Count(), 3);
  // Three texts are loaded, but each call applies only those whose component it finds under the
  // object passed in: the window's caption and the label here, the field NUM_CUOT in the next
  // call.
  EXPECT_EQ(w.form.Traducir(&w.form), 2);
  EXPECT_EQ(w.form.Traducir(&w.module), 1);
  EXPECT_EQ(w.form.windowTitle(), "Test window");
  EXPECT_EQ(w.label->text(), "Name");
  EXPECT_EQ(w.moduleData->FieldByName("NUM_CUOT")->DisplayLabel(), "Installments");

  EXPECT_EQ(temporal.ProviderName(), "DtsPTemporal");
  EXPECT_EQ(temporal.CommandText(), "SELECT COD_EMPR FROM GN_EMPRE WHERE COD_EMPR = :P_COD_EMPR");
  EXPECT_EQ(temporal.Params().Count(), 1);
  EXPECT_EQ(temporal.Params().ParamByName("P_COD_EMPR").AsInteger(), 1);
  // Goes beyond comparing settings: the restored command still runs with its parameter and finds
  // the single row for company 1.
  temporal.Open();
  EXPECT_EQ(temporal.RecordCount(), 1);
}

// One call to a server function with all that should come back from it.
struct RemoteCase {
  const char* name;
  bool connected;
  const char* function;
  QVariant input;
  int result;
  // An invalid QVariant means that the output is not compared in this case.
  QVariant output;
  // Must not be null, since the test looks at its first character to tell an empty text from an
  // expected one.
  const char* error;  // part of the error text; empty when none is expected
};
void PrintTo(const RemoteCase& c, std::ostream* os) { *os << c.name; }

class RemoteFunctions : public storestest::StoresTest,
                        public ::testing::WithParamInterface<RemoteCase> {};

// The function's result and by-reference output and error come back; a call that fails
// gives kRemoteCallFailed with the reason and raises nothing.
TEST_P(RemoteFunctions, GiveResultOutputAndError) {
  const RemoteCase& c = GetParam();
  auto connection = Connect();
  // Both start with a leftover text, so a successful call that forgot to clear the error would
  // fail the isEmpty check below.
  QVariant output = "previo";
  QString error = "previo";
  // Called on the class, without a form; the null connection stands for a window that never
  // connected.
  const int result = kit::TFrmCliAncestro::ExecRemoteFunction(
      c.connected ? connection.get() : nullptr, c.function, c.input, output, error);
  EXPECT_EQ(result, c.result) << error.toStdString();
  if (c.output.isValid()) {
    EXPECT_EQ(output, c.output);
  }
  // Only a part of the message is compared, so the wording around it may change.
  if (*c.error) {
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
  } else {
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  }
}

// Two kinds of failure are kept apart. A SELECT given to EjecutarSQL reaches the function, which
// refuses it with result 1 and a text; an unknown function or a missing connection gives
// kRemoteCallFailed. The first case passes 99 as the value for :PSM_EMPR and expects result 0 with
// an output of 0, typed as qint64.
INSTANTIATE_TEST_SUITE_P(
    Kit, RemoteFunctions,
    ::testing::Values(
        RemoteCase{
            "statement_runs", true, "EjecutarSQL",
            QVariantList{"UPDATE NM_DESDO SET NUM_CUOT = NUM_CUOT WHERE COD_EMPR = :PSM_EMPR", 99},
            0, qint64(0), ""},
        RemoteCase{"statement_refused", true, "EjecutarSQL", QVariantList{"SELECT 1"}, 1,
                   QVariant(), "Solo se permiten sentencias"},
        RemoteCase{"store_function", true, "NotasContar",
                   QVariantList{"frmPrueba", QVariantList{"COD_EMPL"}, QVariantList{1.0}}, 0,
                   qint64(0), ""},
        RemoteCase{"unknown_function", true, "FuncionQueNoExiste", QVariantList{},
                   kit::kRemoteCallFailed, QVariant(), "no existe"},
        RemoteCase{"no_connection", false, "EjecutarSQL", QVariantList{"SELECT 1"},
                   kit::kRemoteCallFailed, QVariant(), "No hay conexión"}));

// A starting choice, what the user does in the dialog, and the index and text expected afterwards.
struct OptionCase {
  const char* name;
  QString value;  // the chosen value before
  // Takes precedence over the value when it is 0 or more; with -1 the option is looked up by the
  // value's text.
  int itemIndex;
  int click;  // the option the user marks; -1 none
  bool accept;
  int result;
  const char* value_after;
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class Options : public ::testing::TestWithParam<OptionCase> {};

// The chosen index and its text come back; a cancelled choice gives a negative number and
// leaves the value.
TEST_P(Options, GiveTheChosenIndexOrNegative) {
  const OptionCase& c = GetParam();
  ScopedDialogs dialogs;
  // The callback plays the user while the dialog is open, and what it returns becomes the dialog's
  // modal result.
  dialogs->Drive([&](QDialog& d) {
    if (c.click >= 0) {
      // Buttons are found by object name, numbered from 0 in the order of the options: click 2
      // marks RbOpcion2, "Conceptos".
      d.findChild<QRadioButton*>(QStringLiteral("RbOpcion%1").arg(c.click))->click();
    }
    return c.accept ? kit::mrOk : kit::mrCancel;
  });
  kit::TFrmCliAncestro form;
  // A copy, because InputOptionSelect writes the chosen text into it and the case itself is const.
  QString value = c.value;
  const int result = form.InputOptionSelect(
      "Exportar a Excel", value, {"Exportación estándar", "Detalle de cuotas", "Conceptos"},
      c.itemIndex, 1, 0);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(value, QString::fromUtf8(c.value_after));
  // ASSERT rather than EXPECT, since the next line indexes the first prompt.
  ASSERT_EQ(dialogs->Prompts().size(), 1u);
  EXPECT_EQ(dialogs->Prompts()[0].caption, "Exportar a Excel");
}

// With no value and index -1 the first option is taken, giving 0. "Conceptos" with -1 is found at
// position 2, yet with index 1 the index wins and the text becomes "Detalle de cuotas". In the
// cancelled case the user marks option 1 before leaving; the result is still -1 and "previo"
// stays.
INSTANTIATE_TEST_SUITE_P(
    Kit, Options,
    ::testing::Values(OptionCase{"first_by_default", "", -1, -1, true, 0, "Exportación estándar"},
                      OptionCase{"marked_by_value", "Conceptos", -1, -1, true, 2, "Conceptos"},
                      OptionCase{"marked_by_index", "Conceptos", 1, -1, true, 1,
                                 "Detalle de cuotas"},
                      OptionCase{"user_choice", "", 0, 2, true, 2, "Conceptos"},
                      OptionCase{"cancelled", "previo", 0, 1, false, -1, "previo"}));

// The window lists libraries this process really loaded.
TEST(DependInfo, ListsTheLoadedLibraries) {
  const QStringList libraries = kit::LoadedLibraries();
  // Shared by the direct call and the dialog's list. Qt's core library is a sure entry, because
  // the test itself runs on it.
  const auto loaded = [](const QStringList& list) {
    return std::any_of(list.cbegin(), list.cend(),
                       [](const QString& l) { return l.contains("libQt6Core.so"); });
  };
  EXPECT_TRUE(loaded(libraries));
  // removeDuplicates returns how many entries it removed, so 0 means that no library is listed
  // twice. It changes the list, hence the copy.
  QStringList once = libraries;
  EXPECT_EQ(once.removeDuplicates(), 0);

  ScopedDialogs dialogs;
  QStringList shown;
  dialogs->Drive([&](QDialog& d) {
    auto* list = d.findChild<QListWidget*>("LstLibrerias");
    // If the list widget is not found the loop does not run, and the test fails on the empty
    // `shown` instead of crashing on a null pointer.
    for (int i = 0; list && i < list->count(); ++i) shown << list->item(i)->text();
    return kit::mrCancel;
  });
  kit::TFrmCliAncestro form;
  form.verDlgDependInfo(nullptr);
  EXPECT_TRUE(loaded(shown));
  ASSERT_EQ(dialogs->Prompts().size(), 1u);
  EXPECT_EQ(dialogs->Prompts()[0].caption, "Librerías Vinculadas");
}

}  // namespace
