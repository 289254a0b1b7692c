// How the deduction window reads: the window's own title on the about box and on the captions
// of its message boxes, a refused value presented as a validation, the hints of the form
// view's buttons in the status panel, boxes wide enough for what they show, the grid sorted
// from its titles, and the record count and notes glyph following the rows.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

#include "platform/kit/Application.h"
#include "platform/kit/FrmGnAcerc.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZNavegador.h"
#include "platform/kit/ZNotas.h"
#include "platform/kit/ZSDBQbe.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "platform/kit/ZsCmbCodigo.h"
#include "platform/kit/ZsFecha.h"
#include "platform/rtl/FormatDateTime.h"
#include "src/framework/HintPanel.h"
#include "tests/src/deductions/DeductionFixture.h"

namespace {

using deductiontest::DeductionSuite;
using testsupport::ScriptedDialogs;

constexpr const char* kTitulo = "Descuentos Adicionales de Cuotas";

class DeductionReading : public DeductionSuite {
 protected:
  void SetUp() override {
    DeductionSuite::SetUp();
    Cargar();
  }
  // The prompts of message boxes shown since the last Clear.
  std::vector<ScriptedDialogs::Prompt> Cajas() const {
    std::vector<ScriptedDialogs::Prompt> cajas;
    for (const auto& p : const_cast<DeductionReading*>(this)->Dialogos().Prompts())
      if (p.kind == ScriptedDialogs::Kind::MessageBox) cajas.push_back(p);
    return cajas;
  }
};

TEST_F(DeductionReading, TheWindowsTitleNamesTheApplication) {
  EXPECT_EQ(kit::TApplication::Instance().Title(), kTitulo);
  QStringList acerca;
  Dialogos().Drive([&](QDialog& d) {
    acerca = static_cast<kit::TFrmGnAcerc&>(d).Valores();
    return int(kit::mrOk);
  });
  QTest::mouseClick(Ventana().findChild<QLabel*>("ImgZentia"), Qt::LeftButton);
  ASSERT_FALSE(acerca.isEmpty());
  EXPECT_EQ(acerca[0], kTitulo);

  // The delete question and an error of the error library.
  Ventana().ConsultarEmpresa();
  Dialogos().Clear();
  Dialogos().Answer(kit::IDCANCEL);
  Ventana().Navegador()->Button(kit::nbDelete)->click();
  Qry().Append();
  Ventana().Navegador()->Button(kit::nbPost)->click();
  Qry().Cancel();
  const auto cajas = Cajas();
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_EQ(cajas[0].text, "Eliminar Registro ?");
  for (const auto& caja : cajas) EXPECT_EQ(caja.caption, kTitulo) << caja.text.toStdString();
  // A refused post is a validation for the user to mend, not a failure of the database.
  EXPECT_EQ(cajas[1].text, "Validación de datos\n\nCampo Identificación requerido");
}

TEST_F(DeductionReading, TheFormViewsButtonsShowTheirHintsInPD) {
  auto* pd = Ventana().findChild<QLabel*>("PD");
  const std::pair<QWidget*, const char*> botones[] = {{Ventana().ZsFecha1(), "Fecha"},
                                                      {Ventana().ZNtsCodEmpl(), "Notas Zentia"}};
  for (const auto& [boton, hint] : botones) {
    QEvent entrar(QEvent::Enter);
    QApplication::sendEvent(boton, &entrar);
    EXPECT_EQ(pd->text(), QString::fromUtf8(hint));
    QEvent salir(QEvent::Leave);
    QApplication::sendEvent(boton, &salir);
    EXPECT_EQ(pd->text(), QString::fromLatin1(framework::kTextoReposoPD));
  }
}

TEST_F(DeductionReading, BoxesAreWideEnoughForWhatTheyShow) {
  Ventana().ConsultarEmpresa();
  Qry().Append();
  const rtl::TDateTime momento = rtl::EncodeDateTime(2026, 12, 25, 23, 59, 59, 0);
  F("ACT_HORA").SetAsDateTime(momento);
  auto* hora = Ventana().findChild<QLineEdit*>("DBEActHora");
  EXPECT_EQ(hora->text(), rtl::DateTimeToStr(momento));
  EXPECT_EQ(hora->text(), "25/12/2026 23:59:59");
  // The frame and the text margins take a few pixels on each side.
  EXPECT_GE(hora->width(), hora->fontMetrics().horizontalAdvance(hora->text()) + 8);
  Qry().Cancel();

  // The company's whole name is its selector's tool tip, and the window fits the menu's
  // smallest frame.
  kit::TZsCmbCodigo* empresa = Ventana().cmbEmpresa();
  EXPECT_EQ(empresa->toolTip(), empresa->currentText());
  EXPECT_FALSE(empresa->toolTip().isEmpty());
  EXPECT_LE(Ventana().minimumSizeHint().width(), 800);

  // The notes window names the record by its fields' labels.
  QString registro;
  Dialogos().Drive([&](QDialog& d) {
    registro = d.findChild<QLabel*>("LblRegistro")->text();
    return int(kit::mrCancel);
  });
  Ventana().NotasZentia()->click();
  EXPECT_TRUE(registro.startsWith("Registro: Código Empresa: 1, Identificación: " +
                                  F("COD_EMPL").DisplayText()))
      << registro.toStdString();
}

TEST_F(DeductionReading, AClickOnAColumnsTitleSortsTheRowsRead) {
  Ventana().ConsultarEmpresa();
  const QString sentencia = Qry().CommandText();
  const int filas = Qry().RecordCount();
  kit::TZentiaDBgrid* grilla = Ventana().DBGFrm();
  QHeaderView* titulos = grilla->horizontalHeader();
  const int concepto = 5;  // COD_CONC
  const auto clic = [&] {
    QTest::mouseClick(
        titulos->viewport(), Qt::LeftButton, {},
        QPoint(titulos->sectionViewportPosition(concepto) + 4, titulos->height() / 2));
  };
  for (const bool descendente : {false, true}) {
    SCOPED_TRACE(descendente);
    clic();
    EXPECT_EQ(grilla->ColumnaOrden(), concepto);
    EXPECT_EQ(grilla->OrdenDescendente(), descendente);
    EXPECT_TRUE(titulos->isSortIndicatorShown());
    EXPECT_EQ(titulos->sortIndicatorSection(), concepto);
    EXPECT_EQ(titulos->sortIndicatorOrder(),
              descendente ? Qt::DescendingOrder : Qt::AscendingOrder);
    int anterior = descendente ? 1 << 30 : -1;
    for (Qry().First(); !Qry().Eof(); Qry().Next()) {
      const int valor = F("COD_CONC").AsInteger();
      EXPECT_TRUE(descendente ? valor <= anterior : valor >= anterior) << valor;
      anterior = valor;
    }
  }
  EXPECT_EQ(Qry().CommandText(), sentencia) << "no query runs again";
  EXPECT_EQ(Qry().RecordCount(), filas);
  Ventana().ConsultarEmpresa();
  EXPECT_FALSE(titulos->isSortIndicatorShown()) << "a new query reads in its own order";
}

TEST_F(DeductionReading, ASortRefusedByTheRowBeingTypedKeepsTheMarkerOfTheOrderThatHolds) {
  Ventana().ConsultarEmpresa();
  kit::TZentiaDBgrid* grilla = Ventana().DBGFrm();
  QHeaderView* titulos = grilla->horizontalHeader();
  const auto clic = [&](int columna) {
    QTest::mouseClick(
        titulos->viewport(), Qt::LeftButton, {},
        QPoint(titulos->sectionViewportPosition(columna) + 4, titulos->height() / 2));
  };
  const int concepto = 5, otra = 4;
  clic(concepto);
  ASSERT_EQ(grilla->ColumnaOrden(), concepto);
  // A row without its employee: the sort posts it first, and the post is refused.
  Qry().Append();
  F("NUM_CUOT").SetAsInteger(5);
  Dialogos().Clear();
  clic(otra);
  EXPECT_EQ(Qry().State(), data::dsInsert);
  ASSERT_EQ(Cajas().size(), 1u);
  EXPECT_TRUE(Cajas()[0].text.contains("Campo Identificación requerido"));
  EXPECT_EQ(grilla->ColumnaOrden(), concepto);
  EXPECT_TRUE(titulos->isSortIndicatorShown());
  EXPECT_EQ(titulos->sortIndicatorSection(), concepto);
  EXPECT_EQ(titulos->sortIndicatorOrder(), Qt::AscendingOrder);
  Qry().Cancel();
}

TEST_F(DeductionReading, TheRecordCountAndTheNotesGlyphFollowADelete) {
  // Two rows of an employee without deductions, the second with a note.
  const QString empleado =
      Sql("SELECT MIN(C.COD_EMPL) FROM NM_CONTR C WHERE C.COD_EMPR = 1 AND NOT EXISTS (SELECT 1 "
          "FROM NM_DESDO D WHERE D.COD_EMPR = 1 AND D.COD_EMPL = C.COD_EMPL)")
          .toString();
  const QString contrato = Contrato(1, empleado.toDouble(), "ASC");
  for (const char* concepto : {"101", "117"})
    Sql(QStringLiteral("INSERT INTO NM_DESDO (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, "
                       "NRO_CONT, COD_CONC, SEC_CONC, NUM_CUOT) VALUES ('JPEREZ', '2026-12-25 "
                       "10:00:00', 'A', 1, %1, '%2', %3, 1, 78)")
            .arg(QString::number(empleado.toDouble(), 'f', 0), contrato, QLatin1String(concepto)));
  const auto limpiar = qScopeGuard([] { Sql("DELETE FROM NM_DESDO WHERE NUM_CUOT = 78"); });
  Ventana().DBQbe1()->Kquery(" AND NUM_CUOT = 78");
  ASSERT_EQ(Qry().RecordCount(), 2);
  Ventana().DBGFrm()->OrdenarPorColumna(5);  // 101 first
  auto* registros = Ventana().findChild<QLabel*>("Panel4");
  EXPECT_EQ(registros->text(), "2");
  kit::TZNotas& notas = *Ventana().NotasZentia();
  Qry().Last();
  const int nota = notas.GuardarNota(0, "Descuento pactado por escrito");
  const auto sinNota = qScopeGuard([&] {
    Qry().Locate("COD_CONC", 117);
    notas.EliminarNota(nota);
  });
  Qry().First();
  notas.ActualizarGlyph();
  ASSERT_EQ(notas.Glyph(), "NOTAS");

  Dialogos().Answer(kit::IDOK);
  Ventana().Navegador()->Button(kit::nbDelete)->click();
  ASSERT_EQ(Qry().RecordCount(), 1) << Mensajes().join(" | ").toStdString();
  EXPECT_EQ(F("COD_CONC").AsInteger(), 117);
  EXPECT_EQ(registros->text(), "1");
  QTRY_COMPARE_WITH_TIMEOUT(notas.Glyph(), QStringLiteral("NOTASB"), 2000);
}

}  // namespace
