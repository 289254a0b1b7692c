// The rules of the deductions' data module over the demo data: new-row defaults, the stamp
// taken when editing begins, employee and concept validation, the sequence number on every
// post, the required fields, the computed names and the printed list's variables.

#include <gtest/gtest.h>

#include <QString>

#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "src/deductions/ListadoZaRadid.h"
#include "tests/src/deductions/DeductionFixture.h"

namespace {

using deductiontest::DeductionSuite;

// Drives the deductions dataset as a user would, field by field, and checks how its rules answer:
// defaults, refusals, numbering, stamps, computed names and the values given to the printed list.
// SetUp fills the dataset through the window's ConsultarEmpresa; the tests then write through Qry
// and F and compare the outcome with what Sql reads directly from the tables. Tests that append a
// row end with Cancel, so nothing of theirs is stored, and the one that inserts a row by SQL
// deletes it again.
class DataRules : public DeductionSuite {
 protected:
  void SetUp() override {
    DeductionSuite::SetUp();
    Cargar();
    Ventana().ConsultarEmpresa();
  }

  // Fixes the company to 1. The qualified call is needed because this name hides the base class's
  // version.
  static double EmpleadoConDosContratos() { return DeductionSuite::EmpleadoConDosContratos(1); }
  static QString Contrato(double empleado, const char* orden) {
    return DeductionSuite::Contrato(1, empleado, orden);
  }
  // Highest SEC_CONC stored for a company, employee, contract and concept, or 0 when the group has
  // no rows, so that adding 1 also works for a first row. The employee code is a double and is
  // written with no decimals, as the default format could turn a long code into exponent notation.
  static int MaximoGrupo(double empleado, const QString& contrato, int concepto) {
    return Sql(QStringLiteral("SELECT COALESCE(MAX(SEC_CONC), 0) FROM NM_DESDO WHERE COD_EMPR = 1 "
                              "AND COD_EMPL = %1 AND NRO_CONT = '%2' AND COD_CONC = %3")
                   .arg(empleado, 0, 'f', 0)
                   .arg(contrato)
                   .arg(concepto))
        .toInt();
  }
  static int Deducciones() { return Sql("SELECT COUNT(*) FROM NM_DESDO").toInt(); }

