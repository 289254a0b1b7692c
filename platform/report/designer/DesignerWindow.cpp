/*
 * Draws a report design as an editable canvas with a data tree and a property panel, and hands the
 * edited copy back when the user accepts. Drags, drops, keys and panel edits go to DesignDocument,
 * whose Changed signal queues one Rebuild and LoadPanel for when control returns to the event
 * loop. The selection is a name in selected_, shared by scene and panel, so it outlives the scene
 * items, which each rebuild replaces. Text typed in the panel is pending until CommitText stores
 * it, which has to happen before selected_ changes or the design is read out.
 */
#include "platform/report/designer/DesignerWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/kit/UserDialogs.h"
#include "platform/report/layout/TextLayout.h"
#include "platform/report/preview/PreviewWindow.h"
#include "platform/rtl/Exceptions.h"

namespace report::designer {

namespace {

// Ties the payload DataTree makes to the checks in DesignView; both sides have to use the same
// string.
constexpr auto kFieldMime = "application/x-zentia-report-data";
// Height of the title strip above each band. Rebuild reserves it and BandAt counts it as part of
// the band below it.
constexpr double kCaptionHeight = 16;
// Side of the selection handle, and also how far from the bottom right corner a press still starts
// a resize.
constexpr double kHandle = 6;

QString BandCaption(const Band& band) {
  const char* kind = "";
  switch (band.kind) {
    case BandKind::ReportTitle: kind = "Título del reporte"; break;
    case BandKind::PageHeader: kind = "Encabezado de página"; break;
    case BandKind::Header: kind = "Encabezado"; break;
    case BandKind::MasterData: kind = "Datos maestros"; break;
    case BandKind::Footer: kind = "Pie"; break;
    case BandKind::ReportSummary: kind = "Resumen del reporte"; break;
    case BandKind::PageFooter: kind = "Pie de página"; break;
  }
  QString caption = QStringLiteral("%1: %2").arg(band.name, QString::fromUtf8(kind));
  if (band.kind == BandKind::MasterData && !band.dataSetName.isEmpty())
    caption += QStringLiteral(" (%1)").arg(band.dataSetName);
  return caption;
}

TextStyle StyleOf(const View& view) {
  TextStyle style;
  style.font = view.font;
  style.hAlign = view.hAlign;
  style.vAlign = view.vAlign;
  style.wordWrap = view.wordWrap;
  style.html = view.htmlTags;
  return style;
}

// The data tree: datasets with their fields, variables by category; its items drag as
// kFieldMime "field\n<dataset>\n<field>" or "variable\n<name>\n".
class DataTree : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
    // Only fields and variables carry a payload in UserRole. For headings and datasets the null
    // result keeps a drag from starting, and of several items just the first counts.
    if (items.isEmpty() || items.first()->data(0, Qt::UserRole).toString().isEmpty()) return nullptr;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kFieldMime), items.first()->data(0, Qt::UserRole).toString().toUtf8());
    return mime;
  }
};

}  // namespace

// A view on the drawing: paints itself as it prints (text through the engine's text layout)
// and turns a drag into one move or resize of the design.
class ViewItem : public QGraphicsRectItem {
 public:
  // The item stays at position 0,0 and its rect is in scene coordinates, so rect() can be compared
  // with scenePos directly, and origin_ is subtracted only when the geometry goes back to the
  // design. The view is copied because the design's pages can be replaced while the item is still
  // on the scene.
  ViewItem(DesignerWindow& window, const View& view, const QPointF& bandOrigin)
      : window_(window), view_(view), origin_(bandOrigin) {
    setRect(QRectF(bandOrigin + view.geometry.topLeft(), view.geometry.size()));
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
    // Above the band strips, which stay at 0, so a view that reaches past its band is not hidden
    // by the next band's background.
    setZValue(1);
  }
  const QString& Name() const { return view_.name; }

