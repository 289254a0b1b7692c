/*
 * Fills a form from one page's paper, orientation and margins, and writes the edited values back
 * to a page the caller passes. The constructor copies the page's values into widgets and keeps no
 * reference to it, so ApplyTo can serve several pages in turn. Both sides rely on the width and
 * height boxes holding portrait sides and on one fixed order of margins.
 */
#include "platform/report/preview/PageSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>

namespace report::preview {

namespace {

// The range must be set before the value: a spin box starts with a maximum of 99.99 and would
// clamp a height of 279.4. The value is also rounded to one decimal, so 12.34 reads back as 12.3.
QDoubleSpinBox* Millimetres(QWidget* parent, double min, double max, double value) {
  auto* spin = new QDoubleSpinBox(parent);
  spin->setRange(min, max);
  spin->setDecimals(1);
  spin->setSuffix(QStringLiteral(" mm"));
  spin->setValue(value);
  return spin;
}

}  // namespace

PageSetupDialog::PageSetupDialog(const Page& page, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmConfigurarPagina"));
  setWindowTitle(tr("Configurar página"));
  auto* form = new QFormLayout(this);
  paper = new QComboBox(this);
  paper->setObjectName(QStringLiteral("cmbPapel"));
  paper->addItem(tr("Carta"), kPaperLetter);
  paper->addItem(tr("A4"), kPaperA4);
  paper->addItem(tr("Personalizado"), kPaperCustom);
  // findData gives -1 for a size not in the list; index 2, the custom entry, then stands in.
  const int known = paper->findData(page.paperSize);
  paper->setCurrentIndex(known >= 0 ? known : 2);
  form->addRow(tr("Papel"), paper);
  const bool landscape = page.orientation == Orientation::Landscape;
  // A landscape page of 297 by 210 is shown here as 210 by 297.
  width = Millimetres(this, 10, 5000, landscape ? page.paperHeight : page.paperWidth);
  height = Millimetres(this, 10, 5000, landscape ? page.paperWidth : page.paperHeight);
  form->addRow(tr("Ancho"), width);
  form->addRow(tr("Alto"), height);
  const auto custom = [this] {
    width->setEnabled(paper->currentData().toInt() == kPaperCustom);
    height->setEnabled(paper->currentData().toInt() == kPaperCustom);
  };
  connect(paper, &QComboBox::currentIndexChanged, this, custom);
  // Run once by hand, because the index was set before the connection and no signal reports it.
  custom();
  orientation = new QComboBox(this);
  orientation->setObjectName(QStringLiteral("cmbOrientacion"));
  orientation->addItems({tr("Vertical"), tr("Horizontal")});
  orientation->setCurrentIndex(landscape ? 1 : 0);
  form->addRow(tr("Orientación"), orientation);
  const double m[] = {page.leftMargin, page.topMargin, page.rightMargin, page.bottomMargin};
  const QString names[] = {tr("Margen izquierdo"), tr("Margen superior"), tr("Margen derecho"), tr("Margen inferior")};
  for (int i = 0; i < 4; ++i) {
    margins[i] = Millimetres(this, 0, 500, m[i]);
    form->addRow(names[i], margins[i]);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("&Aceptar"));
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("&Cancelar"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

void PageSetupDialog::ApplyTo(Page& page) const {
  const int size = paper->currentData().toInt();
  // Paper is set while the page is portrait, matching the boxes; the chosen orientation comes
  // last.
  page.SetOrientation(Orientation::Portrait);
  if (size == kPaperCustom) {
    page.paperSize = kPaperCustom;
    page.paperWidth = width->value();
    page.paperHeight = height->value();
  } else {
    page.SetPaper(size);
  }
  page.SetOrientation(orientation->currentIndex() == 1 ? Orientation::Landscape : Orientation::Portrait);
  page.leftMargin = margins[0]->value();
  page.topMargin = margins[1]->value();
  page.rightMargin = margins[2]->value();
  page.bottomMargin = margins[3]->value();
}

}  // namespace report::preview