  // The message of what `accion` raises ("" when it raises nothing).
  template <typename F>
  static QString Error(F&& accion) {
    // Only rtl::Exception is turned into text; anything else escapes and fails the test. The
    // callers' lambdas still use the fixture's F(), although the template parameter hides that
    // name in here.
    try {
      accion();
    } catch (const rtl::Exception& e) {
      return e.Message();
    }
    return QString();
  }
};

TEST_F(DataRules, ANewRowTakesTheCurrentCompanyTheUserAndTheComputersTime) {
  Qry().Append();
  EXPECT_EQ(F("COD_EMPR").AsInteger(), 1);
  EXPECT_EQ(F("ACT_USUA").AsString().trimmed(), "JPEREZ");
  // The stamp is compared with the fixture's clock, not with the real time.
  EXPECT_EQ(F("ACT_HORA").AsDateTime(), Reloj().Now());
  EXPECT_EQ(F("ACT_ESTA").AsString(), "A");
  Qry().Cancel();
}

TEST_F(DataRules, AnEmployeeWithTwoContractsTakesTheFirstAndTheNamesFollowTheRowsContract) {
  const double empleado = EmpleadoConDosContratos();
  // Without such an employee the first and last contracts would not differ and the cases below
  // would prove nothing.
  ASSERT_GT(empleado, 0) << "the demo data has employees with two contracts";
  const QString primero = Contrato(empleado, "ASC"), segundo = Contrato(empleado, "DESC");
  const QString nombres =
      Sql(QStringLiteral("SELECT NOM_EMPL FROM BI_EMPLE WHERE COD_EMPR = 1 AND COD_EMPL = %1")
              .arg(empleado, 0, 'f', 0))
          .toString()
          .trimmed();
  Qry().Append();
  F("COD_EMPL").SetAsFloat(empleado);
  // Setting the employee alone is enough to fill in the contract, the first in ascending order.
  EXPECT_EQ(F("NRO_CONT").AsString().trimmed(), primero);
  EXPECT_EQ(F("DtfNmbEmpleado").AsString(), nombres);

  const struct {
    QString contrato;
    QString nombres;
  } casos[] = {{segundo, nombres}, {QStringLiteral("C9-NINGUNO"), QString()}};
  // The employee stays the same while the contract changes. The second contract keeps the names,
  // but one that does not exist empties them, so the names depend on both fields together.
  for (const auto& c : casos) {
    F("NRO_CONT").SetAsString(c.contrato);
    EXPECT_EQ(F("DtfNmbEmpleado").AsString(), c.nombres) << c.contrato.toStdString();
    EXPECT_EQ(F("DtfApeEmpleado").AsString().isEmpty(), c.nombres.isEmpty());
  }
  Qry().Cancel();
}

TEST_F(DataRules, AnUnknownEmployeeOrConceptIsRefusedWithItsMessage) {
  Qry().Append();
  // A valid employee goes first so that NRO_CONT holds a value; otherwise finding it null
  // afterwards would not show that the refusal cleared it.
  F("COD_EMPL").SetAsFloat(EmpleadoConDosContratos());
  EXPECT_EQ(Error([&] { F("COD_EMPL").SetAsFloat(123); }), "El empleado [123] no existe!");
  EXPECT_FALSE(F("COD_EMPL").AsFloat() == 123) << "the value is refused";
  EXPECT_TRUE(F("NRO_CONT").IsNull()) << "the contract of the refused employee is cleared";

  EXPECT_EQ(Error([&] { F("COD_CONC").SetAsInteger(999); }), "El Concepto [999] no existe!");
  EXPECT_TRUE(F("COD_CONC").IsNull());
  // After a valid concept, a refused one clears the field rather than keeping the last one.
  F("COD_CONC").SetAsInteger(101);
  EXPECT_EQ(Error([&] { F("COD_CONC").SetAsInteger(998); }), "El Concepto [998] no existe!");
  EXPECT_TRUE(F("COD_CONC").IsNull());
  // A refused value does not end the insertion; the user can go on with the same row.
  EXPECT_EQ(Qry().State(), data::dsInsert);
  Qry().Cancel();
}

TEST_F(DataRules, AValidConceptNumbersTheRowAfterItsGroup) {
  const double empleado = EmpleadoConDosContratos();
  const QString contrato = Contrato(empleado, "ASC");
  Qry().Append();
  F("COD_EMPL").SetAsFloat(empleado);
  // The concept is changed twice on one unsaved row, and the number is worked out again each time.
  // A group whose highest number is 2 gives 3, and an empty group gives 1.
  for (int concepto : {101, 117}) {
    F("COD_CONC").SetAsInteger(concepto);
    EXPECT_EQ(F("SEC_CONC").AsInteger(), MaximoGrupo(empleado, contrato, concepto) + 1);
    EXPECT_FALSE(F("DtfNmbConcepto").AsString().isEmpty());
  }
  Qry().Cancel();
}

TEST_F(DataRules, APostWithoutIdentificationOrConceptIsRefusedAndWritesNothing) {
  // Counts the whole table, so a row written under any company or employee would show.
  const int antes = Deducciones();
  const struct {
    bool identificacion, concepto;
    const char* mensaje;
  } casos[] = {{false, true, "Campo Identificación requerido"},
               {true, false, "Campo Código Concepto requerido"},
               {false, false, "Campo Identificación requerido"}};
  // The third case lacks both fields and expects the identification message, which fixes the order
  // of the checks.
  for (const auto& c : casos) {
    Qry().Append();
    if (c.identificacion) F("COD_EMPL").SetAsFloat(EmpleadoConDosContratos());
    if (c.concepto) F("COD_CONC").SetAsInteger(101);
    EXPECT_EQ(Error([&] { Qry().Post(); }), c.mensaje);
    EXPECT_EQ(Qry().State(), data::dsInsert) << "the row stays as typed";
    // The refused row is still being inserted, so it is dropped before the next case appends its
    // own.
    Qry().Cancel();
  }
  EXPECT_EQ(Deducciones(), antes);
}

TEST_F(DataRules, EditingOnlyTheInstallmentsRenumbersTheRowAndKeepsTheStampOfTheEditsStart) {
  ASSERT_FALSE(Qry().IsEmpty());
  const double empleado = F("COD_EMPL").AsFloat();
  const QString contrato = F("NRO_CONT").AsString().trimmed();
  const int concepto = F("COD_CONC").AsInteger();
  const int secuencia = F("SEC_CONC").AsInteger();
  // Read before the edit, while the row still holds its old number and so takes part in the
  // maximum.
  const int maximo = MaximoGrupo(empleado, contrato, concepto);

  const rtl::TDateTime inicio = rtl::EncodeDateTime(2026, 12, 22, 10, 15, 0, 0);
  Reloj().Set(inicio);
  Qry().Edit();
  // The clock moves half an hour between Edit and Post, so a stamp taken at posting would read
  // 10:45 instead of 10:15.
  Reloj().Set(rtl::EncodeDateTime(2026, 12, 22, 10, 45, 0, 0));
  F("NUM_CUOT").SetAsFloat(7);
  Qry().Post();

  // Posting renumbers the row even though only NUM_CUOT changed: a row numbered 1, alone in its
  // group, becomes 2.
  EXPECT_EQ(F("SEC_CONC").AsInteger(), maximo + 1) << "its own number counts in the maximum";
  // Three arguments are filled here and %4 stays open, so each query below can ask for the old or
  // the new number.
  const QString fila = QStringLiteral(
                           " FROM NM_DESDO WHERE COD_EMPR = 1 AND COD_EMPL = %1 AND NRO_CONT = "
                           "'%2' AND COD_CONC = %3 AND SEC_CONC = %4")
                           .arg(empleado, 0, 'f', 0)
                           .arg(contrato)
                           .arg(concepto);
  // Nothing is left under the old number: the stored row was changed, not copied.
  EXPECT_EQ(Sql("SELECT COUNT(*)" + fila.arg(secuencia)).toInt(), 0);
  EXPECT_EQ(Sql("SELECT NUM_CUOT" + fila.arg(maximo + 1)).toDouble(), 7.0);
  EXPECT_EQ(Sql("SELECT ACT_ESTA" + fila.arg(maximo + 1)).toString(), "M");
  EXPECT_EQ(Sql("SELECT ACT_USUA" + fila.arg(maximo + 1)).toString().trimmed(), "JPEREZ");
  EXPECT_EQ(Sql("SELECT ACT_HORA" + fila.arg(maximo + 1)).toDateTime(),
            QDateTime(QDate(2026, 12, 22), QTime(10, 15)))
      << "the time editing began";
}

TEST_F(DataRules, StoredRowsOfUnknownEmployeesOrConceptsLoadWithoutMessagesAndEmptyNames) {
  // Inserting by SQL goes round the dataset's rules, which would refuse both this employee and
  // this concept.
  Sql("INSERT INTO NM_DESDO (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NRO_CONT, "
      "COD_CONC, SEC_CONC, FEC_PROC, NUM_CUOT) VALUES ('JPEREZ', '2026-12-01', 'A', 1, 1, "
      "'C1-NINGUNO', 999, 1, '2026-12-01', 3)");
  // Earlier messages are cleared so that those checked below can only come from loading the rows.
  Dialogos().Clear();
  Ventana().ConsultarEmpresa();
  ASSERT_TRUE(Qry().Locate("COD_CONC", 999));
  EXPECT_EQ(F("DtfNmbConcepto").AsString(), "");
  EXPECT_EQ(F("DtfNmbEmpleado").AsString(), "");
  EXPECT_FALSE(F("DtfNmbEmpresa").AsString().isEmpty());
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(" | ").toStdString();
  Sql("DELETE FROM NM_DESDO WHERE COD_CONC = 999");
}

TEST_F(DataRules, TheListAnswersItsVariablesAndLeavesOthersToTheReportEngine) {
  // Sets the global date format first, since the answer for gStDateFormat is expected to match it.
  rtl::FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  const struct {
    const char* nombre;
    QVariant valor;
  } casos[] = {{"gStDateFormat", QStringLiteral("dd/mm/yyyy")},
               {"gSmCodEmpr", 1},
               {"gStCodUsua", QStringLiteral("JPEREZ")},
               {"gStNomProg", QStringLiteral("ZZaRadid")}};
  for (const auto& c : casos) {
    QVariant valor;
    EXPECT_TRUE(Dtm().frxRptZaRadidGetValue(QString::fromLatin1(c.nombre), valor)) << c.nombre;
    EXPECT_EQ(valor, c.valor) << c.nombre;
  }
  // The starting value 5 shows that an unknown name returns false and leaves the variable
  // untouched.
  QVariant otro = 5;
  EXPECT_FALSE(Dtm().frxRptZaRadidGetValue(QStringLiteral("PAGE#"), otro));
  EXPECT_EQ(otro, 5);

  const deductions::TListadoZaRadid listado = Dtm().frxRptZaRadid(Ventana().CdsGnEmpre());
  ASSERT_EQ(listado.datasets.size(), 2);
  // The list is given the live dataset itself, not a copy.
  EXPECT_EQ(listado.datasets[1].second, &Qry());
  const QStringList linea = deductions::LineaListado(Qry());
  ASSERT_EQ(linea.size(), 8);
  EXPECT_EQ(linea[1], F("DtfNmbEmpleado").AsString() + ' ' + F("DtfApeEmpleado").AsString());
  EXPECT_EQ(linea[3], F("SEC_CONC").DisplayText());
  EXPECT_TRUE(deductions::NitListado(*Ventana().CdsGnEmpre()).startsWith("NIT: "));

  // The user is the session's, read by the data module itself: with its window and without.
  deductions::TDtmZaRadid& dtm = Dtm();
  // Uses the reference taken beforehand, so the data module can still be asked once the window is
  // gone.
  const auto usuario = [&dtm] {
    QVariant valor;
    EXPECT_TRUE(dtm.frxRptZaRadidGetValue(QStringLiteral("gStCodUsua"), valor));
    return valor;
  };
  // Changing the session now shows that the user is looked up at each request and not remembered
  // from loading.
  session::Sesion().gStCodUsua = QStringLiteral("MGOMEZ");
  EXPECT_EQ(usuario(), QStringLiteral("MGOMEZ"));
  delete &Ventana();
  EXPECT_EQ(usuario(), QStringLiteral("MGOMEZ"));
}

}  // namespace
