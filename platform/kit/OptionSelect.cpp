/*
 * Builds a dialog of radio buttons, runs it and returns the chosen index. Each button's id is its
 * option's index, which ties the layout, the first mark and the result together.
 */
#include "platform/kit/OptionSelect.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/kit/DialogParts.h"
#include "platform/kit/UserDialogs.h"

namespace kit {

int InputOptionSelect(QWidget* owner, const QString& caption, QString& value,
                      const QStringList& options, int itemIndex, int columns, int width) {
  if (options.isEmpty()) return -1;
  QDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("DlgInputOption"));
  dialog.setWindowTitle(caption);
  auto* layout = new QVBoxLayout(&dialog);
  auto* group = new QGroupBox(&dialog);
  group->setObjectName(QStringLiteral("GrpOpciones"));
  auto* grid = new QGridLayout(group);
  auto* buttons = new QButtonGroup(&dialog);
  // Rounds up so that all options fit: 5 options in 2 columns give (5 + 2 - 1) / 2 = 3 rows,
  // filled downwards as 3 and 2. A column count below 1 is taken as 1.
  const int perColumn = (int(options.size()) + std::max(1, columns) - 1) / std::max(1, columns);
  for (int i = 0; i < options.size(); ++i) {
    auto* radio = new QRadioButton(options[i], group);
    radio->setObjectName(QStringLiteral("RbOpcion%1").arg(i));
    buttons->addButton(radio, i);
    grid->addWidget(radio, i % perColumn, i / perColumn);
  }
  layout->addWidget(group);
  int start = itemIndex;
  // indexOf gives -1 for a text not in the list, which max turns into the first option.
  if (start < 0 || start >= options.size()) start = std::max<int>(0, int(options.indexOf(value)));
  buttons->button(start)->setChecked(true);

  AddDialogButtons(dialog, *layout,
                   {{QDialogButtonBox::Ok, "BtnAceptar", "&Aceptar"},
                    {QDialogButtonBox::Cancel, "BtnCancelar", "&Cancelar"}});
  // Done after the buttons are added, so the height includes them.
  if (width > 0) dialog.resize(width, dialog.sizeHint().height());

  if (ShowModal(dialog) != mrOk || buttons->checkedId() < 0) return -1;
  value = options[buttons->checkedId()];
  return buttons->checkedId();
}

}  // namespace kit
