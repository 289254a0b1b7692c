/*
 * Builds the preview dialog around one prepared report: two tool bars, an outline tree, a scrolled
 * canvas that draws the pages, and a status line. The canvas keeps no report of its own but reads
 * the window's on each paint, so whenever the report is replaced Reload has to follow, which
 * resets the search and lays the canvas out again through SetZoom. Page buttons, outline and page
 * box all end in GoToPage, while scrolling by hand sets the current page from the bar's position.
 * The flag scrolling_ keeps these two directions from answering each other. Outputs pass the same
 * prepared report to the printer, PDF, Word and file writers, and their rtl::Exception becomes a
 * message box.
 */
#include "platform/report/preview/PreviewWindow.h"

#include <QAction>
#include <QKeySequence>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPrinter>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/report/layout/PreRenderer.h"
#include "platform/report/preview/PageSetupDialog.h"
#include "platform/report/preview/PrepareProgress.h"
#include "platform/report/preview/PreparedFile.h"
#include "platform/report/render/DocxExport.h"
#include "platform/report/render/PagePainter.h"
#include "platform/report/render/PdfOutput.h"

namespace report::preview {

namespace {

constexpr int kGap = 12;  // pixels between pages and around them

}  // namespace

// The pages, one below the other at the window's scale; paints only the pages in view.
class PagesCanvas : public QWidget {
 public:
  explicit PagesCanvas(PreviewWindow& window) : window_(window) {
    // Qt then skips erasing the background, so paintEvent must fill the whole exposed area itself,
    // as its grey fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // Places the pages and sizes the canvas to hold them. With two pages 1123 units high at scale 1
  // the tops are 12 and 12 + 1123 + 12 = 1147, and the canvas is 2282 pixels high. With no pages
  // it is just two gaps high.
  void Layout(double scale) {
    scale_ = scale;
    tops_.clear();
    int y = kGap, width = 0;
    for (const PreparedPage& p : window_.Prepared().pages) {
      tops_.push_back(y);
      // Rounding up keeps a page with a fractional height from reaching into the gap below it.
      y += int(std::ceil(p.height * scale)) + kGap;
      width = std::max(width, int(std::ceil(p.width * scale)));
    }
    // A new size can move the scroll bar, which is why SetZoom sets scrolling_ around this call.
    setFixedSize(width + 2 * kGap, std::max(y, 2 * kGap));
    update();
  }
  double Scale() const { return scale_; }
  int PageTop(int page) const { return page >= 0 && page < int(tops_.size()) ? tops_[size_t(page)] : 0; }
  // The page whose area holds pixel row `y` (the nearest above it between pages).
  int PageAt(int y) const {
    // Needs tops_ in rising order. With tops 12 and 1147, row 1140 finds 1147 as the first greater
    // top and steps back to page 0. A row above the first page, or an empty list, also gives 0.
    const auto it = std::upper_bound(tops_.begin(), tops_.end(), y);
    return it == tops_.begin() ? 0 : int(it - tops_.begin()) - 1;
  }
  // Centres each page by its own width, so a narrow page sits in the middle of a canvas sized for
  // a wider one. The index is not checked here: callers pass a page that exists.
  QPointF PageOrigin(int page) const {
    const PreparedPage& p = window_.Prepared().pages[size_t(page)];
    return QPointF((width() - p.width * scale_) / 2, PageTop(page));
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(128, 128, 128));
    const PreparedReport& r = window_.Prepared();
    if (tops_.empty()) return;
    const auto match = window_.Match();
    // Starts at the page holding the top of the exposed area and stops at the first page below it,
    // so the cost of a repaint does not grow with the length of the report.
    for (int i = PageAt(event->rect().top()); i < int(r.pages.size()); ++i) {
      if (PageTop(i) > event->rect().bottom()) break;
      const PreparedPage& page = r.pages[size_t(i)];
      const QPointF origin = PageOrigin(i);
      const QRectF paper(origin, QSizeF(page.width * scale_, page.height * scale_));
      // The shadow goes first, shifted by 3 pixels, so that the paper covers all of it but a strip
      // at the right and bottom.
      painter.fillRect(paper.translated(3, 3), QColor(80, 80, 80));
      painter.fillRect(paper, Qt::white);
      painter.save();
      // The clip is set while the painter still works in pixels. After the translate and scale it
      // works in report units from the page's corner, which is what PaintPage and the match box
      // below expect.
      painter.setClipRect(paper);
      painter.translate(origin);
      painter.scale(scale_, scale_);
      PaintPage(painter, r, page);
      if (match && match->first == i) {
        painter.setPen(Qt::NoPen);
        // Drawn after the page and half transparent, so the text found stays readable under the
        // mark.
        painter.fillRect(match->second, QColor(255, 200, 0, 110));
      }
      painter.restore();
    }
  }

