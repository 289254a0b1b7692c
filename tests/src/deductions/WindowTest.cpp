// The deduction window as the module shows it: caption, size, grid columns, the form view's
// controls, the information labels of each company, and the two lookups.

#include <gtest/gtest.h>

#include <QPushButton>

#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include "platform/data/DataSource.h"
#include "platform/data/SClientDataSet.h"
#include "platform/kit/DBEdit.h"
#include "platform/kit/FrmGnAcerc.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZInfoAyuda.h"
#include "platform/kit/ZNavegador.h"
#include "platform/kit/ZPField.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "platform/kit/ZsCmbCodigo.h"
#include "src/auxiliary/Captura.h"
#include "tests/src/deductions/DeductionFixture.h"

namespace {

using deductiontest::DeductionSuite;

// Each test starts with the window already loaded by Cargar, drives it through its controls or
// handlers, and then reads the outcome from the dataset, the session or the database. An answer
// for a dialog has to be queued with Drive before the call that opens it, because the tests read
// the results as soon as that call returns.
class DeductionWindow : public DeductionSuite {
 protected:
  void SetUp() override {
    DeductionSuite::SetUp();
    Cargar();
  }
  // Picks the company `codigo` in the selector, as the user does.
  void Empresa(const QString& codigo) {
    kit::TZsCmbCodigo& cmb = *Ventana().cmbEmpresa();
    // The index comes first and OnChange second, so the handler finds the new company already
    // current in the selector.
    cmb.SetItemIndex(cmb.IndexOfCodigo(codigo));
    cmb.OnChange();
  }
};

TEST_F(DeductionWindow, IsDressedForTheDeductions) {
  EXPECT_EQ(Ventana().windowTitle(),
            "GESTION ADMON. DE REC. HUMANOS - Nómina - Maestro Descuentos Adicionales de Cuotas");
  EXPECT_EQ(session::Sesion().gStCodProg, "ZZaRadid");
  QStringList columnas, titulos;
  const kit::TDBGridColumns& c = Ventana().DBGFrm()->Columns();
  for (int i = 0; i < c.Count(); ++i) {
    columnas << c[i]->FieldName();
    titulos << c[i]->Title().Caption();
  }
  EXPECT_EQ(columnas, (QStringList{"COD_EMPL", "DtfNmbEmpleado", "DtfApeEmpleado", "NRO_CONT",
                                   "SEC_CONC", "COD_CONC", "DtfNmbConcepto", "NUM_CUOT", "FEC_PROC",
                                   "COD_EMPR", "DtfNmbEmpresa"}));
  // The positions follow the list above: 0 is COD_EMPL, 4 is SEC_CONC and 10 is DtfNmbEmpresa.
  // Moving a column means changing these indexes as well as the list.
  EXPECT_EQ(titulos[0], "Identificación");
  EXPECT_EQ(titulos[4], "Secuencial Concepto");
  EXPECT_EQ(titulos[10], "Empresa");
  EXPECT_EQ(Ventana().ScBFrm()->widget(), Ventana().PnlForma()) << "its own form view";

  // The form view's edits and whether the user may type into them.
  const struct {
    const char* nombre;
    const char* campo;
    bool soloLectura;
  } edits[] = {{"DbEdtNroCont", "NRO_CONT", true},
               {"DBEdtCodEmpl", "COD_EMPL", false},
               {"DBEdtNmbEmpleado", "DtfNmbEmpleado", true},
               {"DBEdtApeEmpleado", "DtfApeEmpleado", true},
               {"DBEdit1", "SEC_CONC", true},
               {"DBEdtCodConc", "COD_CONC", false},
               {"DBEdtNmbConcepto", "DtfNmbConcepto", true},
               {"DBEdtNroCuot", "NUM_CUOT", false},
               {"DBEdtFecProc", "FEC_PROC", false}};
  for (const auto& e : edits) {
    auto* edit = Ventana().PnlForma()->findChild<kit::TDBEdit*>(e.nombre);
    // An assertion that stops the test, since the pointer is used in the very next lines.
    ASSERT_NE(edit, nullptr) << e.nombre;
    EXPECT_EQ(edit->DataField(), e.campo);
    EXPECT_EQ(edit->DataSource(), Ventana().dtsFrm());
    EXPECT_EQ(edit->isReadOnly(), e.soloLectura) << e.nombre;
  }
  EXPECT_EQ(Ventana().ZPFldCodEmpl()->Titulos(),
            (QStringList{"Identificación", "Nro. Contrato", "Nombres", "Apellidos"}));
  EXPECT_EQ(Ventana().ZPFldCodConc()->Destino(), QStringList{"COD_CONC"});
  EXPECT_EQ(Ventana().ZPFldCodEmpl()->DataSet(), &Qry());
}

TEST_F(DeductionWindow, TheLabelsLeadToTheProgramsTheServerAllowsForEachCompany) {
  // A lambda, so that the programs are asked for anew on each call and the answers before and
  // after the change of company can be compared with the same list.
  const auto programas = [&] {
    kit::TZInfoAyuda& info = *Ventana().ZInfoAyuda1();
    return QStringList{info.Programa(Ventana().Label1()), info.Programa(Ventana().Label2()),
                       info.Programa(Ventana().Label5())};
  };
  // ZBiEmple is no program of the suite; ZNmContr has a module and ZNmConce only its code.
  const QStringList esperados{"libRNmContr.so", "", "ZNmConce"};
  EXPECT_EQ(programas(), esperados);
  Empresa("2");
  EXPECT_EQ(programas(), esperados);
  Ventana().ConsultarEmpresa();
  const kit::TProgramaVinculado contrato = Ventana().ZInfoAyuda1()->Vinculo(Ventana().Label1());
  EXPECT_EQ(contrato.llaves, (QStringList{"COD_EMPR", "COD_EMPL", "NRO_CONT"}));
  // The values run parallel to the keys, so value 0 belongs to COD_EMPR and shows the company
  // picked last. value(0) gives an empty string for an empty list, so a missing link fails the
  // comparison instead of reading out of range.
  EXPECT_EQ(contrato.valores.value(0), "2");
}

// The company "0" chosen after a real one: the selector, the session, the data rules, the
// printed list and the lookups all work in company 0, none in the company chosen before it.
TEST_F(DeductionWindow, TheZeroCompanyIsTheOneCompanyOfTheSelectorTheSessionAndTheRules) {
  // Collects the company as three independent places see it: the report's variable, the COD_EMPR
  // given to a new row, and the filter of the employee lookup. Returned as one list, a single
  // comparison shows which place disagrees.
  const auto empresaDeLasReglas = [&] {
    QVariant variable;
    EXPECT_TRUE(Dtm().frxRptZaRadidGetValue(QStringLiteral("gSmCodEmpr"), variable));
    Qry().Append();
    const int nueva = F("COD_EMPR").AsInteger();
    // The lookup is opened only so that its button prepares its SQL, which is read afterwards;
    // cancelling leaves the row alone. The row has to be in insert state by now, because the
    // lookups do nothing while browsing.
    Dialogos().Drive([](QDialog&) { return int(kit::mrCancel); });
    Ventana().ZPFldCodEmpl()->click();
    // Section -1 is whatever follows the last "A.COD_EMPR = ". For company 2 it equals "2" only
    // when nothing comes after the number in the joined statement.
    const QString consulta = Ventana().ZPFldCodEmpl()->SQL().join(u' ');
    Qry().Cancel();
    return QStringList{variable.toString(), QString::number(nueva),
                       consulta.section(QStringLiteral("A.COD_EMPR = "), -1)};
  };
  // The order matters: "0" follows "2", so a place that kept the earlier company would still say
  // 2, and "1" then checks that zero can be left again.
  for (const char* codigo : {"2", "0", "1"}) {
    SCOPED_TRACE(codigo);
    Empresa(QString::fromLatin1(codigo));
    EXPECT_EQ(Ventana().cmbEmpresa()->CodigoActual(), codigo);
    EXPECT_EQ(session::Sesion().gStCodiEmpr, codigo);
    EXPECT_EQ(session::EmpresaActual(), QByteArray(codigo).toInt());
    EXPECT_EQ(empresaDeLasReglas(), QStringList(3, QString::fromLatin1(codigo)));
  }
}

TEST_F(DeductionWindow, ATypedUnknownEmployeeIsShownAndTheRowStaysAsTyped) {
  Ventana().ConsultarEmpresa();
  const int antes = Sql("SELECT COUNT(*) FROM NM_DESDO").toInt();
  Ventana().SpeedButton1Click();  // the form view
  Ventana().Navegador()->BtnClick(kit::nbInsert);
  // The edit is not left before the post: click() does not move the focus, so posting has to pick
  // up the typed text by itself.
  QTest::keyClicks(Ventana().DBEdtCodEmpl(), "123");
  // Cleared here so that the single message counted below can only come from the post.
  Dialogos().Clear();
  Ventana().Navegador()->Button(kit::nbPost)->click();
  ASSERT_EQ(Mensajes().size(), 1);
  EXPECT_TRUE(Mensajes()[0].contains("El empleado [123] no existe!"))
      << Mensajes()[0].toStdString();
  EXPECT_EQ(Qry().State(), data::dsInsert);
  EXPECT_EQ(Ventana().DBEdtCodEmpl()->text(), "123") << "the text stays for the user to mend";
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM NM_DESDO").toInt(), antes);
  Qry().Cancel();
}

TEST_F(DeductionWindow, TheLookupsDoNothingWhileBrowsing) {
  Ventana().ConsultarEmpresa();
  Dialogos().Clear();
  Ventana().ZPFldCodEmplClick();
  Ventana().ZPFldCodConcClick();
  EXPECT_TRUE(Dialogos().Prompts().empty());
  EXPECT_EQ(Qry().State(), data::dsBrowse);
}

TEST_F(DeductionWindow, TheEmployeeLookupListsEveryContractAndWritesTheChosenOne) {
  Ventana().ConsultarEmpresa();
  const int contratos = Sql("SELECT COUNT(*) FROM NM_CONTR WHERE COD_EMPR = 1").toInt();
  // Two contracts are needed to tell the chosen one from the employee's first: the descending
  // order picks the last, which a lookup writing just any contract would miss.
  const double empleado = EmpleadoConDosContratos(1);
  const QString segundo = Contrato(1, empleado, "DESC");
  // Starts at -1, a count no dataset gives, so a lookup that never opened cannot pass for one with
  // no rows.
  int filas = -1;
  Dialogos().Drive([&](QDialog& d) {
    auto& captura = static_cast<auxiliary::TCaptura&>(d);
    EXPECT_EQ(captura.windowTitle(), " Lista de Empleados");
    filas = captura.CdsTmp()->RecordCount();
    EXPECT_TRUE(Ir(*captura.CdsTmp(), {"COD_EMPL", "NRO_CONT"}, {empleado, segundo}));
    // The accept button is clicked on the row just located, so the window's own accept code runs
    // before the dialog ends with mrOk.
    captura.BitBtnAceptar()->click();
    return int(kit::mrOk);
  });
  Qry().Append();
  Ventana().ZPFldCodEmpl()->click();
  EXPECT_EQ(filas, contratos) << "one row per contract of every employee of the company";
  EXPECT_EQ(F("COD_EMPL").AsFloat(), empleado);
  EXPECT_EQ(F("NRO_CONT").AsString().trimmed(), segundo)
      << "the chosen contract, not the employee's first";
  EXPECT_FALSE(F("DtfNmbEmpleado").AsString().isEmpty());
  EXPECT_EQ(F("COD_EMPL").Tag(), 0) << "the field's tag is restored";
  Qry().Cancel();
}

TEST_F(DeductionWindow, TheLookupsAboutBoxNamesTheServerTheWindowLoggedInTo) {
  QStringList valores;
  Dialogos().Drive([&](QDialog& d) {
    auto& captura = static_cast<auxiliary::TCaptura&>(d);
    // Queued from inside the outer answer, while the lookup is open, so that the about box opened
    // by the click takes it. Only then does the outer answer cancel the lookup.
    Dialogos().Drive([&](QDialog& acerca) {
      valores = static_cast<kit::TFrmGnAcerc&>(acerca).Valores();
      return int(kit::mrOk);
    });
    QTest::mouseClick(captura.findChild<QWidget*>("ImgZentia"), Qt::LeftButton);
    return int(kit::mrCancel);
  });
  Qry().Append();
  Ventana().ZPFldCodConcClick();
  Qry().Cancel();
  // Stops the test on another size, because positions 4 and 5 are read next.
  ASSERT_EQ(valores.size(), 6);
  EXPECT_EQ(valores[4], Ventana().FechaServidorIngreso());
  EXPECT_EQ(valores[5], Ventana().VersionServidor());
  EXPECT_FALSE(valores[5].isEmpty());
}

TEST_F(DeductionWindow, CancellingTheConceptLookupStillNumbersTheRow) {
  Ventana().ConsultarEmpresa();
  Qry().Append();
  // Takes the employee of the highest sequence of concept 101, so the table already holds rows of
  // that employee and concept.
  const double empleado = Sql("SELECT COD_EMPL FROM NM_DESDO WHERE COD_EMPR = 1 AND COD_CONC = "
                              "101 ORDER BY SEC_CONC DESC")
                              .toDouble();
  F("COD_EMPL").SetAsFloat(empleado);
  Dialogos().Drive([](QDialog&) { return int(kit::mrCancel); });
  F("COD_CONC").SetAsInteger(101);
  // Put back to 0 after the concept is set, so the number seen at the end was given by the
  // lookup's handler and not by the assignment.
  F("SEC_CONC").SetAsInteger(0);
  Ventana().ZPFldCodConcClick();
  EXPECT_EQ(F("COD_CONC").AsInteger(), 101) << "nothing chosen";
  // The next number is counted within company, employee, contract and concept: with 1 and 2
  // stored, 3 is expected. With no stored row MAX is null, toInt gives 0 and 1 is expected.
  EXPECT_EQ(F("SEC_CONC").AsInteger(),
            Sql(QStringLiteral("SELECT MAX(SEC_CONC) FROM NM_DESDO WHERE COD_EMPR = 1 AND "
                               "COD_EMPL = %1 AND NRO_CONT = '%2' AND COD_CONC = 101")
                    .arg(empleado, 0, 'f', 0)
                    .arg(F("NRO_CONT").AsString().trimmed()))
                    .toInt() +
                1);
  Qry().Cancel();
}

}  // namespace
