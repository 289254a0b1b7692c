#pragma once
// The report designer: a modal window over a design (DesignDocument.h). The page is drawn
// as strips, one a band in the order bands print, each with its caption; the views lie on
// their band where they are placed. A view is selected with a click, moved by dragging it
// and resized by dragging its lower right corner; the toolbar adds memos, system memos,
// lines, rectangles, pictures and bands, deletes the selection and undoes and redoes. The
// property panel edits the selected view (text, font, alignment, data field, place and
// size, stretching), the selected band (height and options, its dataset) or, with nothing
// selected, the page (paper, orientation, margins). The data tree lists the report's
// datasets with their fields and its variables by category; a field or variable dropped
// on a band becomes a memo there. Every change is an undo command.
//
// DesignReport shows the window through the kit's dialogs seam and gives back the changed
// design when the user accepts it; cancelling with changes asks first and gives nothing.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/report/designer/DesignDocument.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGraphicsRectItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace report::designer {

class DesignView;

class DesignerWindow : public QDialog {
  Q_OBJECT
 public:
  explicit DesignerWindow(const Report& report, QWidget* parent = nullptr);
  ~DesignerWindow() override;

  DesignDocument& Document() { return document_; }
  // The selected view or band ("" for the page).
  QString Selected() const { return selected_; }
  void Select(const QString& name);
  // Where view or band `name` is drawn, in the coordinates of the drawing's viewport (for
  // tests that drive the mouse); empty when it is not drawn.
  QRect ViewportRect(const QString& name) const;
  QGraphicsView* Canvas() const;
  // The band strip under a scene point and the point relative to the band ("" when none).
  QString BandAt(const QPointF& scenePoint, QPointF* inBand = nullptr) const;

  // Toolbar actions, also reachable by object name ("actMemo", "actSysMemo", "actLine",
  // "actRect", "actPicture", "actDelete", "actUndo", "actRedo").
  void AddViewOfKind(ViewKind kind);
  void DeleteSelected();

  void accept() override;
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class DesignView;
  friend class ViewItem;
  void BuildPanel();
  void Rebuild();
  void ScheduleRebuild();
  // A drag ended: a rebuild put off during it runs now.
  void DragEnded();
  // Marks the selected view or band on the drawing.
  void ShowSelection();
  void LoadPanel();
  void CommitText();
  // The selected view as the panel shows it, to be changed and given back.
  void ApplyView(const std::function<void(View&)>& change, const QString& what);
  void ApplyBand(const std::function<void(Band&)>& change, const QString& what);
  void FillDataTree();
  void Drop(const QString& kind, const QString& a, const QString& b, const QPointF& scenePoint);

  DesignDocument document_;
  QString selected_;
  // The band strips as drawn: each band's area in scene units.
  std::vector<std::pair<QString, QRectF>> strips_;
  bool rebuildQueued_ = false;
  bool rebuildAfterDrag_ = false;
  std::vector<QGraphicsRectItem*> bandItems_;

  QGraphicsScene* scene_ = nullptr;
  DesignView* view_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QStackedWidget* panels_ = nullptr;
  // view panel
  QLineEdit* viewName_ = nullptr;
  QPlainTextEdit* viewText_ = nullptr;
  QFontComboBox* fontName_ = nullptr;
  QDoubleSpinBox* fontSize_ = nullptr;
  QCheckBox* fontBold_ = nullptr;
  QCheckBox* fontItalic_ = nullptr;
  QCheckBox* fontUnderline_ = nullptr;
  QPushButton* fontColor_ = nullptr;   // "btnColorFuente"
  QPushButton* fillColor_ = nullptr;   // "btnColorFondo"
  QPushButton* noFill_ = nullptr;      // "btnSinFondo"
  QComboBox* hAlign_ = nullptr;
  QComboBox* vAlign_ = nullptr;
  QCheckBox* wordWrap_ = nullptr;
  QComboBox* stretch_ = nullptr;
  QComboBox* viewDataSet_ = nullptr;
  QLineEdit* viewField_ = nullptr;
  QDoubleSpinBox* geo_[4] = {};
  // band panel
  QLabel* bandName_ = nullptr;
  QDoubleSpinBox* bandHeight_ = nullptr;
  QCheckBox* bandStretched_ = nullptr;
  QCheckBox* bandReprint_ = nullptr;
  QCheckBox* bandNewPage_ = nullptr;
  QCheckBox* bandFirstPage_ = nullptr;
  QCheckBox* bandLastPage_ = nullptr;
  QComboBox* bandDataSet_ = nullptr;
  // page panel
  QComboBox* paper_ = nullptr;
  QDoubleSpinBox* paperWidth_ = nullptr;
  QDoubleSpinBox* paperHeight_ = nullptr;
  QComboBox* orientation_ = nullptr;
  QDoubleSpinBox* margins_[4] = {};
};

std::optional<Report> DesignReport(QWidget* owner, const Report& report);

}  // namespace report::designer