 private:
  PreviewWindow& window_;
  double scale_ = 1;
  std::vector<int> tops_;
};

// ---------------------------------------------------------------------------- window

PreviewWindow::PreviewWindow(PreparedReport prepared, QWidget* parent)
    : QDialog(parent), prepared_(std::make_unique<PreparedReport>(std::move(prepared))) {
  Build();
}

// The design is prepared before the dialog itself is constructed, so a preparation that throws
// leaves no window behind.
PreviewWindow::PreviewWindow(const Report& design, QWidget* parent)
    : PreviewWindow(report::Prepare(design), design, parent) {}

PreviewWindow::PreviewWindow(PreparedReport prepared, const Report& design, QWidget* parent)
    : QDialog(parent), prepared_(std::make_unique<PreparedReport>(std::move(prepared))), design_(design) {
  Build();
}

PreviewWindow::~PreviewWindow() {
  // Hiding the closing window takes the focus from its editors, which would report edits to
  // a window half gone.
  for (QWidget* w : findChildren<QWidget*>()) w->blockSignals(true);
}

// Creates the widgets and connects them, ending in Reload, which uses nearly all of them and so
// must stay last. prepared_ is already set when this runs, since the constructors fill it first.
void PreviewWindow::Build() {
  setObjectName(QStringLiteral("frmVistaPrevia"));
  setWindowTitle(tr("Vista preliminar"));
  resize(1000, 760);

  // Two rows: the outputs, then the ways through the pages.
  auto* outputs = new QToolBar(this);
  auto* pagesBar = new QToolBar(this);
  QToolBar* toolbar = outputs;
  // Captures `toolbar` by reference: pointing that variable at the second bar further down sends
  // the later actions there without another lambda.
  const auto addAction = [&](const char* name, const QString& text, auto run) {
    QAction* a = toolbar->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, run);
    return a;
  };
  addAction("actPrint", tr("Imprimir"), [this] { Print(); });
  addAction("actOpen", tr("Abrir"), [this] { OpenPrepared(); });
  addAction("actSave", tr("Guardar"), [this] { SavePrepared(); });
  addAction("actPdf", tr("Exportar a PDF"), [this] { ExportPdf(); });
  addAction("actDocx", tr("Exportar a Word"), [this] { ExportWord(); });
  pageSetup_ = addAction("actPageSetup", tr("Configurar página"), [this] { PageSetup(); });
  pageSetup_->setEnabled(design_.has_value());
  toolbar->addSeparator();
  addAction("actClose", tr("Cerrar"), [this] { reject(); });
  toolbar = pagesBar;
  zoom_ = new QComboBox(toolbar);
  zoom_->setObjectName(QStringLiteral("cmbZoom"));
  zoom_->setEditable(true);
  zoom_->addItem(tr("Ancho de página"));
  zoom_->addItem(tr("Página completa"));
  for (int p : {25, 50, 75, 100, 150, 200, 300}) zoom_->addItem(QStringLiteral("%1%").arg(p));
  // Takes "75%", "75 %" or "75" as 75 percent. Text that matches neither fit entry and is no
  // number leaves the zoom unchanged.
  connect(zoom_, &QComboBox::textActivated, this, [this](const QString& text) {
    if (zoom_->currentIndex() == 0 && text == zoom_->itemText(0)) return SetZoom(ZoomMode::PageWidth);
    if (text == zoom_->itemText(1)) return SetZoom(ZoomMode::WholePage);
    bool ok = false;
    const double p = QString(text).remove(u'%').trimmed().toDouble(&ok);
    if (ok) SetZoom(ZoomMode::Percent, p);
  });
  toolbar->addWidget(zoom_);
  addAction("actZoomWidth", tr("Ancho"), [this] { SetZoom(ZoomMode::PageWidth); });
  addAction("actZoomPage", tr("Página"), [this] { SetZoom(ZoomMode::WholePage); });
  toolbar->addSeparator();
  addAction("actFirst", tr("Primera"), [this] { GoToPage(0); });
  addAction("actPrior", tr("Anterior"), [this] { GoToPage(CurrentPage() - 1); });
  page_ = new QSpinBox(toolbar);
  page_->setObjectName(QStringLiteral("spnPagina"));
  // Without this each typed digit would count as a value, and typing 12 would go to page 1 on the
  // way.
  page_->setKeyboardTracking(false);
  connect(page_, &QSpinBox::valueChanged, this, [this](int n) { GoToPage(n - 1); });
  toolbar->addWidget(page_);
  pages_ = new QLabel(toolbar);
  toolbar->addWidget(pages_);
  addAction("actNext", tr("Siguiente"), [this] { GoToPage(CurrentPage() + 1); });
  // With no pages this asks for page -1, which GoToPage ignores. Likewise the previous and next
  // actions may ask for a page past either end and rely on its clamp.
  addAction("actLast", tr("Última"), [this] { GoToPage(int(prepared_->pages.size()) - 1); });
  toolbar->addSeparator();
  search_ = new QLineEdit(toolbar);
  search_->setObjectName(QStringLiteral("edtBuscar"));
  search_->setPlaceholderText(tr("Buscar"));
  search_->setMaximumWidth(180);
  toolbar->addWidget(search_);
  QAction* find = addAction("actFind", tr("Buscar siguiente"), [this] {
    if (!search_->text().isEmpty() && !Find(search_->text()))
      kit::MessageBox(this, tr("No se encontró el texto «%1».").arg(search_->text()), windowTitle(),
                      kit::MB_OK | kit::MB_ICONINFORMATION);
  });
  // Enter in the box and the find-next shortcut run the same action, so both go on from the
  // current match.
  connect(search_, &QLineEdit::returnPressed, find, &QAction::trigger);
  find->setShortcut(QKeySequence::FindNext);
  auto* focusSearch = new QAction(this);
  focusSearch->setShortcut(QKeySequence::Find);
  connect(focusSearch, &QAction::triggered, this, [this] {
    search_->setFocus();
    search_->selectAll();
  });
  // The shortcut needs its action on some widget to work, and this one has no button. The class
  // name is spelled out because the local lambda addAction hides the member.
  QWidget::addAction(focusSearch);
  QAction* outline = toolbar->addAction(tr("Índice"));
  outline->setObjectName(QStringLiteral("actOutline"));
  outline->setCheckable(true);