 protected:
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    const QRectF r = rect();
    painter->save();
    if (view_.kind == ViewKind::Line) {
      painter->setPen(QPen(view_.frame.color, view_.frame.width));
      painter->drawLine(r.topLeft(), r.bottomRight());
    } else {
      if (view_.fill.isValid()) painter->fillRect(r, view_.fill);
      if (view_.kind == ViewKind::Picture) {
        if (!view_.picture.isNull()) {
          QSizeF size = view_.picture.size();
          // With keepAspect a 200 by 100 picture in a 50 by 50 view is drawn 50 by 25, from the
          // top left corner.
          size.scale(r.size(), view_.keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
          painter->drawImage(QRectF(r.topLeft(), size), view_.picture);
        } else {
          painter->drawText(r, Qt::AlignCenter, view_.dataField.isEmpty() ? QStringLiteral("Imagen") : view_.dataField);
        }
      } else if (view_.kind != ViewKind::Rectangle) {
        // An empty text falls back to the bound field, in the form AddFieldMemo writes; with no
        // field either, nothing is drawn.
        const QString text = !view_.text.isEmpty() ? view_.text
                             : view_.dataField.isEmpty() ? QString()
                                 : QStringLiteral("[%1.\"%2\"]").arg(view_.dataSetName, view_.dataField);
        TextBlock(text, StyleOf(view_), r.width()).Draw(*painter, r);
      }
      // A rectangle is outlined on all four sides whatever its frame says; the other kinds draw
      // only the sides set in the mask.
      const unsigned sides = view_.kind == ViewKind::Rectangle ? kFrameAll : view_.frame.sides;
      painter->setPen(QPen(view_.frame.color, view_.frame.width));
      if (sides & FrameTop) painter->drawLine(r.topLeft(), r.topRight());
      if (sides & FrameBottom) painter->drawLine(r.bottomLeft(), r.bottomRight());
      if (sides & FrameLeft) painter->drawLine(r.topLeft(), r.bottomLeft());
      if (sides & FrameRight) painter->drawLine(r.topRight(), r.bottomRight());
    }
    // The outline every view shows while designing, and the selection with its handle.
    painter->setPen(QPen(isSelected() ? QColor(0, 90, 200) : QColor(170, 170, 170), 0,
                         isSelected() ? Qt::SolidLine : Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);
    if (isSelected())
      painter->fillRect(QRectF(r.bottomRight() - QPointF(kHandle, kHandle), QSizeF(kHandle, kHandle)),
                        QColor(0, 90, 200));
    painter->restore();
  }

  // Starts a drag: notes the press point and the rect, and picks a resize when the press lies
  // within kHandle of the bottom right corner on both axes. With the corner at (100, 50), a press
  // at (95, 46) resizes and one at (90, 50) moves.
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return event->ignore();
    // Select may commit typed text and so change the design. The rebuild that follows is queued,
    // which is why this item is still alive for the lines below.
    window_.Select(view_.name);
    start_ = event->scenePos();
    startRect_ = rect();
    const QPointF corner = startRect_.bottomRight();
    resizing_ = std::abs(start_.x() - corner.x()) <= kHandle && std::abs(start_.y() - corner.y()) <= kHandle;
    // Accepting makes this item the scene's mouse grabber, which the queued rebuild tests for to
    // leave a dragged item alone.
    event->accept();
  }
  // Only the item on screen follows the mouse. The design is untouched until the release, so a
  // whole drag is one undo step.
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override {
    const QPointF d = event->scenePos() - start_;
    prepareGeometryChange();
    // normalized() keeps the size positive when the corner is dragged past the opposite one: a
    // width of 10 dragged by -15 gives a rect 5 wide that starts 5 further left.
    setRect(resizing_ ? QRectF(startRect_.topLeft(), startRect_.size() + QSizeF(d.x(), d.y())).normalized()
                      : startRect_.translated(d));
  }
  void mouseReleaseEvent(QGraphicsSceneMouseEvent*) override {
    // The design may have changed under the drag (a text committed by the click).
    const auto done = qScopeGuard([this] { window_.DragEnded(); });
    if (rect() == startRect_) return;
    QSizeF size = rect().size();
    if (view_.kind == ViewKind::Line && !resizing_) size = view_.geometry.size();
    // Dropped over another band's strip, the view moves onto that band.
    QPointF inBand;
    // The band is found from the view's top left corner, not from the pointer. A resize never
    // changes the band, and a corner outside every strip leaves the view in its band, with an
    // offset from that band's origin.
    const QString band = resizing_ ? QString() : window_.BandAt(rect().topLeft(), &inBand);
    if (!band.isEmpty())
      window_.document_.MoveToBand(view_.name, band, QRectF(inBand, size));
    else
      window_.document_.SetGeometry(view_.name, QRectF(rect().topLeft() - origin_, size));
  }

 private:
  DesignerWindow& window_;
  View view_;
  QPointF origin_;
  QPointF start_;
  QRectF startRect_;
  bool resizing_ = false;
};

// The drawing: accepts fields and variables dropped from the data tree.
class DesignView : public QGraphicsView {
 public:
  DesignView(QGraphicsScene* scene, DesignerWindow& window) : QGraphicsView(scene), window_(window) {
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundBrush(QColor(128, 128, 128));
  }

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override { Accept(e); }
  void dragMoveEvent(QDragMoveEvent* e) override { Accept(e); }
  void dropEvent(QDropEvent* e) override {
    // A variable's payload ends in a newline, so it too splits into three parts, the last one
    // empty. Data without this format gives a single empty part and is ignored.
    const QStringList parts = QString::fromUtf8(e->mimeData()->data(QString::fromLatin1(kFieldMime))).split(u'\n');
    if (parts.size() < 3) return e->ignore();
    window_.Drop(parts[0], parts[1], parts[2], mapToScene(e->position().toPoint()));
    e->acceptProposedAction();
  }
  // The arrow keys move the selected view by one unit (a millimetre with Ctrl); with Shift
  // they change its size.
  void keyPressEvent(QKeyEvent* e) override {
    // Null while a band or the page is selected; arrow keys are then ignored, and other keys go to
    // the base class in either case.
    const View* v = window_.document_.FindView(window_.Selected());
    QPointF d;
    switch (e->key()) {
      case Qt::Key_Left: d = {-1, 0}; break;
      case Qt::Key_Right: d = {1, 0}; break;
      case Qt::Key_Up: d = {0, -1}; break;
      case Qt::Key_Down: d = {0, 1}; break;
      default: return QGraphicsView::keyPressEvent(e);
    }
    if (!v) return e->ignore();
    if (e->modifiers() & Qt::ControlModifier) d *= kUnitsPerMm;
    QRectF g = v->geometry;
    if (e->modifiers() & Qt::ShiftModifier)
      g.setSize(g.size() + QSizeF(d.x(), d.y()));
    else
      g.translate(d);
    // Each key press is an undo step of its own, and the lower limit on the size is left to
    // SetGeometry. v points into the design, so it must not be used after this call.
    window_.document_.SetGeometry(v->name, g);
    e->accept();
  }
  void mousePressEvent(QMouseEvent* e) override {
    // The base class goes first so that a ViewItem can take the press. Rebuilds are queued, so the
    // items are still there when itemAt asks for them afterwards.
    QGraphicsView::mousePressEvent(e);
    if (e->isAccepted() && itemAt(e->position().toPoint()) &&
        dynamic_cast<ViewItem*>(itemAt(e->position().toPoint())))
      return;
    // A click outside every view selects the band under it, or the page.
    window_.Select(window_.BandAt(mapToScene(e->position().toPoint())));
  }

 private:
  void Accept(QDragMoveEvent* e) {
    if (e->mimeData()->hasFormat(QString::fromLatin1(kFieldMime)))
      e->acceptProposedAction();
    else
      e->ignore();
  }
  DesignerWindow& window_;
};

// ---------------------------------------------------------------------------- window

