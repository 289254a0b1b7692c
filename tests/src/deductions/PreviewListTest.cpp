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

}  // namespace
}  // namespace deductiontest
