// What the deduction window's boxes and status bar say: the window's own title on the about
// box and on the captions of its message boxes, a refused value presented as a validation,
// and the hints of the form view's buttons in the status panel.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "platform/kit/Application.h"
#include "platform/kit/FrmGnAcerc.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZNavegador.h"
#include "platform/kit/ZNotas.h"
#include "platform/kit/ZsFecha.h"
#include "src/framework/HintPanel.h"
#include "tests/src/deductions/DeductionFixture.h"

namespace {

using deductiontest::DeductionSuite;
using testsupport::ScriptedDialogs;

constexpr const char* kTitulo = "Descuentos Adicionales de Cuotas";

class DeductionCaptions : public DeductionSuite {
 protected:
  void SetUp() override {
    DeductionSuite::SetUp();
    Cargar();
  }
  // The prompts of message boxes shown since the last Clear.
  std::vector<ScriptedDialogs::Prompt> Cajas() const {
    std::vector<ScriptedDialogs::Prompt> cajas;
    for (const auto& p : const_cast<DeductionCaptions*>(this)->Dialogos().Prompts())
      if (p.kind == ScriptedDialogs::Kind::MessageBox) cajas.push_back(p);
    return cajas;
  }
};

TEST_F(DeductionCaptions, TheWindowsTitleNamesTheApplication) {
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

TEST_F(DeductionCaptions, TheFormViewsButtonsShowTheirHintsInPD) {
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

}  // namespace