DesignerWindow::DesignerWindow(const Report& report, QWidget* parent)
    : QDialog(parent), document_(report) {
  setObjectName(QStringLiteral("frmDisenoReporte"));
  setWindowTitle(tr("Diseño del reporte - %1").arg(report.name));
  resize(1100, 720);

  auto* toolbar = new QToolBar(this);
  const auto addAction = [&](const QString& name, const QString& text, std::function<void()> run) {
    QAction* a = toolbar->addAction(text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, std::move(run));
    return a;
  };
  addAction(QStringLiteral("actMemo"), tr("Texto"), [this] { AddViewOfKind(ViewKind::Memo); });
  addAction(QStringLiteral("actSysMemo"), tr("Texto del sistema"), [this] { AddViewOfKind(ViewKind::SystemMemo); });
  addAction(QStringLiteral("actLine"), tr("Línea"), [this] { AddViewOfKind(ViewKind::Line); });
  addAction(QStringLiteral("actRect"), tr("Rectángulo"), [this] { AddViewOfKind(ViewKind::Rectangle); });
  addAction(QStringLiteral("actPicture"), tr("Imagen"), [this] { AddViewOfKind(ViewKind::Picture); });
  auto* bandMenu = new QMenu(this);
  const std::pair<BandKind, QString> kinds[] = {
      {BandKind::ReportTitle, tr("Título del reporte")}, {BandKind::PageHeader, tr("Encabezado de página")},
      {BandKind::Header, tr("Encabezado")},              {BandKind::MasterData, tr("Datos maestros")},
      {BandKind::Footer, tr("Pie")},                     {BandKind::ReportSummary, tr("Resumen del reporte")},
      {BandKind::PageFooter, tr("Pie de página")}};
  for (const auto& [kind, text] : kinds) {
    const BandKind k = kind;
    connect(bandMenu->addAction(text), &QAction::triggered, this, [this, k] { Select(document_.AddBand(k)); });
  }
  auto* bandButton = new QToolButton(toolbar);
  bandButton->setText(tr("Banda"));
  bandButton->setMenu(bandMenu);
  bandButton->setPopupMode(QToolButton::InstantPopup);
  toolbar->addWidget(bandButton);
  toolbar->addSeparator();
  addAction(QStringLiteral("actPreview"), tr("Vista previa"), [this] {
    // Typed text enters the design first, so the preview shows it. An rtl::Exception is reported
    // in a box and the designer stays open.
    CommitText();
    try {
      preview::ShowPreview(this, document_.Design());
    } catch (const rtl::Exception& e) {
      kit::MessageBox(this, e.Message(), windowTitle(), kit::MB_OK | kit::MB_ICONERROR);
    }
  });
  QAction* remove = addAction(QStringLiteral("actDelete"), tr("Eliminar"), [this] { DeleteSelected(); });
  toolbar->addSeparator();
  // Text being typed in the panel becomes a change before undo looks at the stack.
  QUndoStack& stack = document_.UndoStack();
  QAction* undo = addAction(QStringLiteral("actUndo"), tr("Deshacer"), [this] {
    CommitText();
    document_.UndoStack().undo();
  });
  undo->setShortcut(QKeySequence::Undo);
  // canUndoChanged is emitted only when the state flips, so the action has to start disabled to
  // match the empty stack; the same goes for redo.
  undo->setEnabled(false);
  connect(&stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
  QAction* redo = addAction(QStringLiteral("actRedo"), tr("Rehacer"), [this] { document_.UndoStack().redo(); });
  redo->setShortcut(QKeySequence::Redo);
  redo->setEnabled(false);
  connect(&stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);

  scene_ = new QGraphicsScene(this);
  view_ = new DesignView(scene_, *this);
  // The Delete key removes the selection while the drawing has the focus (not while a text
  // is being edited in the panel).
  remove->setShortcut(QKeySequence::Delete);
  remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  view_->addAction(remove);
  tree_ = new DataTree(this);
  tree_->setHeaderLabel(tr("Datos"));
  tree_->setDragEnabled(true);
  tree_->setDragDropMode(QAbstractItemView::DragOnly);
  FillDataTree();

  panels_ = new QStackedWidget(this);
  BuildPanel();

  auto* splitter = new QSplitter(this);
  splitter->addWidget(tree_);
  splitter->addWidget(view_);
  splitter->addWidget(panels_);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({200, 650, 280});

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("&Aceptar"));
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("&Cancelar"));
  connect(buttons, &QDialogButtonBox::accepted, this, &DesignerWindow::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &DesignerWindow::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(toolbar);
  layout->addWidget(splitter, 1);
  layout->addWidget(buttons);

  connect(&document_, &DesignDocument::Changed, this, &DesignerWindow::ScheduleRebuild);
  // Told after the edit that caused it has finished; the panel shows the page as it stays.
  connect(&document_, &DesignDocument::Refused, this, [this](const QString& message) {
    // A refused change emits no Changed, so without this LoadPanel the boxes would keep the
    // rejected values.
    QTimer::singleShot(0, this, [this, message] {
      kit::MessageBox(this, message, windowTitle(), kit::MB_OK | kit::MB_ICONWARNING);
      LoadPanel();
    });
  });
  // The document has emitted nothing yet, so the first drawing and panel are made by direct calls;
  // with selected_ empty, the page panel shows.
  Rebuild();
  LoadPanel();
}

DesignerWindow::~DesignerWindow() {
  // Hiding the closing window takes the focus from its editors, which would report edits to
  // a window half gone.
  for (QWidget* w : findChildren<QWidget*>()) w->blockSignals(true);
}

QGraphicsView* DesignerWindow::Canvas() const { return view_; }

