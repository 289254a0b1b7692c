// The deduction module end to end over the demo database: loaded as the host loads it, a
// company picked, the query run, a row entered through both lookup windows, posted and read
// back; then only its installments edited.

#include <gtest/gtest.h>

#include <QPushButton>

#include "platform/data/SClientDataSet.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZNavegador.h"
#include "platform/kit/ZPField.h"
#include "platform/kit/ZsCmbCodigo.h"
#include "src/auxiliary/Captura.h"
#include "tests/src/deductions/DeductionFixture.h"

namespace {

using deductiontest::DeductionSuite;

// Follows one deduction row from insert to edit in a single case, comparing what the window's data
// set holds with what direct SQL finds in NM_DESDO. Elegir builds the answers to the modal
// lookups, and each must be queued before the click that opens its dialog. The highest SEC_CONC of
// the group, read before the insert, is the base for the later checks. The fixed clock moves
// between steps, so a stamp tells which moment it was taken from.
class DeductionModule : public DeductionSuite {};

// Chooses the row of the lookup whose columns `campos` hold `valores`, and accepts it.
testsupport::ScriptedDialogs::Driver Elegir(const QStringList& campos,
                                            const QVariantList& valores) {
  // Both lists are captured by value, because the driver runs at a later click, when the arguments
  // given to Elegir are gone.
  return [campos, valores](QDialog& d) {
    // The cast is unchecked: queue this driver only for a click that opens a TCaptura.
    auto& captura = static_cast<auxiliary::TCaptura&>(d);
    EXPECT_TRUE(DeductionSuite::Ir(*captura.CdsTmp(), campos, valores))
        << campos.join(';').toStdString();
    captura.BitBtnAceptar()->click();
    return int(kit::mrOk);
  };
}

TEST_F(DeductionModule, ARowEnteredThroughBothLookupsIsWrittenNumberedAndStamped) {
  deductions::TfrmZaRadid& w = Cargar();
  kit::TZsCmbCodigo& empresas = *w.cmbEmpresa();
  empresas.SetItemIndex(empresas.IndexOfCodigo("2"));
  empresas.OnChange();
  w.ConsultarEmpresa();
  EXPECT_EQ(Qry().RecordCount(), Sql("SELECT COUNT(*) FROM NM_DESDO WHERE COD_EMPR = 2").toInt());

  // With two contracts for the employee, the lookup row is settled only by COD_EMPL and NRO_CONT
  // together.
  const double empleado = EmpleadoConDosContratos(2, "DESC");
  const QString contrato = Contrato(2, empleado, "DESC");
  const QString grupo = QStringLiteral(
                            " FROM NM_DESDO WHERE COD_EMPR = 2 AND COD_EMPL = %1 AND "
                            "NRO_CONT = '%2' AND COD_CONC = 120")
                            .arg(empleado, 0, 'f', 0)
                            .arg(contrato);
  // An empty group counts as 0. With a highest number of 3, the insert is expected at 4 and the
  // edited row at 5.
  const int maximo = Sql("SELECT COALESCE(MAX(SEC_CONC), 0)" + grupo).toInt();

  Reloj().Set(rtl::EncodeDateTime(2026, 12, 22, 11, 0, 0, 0));
  w.Navegador()->BtnClick(kit::nbInsert);
  ASSERT_EQ(Qry().State(), data::dsInsert);
  Dialogos().Drive(Elegir({"COD_EMPL", "NRO_CONT"}, {empleado, contrato}));
  w.ZPFldCodEmpl()->click();
  Dialogos().Drive(Elegir({"COD_CONC"}, {120}));
  w.ZPFldCodConc()->click();
  F("NUM_CUOT").SetAsFloat(12);
  F("FEC_PROC").SetAsDateTime(rtl::EncodeDate(2027, 1, 15));
  w.Navegador()->BtnClick(kit::nbPost);
  ASSERT_EQ(Qry().State(), data::dsBrowse) << Mensajes().join(" | ").toStdString();

  // The group's own placeholders are already filled, so the one left takes the sequence number.
  const QString fila = grupo + QStringLiteral(" AND SEC_CONC = %1");
  EXPECT_EQ(Sql("SELECT NUM_CUOT" + fila.arg(maximo + 1)).toDouble(), 12.0);
  EXPECT_EQ(Sql("SELECT ACT_USUA" + fila.arg(maximo + 1)).toString().trimmed(), "JPEREZ");
  EXPECT_EQ(Sql("SELECT ACT_ESTA" + fila.arg(maximo + 1)).toString(), "A");
  EXPECT_EQ(Sql("SELECT ACT_HORA" + fila.arg(maximo + 1)).toDateTime(),
            QDateTime(QDate(2026, 12, 22), QTime(11, 0)));
  EXPECT_EQ(F("DtfNmbConcepto").AsString(),
            Sql("SELECT NOM_CONC FROM NM_CONCE WHERE COD_EMPR = 2 AND COD_CONC = 120")
                .toString()
                .trimmed());

  // Editing only the installments renumbers the row after its group and stamps the start.
  Reloj().Set(rtl::EncodeDateTime(2026, 12, 22, 11, 30, 0, 0));
  Qry().Edit();
  // Moved after Edit and before the post, so the two moments differ: ACT_HORA must read 11:30, not
  // 12:00.
  Reloj().Set(rtl::EncodeDateTime(2026, 12, 22, 12, 0, 0, 0));
  F("NUM_CUOT").SetAsFloat(10);
  w.Navegador()->BtnClick(kit::nbPost);
  EXPECT_EQ(F("SEC_CONC").AsInteger(), maximo + 2);
  EXPECT_EQ(Sql("SELECT NUM_CUOT" + fila.arg(maximo + 2)).toDouble(), 10.0);
  EXPECT_EQ(Sql("SELECT ACT_ESTA" + fila.arg(maximo + 2)).toString(), "M");
  EXPECT_EQ(Sql("SELECT ACT_HORA" + fila.arg(maximo + 2)).toDateTime(),
            QDateTime(QDate(2026, 12, 22), QTime(11, 30)));
  EXPECT_EQ(Sql("SELECT COUNT(*)" + fila.arg(maximo + 1)).toInt(), 0);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(" | ").toStdString();
  // Removes the row under its last number, leaving the group without the case's addition.
  Sql("DELETE" + fila.arg(maximo + 2));
}

}  // namespace
