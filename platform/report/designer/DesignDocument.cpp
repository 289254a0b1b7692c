/*
 * Keeps a report design and turns each edit of its pages into one undoable step. An edit runs as a
 * function over a copy of the report in Change, which drops it when it fails or alters nothing,
 * refuses it when a page would lose its printable room, and otherwise pushes the old and new pages
 * as a PagesCommand. SetPages then puts the pages into report_ and announces them with Changed,
 * for a new edit as for undo and redo. Pointers into the pages taken before an edit must not be
 * used after it.
 */
#include "platform/report/designer/DesignDocument.h"

#include <QUndoCommand>
#include <algorithm>

namespace report::designer {

// One change of the design: the pages before and after it.
class PagesCommand : public QUndoCommand {
 public:
  PagesCommand(DesignDocument& document, const QString& text, std::vector<Page> before,
               std::vector<Page> after)
      : QUndoCommand(text), document_(document), before_(std::move(before)), after_(std::move(after)) {}
  void undo() override { document_.SetPages(before_); }
  void redo() override { document_.SetPages(after_); }

 private:
  DesignDocument& document_;
  std::vector<Page> before_;
  std::vector<Page> after_;
};

namespace {

// Rank of a band kind from the start of the report to its end; a value outside the cases sorts
// last.
int KindOrder(BandKind kind) {
  switch (kind) {
    case BandKind::ReportTitle: return 0;
    case BandKind::PageHeader: return 1;
    case BandKind::Header: return 2;
    case BandKind::MasterData: return 3;
    case BandKind::Footer: return 4;
    case BandKind::ReportSummary: return 5;
    case BandKind::PageFooter: return 6;
  }
  return 7;
}

// The view called `name` and its band, in `r`.
std::pair<Band*, std::vector<View>::iterator> Locate(Report& r, const QString& name) {
  // A null band means no match, and the iterator returned with it must not be used. A found
  // iterator is good only until that band's views are added to or erased.
  for (Page& page : r.pages)
    for (Band& band : page.bands)
      for (auto it = band.views.begin(); it != band.views.end(); ++it)
        if (it->name.compare(name, Qt::CaseInsensitive) == 0) return {&band, it};
  return {nullptr, {}};
}

// Raises a width or height below one, negative ones included: 0.2 by -3 becomes 1 by 1.
// SetGeometry and MoveToBand skip it for lines, since a horizontal line has no height.
QRectF AtLeastOneUnit(QRectF g) {
  g.setWidth(std::max(1.0, g.width()));
  g.setHeight(std::max(1.0, g.height()));
  return g;
}

}  // namespace

DesignDocument::DesignDocument(Report report, QObject* parent)
    : QObject(parent), report_(std::move(report)) {
  // CurrentPage reads page 0 with at(), which throws on an empty list. The page is added outside
  // the undo stack, so undo cannot take it away.
  if (report_.pages.empty()) {
    Page page;
    page.name = report_.UniqueName(QStringLiteral("Page"));
    report_.pages.push_back(page);
  }
}

QString DesignDocument::BandOf(const QString& viewName) const {
  for (const Band& band : CurrentPage().bands)
    for (const View& view : band.views)
      if (view.name.compare(viewName, Qt::CaseInsensitive) == 0) return band.name;
  return {};
}

bool DesignDocument::Change(const QString& what, const std::function<bool(Report&)>& change) {
  Report copy = report_;
  // Only the pages are compared and stored, so an edit to another part of the report would be
  // lost.
  if (!change(copy) || copy.pages == report_.pages) return false;
  // An edit is refused only when it takes a page's room away or adds a page without any; a page
  // that had none before can still be edited.
  for (size_t i = 0; i < copy.pages.size(); ++i)
    if (!copy.pages[i].HasRoom() && (i >= report_.pages.size() || report_.pages[i].HasRoom())) {
      emit Refused(tr("Los márgenes no dejan espacio para imprimir en el papel elegido."));
      return false;
    }
  // QUndoStack::push runs redo at once, which is what puts the new pages into report_.
  stack_.push(new PagesCommand(*this, what, report_.pages, copy.pages));
  return true;
}

void DesignDocument::SetPages(const std::vector<Page>& pages) {
  report_.pages = pages;
  emit Changed();
}

QString DesignDocument::AddView(const QString& band, View view) {
  QString added;
  Change(tr("Agregar %1").arg(KindBaseName(view.kind)), [&](Report& r) {
    Band* target = r.FindBand(band);
    if (!target) return false;
    view.geometry = AtLeastOneUnit(view.geometry);
    added = r.AddView(*target, std::move(view)).name;
    return true;
  });
  return added;
}

QString DesignDocument::AddFieldMemo(const QString& band, const QString& dataSet,
                                     const QString& field, const QPointF& position) {
  View memo;
  memo.kind = ViewKind::Memo;
  // Named for its field, as the designer names a dropped field ("QryDatosCOD_EMPL").
  const QString base = dataSet + field;
  memo.name = report_.NameTaken(base) ? report_.UniqueName(base) : base;
  memo.dataSetName = dataSet;
  memo.dataField = field;
  memo.text = QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
  memo.geometry = QRectF(position, QSizeF(94.48825, 18.89765));
  return AddView(band, memo);
}

QString DesignDocument::AddVariableMemo(const QString& band, const QString& variable,
                                        const QPointF& position) {
  View memo;
  memo.kind = ViewKind::Memo;
  memo.text = QStringLiteral("[%1]").arg(variable);
  memo.geometry = QRectF(position, QSizeF(94.48825, 18.89765));
  return AddView(band, memo);
}

bool DesignDocument::SetGeometry(const QString& name, const QRectF& geometry) {
  const View* view = FindView(name);
  if (!view) return false;
  const bool moved = view->geometry.size() == geometry.size();
  return Change(moved ? tr("Mover %1").arg(name) : tr("Cambiar el tamaño de %1").arg(name),
                [&](Report& r) {
                  auto [band, it] = Locate(r, name);
                  if (!band) return false;
                  it->geometry = it->kind == ViewKind::Line ? geometry : AtLeastOneUnit(geometry);
                  return true;
                });
}

bool DesignDocument::MoveToBand(const QString& name, const QString& band, const QRectF& geometry) {
  // On the view's own band only the geometry changes, so the view keeps its place in the band's
  // list instead of moving to the end.
  if (BandOf(name).compare(band, Qt::CaseInsensitive) == 0) return SetGeometry(name, geometry);
  return Change(tr("Mover %1 a %2").arg(name, band), [&](Report& r) {
    Band* target = r.FindBand(band);
    auto [from, it] = Locate(r, name);
    if (!target || !from) return false;
    View moved = *it;
    moved.geometry = moved.kind == ViewKind::Line ? geometry : AtLeastOneUnit(geometry);
    from->views.erase(it);
    target->views.push_back(std::move(moved));
    return true;
  });
}

bool DesignDocument::ChangeView(const QString& name, const View& changed, const QString& what) {
  return Change(what, [&](Report& r) {
    auto [band, it] = Locate(r, name);
    if (!band) return false;
    View next = changed;
    // A blank name, or one used elsewhere, falls back to the current name while the rest of the
    // change goes through. A new name that differs only in case is let through.
    if (next.name.trimmed().isEmpty() ||
        (next.name.compare(name, Qt::CaseInsensitive) != 0 && r.NameTaken(next.name)))
      next.name = it->name;
    *it = next;
    return true;
  });
}

bool DesignDocument::DeleteView(const QString& name) {
  return Change(tr("Eliminar %1").arg(name), [&](Report& r) {
    auto [band, it] = Locate(r, name);
    if (!band) return false;
    band->views.erase(it);
    return true;
  });
}

QString DesignDocument::AddBand(BandKind kind) {
  QString added;
  Change(tr("Agregar banda"), [&](Report& r) {
    Page& page = r.pages[size_t(PageIndex())];
    Band band;
    band.kind = kind;
    band.height = 18.89765;
    // The new band goes one unit under the lowest band edge of the page, whatever the kinds: bands
    // ending at 20 and 40 give a top of 41.
    double below = 0;
    for (const Band& b : page.bands) below = std::max(below, b.top + b.height);
    band.top = below + 1;
    added = r.AddBand(page, band).name;
    return true;
  });
  return added;
}

bool DesignDocument::ChangeBand(const QString& name, const Band& changed, const QString& what) {
  return Change(what, [&](Report& r) {
    Band* band = r.FindBand(name);
    if (!band) return false;
    Band next = changed;
    // Name and views stay those in the design, so an edited copy of a band can change its settings
    // but not rename it or lose views.
    next.name = band->name;
    next.views = band->views;
    next.height = std::max(1.0, next.height);
    *band = next;
    return true;
  });
}

bool DesignDocument::DeleteBand(const QString& name) {
  return Change(tr("Eliminar %1").arg(name), [&](Report& r) {
    for (Page& page : r.pages)
      for (auto it = page.bands.begin(); it != page.bands.end(); ++it)
        if (it->name.compare(name, Qt::CaseInsensitive) == 0) {
          page.bands.erase(it);
          return true;
        }
    return false;
  });
}

bool DesignDocument::SetPaper(int paperSize) {
  return Change(tr("Tamaño del papel"), [&](Report& r) {
    r.pages[size_t(PageIndex())].SetPaper(paperSize);
    return true;
  });
}

bool DesignDocument::SetPaperSize(double widthMm, double heightMm) {
  return Change(tr("Tamaño del papel"), [&](Report& r) {
    Page& page = r.pages[size_t(PageIndex())];
    page.paperSize = kPaperCustom;
    // Sizes are held to 10 to 5000 mm, so 3 becomes 10; if the margins then leave no room, Change
    // refuses the edit.
    page.paperWidth = std::clamp(widthMm, 10.0, 5000.0);
    page.paperHeight = std::clamp(heightMm, 10.0, 5000.0);
    return true;
  });
}

bool DesignDocument::SetOrientation(Orientation orientation) {
  return Change(tr("Orientación"), [&](Report& r) {
    r.pages[size_t(PageIndex())].SetOrientation(orientation);
    return true;
  });
}

bool DesignDocument::SetMargins(double left, double top, double right, double bottom) {
  return Change(tr("Márgenes"), [&](Report& r) {
    Page& page = r.pages[size_t(PageIndex())];
    page.leftMargin = std::max(0.0, left);
    page.topMargin = std::max(0.0, top);
    page.rightMargin = std::max(0.0, right);
    page.bottomMargin = std::max(0.0, bottom);
    return true;
  });
}

// The pointers lead into the current page and are good only until the next change. Kind outranks
// position: a footer at top 10 still follows master data at top 200. Bands equal in both keep
// their order in the page.
std::vector<const Band*> DesignDocument::BandsInPrintOrder() const {
  std::vector<const Band*> bands;
  for (const Band& b : CurrentPage().bands) bands.push_back(&b);
  std::stable_sort(bands.begin(), bands.end(), [](const Band* a, const Band* b) {
    const int ka = KindOrder(a->kind), kb = KindOrder(b->kind);
    return ka != kb ? ka < kb : a->top < b->top;
  });
  return bands;
}

}  // namespace report::designer