// Runs once, from the constructor. It lists the report's own dataset names plus the bound ones,
// compared without case so that a bound QRY is not added beside a listed Qry. A name without a row
// cursor shows no fields.
void DesignerWindow::FillDataTree() {
  const Report& r = document_.Design();
  QStringList names = r.dataSetNames;
  for (const QString& bound : r.BoundDataSets())
    if (!names.contains(bound, Qt::CaseInsensitive)) names << bound;
  auto* data = new QTreeWidgetItem(tree_, {tr("Datos")});
  for (const QString& name : names) {
    auto* ds = new QTreeWidgetItem(data, {name});
    if (RowCursor* rows = r.DataSet(name))
      for (const QString& field : rows->FieldNames()) {
        auto* f = new QTreeWidgetItem(ds, {field});
        f->setData(0, Qt::UserRole, QStringLiteral("field\n%1\n%2").arg(name, field));
      }
  }
  auto* variables = new QTreeWidgetItem(tree_, {tr("Variables")});
  for (const VariableCategory& category : r.variables) {
    auto* c = new QTreeWidgetItem(variables, {category.name.trimmed()});
    for (const Variable& v : category.variables) {
      auto* item = new QTreeWidgetItem(c, {v.name});
      item->setData(0, Qt::UserRole, QStringLiteral("variable\n%1\n").arg(v.name));
    }
  }
  tree_->expandAll();
}

// Adds a memo at the drop point, made relative to the band under it. A drop in a gap or below the
// last band does nothing, and a failed add leaves the selection as it was.
void DesignerWindow::Drop(const QString& kind, const QString& a, const QString& b,
                          const QPointF& scenePoint) {
  QPointF at;
  const QString band = BandAt(scenePoint, &at);
  if (band.isEmpty()) return;
  const QString added = kind == u"field" ? document_.AddFieldMemo(band, a, b, at)
                                         : document_.AddVariableMemo(band, a, at);
  if (!added.isEmpty()) Select(added);
}

// Finds the band by height alone; x is not tested, so a point beside the page still hits. A first
// band 40 high has its caption at 0 to 16 and its area at 16 to 56: y = 5 gives that band with a
// relative y of 0, while y = 57 falls in the gap and gives an empty name.
QString DesignerWindow::BandAt(const QPointF& p, QPointF* inBand) const {
  for (const auto& [name, area] : strips_)
    if (p.y() >= area.top() - kCaptionHeight && p.y() < area.bottom()) {
      if (inBand) *inBand = QPointF(std::max(0.0, p.x() - area.left()), std::max(0.0, p.y() - area.top()));
      return name;
    }
  return {};
}

void DesignerWindow::ScheduleRebuild() {
  // Several changes made before the event loop runs again share one rebuild.
  if (rebuildQueued_) return;
  rebuildQueued_ = true;
  // Rebuilt after the event that changed the design: that event may come from an item the
  // rebuild removes.
  QTimer::singleShot(0, this, [this] {
    rebuildQueued_ = false;
    // Not under a view being dragged: the drop rebuilds.
    if (scene_->mouseGrabberItem()) {
      // DragEnded reads this flag and schedules the rebuild put off here; without it the drawing
      // could stay behind the design.
      rebuildAfterDrag_ = true;
      return;
    }
    Rebuild();
    LoadPanel();
  });
}

// Called while the dragged item is still handling its release, so the rebuild is queued again and
// not run directly, which would delete that item.
void DesignerWindow::DragEnded() {
  if (!rebuildAfterDrag_) return;
  rebuildAfterDrag_ = false;
  ScheduleRebuild();
}

// Deletes every scene item and lays the bands out from the top in print order, each as a caption,
// its area and a gap of 4. A first band 40 high puts the next caption at 16 + 40 + 4 = 60. It must
// not run inside an event handler of a scene item, since that item would be deleted under it.
void DesignerWindow::Rebuild() {
  scene_->clear();
  strips_.clear();
  // These pointers refer to items that clear() has just deleted.
  bandItems_.clear();
  const Page& page = document_.CurrentPage();
  const double width = page.PrintableWidth();
  double y = 0;
  for (const Band* band : document_.BandsInPrintOrder()) {
    auto* caption = scene_->addRect(QRectF(0, y, width, kCaptionHeight), Qt::NoPen, QColor(220, 225, 235));
    auto* text = scene_->addSimpleText(BandCaption(*band));
    text->setPos(3, y + 1);
    text->setParentItem(caption);
    y += kCaptionHeight;
    const QRectF area(0, y, width, band->height);
    bandItems_.push_back(scene_->addRect(area, QPen(QColor(200, 200, 200), 0), Qt::white));
    // ShowSelection reads this name to find the item of the selected band.
    bandItems_.back()->setData(0, band->name);
    strips_.emplace_back(band->name, area);
    for (const View& v : band->views) {
      auto* item = new ViewItem(*this, v, area.topLeft());
      scene_->addItem(item);
      if (v.name.compare(selected_, Qt::CaseInsensitive) == 0) item->setSelected(true);
    }
    y += band->height + 4;
  }
  // Leaves ten units around the drawing and counts at least 100 in height, so a page without bands
  // still has an area.
  scene_->setSceneRect(QRectF(-10, -10, width + 20, std::max(y, 100.0) + 20));
  // An undo can remove what was selected. A name that finds nothing is dropped, and the page then
  // counts as selected.
  if (!selected_.isEmpty() && !document_.FindView(selected_) && !document_.FindBand(selected_)) selected_.clear();
  ShowSelection();
}

void DesignerWindow::ShowSelection() {
  const QSignalBlocker block(scene_);
  for (QGraphicsItem* item : scene_->items())
    if (auto* v = dynamic_cast<ViewItem*>(item)) v->setSelected(v->Name().compare(selected_, Qt::CaseInsensitive) == 0);
  for (QGraphicsRectItem* band : bandItems_) {
    const bool selected = band->data(0).toString().compare(selected_, Qt::CaseInsensitive) == 0;
    band->setPen(QPen(selected ? QColor(0, 90, 200) : QColor(200, 200, 200), 0));
  }
}

