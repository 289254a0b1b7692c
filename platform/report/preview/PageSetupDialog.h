#pragma once
// The preview's page setup: paper (Letter, A4 or a size of its own), orientation and margins
// in millimetres, started from a design page and applied to every page of the design.

#include <QDialog>

#include "platform/report/model/Report.h"

class QComboBox;
class QDoubleSpinBox;

namespace report::preview {

class PageSetupDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PageSetupDialog(const Page& page, QWidget* parent = nullptr);

  // Gives `page` the paper, orientation and margins chosen.
  void ApplyTo(Page& page) const;

  QComboBox* paper = nullptr;        // "cmbPapel"
  QComboBox* orientation = nullptr;  // "cmbOrientacion"
  QDoubleSpinBox* width = nullptr;   // portrait width and height, for a paper of its own
  QDoubleSpinBox* height = nullptr;
  QDoubleSpinBox* margins[4] = {};   // left, top, right, bottom
};

}  // namespace report::preview
