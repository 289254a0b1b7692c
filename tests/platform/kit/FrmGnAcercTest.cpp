/*
 * Fills the about box with six distinct values, opens it under scripted dialogs and reads its
 * labels from inside the callback, while the box is on screen. The same values are then compared
 * with Valores, along with the caption and the parent.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "platform/kit/FrmGnAcerc.h"
#include "platform/kit/UserDialogs.h"
#include "tests/server/Printers.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

TEST(AboutBox, ShowsTheSixValuesInOrderAndClosesWithAceptar) {
  testsupport::ScopedDialogs dialogs;
  QWidget window;
  kit::TFrmGnAcerc box(&window);
  // Values that would swap unnoticed if two labels were crossed.
  const QStringList values = {"Descuentos Adicionales de Cuotas",
                              "ZZaRadid",
                              "22/12/2025 17:58",
                              "5.2.1",
                              "<b>22/12/2025</b>",
                              "Servidor 3.0"};
  box.PGn_Acercade(values[0], values[1], values[2], values[3], values[4], values[5]);

  QStringList shown;
  dialogs->Drive([&](QDialog& d) {
    for (const char* name : {"LblTitulo", "LblPrograma", "LblFechaHost", "LblVersionHost",
                             "LblFechaServidor", "LblVersionServidor"}) {
      auto* label = d.findChild<QLabel*>(name);
      // A hidden label counts as missing, so the comparison below also proves that all six can be
      // seen.
      shown << (label && label->isVisible() ? label->text() : QString("<missing>"));
    }
    d.findChild<QPushButton*>("BtnAceptar")->click();
    // The result set by the click is passed on, so mrOk below comes from the button and not from
    // the script.
    return d.result();
  });
  EXPECT_EQ(kit::ShowModal(box), kit::mrOk);

  EXPECT_EQ(shown, values);
  EXPECT_EQ(box.Valores(), values);
  EXPECT_EQ(box.findChild<QLabel*>("LblFechaServidor")->textFormat(), Qt::PlainText)
      << "a server text must not be read as markup";
  ASSERT_EQ(dialogs->Prompts().size(), 1u);
  EXPECT_EQ(dialogs->Prompts()[0].caption, "Acerca de Zentia");
  EXPECT_EQ(box.parentWidget(), &window);
}

}  // namespace