void DesignerWindow::Select(const QString& name) {
  if (name.compare(selected_, Qt::CaseInsensitive) == 0) return;
  // This has to come before selected_ changes, because CommitText writes to the view selected_
  // names; later, text typed for the old view would go into the new one.
  CommitText();
  selected_ = name;
  // Only the marks change: the items stay, since one of them may be starting a drag.
  ShowSelection();
  LoadPanel();
}

// Where a view or band appears in the canvas viewport, or an empty rectangle when nothing has that
// name. A band's caption is not included.
QRect DesignerWindow::ViewportRect(const QString& name) const {
  QRectF sceneRect;
  for (QGraphicsItem* item : scene_->items())
    if (auto* v = dynamic_cast<ViewItem*>(item); v && v->Name().compare(name, Qt::CaseInsensitive) == 0)
      sceneRect = v->rect();
  for (const auto& [band, area] : strips_)
    if (band.compare(name, Qt::CaseInsensitive) == 0) sceneRect = area;
  if (sceneRect.isNull()) return {};
  return view_->mapFromScene(sceneRect).boundingRect();
}

void DesignerWindow::AddViewOfKind(ViewKind kind) {
  QString band = document_.FindBand(selected_) ? selected_ : document_.BandOf(selected_);
  if (band.isEmpty()) {
    // With nothing chosen the view goes on the first band that prints rows, else the first.
    const auto bands = document_.BandsInPrintOrder();
    for (const Band* b : bands)
      if (b->kind == BandKind::MasterData) band = b->name;
    if (band.isEmpty() && !bands.empty()) band = bands.front()->name;
  }
  // A design without bands gets one first, as an undo step separate from the one that adds the
  // view.
  if (band.isEmpty()) band = document_.AddBand(BandKind::MasterData);
  View view;
  view.kind = kind;
  view.geometry = kind == ViewKind::Line ? QRectF(0, 0, 94.48825, 0) : QRectF(0, 0, 94.48825, 18.89765);
  if (kind == ViewKind::SystemMemo) view.text = QStringLiteral("[DATE]");
  Select(document_.AddView(band, view));
}

void DesignerWindow::DeleteSelected() {
  if (document_.FindView(selected_))
    document_.DeleteView(selected_);
  else if (document_.FindBand(selected_))
    document_.DeleteBand(selected_);
  else
    return;
  // DeleteView and DeleteBand take selected_ by reference, so it is cleared only after they
  // return. The panel switches to the page at once; the scene follows with the queued rebuild.
  selected_.clear();
  LoadPanel();
}

// ---------------------------------------------------------------------------- panel

namespace {

// The range runs from -max to max, so a view may be placed left of or above its band's origin.
// Callers that need a lower limit raise the minimum.
QDoubleSpinBox* Millimetres(QWidget* parent, double max = 2000) {
  auto* spin = new QDoubleSpinBox(parent);
  spin->setRange(-max, max);
  spin->setDecimals(2);
  spin->setSuffix(QStringLiteral(" mm"));
  // valueChanged then waits for Enter or the loss of focus: typing 125 makes one undo step, not
  // three.
  spin->setKeyboardTracking(false);
  return spin;
}

}  // namespace

