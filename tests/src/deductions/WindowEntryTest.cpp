// Entering a deduction in the form view as a clerk does, from the keyboard: the names shown as
// soon as the employee and the concept are valid, Tab over the fields, the lookups from their
// fields, posting and cancelling with the keys, and the focus after a refusal.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include "platform/kit/DBEdit.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZNavegador.h"
#include "platform/kit/ZPField.h"
#include "tests/src/deductions/DeductionFixture.h"

namespace {

using deductiontest::DeductionSuite;

class DeductionEntry : public DeductionSuite {
 protected:
  void SetUp() override {
    DeductionSuite::SetUp();
    Cargar();
    Ventana().ConsultarEmpresa();
    Ventana().SpeedButton1Click();  // the form view
    ASSERT_TRUE(Ventana().ScBFrm()->isVisible());
    Ventana().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Ventana()));
  }
  void TearDown() override {
    if (Qry().State() != data::dsBrowse) Qry().Cancel();
    Sql(QStringLiteral("DELETE FROM NM_DESDO WHERE COD_EMPR = 1 AND NUM_CUOT = 77"));
    DeductionSuite::TearDown();
  }

  kit::TDBEdit* Edit(const char* nombre) {
    return Ventana().PnlForma()->findChild<kit::TDBEdit*>(nombre);
  }
  // Types `texto` into the edit `nombre` and leaves it with Tab, as the clerk does.
  void Escribir(const char* nombre, const QString& texto) {
    kit::TDBEdit* edit = Edit(nombre);
    edit->setFocus();
    QTest::keyClicks(edit, texto);
    QTest::keyClick(edit, Qt::Key_Tab);
  }
  // A valid row typed in the form view: employee, concept, installments 77, not posted.
  void Llenar() {
    Ventana().Navegador()->BtnClick(kit::nbInsert);
    Escribir("DBEdtCodEmpl", Empleado());
    Escribir("DBEdtCodConc", QStringLiteral("101"));
    Escribir("DBEdtNroCuot", QStringLiteral("77"));
  }
  static QString Empleado() { return QString::number(EmpleadoConDosContratos(1), 'f', 0); }
  static int Filas() {
    return Sql("SELECT COUNT(*) FROM NM_DESDO WHERE COD_EMPR = 1 AND NUM_CUOT = 77").toInt();
  }
  QString Foco() const {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
  }
};

TEST_F(DeductionEntry, TheNamesShowAsSoonAsTheEmployeeAndTheConceptAreValid) {
  Ventana().Navegador()->BtnClick(kit::nbInsert);
  Escribir("DBEdtCodEmpl", Empleado());
  EXPECT_EQ(Qry().State(), data::dsInsert);
  EXPECT_FALSE(Edit("DBEdtNmbEmpleado")->text().isEmpty()) << "the employee's names, unposted";
  EXPECT_EQ(Edit("DBEdtNmbEmpleado")->text(), F("DtfNmbEmpleado").AsString());
  EXPECT_EQ(Edit("DBEdtApeEmpleado")->text(), F("DtfApeEmpleado").AsString());
  EXPECT_EQ(Edit("DbEdtNroCont")->text().trimmed(), Contrato(1, EmpleadoConDosContratos(1), "ASC"));
  Escribir("DBEdtCodConc", QStringLiteral("101"));
  EXPECT_FALSE(Edit("DBEdtNmbConcepto")->text().isEmpty());
  EXPECT_EQ(Edit("DBEdtNmbConcepto")->text(), F("DtfNmbConcepto").AsString());
  EXPECT_EQ(Qry().State(), data::dsInsert);
}

TEST_F(DeductionEntry, TabVisitsTheFieldsToTypeAndTheirButtonsInOrder) {
  Ventana().Navegador()->BtnClick(kit::nbInsert);
  Edit("DBEdtCodEmpl")->setFocus();
  QStringList visitados{Foco()};
  for (int i = 0; i < 7; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visitados << Foco();
  }
  // The notes button is the mouse's; the lookups are reached beside their fields.
  EXPECT_EQ(visitados, (QStringList{"DBEdtCodEmpl", "ZPFldCodEmpl", "DBEdtCodConc", "ZPFldCodConc",
                                    "DBEdtNroCuot", "DBEdtFecProc", "ZsFecha1", "SpeedButton1"}));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(Foco(), "ZsFecha1");
}

TEST_F(DeductionEntry, F2AndAltDownOpenTheLookupOfTheirField) {
  Ventana().Navegador()->BtnClick(kit::nbInsert);
  QStringList titulos;
  for (int i = 0; i < 2; ++i)
    Dialogos().Drive([&](QDialog& d) {
      titulos << d.windowTitle();
      return int(kit::mrCancel);
    });
  Edit("DBEdtCodEmpl")->setFocus();
  QTest::keyClick(Edit("DBEdtCodEmpl"), Qt::Key_F2);
  // The lookup window gave the activation back as it closed.
  Ventana().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Ventana()));
  Edit("DBEdtCodConc")->setFocus();
  QTest::keyClick(Edit("DBEdtCodConc"), Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(titulos, (QStringList{" Lista de Empleados", " Lista de Conceptos"}));
  // The tool tips say which keys do it.
  EXPECT_TRUE(Edit("DBEdtCodEmpl")->toolTip().contains("F2 o Alt+Abajo"));
  EXPECT_TRUE(Ventana().ZPFldCodEmpl()->toolTip().contains("F2 o Alt+Abajo"));
  // A field without a lookup takes F2 as an ordinary key.
  Dialogos().Clear();
  Edit("DBEdtNroCuot")->setFocus();
  QTest::keyClick(Edit("DBEdtNroCuot"), Qt::Key_F2);
  EXPECT_TRUE(Dialogos().Prompts().empty());
}

TEST_F(DeductionEntry, CtrlSAndEnterOnTheLastFieldPostAndEscCancels) {
  const QLabel* registros = Ventana().findChild<QLabel*>("Panel4");
  const int antes = registros->text().toInt();
  Llenar();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Qry().State(), data::dsBrowse) << Mensajes().join(" | ").toStdString();
  EXPECT_EQ(Filas(), 1);
  EXPECT_EQ(registros->text().toInt(), antes + 1) << "the record count follows the insert";

  Llenar();
  Edit("DBEdtFecProc")->setFocus();
  QTest::keyClick(Edit("DBEdtFecProc"), Qt::Key_Return);
  EXPECT_EQ(Qry().State(), data::dsBrowse) << Mensajes().join(" | ").toStdString();
  EXPECT_EQ(Filas(), 2);

  Llenar();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(Qry().State(), data::dsBrowse);
  EXPECT_EQ(Filas(), 2);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(" | ").toStdString();
}

TEST_F(DeductionEntry, AfterARefusalTheFocusGoesToTheFieldItNames) {
  Ventana().Navegador()->BtnClick(kit::nbInsert);
  Escribir("DBEdtNroCuot", QStringLiteral("77"));
  Edit("DBEdtNroCuot")->setFocus();
  QTest::keyClick(Edit("DBEdtNroCuot"), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(Mensajes().size(), 1);
  EXPECT_TRUE(Mensajes()[0].contains("Campo Identificación requerido"));
  EXPECT_EQ(Qry().State(), data::dsInsert);
  EXPECT_EQ(Foco(), "DBEdtCodEmpl");
}

}  // namespace
