// Closing the deduction window, or unloading the module, while a row is being typed: the
// question "¿Desea guardar los cambios del registro?" and what each answer does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

#include "platform/data/SClientDataSet.h"
#include "platform/kit/DBEdit.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "src/framework/UnsavedEdit.h"
#include "tests/src/deductions/DeductionFixture.h"

namespace {

using deductiontest::DeductionSuite;

// The window's close, the close the desktop asks for (Alt+F4, the title bar: through the
// native window), the module's unload.
enum class Via { Ventana, Sistema, Modulo };

struct CierreCaso {
  const char* name;
  Via via;
  int respuesta;  // IDYES, IDNO or IDCANCEL
  bool cierra;
  bool guardado;
};
void PrintTo(const CierreCaso& c, std::ostream* os) { *os << c.name; }

class Closing : public DeductionSuite {
 protected:
  void SetUp() override {
    DeductionSuite::SetUp();
    Cargar();
    Ventana().ConsultarEmpresa();
    ASSERT_GT(Qry().RecordCount(), 0);
    Qry().First();
    grupo_ = GrupoFilaActual();
    fila_ = grupo_ + " AND SEC_CONC = " + F("SEC_CONC").AsString();
    antes_ = Sql("SELECT NUM_CUOT" + fila_).toInt();
    for (nuevo_ = 97; Guardadas() > 0; ++nuevo_) {
    }
  }

  // Types the new number of installments into the form view's edit, as the user does.
  void Teclear() {
    Ventana().SpeedButton1Click();
    auto* edit = Ventana().findChild<kit::TDBEdit*>(QStringLiteral("DBEdtNroCuot"));
    ASSERT_TRUE(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::number(nuevo_));
    ASSERT_EQ(Qry().State(), data::dsEdit) << "typing starts the edit";
    Dialogos().Clear();
  }
  // Closes as `via` says; whether the window let go.
  bool CerrarPor(Via via) {
    switch (via) {
      case Via::Ventana:
        return Ventana().close();
      case Via::Sistema:
        return Ventana().windowHandle()->close();
      case Via::Modulo:
        return module::LiberarObjetosModulo();
    }
    return false;
  }
  // Rows of the group holding the typed number; 1 once the change was saved.
  int Guardadas() const {
    return Sql(QStringLiteral("SELECT COUNT(*)") + grupo_ + " AND NUM_CUOT = " +
               QString::number(nuevo_))
        .toInt();
  }
  // The row as it was stored: its number of installments.
  int Cuotas() const { return Sql("SELECT NUM_CUOT" + fila_).toInt(); }
  QStringList Preguntas() const {
    QStringList preguntas;
    for (const auto& p : const_cast<Closing*>(this)->Dialogos().Prompts())
      if (p.flags == (kit::MB_YESNOCANCEL | kit::MB_ICONQUESTION)) preguntas << p.text;
    return preguntas;
  }

  QString grupo_, fila_;
  int antes_ = 0;
  int nuevo_ = 0;
};

class ClosingAnswers : public Closing, public ::testing::WithParamInterface<CierreCaso> {};

TEST_P(ClosingAnswers, EachAnswerDoesWhatItSays) {
  const CierreCaso& c = GetParam();
  Teclear();
  Dialogos().Answer(c.respuesta);
  const bool cerro = CerrarPor(c.via);
  EXPECT_EQ(Preguntas(), QStringList{QString::fromUtf8(framework::kGuardarCambiosRegistro)});
  EXPECT_EQ(cerro, c.cierra);
  EXPECT_EQ(Guardadas(), c.guardado ? 1 : 0);
  if (!c.guardado) EXPECT_EQ(Cuotas(), antes_);
  if (c.via == Via::Modulo) EXPECT_EQ(module::VentanaRedimensionable() == nullptr, c.cierra);
  if (c.cierra) return;
  // Kept open: the row stays as typed, and the next close asks again.
  EXPECT_TRUE(Ventana().isVisible());
  EXPECT_EQ(Qry().State(), data::dsEdit);
  EXPECT_EQ(F("NUM_CUOT").AsInteger(), nuevo_);
  Dialogos().Answer(kit::IDNO);
  EXPECT_TRUE(CerrarPor(c.via));
  EXPECT_EQ(Guardadas(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosingAnswers,
    ::testing::Values(CierreCaso{"WindowYes", Via::Ventana, kit::IDYES, true, true},
                      CierreCaso{"WindowNo", Via::Ventana, kit::IDNO, true, false},
                      CierreCaso{"WindowCancel", Via::Ventana, kit::IDCANCEL, false, false},
                      CierreCaso{"DesktopYes", Via::Sistema, kit::IDYES, true, true},
                      CierreCaso{"DesktopCancel", Via::Sistema, kit::IDCANCEL, false, false},
                      CierreCaso{"UnloadYes", Via::Modulo, kit::IDYES, true, true},
                      CierreCaso{"UnloadNo", Via::Modulo, kit::IDNO, true, false},
                      CierreCaso{"UnloadCancel", Via::Modulo, kit::IDCANCEL, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Sí with a row the rules refuse: the refusal is shown, the window stays with the row.
TEST_F(Closing, YesWithARefusedRowShowsWhyAndKeepsTheWindowWithTheRow) {
  Teclear();
  F("COD_CONC").Clear();
  Dialogos().Answer(kit::IDYES);
  EXPECT_FALSE(module::LiberarObjetosModulo());
  ASSERT_EQ(Mensajes().size(), 2) << Mensajes().join(" | ").toStdString();
  EXPECT_TRUE(Mensajes()[1].contains("Campo Código Concepto requerido")) << Mensajes()[1].toStdString();
  EXPECT_TRUE(Ventana().isVisible());
  EXPECT_EQ(Qry().State(), data::dsEdit);
  EXPECT_EQ(F("NUM_CUOT").AsInteger(), nuevo_);
  EXPECT_EQ(Guardadas(), 0);
}

// A grid cell still being typed (its editor open) is what Sí saves.
TEST_F(Closing, YesSavesTheGridCellStillBeingTyped) {
  kit::TZentiaDBgrid& grid = *Ventana().DBGFrm();
  QApplication::setActiveWindow(&Ventana());
  grid.SetSelectedField(&F("NUM_CUOT"));
  grid.setFocus();
  const QString texto = QString::number(nuevo_);
  QTest::keyClick(&grid, texto[0].toLatin1());
  auto* editor = grid.findChild<QLineEdit*>();
  ASSERT_TRUE(editor && editor->isVisible()) << "the cell's editor is open";
  QTest::keyClicks(editor, texto.mid(1));
  ASSERT_EQ(editor->text(), texto);
  Dialogos().Clear();
  Dialogos().Answer(kit::IDYES);
  EXPECT_TRUE(Ventana().close());
  EXPECT_EQ(Preguntas().size(), 1);
  EXPECT_EQ(Guardadas(), 1);
}

// Nothing typed: closing asks nothing; closed once, the module's unload asks nothing again.
TEST_F(Closing, WithoutATypedChangeNothingIsAsked) {
  Dialogos().Clear();
  EXPECT_TRUE(Ventana().close());
  EXPECT_TRUE(module::LiberarObjetosModulo());
  EXPECT_TRUE(Preguntas().isEmpty());
}

}  // namespace