// Builds the three panels once; LoadPanel fills them and picks the one to show. The view and band
// handlers look up selected_ when they run, so the same widgets serve whatever is selected at that
// moment.
void DesignerWindow::BuildPanel() {
  // The selected view.
  auto* viewPanel = new QWidget(panels_);
  auto* vf = new QFormLayout(viewPanel);
  viewName_ = new QLineEdit(viewPanel);
  viewName_->setObjectName(QStringLiteral("edtNombre"));
  connect(viewName_, &QLineEdit::editingFinished, this, [this] {
    const QString name = viewName_->text().trimmed();
    // editingFinished also comes when the box loses focus unchanged. A blank, unchanged or taken
    // name ends here, and LoadPanel puts the current name back.
    if (name.isEmpty() || name == selected_ || document_.Design().NameTaken(name)) return LoadPanel();
    const QString old = selected_;
    View changed = *document_.FindView(old);
    changed.name = name;
    // The selection is a name, so it has to follow the rename, or Rebuild would find nothing under
    // it and drop it. When the change fails, the old name returns.
    selected_ = name;
    if (!document_.ChangeView(old, changed, tr("Renombrar %1").arg(old))) selected_ = old;
  });
  vf->addRow(tr("Nombre"), viewName_);
  viewText_ = new QPlainTextEdit(viewPanel);
  viewText_->setObjectName(QStringLiteral("edtTexto"));
  viewText_->setFixedHeight(70);
  // QPlainTextEdit has no editingFinished signal, so eventFilter watches for the loss of focus
  // instead.
  viewText_->installEventFilter(this);
  vf->addRow(tr("Texto"), viewText_);
  fontName_ = new QFontComboBox(viewPanel);
  connect(fontName_, &QFontComboBox::currentFontChanged, this,
          [this](const QFont& f) { ApplyView([&](View& v) { v.font.name = f.family(); }, tr("Fuente")); });
  vf->addRow(tr("Fuente"), fontName_);
  fontSize_ = new QDoubleSpinBox(viewPanel);
  fontSize_->setRange(1, 400);
  fontSize_->setDecimals(1);
  fontSize_->setKeyboardTracking(false);
  connect(fontSize_, &QDoubleSpinBox::valueChanged, this,
          [this](double s) { ApplyView([&](View& v) { v.font.size = s; }, tr("Tamaño de la fuente")); });
  vf->addRow(tr("Tamaño"), fontSize_);
  auto* styles = new QHBoxLayout;
  fontBold_ = new QCheckBox(tr("Negrita"), viewPanel);
  fontItalic_ = new QCheckBox(tr("Cursiva"), viewPanel);
  fontUnderline_ = new QCheckBox(tr("Subrayado"), viewPanel);
  connect(fontBold_, &QCheckBox::toggled, this, [this](bool on) { ApplyView([&](View& v) { v.font.bold = on; }, tr("Negrita")); });
  connect(fontItalic_, &QCheckBox::toggled, this, [this](bool on) { ApplyView([&](View& v) { v.font.italic = on; }, tr("Cursiva")); });
  connect(fontUnderline_, &QCheckBox::toggled, this,
          [this](bool on) { ApplyView([&](View& v) { v.font.underline = on; }, tr("Subrayado")); });
  styles->addWidget(fontBold_);
  styles->addWidget(fontItalic_);
  styles->addWidget(fontUnderline_);
  vf->addRow(QString(), styles);
  // Colours are chosen through the dialogs seam.
  auto* colors = new QHBoxLayout;
  fontColor_ = new QPushButton(tr("Color del texto..."), viewPanel);
  fontColor_->setObjectName(QStringLiteral("btnColorFuente"));
  connect(fontColor_, &QPushButton::clicked, this, [this] {
    const View* v = document_.FindView(selected_);
    if (!v) return;
    // Without a chosen colour nothing changes. ApplyView looks the view up afresh after the
    // dialog, so v is not used again.
    if (const auto c = kit::ChooseColor(this, v->font.color))
      ApplyView([&](View& view) { view.font.color = *c; }, tr("Color del texto"));
  });
  fillColor_ = new QPushButton(tr("Fondo..."), viewPanel);
  fillColor_->setObjectName(QStringLiteral("btnColorFondo"));
  connect(fillColor_, &QPushButton::clicked, this, [this] {
    const View* v = document_.FindView(selected_);
    if (!v) return;
    if (const auto c = kit::ChooseColor(this, v->fill.isValid() ? v->fill : QColor(Qt::white)))
      ApplyView([&](View& view) { view.fill = *c; }, tr("Color de fondo"));
  });
  noFill_ = new QPushButton(tr("Sin fondo"), viewPanel);
  noFill_->setObjectName(QStringLiteral("btnSinFondo"));
  // An invalid QColor stands for no fill: paint skips the background and LoadPanel disables this
  // button.
  connect(noFill_, &QPushButton::clicked, this,
          [this] { ApplyView([&](View& view) { view.fill = QColor(); }, tr("Sin fondo")); });
  colors->addWidget(fontColor_);
  colors->addWidget(fillColor_);
  colors->addWidget(noFill_);
  vf->addRow(tr("Colores"), colors);
  hAlign_ = new QComboBox(viewPanel);
  // The handler casts the index to HAlign and LoadPanel casts it back, so the entries must stay in
  // the order of the enum's values. The same holds for VAlign and StretchMode below.
  hAlign_->addItems({tr("Izquierda"), tr("Derecha"), tr("Centro"), tr("Justificado")});
  connect(hAlign_, &QComboBox::activated, this,
          [this](int i) { ApplyView([&](View& v) { v.hAlign = HAlign(i); }, tr("Alineación horizontal")); });
  vf->addRow(tr("Alineación horizontal"), hAlign_);
  vAlign_ = new QComboBox(viewPanel);
  vAlign_->addItems({tr("Arriba"), tr("Abajo"), tr("Centro")});
  connect(vAlign_, &QComboBox::activated, this,
          [this](int i) { ApplyView([&](View& v) { v.vAlign = VAlign(i); }, tr("Alineación vertical")); });
  vf->addRow(tr("Alineación vertical"), vAlign_);
  wordWrap_ = new QCheckBox(tr("Ajustar el texto a varias líneas"), viewPanel);
  connect(wordWrap_, &QCheckBox::toggled, this, [this](bool on) { ApplyView([&](View& v) { v.wordWrap = on; }, tr("Ajuste del texto")); });
  vf->addRow(QString(), wordWrap_);
  stretch_ = new QComboBox(viewPanel);
  stretch_->addItems({tr("No se estira"), tr("Hasta la altura del texto"), tr("Hasta la altura de la banda")});
  connect(stretch_, &QComboBox::activated, this,
          [this](int i) { ApplyView([&](View& v) { v.stretch = StretchMode(i); }, tr("Estiramiento")); });
  vf->addRow(tr("Estiramiento"), stretch_);
  viewDataSet_ = new QComboBox(viewPanel);
  viewDataSet_->setEditable(true);
  connect(viewDataSet_, &QComboBox::textActivated, this,
          [this](const QString& t) { ApplyView([&](View& v) { v.dataSetName = t.trimmed(); }, tr("Conjunto de datos")); });
  vf->addRow(tr("Conjunto de datos"), viewDataSet_);
  viewField_ = new QLineEdit(viewPanel);
  connect(viewField_, &QLineEdit::editingFinished, this,
          [this] { ApplyView([&](View& v) { v.dataField = viewField_->text().trimmed(); }, tr("Campo")); });
  vf->addRow(tr("Campo"), viewField_);
  const QString geoNames[] = {tr("Izquierda"), tr("Arriba"), tr("Ancho"), tr("Alto")};
  for (int i = 0; i < 4; ++i) {
    geo_[i] = Millimetres(viewPanel);
    // Starts from the stored geometry and replaces one value. Reading all four boxes would write
    // their two-decimal rounding into the values the user left alone.
    connect(geo_[i], &QDoubleSpinBox::valueChanged, this, [this, i](double mm) {
      const View* v = document_.FindView(selected_);
      if (!v) return;
      QRectF g = v->geometry;
      const double units = MmToUnits(mm);
      if (i == 0) g.moveLeft(units);
      if (i == 1) g.moveTop(units);
      if (i == 2) g.setWidth(units);
      if (i == 3) g.setHeight(units);
      document_.SetGeometry(selected_, g);
    });
    vf->addRow(geoNames[i], geo_[i]);
  }
  // The order of the addWidget calls gives the indexes LoadPanel uses: 0 for a view, 1 for a band,
  // 2 for the page.
  panels_->addWidget(viewPanel);

  // The selected band.
  auto* bandPanel = new QWidget(panels_);
  auto* bf = new QFormLayout(bandPanel);
  bandName_ = new QLabel(bandPanel);
  bf->addRow(tr("Banda"), bandName_);
  bandHeight_ = Millimetres(bandPanel);
  bandHeight_->setMinimum(0.5);
  connect(bandHeight_, &QDoubleSpinBox::valueChanged, this,
          [this](double mm) { ApplyBand([&](Band& b) { b.height = MmToUnits(mm); }, tr("Altura de la banda")); });
  bf->addRow(tr("Altura"), bandHeight_);
  // Makes one check box for one bool of Band. The pointer to member tells the handler which
  // setting to write, and the label doubles as the text of the undo step.
  const auto option = [&](QCheckBox*& box, const QString& text, bool Band::*member) {
    box = new QCheckBox(text, bandPanel);
    connect(box, &QCheckBox::toggled, this, [this, member, text](bool on) { ApplyBand([&](Band& b) { b.*member = on; }, text); });
    bf->addRow(QString(), box);
  };
  option(bandStretched_, tr("Se estira con su contenido"), &Band::stretched);
  option(bandReprint_, tr("Reimprimir en cada página"), &Band::reprintOnNewPage);
  option(bandNewPage_, tr("Comenzar en una página nueva"), &Band::startNewPage);
  option(bandFirstPage_, tr("Imprimir en la primera página"), &Band::printOnFirstPage);
  option(bandLastPage_, tr("Imprimir en la última página"), &Band::printOnLastPage);
  bandDataSet_ = new QComboBox(bandPanel);
  bandDataSet_->setEditable(true);
  connect(bandDataSet_, &QComboBox::textActivated, this,
          [this](const QString& t) { ApplyBand([&](Band& b) { b.dataSetName = t.trimmed(); }, tr("Conjunto de datos")); });
  bf->addRow(tr("Conjunto de datos"), bandDataSet_);
  panels_->addWidget(bandPanel);

  // The page.
  auto* pagePanel = new QWidget(panels_);
  auto* pf = new QFormLayout(pagePanel);
  paper_ = new QComboBox(pagePanel);
  paper_->setObjectName(QStringLiteral("cmbPapel"));
  paper_->addItem(tr("Carta"), kPaperLetter);
  paper_->addItem(tr("A4"), kPaperA4);
  paper_->addItem(tr("Personalizado"), kPaperCustom);
  connect(paper_, &QComboBox::activated, this, [this](int i) {
    const int size = paper_->itemData(i).toInt();
    // Choosing the custom entry keeps the present size and only marks the paper as custom.
    if (size == kPaperCustom)
      document_.SetPaperSize(document_.CurrentPage().paperWidth, document_.CurrentPage().paperHeight);
    else
      document_.SetPaper(size);
  });
  pf->addRow(tr("Papel"), paper_);
  paperWidth_ = Millimetres(pagePanel, 5000);
  paperHeight_ = Millimetres(pagePanel, 5000);
  // A size typed in either box makes the paper custom, since SetPaperSize sets that code along
  // with both sides.
  const auto paperSize = [this] { document_.SetPaperSize(paperWidth_->value(), paperHeight_->value()); };
  connect(paperWidth_, &QDoubleSpinBox::valueChanged, this, paperSize);
  connect(paperHeight_, &QDoubleSpinBox::valueChanged, this, paperSize);
  pf->addRow(tr("Ancho"), paperWidth_);
  pf->addRow(tr("Alto"), paperHeight_);
  orientation_ = new QComboBox(pagePanel);
  orientation_->setObjectName(QStringLiteral("cmbOrientacion"));
  orientation_->addItems({tr("Vertical"), tr("Horizontal")});
  connect(orientation_, &QComboBox::activated, this,
          [this](int i) { document_.SetOrientation(i == 1 ? Orientation::Landscape : Orientation::Portrait); });
  pf->addRow(tr("Orientación"), orientation_);
  const QString marginNames[] = {tr("Margen izquierdo"), tr("Margen superior"), tr("Margen derecho"),
                                 tr("Margen inferior")};
  for (int i = 0; i < 4; ++i) {
    margins_[i] = Millimetres(pagePanel, 500);
    margins_[i]->setMinimum(0);
    // SetMargins takes all four values, so each box sends the whole set. If the page would have no
    // room left, the design stays as it was and the Refused handler reloads the boxes.
    connect(margins_[i], &QDoubleSpinBox::valueChanged, this, [this] {
      document_.SetMargins(margins_[0]->value(), margins_[1]->value(), margins_[2]->value(), margins_[3]->value());
    });
    pf->addRow(marginNames[i], margins_[i]);
  }
  panels_->addWidget(pagePanel);
}