  outline_ = new QTreeWidget(this);
  outline_->setHeaderLabel(tr("Índice"));
  outline_->setVisible(false);
  // Activation covers the keyboard and the click signal covers the mouse. Where a click raises
  // both, going to the same page twice changes nothing.
  connect(outline_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    GoToPage(item->data(0, Qt::UserRole).toInt());
  });
  connect(outline_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { GoToPage(item->data(0, Qt::UserRole).toInt()); });
  connect(outline, &QAction::toggled, outline_, &QWidget::setVisible);

  // Created without a parent: setWidget below makes the scroll area its owner.
  canvas_ = new PagesCanvas(*this);
  scroll_ = new QScrollArea(this);
  scroll_->setWidget(canvas_);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  // Runs for scrolling by the user, as scrolling_ is set while the window moves the bar itself.
  // The gap is added because GoToPage stops one gap above a page: a page at 1147 is shown with the
  // bar at 1135, and 1135 + 12 finds that page again.
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (scrolling_) return;
    current_ = prepared_->pages.empty() ? 0 : canvas_->PageAt(value + kGap);
    UpdatePageBox();
  });
  // The page width and the whole page follow the window's size.
  scroll_->viewport()->installEventFilter(this);

  auto* splitter = new QSplitter(this);
  splitter->addWidget(outline_);
  splitter->addWidget(scroll_);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({200, 800});

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("lblEstado"));
  status_->setWordWrap(true);
  status_->setStyleSheet(QStringLiteral("color: #a00000"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(outputs);
  layout->addWidget(pagesBar);
  layout->addWidget(splitter, 1);
  layout->addWidget(status_);
  Reload();
}

// Brings everything shown in line with a new prepared_. The match is dropped first because its
// page and item index belong to the previous report, and Match would use them on the new one.
void PreviewWindow::Reload() {
  matchPage_ = matchItem_ = -1;
  current_ = 0;
  status_->setText(prepared_->errors.join(u'\n'));
  status_->setVisible(!prepared_->errors.isEmpty());
  FillOutline();
  {
    // Changing the range can change the value, and its signal would call GoToPage before the
    // canvas is laid out for the new pages.
    const QSignalBlocker block(page_);
    page_->setRange(prepared_->pages.empty() ? 0 : 1, int(prepared_->pages.size()));
  }
  pages_->setText(tr(" de %1 ").arg(prepared_->pages.size()));
  // Must come before GoToPage, which reads the page tops that this lays out.
  SetZoom(zoomMode_, percent_);
  GoToPage(0);
}

// Each row carries its 0-based page in UserRole, where the click handlers read it, while the
// caption made for a plain page counts from 1.
void PreviewWindow::FillOutline() {
  outline_->clear();
  if (prepared_->outline.empty()) {
    for (size_t i = 0; i < prepared_->pages.size(); ++i) {
      auto* item = new QTreeWidgetItem(outline_, {tr("Página %1").arg(i + 1)});
      item->setData(0, Qt::UserRole, int(i));
    }
    return;
  }
  for (const OutlineEntry& e : prepared_->outline) {
    auto* item = new QTreeWidgetItem(outline_, {e.caption});
    item->setData(0, Qt::UserRole, e.page);
  }
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  // A fixed percentage does not depend on the window's size, so it needs no new layout. The event
  // still goes on to the base class afterwards.
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoomMode_ != ZoomMode::Percent &&
      !fitting_) {
    // Fitting may show or hide a scroll bar, which resizes the viewport again.
    fitting_ = true;
    const auto done = qScopeGuard([this] { fitting_ = false; });
    SetZoom(zoomMode_, percent_);
  }
  return QDialog::eventFilter(watched, event);
}

