// "Presentación Preliminar": the printed list of the deductions over the demo data in the
// preview, adjusted as the window's reports are (only a close box, the application's title).
#include <QAction>
#include <QDialog>
#include <QToolButton>

#include "platform/kit/Application.h"
#include "platform/report/preview/PreviewWindow.h"
#include "tests/src/deductions/DeductionFixture.h"

namespace deductiontest {
namespace {

using Kind = testsupport::ScriptedDialogs::Kind;

class PreviewList : public DeductionSuite {};

TEST_F(PreviewList, ThePreviewShowsEveryRowOfTheQueryWithTheWindowsAdjustment) {
  Cargar();
  Ventana().ConsultarEmpresa();
  const int filas = Qry().RecordCount();
  ASSERT_GT(filas, 60);
  Qry().Last();

  QString caption;
  Qt::WindowFlags flags;
  int paginas = 0;
  bool primera = false, ultima = false, total = false;
  Dialogos().Drive([&](QDialog& dialog) {
    auto& preview = dynamic_cast<report::preview::PreviewWindow&>(dialog);
    caption = preview.windowTitle();
    flags = preview.windowFlags();
    paginas = int(preview.Prepared().pages.size());
    primera = preview.Find(QStringLiteral("Nómina - Descuentos Adicionales de Cuotas"));
    ultima = preview.Find(QStringLiteral("Página: %1").arg(paginas)) && preview.CurrentPage() == paginas - 1;
    total = preview.Find(QStringLiteral("Número de Registros de Detalle:"));
    return kit::mrCancel;
  });
  Ventana().findChild<QToolButton*>(QStringLiteral("SpBPreliminar"))->click();

  EXPECT_EQ(Dialogos().Texts(Kind::Modal), QStringList(QStringLiteral("frmVistaPrevia")));
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'\n').toStdString();
  EXPECT_EQ(caption, kit::TApplication::Instance().Title());
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_GT(paginas, 1);
  EXPECT_TRUE(primera);
  EXPECT_TRUE(ultima);
  EXPECT_TRUE(total);
  EXPECT_EQ(Qry().RecNo(), filas) << "previewing never moves the grid";
}

// The list is prepared with a progress window over its rows that reaches their total; a
// cancel at a row shows no preview, and the next click previews again.
TEST_F(PreviewList, PreparingTellsItsRowsAndACancelShowsNoPreview) {
  Cargar();
  Ventana().ConsultarEmpresa();
  const int filas = Qry().RecordCount();
  QToolButton* preliminar = Ventana().findChild<QToolButton*>(QStringLiteral("SpBPreliminar"));

  Dialogos().CancelProgressAt(50);
  preliminar->click();
  ASSERT_EQ(Dialogos().Progresses().size(), 1u);
  EXPECT_EQ(Dialogos().Progresses()[0].total, filas);
  EXPECT_EQ(Dialogos().Progresses()[0].last, 50);
  EXPECT_TRUE(Dialogos().Prompts().empty()) << "no preview, no message";

  Dialogos().Drive([](QDialog&) { return kit::mrCancel; });
  preliminar->click();
  ASSERT_EQ(Dialogos().Progresses().size(), 2u);
  EXPECT_EQ(Dialogos().Progresses()[1].caption, QStringLiteral("Preparando"));
  EXPECT_EQ(Dialogos().Progresses()[1].last, filas);
  EXPECT_EQ(Dialogos().Texts(Kind::Modal), QStringList(QStringLiteral("frmVistaPrevia")));
}

}  // namespace
}  // namespace deductiontest