// Commits the text when the editor loses focus, then lets the event pass so the editor still
// handles it.
bool DesignerWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewText_ && event->type() == QEvent::FocusOut) CommitText();
  return QDialog::eventFilter(watched, event);
}

// The design keeps line breaks as CR LF, the editor as LF. Comparing in the editor's form means an
// untouched text of several lines adds no undo step; a changed one is converted back before it is
// stored. Nothing happens while a band or the page is selected.
void DesignerWindow::CommitText() {
  const View* v = document_.FindView(selected_);
  if (!v || !viewText_ || viewText_->toPlainText() == QString(v->text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
    return;
  QString text = viewText_->toPlainText();
  text.replace(u'\n', QStringLiteral("\r\n"));
  View changed = *v;
  changed.text = text;
  document_.ChangeView(selected_, changed, tr("Texto de %1").arg(selected_));
}

// Runs the edit on a copy, since Design() gives only const access, and passes the copy to
// ChangeView. An edit that leaves the view as it was adds no undo step, because Change compares
// the pages.
void DesignerWindow::ApplyView(const std::function<void(View&)>& change, const QString& what) {
  const View* v = document_.FindView(selected_);
  if (!v) return;
  View changed = *v;
  change(changed);
  document_.ChangeView(selected_, changed, what);
}

// Works as ApplyView does, for the selected band; ChangeBand ignores a changed name or view list
// in the copy.
void DesignerWindow::ApplyBand(const std::function<void(Band&)>& change, const QString& what) {
  const Band* b = document_.FindBand(selected_);
  if (!b) return;
  Band changed = *b;
  change(changed);
  document_.ChangeBand(selected_, changed, what);
}

void DesignerWindow::LoadPanel() {
  // Values shown are not changes.
  std::vector<std::unique_ptr<QSignalBlocker>> blocks;
  // setValue, setChecked and the like emit the same signals as a user's edit. Without the
  // blockers, showing a view would run the handlers and could write rounded values back as undo
  // steps. They last until the function returns.
  for (QWidget* w : panels_->findChildren<QWidget*>()) blocks.push_back(std::make_unique<QSignalBlocker>(w));
  QStringList dataSets = document_.Design().dataSetNames;
  for (const QString& bound : document_.Design().BoundDataSets())
    if (!dataSets.contains(bound, Qt::CaseInsensitive)) dataSets << bound;

  if (const View* v = document_.FindView(selected_)) {
    panels_->setCurrentIndex(0);
    viewName_->setText(v->name);
    viewText_->setPlainText(QString(v->text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    fontName_->setCurrentFont(QFont(v->font.name));
    fontSize_->setValue(v->font.size);
    fontBold_->setChecked(v->font.bold);
    fontItalic_->setChecked(v->font.italic);
    fontUnderline_->setChecked(v->font.underline);
    hAlign_->setCurrentIndex(int(v->hAlign));
    vAlign_->setCurrentIndex(int(v->vAlign));
    wordWrap_->setChecked(v->wordWrap);
    stretch_->setCurrentIndex(int(v->stretch));
    viewDataSet_->clear();
    viewDataSet_->addItems(dataSets);
    // Comes after the list is filled, because clear() empties the box. As the combo is editable,
    // it also shows a name that is not in the list.
    viewDataSet_->setCurrentText(v->dataSetName);
    viewField_->setText(v->dataField);
    const double values[] = {v->geometry.left(), v->geometry.top(), v->geometry.width(), v->geometry.height()};
    for (int i = 0; i < 4; ++i) geo_[i]->setValue(UnitsToMm(values[i]));
    const bool text = v->kind == ViewKind::Memo || v->kind == ViewKind::SystemMemo;
    fillColor_->setEnabled(v->kind != ViewKind::Line);
    noFill_->setEnabled(v->kind != ViewKind::Line && v->fill.isValid());
    for (QWidget* w : std::initializer_list<QWidget*>{viewText_, fontName_, fontSize_, fontBold_, fontItalic_,
                                                      fontUnderline_, fontColor_, hAlign_, vAlign_, wordWrap_, stretch_})
      w->setEnabled(text);
  } else if (const Band* b = document_.FindBand(selected_)) {
    panels_->setCurrentIndex(1);
    bandName_->setText(BandCaption(*b));
    bandHeight_->setValue(UnitsToMm(b->height));
    bandStretched_->setChecked(b->stretched);
    bandReprint_->setChecked(b->reprintOnNewPage);
    // Every band shows these settings, but only some kinds can change them: reprinting for
    // headers, the first page for page headers and footers, the last page for page footers.
    bandReprint_->setEnabled(b->kind == BandKind::Header);
    bandNewPage_->setChecked(b->startNewPage);
    bandFirstPage_->setChecked(b->printOnFirstPage);
    bandLastPage_->setChecked(b->printOnLastPage);
    const bool pageBand = b->kind == BandKind::PageHeader || b->kind == BandKind::PageFooter;
    bandFirstPage_->setEnabled(pageBand);
    bandLastPage_->setEnabled(b->kind == BandKind::PageFooter);
    bandDataSet_->clear();
    bandDataSet_->addItems(dataSets);
    bandDataSet_->setCurrentText(b->dataSetName);
    bandDataSet_->setEnabled(b->kind == BandKind::MasterData);
  } else {
    panels_->setCurrentIndex(2);
    const Page& page = document_.CurrentPage();
    const int paper = paper_->findData(page.paperSize);
    // A paper code that is not in the list shows as custom, while the boxes below give the page's
    // stored size.
    paper_->setCurrentIndex(paper >= 0 ? paper : paper_->findData(kPaperCustom));
    paperWidth_->setValue(page.paperWidth);
    paperHeight_->setValue(page.paperHeight);
    orientation_->setCurrentIndex(page.orientation == Orientation::Landscape ? 1 : 0);
    const double m[] = {page.leftMargin, page.topMargin, page.rightMargin, page.bottomMargin};
    for (int i = 0; i < 4; ++i) margins_[i]->setValue(m[i]);
  }
}

// ---------------------------------------------------------------------------- leaving

void DesignerWindow::accept() {
  // Text still in the editor has to reach the design before the dialog closes, since DesignReport
  // reads the design right after.
  CommitText();
  QDialog::accept();
}

void DesignerWindow::reject() {
  // Esc and the window's close button also lead here through QDialog. Typed text counts as a
  // change, so it is committed before the stack is asked.
  CommitText();
  // Clean means the stack is back at its starting state, so undoing every change lets the window
  // close without a question. An answer other than yes keeps it open.
  if (!document_.UndoStack().isClean() &&
      kit::MessageBox(this, tr("¿Desea descartar los cambios realizados al diseño?"), windowTitle(),
                      kit::MB_YESNO | kit::MB_ICONQUESTION) != kit::IDYES)
    return;
  QDialog::reject();
}

// The window edits its own copy, so the caller's report stays as it was. The result is copied out
// before the window is destroyed, and nullopt means the user did not accept.
std::optional<Report> DesignReport(QWidget* owner, const Report& report) {
  DesignerWindow window(report, owner);
  if (kit::ShowModal(window) != kit::mrOk) return std::nullopt;
  return window.Document().Design();
}

}  // namespace report::designer