double PreviewWindow::Scale() const { return canvas_->Scale(); }

// Works out one scale for all pages, lays the canvas out with it, and returns to the page that was
// current. `percent` is kept within 10 to 800 and remembered in the fitting modes too, which is
// why Reload and eventFilter pass percent_ back in.
void PreviewWindow::SetZoom(ZoomMode mode, double percent) {
  zoomMode_ = mode;
  percent_ = std::clamp(percent, 10.0, 800.0);
  double pageWidth = MmToUnits(prepared_->paperWidthMm), pageHeight = MmToUnits(prepared_->paperHeightMm);
  // The first page decides the fit. A report without pages falls back on its paper size, which
  // keeps the divisions below meaningful.
  if (!prepared_->pages.empty()) {
    pageWidth = prepared_->pages.front().width;
    pageHeight = prepared_->pages.front().height;
  }
  // Room for the page inside the scroll area whether or not its vertical bar shows.
  const QSize room = scroll_->size() - QSize(2 * kGap + scroll_->verticalScrollBar()->sizeHint().width() +
                                                 2 * scroll_->frameWidth(),
                                             2 * kGap + 2 * scroll_->frameWidth());
  double scale = percent_ / 100.0 * logicalDpiX() / kUnitsPerInch;
  // At least 10 pixels are assumed, so that a window squeezed to nothing cannot give a zero or
  // negative scale.
  if (mode == ZoomMode::PageWidth) scale = std::max(10, room.width()) / pageWidth;
  if (mode == ZoomMode::WholePage)
    scale = std::min(std::max(10, room.width()) / pageWidth, std::max(10, room.height()) / pageHeight);
  // The pages stacked must fit in the tallest widget there is: a long report is not zoomed
  // in further than that allows.
  double total = 0;
  for (const PreparedPage& p : prepared_->pages) total += p.height;
  const double gaps = double(kGap) * double(prepared_->pages.size() + 1);
  // For example, 10000 pages of 1123 units with their gaps allow (16777215 - 120012 - 1) /
  // 11230000, about 1.48 pixels per unit, whatever zoom was asked for.
  if (total > 0) scale = std::min(scale, (double(QWIDGETSIZE_MAX) - gaps - 1) / total);
  // Noted before the layout, since resizing the canvas can leave the bar over another page.
  const int page = CurrentPage();
  {
    scrolling_ = true;
    const auto done = qScopeGuard([this] { scrolling_ = false; });
    canvas_->Layout(scale);
  }
  const QSignalBlocker block(zoom_);
  zoom_->setCurrentText(mode == ZoomMode::PageWidth   ? zoom_->itemText(0)
                        : mode == ZoomMode::WholePage ? zoom_->itemText(1)
                                                      : QStringLiteral("%1%").arg(percent_));
  GoToPage(page);
}

