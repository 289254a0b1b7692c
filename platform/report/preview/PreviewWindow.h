#pragma once
// The preview of a prepared report: its pages drawn from the primitives by the engine's one
// page painter (PagePainter.h), one below the other, with
//   - zoom: the page's width, the whole page, or a percentage (actZoomWidth, actZoomPage,
//     the zoom box "cmbZoom"); a QScrollArea scrolls the pages;
//   - going to the first, previous, next and last page and to a typed page;
//   - search: the text typed in "edtBuscar" is found in the pages' texts, letter case
//     ignored, from the current match on (actFind); the match is marked and scrolled to,
//     and a search that finds nothing more says so;
//   - the outline (the report's entries, or its pages when it has none): a click goes there;
//   - page setup (paper, orientation, margins) when the preview was made from a design, which
//     is then prepared again with the new paper, showing progress (PrepareProgress.h); a
//     cancel there keeps the pages and paper shown;
//   - printing through QPrinter and the print dialog (all pages, a range or the current page),
//     export to PDF (selectable text, fonts embedded) and to Word, and saving and opening
//     prepared reports (PreparedFile.h).
// The pages cannot be edited. Every question and chooser goes through the kit's dialogs
// seam; a failure (a printer that refuses, a file that cannot be written or read) is shown
// with its message and leaves the preview as it was. Messages of what could not be printed
// (PreparedReport::errors) are shown in the window's status line.

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "platform/report/layout/PreparedReport.h"
#include "platform/report/model/Report.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QTreeWidget;

namespace report::preview {

class PagesCanvas;

enum class ZoomMode { PageWidth, WholePage, Percent };

class PreviewWindow : public QDialog {
  Q_OBJECT
 public:
  // Shows `prepared` (made elsewhere or read from a file): page setup is not offered.
  explicit PreviewWindow(PreparedReport prepared, QWidget* parent = nullptr);
  // Prepares `design` with its bound data and shows it; page setup prepares it again.
  // rtl::Exception from the preparation passes on.
  explicit PreviewWindow(const Report& design, QWidget* parent = nullptr);
  // Shows `prepared`, made from `design` (PrepareShowingProgress); page setup prepares it again.
  PreviewWindow(PreparedReport prepared, const Report& design, QWidget* parent = nullptr);
  ~PreviewWindow() override;

  const PreparedReport& Prepared() const { return *prepared_; }
  // The page shown (0-based): the one gone to or holding the match, else the one at the top
  // of the view after the user scrolled.
  int CurrentPage() const;
  void GoToPage(int page);
  void SetZoom(ZoomMode mode, double percent = 100);
  ZoomMode Zoom() const { return zoomMode_; }
  // Pixels per report unit now.
  double Scale() const;
  // Finds `text` after the current match; whether it found one.
  bool Find(const QString& text);
  // The current match: its page and box (units), or nothing.
  std::optional<std::pair<int, QRectF>> Match() const;
  // Keeps only the close box in the title bar (NvRptPreview).
  void SetCloseBoxOnly();

  void Print();
  void ExportPdf();
  void ExportWord();
  void SavePrepared();
  void OpenPrepared();
  void PageSetup();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  void Reload();
  void UpdatePageBox();
  void FillOutline();
  void ShowError(const QString& message);

  std::unique_ptr<PreparedReport> prepared_;
  std::optional<Report> design_;
  ZoomMode zoomMode_ = ZoomMode::PageWidth;
  double percent_ = 100;
  bool fitting_ = false;
  // The page shown: set by going to a page or a match, else the page at the view's top
  // when the user scrolls.
  int current_ = 0;
  bool scrolling_ = false;
  // Where the search goes on from: page and item index of the last match.
  int matchPage_ = -1;
  int matchItem_ = -1;
  QString matchText_;

  PagesCanvas* canvas_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QTreeWidget* outline_ = nullptr;
  QComboBox* zoom_ = nullptr;
  QSpinBox* page_ = nullptr;
  QLabel* pages_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLabel* status_ = nullptr;
  QAction* pageSetup_ = nullptr;
};

// What an owner does to a preview window before it shows (its caption, its title bar).
using PreviewHook = std::function<void(PreviewWindow&)>;

// Prepares `design` showing progress (PrepareProgress.h) and shows it modally through the
// kit's dialogs seam, `adjust` applied first. A cancelled preparation shows nothing.
// rtl::Exception from the preparation passes on.
void ShowPreview(QWidget* owner, const Report& design, const PreviewHook& adjust = {});

}  // namespace report::preview
