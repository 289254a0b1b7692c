/*
 * Implements the in-memory report design: paper geometry, lookups by name, and edits that keep
 * object names distinct. Lookups walk plain vectors in order and return the first match or null.
 * AddView and AddBand name what they insert through NameTaken and UniqueName, while
 * MakeNamesUnique repairs a design whose names were filled in directly. Pointers and references
 * handed out point into those vectors, so adding or removing elements can invalidate them.
 */
#include "platform/report/model/Report.h"

#include <QSet>
#include <utility>

namespace report {

namespace {

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Letter and digit paper sizes in millimetres, portrait.
QSizeF PaperSizeMm(int size) {
  switch (size) {
    case kPaperLetter:
      return {215.9, 279.4};
    case kPaperA4:
      return {210.0, 297.0};
    default:
      return {};
  }
}

}  // namespace

// Comparing the children calls this operator again for each child; the order of attributes and
// children counts.
bool operator==(const XmlElement& a, const XmlElement& b) {
  return a.name == b.name && a.attributes == b.attributes && a.text == b.text &&
         a.children == b.children;
}

QString KindBaseName(ViewKind kind) {
  switch (kind) {
    case ViewKind::Memo:
      return QStringLiteral("Memo");
    case ViewKind::SystemMemo:
      return QStringLiteral("SysMemo");
    case ViewKind::Picture:
      return QStringLiteral("Picture");
    case ViewKind::Line:
      return QStringLiteral("Line");
    case ViewKind::Rectangle:
      return QStringLiteral("Shape");
  }
  return QStringLiteral("View");
}

QString KindBaseName(BandKind kind) {
  switch (kind) {
    case BandKind::ReportTitle:
      return QStringLiteral("ReportTitle");
    case BandKind::PageHeader:
      return QStringLiteral("PageHeader");
    case BandKind::Header:
      return QStringLiteral("Header");
    case BandKind::MasterData:
      return QStringLiteral("MasterData");
    case BandKind::Footer:
      return QStringLiteral("Footer");
    case BandKind::ReportSummary:
      return QStringLiteral("ReportSummary");
    case BandKind::PageFooter:
      return QStringLiteral("PageFooter");
  }
  return QStringLiteral("Band");
}

// ---------------------------------------------------------------------------- Page

void Page::SetOrientation(Orientation o) {
  // Without this return, setting the current orientation again would swap the sides and leave them
  // at odds with it.
  if (o == orientation) return;
  orientation = o;
  std::swap(paperWidth, paperHeight);
}

void Page::SetPaper(int size) {
  const QSizeF mm = PaperSizeMm(size);
  if (mm.isEmpty()) {
    // An unknown number, such as kPaperCustom, is recorded while the current width and height stay
    // as they are.
    paperSize = size;
    return;
  }
  paperSize = size;
  // Letter on a landscape page becomes 279.4 wide by 215.9 high.
  paperWidth = orientation == Orientation::Portrait ? mm.width() : mm.height();
  paperHeight = orientation == Orientation::Portrait ? mm.height() : mm.width();
}

// Default A4 leaves 210 - 10 - 10 = 190 mm before conversion; margins wider than the paper give a
// negative result, which HasRoom rejects.
double Page::PrintableWidth() const { return MmToUnits(paperWidth - leftMargin - rightMargin); }
double Page::PrintableHeight() const {
  return MmToUnits(paperHeight - topMargin - bottomMargin);
}

// -------------------------------------------------------------------------- Report

Report::Report() = default;
// A copy duplicates pages and variables but shares the bound RowCursor objects through their
// shared_ptr.
Report::Report(const Report& other) = default;
Report& Report::operator=(const Report& other) = default;
Report::Report(Report&&) noexcept = default;
Report& Report::operator=(Report&&) noexcept = default;
Report::~Report() = default;

// User functions and handlers are left out too, and Extras compares without `original`.
bool Report::SameDesign(const Report& other) const {
  return name == other.name && pages == other.pages && variables == other.variables &&
         dataSetNames == other.dataSetNames && extras == other.extras;
}

void Report::SetDataSet(const QString& name, std::shared_ptr<RowCursor> rows) {
  for (auto it = bindings_.begin(); it != bindings_.end(); ++it) {
    if (SameName(it->name, name)) {
      if (rows)
        it->rows = std::move(rows);
      else
        bindings_.erase(it);
      // Leaving at once matters because erase invalidates `it`. A rebound name keeps its place and
      // first spelling.
      return;
    }
  }
  if (rows) bindings_.push_back({name, std::move(rows)});
}

void Report::SetDataSet(const QString& name, data::TDataSet* dataset) {
  SetDataSet(name, dataset ? std::make_shared<DataSetCursor>(dataset) : nullptr);
}

RowCursor* Report::DataSet(const QString& name) const {
  for (const Binding& b : bindings_)
    if (SameName(b.name, name)) return b.rows.get();
  return nullptr;
}

QStringList Report::BoundDataSets() const {
  QStringList names;
  for (const Binding& b : bindings_) names << b.name;
  return names;
}

const Variable* Report::FindVariable(const QString& name) const {
  for (const VariableCategory& c : variables)
    for (const Variable& v : c.variables)
      if (SameName(v.name, name)) return &v;
  return nullptr;
}

void Report::AddVariable(const QString& category, const QString& name, const QString& value) {
  // The whole report is searched, so a name held by another category also blocks the addition and
  // keeps its old value.
  if (FindVariable(name)) return;
  for (VariableCategory& c : variables) {
    // Exact match, letter case and leading blank included: "Globales" does not find " Globales".
    if (c.name == category) {
      c.variables.push_back({name, value});
      return;
    }
  }
  variables.push_back({category, {{name, value}}});
}

void Report::AddFunction(const UserFunction& function) {
  for (UserFunction& f : functions_) {
    if (SameName(f.name, function.name)) {
      f = function;
      return;
    }
  }
  functions_.push_back(function);
}

const UserFunction* Report::FindFunction(const QString& name) const {
  for (const UserFunction& f : functions_)
    if (SameName(f.name, name)) return &f;
  return nullptr;
}

Band* Report::FindBand(const QString& name) {
  // as_const selects the const overload; without it this would call itself endlessly.
  return const_cast<Band*>(std::as_const(*this).FindBand(name));
}

const Band* Report::FindBand(const QString& name) const {
  for (const Page& p : pages)
    for (const Band& b : p.bands)
      if (SameName(b.name, name)) return &b;
  return nullptr;
}

View* Report::FindView(const QString& name) {
  return const_cast<View*>(std::as_const(*this).FindView(name));
}

const View* Report::FindView(const QString& name) const {
  for (const Page& p : pages)
    for (const Band& b : p.bands)
      for (const View& v : b.views)
        if (SameName(v.name, name)) return &v;
  return nullptr;
}

bool Report::NameTaken(const QString& name) const {
  // Counting an empty name as taken makes AddView and AddBand give unnamed objects a generated
  // name.
  if (name.isEmpty()) return true;
  for (const Page& p : pages)
    if (SameName(p.name, name)) return true;
  return FindBand(name) || FindView(name);
}

QString Report::UniqueName(const QString& base) const {
  for (int n = 1;; ++n) {
    const QString candidate = base + QString::number(n);
    if (!NameTaken(candidate)) return candidate;
  }
}

View& Report::AddView(Band& band, View view) {
  // Checked before insertion, since afterwards the view would find its own name taken.
  if (NameTaken(view.name)) view.name = UniqueName(KindBaseName(view.kind));
  band.views.push_back(std::move(view));
  return band.views.back();
}

Band& Report::AddBand(Page& page, Band band) {
  if (NameTaken(band.name)) band.name = UniqueName(KindBaseName(band.kind));
  // The views are taken out and added back one at a time once the band is in the page, so each is
  // checked against the band and the views before it. Two views called "Memo1", in a report
  // without Memo names, end up as "Memo1" and "Memo2".
  std::vector<View> views = std::move(band.views);
  band.views.clear();
  page.bands.push_back(std::move(band));
  Band& placed = page.bands.back();
  for (View& v : views) AddView(placed, std::move(v));
  return placed;
}

int Report::MakeNamesUnique() {
  QSet<QString> seen;
  int renamed = 0;
  const auto claim = [&](QString& name, const QString& base) {
    // The first holder in walk order keeps its name; an empty name is replaced and counted as
    // renamed.
    if (!name.isEmpty() && !seen.contains(name.toUpper())) {
      seen.insert(name.toUpper());
      return;
    }
    for (int n = 1;; ++n) {
      const QString candidate = base + QString::number(n);
      // NameTaken also sees names later in the walk that are not claimed yet: for Memo1, Memo1,
      // Memo2 the second becomes Memo3 and the last keeps Memo2.
      if (!seen.contains(candidate.toUpper()) && !NameTaken(candidate)) {
        name = candidate;
        break;
      }
    }
    seen.insert(name.toUpper());
    ++renamed;
  };
  for (Page& p : pages) {
    claim(p.name, QStringLiteral("Page"));
    for (Band& b : p.bands) {
      claim(b.name, KindBaseName(b.kind));
      for (View& v : b.views) claim(v.name, KindBaseName(v.kind));
    }
  }
  return renamed;
}

}  // namespace report