int PreviewWindow::CurrentPage() const { return current_; }

// Takes any number and clamps it to the pages there are. current_ is set directly and not read
// back from the bar: a short last page cannot reach the top of the view, and the bar's position
// would then name the page before it.
void PreviewWindow::GoToPage(int page) {
  if (prepared_->pages.empty()) return;
  current_ = std::clamp(page, 0, int(prepared_->pages.size()) - 1);
  scrolling_ = true;
  const auto done = qScopeGuard([this] { scrolling_ = false; });
  scroll_->verticalScrollBar()->setValue(canvas_->PageTop(current_) - kGap);
  UpdatePageBox();
}

void PreviewWindow::UpdatePageBox() {
  // Otherwise setting the number would call GoToPage and pull a user who is scrolling back to the
  // top of the page.
  const QSignalBlocker block(page_);
  page_->setValue(CurrentPage() + 1);
}

// Goes on from the item after the last match: after item 5 of page 2 it tries item 6 there, then
// the following pages from item 0. A different text starts at the beginning. There is no wrapping
// within one call.
bool PreviewWindow::Find(const QString& text) {
  if (text != matchText_) {
    matchText_ = text;
    matchPage_ = matchItem_ = -1;
  }
  const auto& pages = prepared_->pages;
  int p = matchPage_ < 0 ? 0 : matchPage_;
  int i = matchItem_ + 1;
  for (; p < int(pages.size()); ++p, i = 0) {
    const auto& items = pages[size_t(p)].Items();
    for (; i < int(items.size()); ++i) {
      if (items[size_t(i)].kind != Item::Text) continue;
      if (!pages[size_t(p)].Text(items[size_t(i)]).contains(text, Qt::CaseInsensitive)) continue;
      matchPage_ = p;
      matchItem_ = i;
      const QRectF box = items[size_t(i)].Box();
      // The item's box is in units from the page's corner, so it is scaled and then moved by the
      // page's place on the canvas.
      const QPointF at = canvas_->PageOrigin(p) + box.center() * canvas_->Scale();
      current_ = p;
      scrolling_ = true;
      const auto done = qScopeGuard([this] { scrolling_ = false; });
      // The vertical margin is the whole height of the box plus 20 pixels, so the view shows the
      // full line and not just its centre.
      scroll_->ensureVisible(int(at.x()), int(at.y()), 50, int(box.height() * canvas_->Scale()) + 20);
      UpdatePageBox();
      canvas_->update();
      return true;
    }
  }
  // Nothing more: the next search starts again from the beginning.
  matchPage_ = matchItem_ = -1;
  // Repaints to remove the mark of the previous match.
  canvas_->update();
  return false;
}

std::optional<std::pair<int, QRectF>> PreviewWindow::Match() const {
  if (matchPage_ < 0) return std::nullopt;
  // The indexes can be used unchecked because Find sets both together and Reload clears them when
  // the report changes.
  return std::make_pair(matchPage_, prepared_->pages[size_t(matchPage_)].Items()[size_t(matchItem_)].Box());
}

void PreviewWindow::SetCloseBoxOnly() {
  // Replaces the whole set of window flags. Qt hides a visible window when its flags change, so
  // this belongs before showing, as in the hook of ShowPreview.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
}

void PreviewWindow::ShowError(const QString& message) {
  kit::MessageBox(this, message, windowTitle(), kit::MB_OK | kit::MB_ICONERROR);
}

// ---------------------------------------------------------------------------- outputs

void PreviewWindow::Print() {
  if (prepared_->pages.empty()) return ShowError(tr("El reporte no tiene páginas."));
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(windowTitle());
  printer.setFromTo(1, int(prepared_->pages.size()));
  if (!kit::SetupPrinter(this, printer)) return;
  // 1 to 0 is an empty range, passed on when the user chose neither a page range nor the current
  // page.
  int from = 1, to = 0;
  if (printer.printRange() == QPrinter::PageRange) {
    from = printer.fromPage();
    to = printer.toPage();
  } else if (printer.printRange() == QPrinter::CurrentPage) {
    from = to = CurrentPage() + 1;
  }
  try {
    // Leaving the try block ends the wait cursor before the handler opens its message box.
    kit::TWaitCursor wait;
    PrintReport(*prepared_, printer, from, to);
  } catch (const rtl::Exception& e) {
    ShowError(e.Message());
  }
}

namespace {

// The file chosen to write with `filter` and `suffix`; nothing when cancelled.
std::optional<QString> ChooseTarget(QWidget* owner, const QString& title, const QString& filter,
                                    const QString& suffix) {
  kit::FileDialogOptions options;
  options.title = title;
  options.filter = filter;
  options.defaultSuffix = suffix;
  return kit::SaveFileName(owner, options);
}

}  // namespace

void PreviewWindow::ExportPdf() {
  const auto path = ChooseTarget(this, tr("Exportar a PDF"), tr("Archivo PDF (*.pdf)"), QStringLiteral("pdf"));
  if (!path) return;
  try {
    // The namespace is needed because the method of the same name would be found first.
    report::ExportPdf(*prepared_, *path, windowTitle());
  } catch (const rtl::Exception& e) {
    ShowError(e.Message());
  }
}

void PreviewWindow::ExportWord() {
  const auto path = ChooseTarget(this, tr("Exportar a Word"), tr("Documento de Word (*.docx)"), QStringLiteral("docx"));
  if (!path) return;
  try {
    ExportDocx(*prepared_, *path);
  } catch (const rtl::Exception& e) {
    ShowError(e.Message());
  }
}

void PreviewWindow::SavePrepared() {
  const auto path = ChooseTarget(this, tr("Guardar el reporte preparado"), tr("Reporte preparado (*.zpr)"),
                                 QStringLiteral("zpr"));
  if (!path) return;
  try {
    SavePreparedFile(*prepared_, *path);
  } catch (const rtl::Exception& e) {
    ShowError(e.Message());
  }
}

void PreviewWindow::OpenPrepared() {
  kit::FileDialogOptions options;
  options.title = tr("Abrir un reporte preparado");
  options.filter = tr("Reporte preparado (*.zpr)");
  const auto path = kit::OpenFileName(this, options);
  if (!path) return;
  try {
    // Loaded into a separate object first, so a file that fails to load leaves the current report
    // in place.
    auto loaded = std::make_unique<PreparedReport>(LoadPreparedFile(*path));
    prepared_ = std::move(loaded);
  } catch (const rtl::Exception& e) {
    return ShowError(e.Message());
  }
  // A file holds pages, not a design: its paper cannot be set up again.
  design_.reset();
  pageSetup_->setEnabled(false);
  Reload();
}

// Starts the dialog from the design's first page and applies the choice to every page of a copy.
// Too wide margins, a cancel or a failed preparation all return before prepared_ or design_ is
// touched.
void PreviewWindow::PageSetup() {
  if (!design_ || design_->pages.empty()) return;
  PageSetupDialog dialog(design_->pages.front(), this);
  if (kit::ShowModal(dialog) != kit::mrOk) return;
  Report changed = *design_;
  for (Page& page : changed.pages) {
    dialog.ApplyTo(page);
    if (!page.HasRoom()) return ShowError(tr("Los márgenes no dejan espacio para imprimir en el papel elegido."));
  }
  try {
    std::optional<PreparedReport> prepared = PrepareShowingProgress(this, changed);
    if (!prepared) return;  // cancelled: the pages and paper stay as they were
    prepared_ = std::make_unique<PreparedReport>(std::move(*prepared));
    // Kept together with the new pages, so the next page setup starts from the paper now shown.
    design_ = std::move(changed);
  } catch (const rtl::Exception& e) {
    return ShowError(e.Message());
  }
  Reload();
}

void ShowPreview(QWidget* owner, const Report& design, const PreviewHook& adjust) {
  std::optional<PreparedReport> prepared = PrepareShowingProgress(owner, design);
  if (!prepared) return;
  std::unique_ptr<PreviewWindow> window;
  {
    // The inner block limits the wait cursor to building the window. It must be gone before
    // ShowModal, which lasts as long as the preview is open.
    kit::TWaitCursor wait;
    window = std::make_unique<PreviewWindow>(std::move(*prepared), design, owner);
  }
  // Calling an empty std::function would throw, and the hook is optional.
  if (adjust) adjust(*window);
  kit::ShowModal(*window);
}

}  // namespace report::preview
