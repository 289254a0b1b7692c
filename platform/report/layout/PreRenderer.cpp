/*
 * Turns a report design and its data sets into finished pages of boxes, texts, lines and images.
 * Prepare builds one Run, whose constructor compiles the design: styles get indexes, memo
 * expressions become trees, and headers, footers and aggregates are bound to master bands. Execute
 * then walks the design pages; a band is measured, moved to a new page if it does not fit, and
 * emitted. Expressions call back into Run, so the current row, page number and totals must be in
 * place before a band is measured. When the page total is needed, a counting pass runs first and
 * supplies it.
 */
#include "platform/report/layout/PreRenderer.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/report/expr/Expression.h"
#include "platform/report/layout/TextLayout.h"
#include "platform/report/model/ImageData.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/NumberConversions.h"
#include "platform/rtl/Variants.h"

namespace report {

namespace {

QString Upper(const QString& s) { return s.trimmed().toUpper(); }

// "%2.2n", "%g", "%d" ...: the numeric formats of a display format written in the style of
// the runtime's Format.
std::optional<QString> PercentFormat(const QString& format, double value) {
  // No value means the format is not in the "%" style; Formatted then hands it to FormatFloat as a
  // picture such as "0.00".
  if (!format.startsWith(u'%') || format.size() < 2) return std::nullopt;
  const QChar kind = format.back().toLower();
  int precision = 2;
  // The precision stands between the dot and the closing letter: in "%2.2n" the dot is at 2 and
  // the size is 5, so mid(3, 1) gives "2". Without a dot, or without a number after it, 2 decimals
  // are kept.
  if (const qsizetype dot = format.indexOf(u'.'); dot > 0) {
    bool ok = false;
    const int p = format.mid(dot + 1, format.size() - dot - 2).toInt(&ok);
    if (ok) precision = std::clamp(p, 0, 18);
  }
  switch (kind.unicode()) {
    case u'f':
      return rtl::FloatToStrF(rtl::Extended(value), rtl::ffFixed, 18, precision);
    case u'n':
    case u'm':
      return rtl::FloatToStrF(rtl::Extended(value), rtl::ffNumber, 18, precision);
    // Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3; a precision in the format
    // has no effect here.
    case u'd':
      return QString::number(qlonglong(std::llround(value)));
    case u'g':
    case u'e':
      return rtl::FloatToStr(rtl::Extended(value));
    default:
      return std::nullopt;
  }
}

QString Formatted(const QVariant& value, const DisplayFormat& format) {
  double d = 0;
  // A text that reads as a number is formatted as one, and TryStrToFloat fills d on the way. For a
  // real number the "||" stops before that call, so d still has to be read from the value below.
  const bool number = IsNumber(value) ||
                      (value.typeId() == QMetaType::QString && rtl::TryStrToFloat(value.toString().trimmed(), d));
  if (format.kind == FormatKind::Numeric && !format.format.isEmpty() && number) {
    if (IsNumber(value)) d = value.toDouble();
    if (auto p = PercentFormat(format.format, d)) return *p;
    return rtl::FormatFloat(format.format, rtl::Extended(d));
  }
  // NULL and values with an empty text skip the date format and fall to ValueText. A value that
  // VarToDateTime rejects is shown as it is instead of failing the memo.
  if (format.kind == FormatKind::DateTime && !format.format.isEmpty() &&
      !rtl::VarIsEmptyOrNull(value) && !ValueText(value).isEmpty()) {
    try {
      return rtl::FormatDateTime(format.format, rtl::VarToDateTime(value));
    } catch (const rtl::Exception&) {
      return ValueText(value);
    }
  }
  // The format holds two words, the one for true first: "Sí,No" writes true as "Sí". With any
  // other number of words the value falls through to ValueText.
  if (format.kind == FormatKind::Boolean && value.typeId() == QMetaType::Bool) {
    const QStringList words = format.format.split(u',');
    if (words.size() == 2) return value.toBool() ? words[0] : words[1];
  }
  return ValueText(value);
}

// The message of a view's expression that failed: "Memo3: [expression]: why". A long
// expression is cut, so that the one message the user reads stays readable.
QString ViewError(const QString& view, const QString& expression, const QString& message) {
  // The three values go in with one arg call, so a "%1" inside the expression or the message is
  // not taken for a place marker.
  return QStringLiteral("%1: [%2]: %3").arg(view, Excerpt(expression), message);
}

// ----------------------------------------------------------------- compiled design

struct CompiledPart {
  bool expression = false;
  // The text to print, or for an expression its source without the brackets, which MemoText quotes
  // when the evaluation fails.
  QString literal;
  Expression expr;
  bool fieldOnly = false;  // the whole part is one field: its display text is shown
  QString error;           // the part did not parse
  bool usesTotalPages = false;
};

struct CompiledView {
  const View* view = nullptr;
  std::vector<CompiledPart> parts;
  bool dataFieldOnly = false;  // no text, a data field
  QString parseError;          // the whole text did not split
  std::optional<Expression> highlight;
  QString highlightError;
  // Indexes given out by styles_. They hold in out_ as well, because SeedStyles copies the same
  // tables there. Without a highlight condition the highlight indexes equal the plain ones.
  uint16_t textStyle = 0, highlightStyle = 0;
  uint16_t boxStyle = 0, highlightBox = 0;
  bool hasBox = false, highlightHasBox = false;
  uint16_t pen = 0;
};

struct CompiledBand {
  const Band* band = nullptr;
  std::vector<CompiledView> views;
  // Null both for a band with no data set and for one whose data set is not available; RowCountOf
  // tells the two apart by the band's data set name.
  RowCursor* rows = nullptr;  // MasterData
  const CompiledBand* header = nullptr;
  const CompiledBand* footer = nullptr;
};

struct CompiledPage {
  const Page* page = nullptr;
  std::vector<CompiledBand> bands;
  const CompiledBand* title = nullptr;
  const CompiledBand* pageHeader = nullptr;
  const CompiledBand* pageFooter = nullptr;
  const CompiledBand* summary = nullptr;
  std::vector<const CompiledBand*> masters;  // by Top
};

struct Aggregate {
  QString function;  // SUM, COUNT ...
  // Null when rows are counted instead of values, as in COUNT(Band) or COUNT().
  const ExprNode* argument = nullptr;
  const CompiledBand* band = nullptr;
  // min and max mean something once count is above 0; until then they read as 0.
  double sum = 0, min = 0, max = 0;
  qint64 count = 0;
  void Reset() {
    sum = min = max = 0;
    count = 0;
  }
};

// Searches this tree alone. A variable whose own expression asks for the page total is not seen
// here; Compile looks through the variables' texts for that.
bool UsesTotalPages(const ExprNode& node) {
  if (node.kind == ExprNode::Name) {
    const QString n = Upper(node.name);
    if (n == u"TOTALPAGES#" || n == u"TOTALPAGES") return true;
  }
  for (const auto& a : node.args)
    if (UsesTotalPages(*a)) return true;
  return false;
}

// --------------------------------------------------------------------- the run

class Run final : public ExpressionContext {
 public:
  Run(const Report& report, const PrepareOptions& options) : report_(report), options_(options) {
    // The clock is read once, so DATE, TIME and NOW give the same moment on every page and in both
    // passes.
    now_ = rtl::Now();
    Compile();
  }

  bool NeedsTotal() const { return needsTotal_; }

  // The rows the master bands print in one pass.
  int RowsPerPass() const {
    // A negative row count adds nothing, in step with PrintDesignPage, which skips such a band.
    int rows = 0;
    for (const CompiledPage& page : pages_)
      for (const CompiledBand* m : page.masters) rows += std::max(0, RowCountOf(*m));
    return rows;
  }
  // Rows counted by the `rows` option over all passes, and their total.
  void CountRows(int total) {
    // Execute does not reset rowsDone_, so the count runs on through both passes: with 50 rows and
    // two passes the total is 100 and the second pass starts at 51.
    rowsTotal_ = total;
    rowsDone_ = 0;
  }

  // Lays the report out once; `counting` is the first of two passes (no progress is told).
  PreparedReport Execute(int totalPages, bool counting = false) {
    counting_ = counting;
    out_ = PreparedReport();
    // Must come before printing: Measure looks up out_.textStyles by the indexes fixed during
    // compiling.
    SeedStyles(out_);
    totalPages_ = totalPages;
    pageNo_ = 0;
    finishedBytes_ = 0;
    current_.clear();
    for (Aggregate& a : aggregates_) a.Reset();
    // out_ is rebuilt for each pass, so the errors found while compiling are added again to the
    // output that is returned.
    for (const QString& e : compileErrors_) out_.AddError(e);
    if (!report_.pages.empty()) {
      // The report-wide paper and margins come from the first design page; NewPage still sizes
      // each prepared page by its own design page.
      const Page& first = report_.pages.front();
      out_.paperWidthMm = first.paperWidth;
      out_.paperHeightMm = first.paperHeight;
      out_.orientation = first.orientation;
      out_.leftMarginMm = first.leftMargin;
      out_.topMarginMm = first.topMargin;
      out_.rightMarginMm = first.rightMargin;
      out_.bottomMarginMm = first.bottomMargin;
    }
    for (const CompiledPage& page : pages_) PrintDesignPage(page);
    return std::move(out_);
  }

  // ---- ExpressionContext ----
  QVariant FieldValue(const QString& dataSet, const QString& field) override {
    RowCursor* rows = report_.DataSet(dataSet);
    if (!rows)
      throw EExpressionError(
          QStringLiteral("El conjunto de datos «%1» no está disponible").arg(dataSet));
    const int index = rows->FieldIndex(field);
    if (index < 0)
      throw EExpressionError(
          QStringLiteral("El campo «%1» no existe en «%2»").arg(field, dataSet));
    const int row = RowOf(rows);
    // A data set without rows, or a current row past the end, reads as NULL and not as an error,
    // so a title can name a field of an empty data set.
    if (row < 0 || row >= rows->RowCount()) return rtl::Null();
    return rows->Value(row, index);
  }

  QVariant NameValue(const QString& name) override {
    const QString n = Upper(name);
    // System names are matched before OnGetValue and the report's variables, so neither can
    // replace them. The "#" is optional.
    if (n == u"PAGE#" || n == u"PAGE") return qlonglong(pageNo_);
    if (n == u"TOTALPAGES#" || n == u"TOTALPAGES") return qlonglong(totalPages_);
    if (n == u"LINE#" || n == u"LINE") return qlonglong(line_);
    // The whole part is the day, so the floor drops the time: 45000.75 becomes 45000.
    if (n == u"DATE") return QVariant::fromValue(rtl::TDateTime(std::floor(now_.Days())));
    if (n == u"TIME") return rtl::TimeToStr(now_);
    if (n == u"NOW") return QVariant::fromValue(now_);
    // The handler declines a name by leaving the value invalid; the report's variables are tried
    // next.
    if (report_.OnGetValue) {
      QVariant value;
      report_.OnGetValue(name, value);
      if (value.isValid()) return value;
    }
    if (const Variable* v = report_.FindVariable(name)) {
      if (v->value.trimmed().isEmpty()) return QString();
      // A variable may use other variables, and each one raises the depth by 1. Seventeen nested
      // levels evaluate and the eighteenth throws, which ends a circle such as A = B, B = A before
      // the stack runs out.
      if (variableDepth_ > 16)
        throw EExpressionError(QStringLiteral("La variable «%1» se usa a sí misma").arg(name));
      ++variableDepth_;
      // Lowers the depth on a throw as well as on a return. Otherwise each failing variable would
      // leave the count raised, and later ones would be reported as using themselves.
      struct Leave {
        int& d;
        ~Leave() { --d; }
      } leave{variableDepth_};
      return Expression::Parse(v->value).Evaluate(*this);
    }
    throw EExpressionError(QStringLiteral("Variable desconocida: %1").arg(Excerpt(name, 40)));
  }

  QVariant AggregateValue(const ExprNode& call) override {
    // The key is the address of the call's node, so a call is found only if BindAggregates
    // registered that very node; an equal call in another tree has its own entry or none.
    const auto it = aggregateOf_.constFind(&call);
    if (it == aggregateOf_.constEnd())
      throw EExpressionError(
          QStringLiteral("%1 necesita una banda de datos para sumar").arg(call.name));
    const Aggregate& a = aggregates_[size_t(*it)];
    if (a.function == u"COUNT") return qlonglong(a.count);
    // With no values added yet the average is 0, which avoids dividing by zero.
    if (a.function == u"AVG") return a.count ? a.sum / double(a.count) : 0.0;
    if (a.function == u"MIN") return a.min;
    if (a.function == u"MAX") return a.max;
    return a.sum;
  }

  QVariant CallFunction(const QString& name, const QVariantList& args) override {
    // A function the report declares but no handler serves gives an invalid value; a name it does
    // not declare is an error.
    if (report_.FindFunction(name))
      return report_.OnUserFunction ? report_.OnUserFunction(name, args) : QVariant();
    throw EExpressionError(QStringLiteral("Función desconocida: %1").arg(Excerpt(name, 40)));
  }

 private:
  // ------------------------------------------------------------- compiling

  void Compile() {
    // A variable's expression is parsed when it is asked for; one that counts the pages
    // needs the second pass as a memo that does.
    for (const VariableCategory& c : report_.variables)
      for (const Variable& v : c.variables)
        if (v.value.contains(u"TOTALPAGES", Qt::CaseInsensitive)) needsTotal_ = true;
    pages_.reserve(report_.pages.size());
    for (const Page& page : report_.pages) {
      CompiledPage cp;
      cp.page = &page;
      // Bands ordered by kind's place and Top.
      std::vector<const Band*> bands;
      for (const Band& b : page.bands) bands.push_back(&b);
      // The order is by Top alone, and bands with the same Top keep their order in the design. The
      // header and footer binding below relies on it.
      std::stable_sort(bands.begin(), bands.end(),
                       [](const Band* a, const Band* b) { return a->top < b->top; });
      cp.bands.reserve(bands.size());
      for (const Band* b : bands) cp.bands.push_back(CompileBand(*b));
      for (CompiledBand& cb : cp.bands) {
        switch (cb.band->kind) {
          case BandKind::ReportTitle:
            // The topmost band of a kind wins; a second title, page header, page footer or summary
            // on the same design page is not printed. Master bands, in contrast, are all kept.
            if (!cp.title) cp.title = &cb;
            break;
          case BandKind::PageHeader:
            if (!cp.pageHeader) cp.pageHeader = &cb;
            break;
          case BandKind::PageFooter:
            if (!cp.pageFooter) cp.pageFooter = &cb;
            break;
          case BandKind::ReportSummary:
            if (!cp.summary) cp.summary = &cb;
            break;
          case BandKind::MasterData:
            cp.masters.push_back(&cb);
            break;
          default:
            break;
        }
      }
      // Headers bind to the next master below them, footers to the last master above.
      for (size_t i = 0; i < cp.bands.size(); ++i) {
        CompiledBand& cb = cp.bands[i];
        if (cb.band->kind == BandKind::Header) {
          // The search stops at the first master below, even if that one already has a header.
          // With headers H1 and H2 above master M, H1 is bound and H2 is not printed.
          for (size_t j = i + 1; j < cp.bands.size(); ++j)
            if (cp.bands[j].band->kind == BandKind::MasterData) {
              if (!cp.bands[j].header) cp.bands[j].header = &cb;
              break;
            }
        } else if (cb.band->kind == BandKind::Footer) {
          // Counts down from i - 1 to 0; the test before the decrement keeps the unsigned index
          // from wrapping. Of several footers below one master, the nearest is kept.
          for (size_t j = i; j-- > 0;)
            if (cp.bands[j].band->kind == BandKind::MasterData) {
              if (!cp.bands[j].footer) cp.bands[j].footer = &cb;
              break;
            }
        }
      }
      // The band pointers in cp stay valid, since moving a vector hands over its buffer. Copying
      // the page instead would leave title, masters and the rest pointing into the old one.
      pages_.push_back(std::move(cp));
    }
    // Aggregates: bound to the band they name, else to the first master of their page.
    for (CompiledPage& cp : pages_)
      for (CompiledBand& cb : cp.bands)
        for (CompiledView& cv : cb.views)
          for (CompiledPart& part : cv.parts)
            if (part.expression && part.error.isEmpty()) BindAggregates(part.expr.Root(), cp, cv);
  }

  void BindAggregates(const ExprNode& root, const CompiledPage& page, const CompiledView& cv) {
    std::vector<const ExprNode*> calls;
    Expression::CollectAggregates(root, calls);
    for (const ExprNode* call : calls) {
      Aggregate a;
      a.function = Upper(call->name);
      // The band is normally the second argument, as in SUM(value, Band). COUNT(Band) names it
      // first and has no value to evaluate, so argument stays null and Accumulate counts rows.
      size_t bandArg = 1;
      if (a.function == u"COUNT" && !call->args.empty() && call->args[0]->kind == ExprNode::Name &&
          FindMaster(page, call->args[0]->name)) {
        bandArg = 0;
      } else if (!call->args.empty()) {
        a.argument = call->args[0].get();
      }
      if (call->args.size() > bandArg && call->args[bandArg]->kind == ExprNode::Name)
        a.band = FindMaster(page, call->args[bandArg]->name);
      // Also reached when the named band is not a master of this page: the aggregate then runs
      // over the page's topmost master.
      if (!a.band && !page.masters.empty()) a.band = page.masters.front();
      if (!a.band) {
        compileErrors_ << QStringLiteral("%1: %2 no tiene una banda de datos")
                              .arg(cv.view->name, call->name);
        continue;
      }
      aggregateOf_.insert(call, int(aggregates_.size()));
      aggregates_.push_back(a);
    }
  }

  static const CompiledBand* FindMaster(const CompiledPage& page, const QString& name) {
    for (const CompiledBand* m : page.masters)
      if (m->band->name.compare(name, Qt::CaseInsensitive) == 0) return m;
    return nullptr;
  }

  CompiledBand CompileBand(const Band& band) {
    CompiledBand cb;
    cb.band = &band;
    if (band.kind == BandKind::MasterData && !band.dataSetName.isEmpty()) {
      // A data set that is missing is reported once here, and the band then counts as having 0
      // rows.
      cb.rows = report_.DataSet(band.dataSetName);
      if (!cb.rows)
        compileErrors_ << QStringLiteral("%1: el conjunto de datos «%2» no está disponible")
                              .arg(band.name, band.dataSetName);
    }
    cb.views.reserve(band.views.size());
    // Hidden views are dropped here, so they neither print nor push other views down nor stretch
    // the band.
    for (const View& v : band.views)
      if (v.visible) cb.views.push_back(CompileView(v));
    return cb;
  }

  CompiledView CompileView(const View& v) {
    CompiledView cv;
    cv.view = &v;
    TextStyle style;
    style.font = v.font;
    style.hAlign = v.hAlign;
    style.vAlign = v.vAlign;
    style.wordWrap = v.wordWrap;
    style.html = v.htmlTags;
    cv.textStyle = styles_.TextStyleIndex(style);
    if (v.fill.isValid() || v.frame.sides) {
      cv.hasBox = true;
      cv.boxStyle = styles_.BoxStyleIndex({v.fill, v.frame});
    }
    // The highlight look starts as the plain one, so whatever the highlight does not set falls
    // back to the view's own style.
    cv.highlightStyle = cv.textStyle;
    cv.highlightBox = cv.boxStyle;
    cv.highlightHasBox = cv.hasBox;
    LinePen pen;
    pen.color = v.frame.color;
    pen.width = v.frame.width;
    pen.style = v.frame.style;
    cv.pen = styles_.PenIndex(pen);
    if (v.kind != ViewKind::Memo && v.kind != ViewKind::SystemMemo) return cv;

    // A memo with both a text and a data field shows the text; the field counts only when the text
    // is empty.
    if (v.text.isEmpty() && !v.dataField.isEmpty()) {
      cv.dataFieldOnly = true;
    } else if (v.allowExpressions) {
      try {
        for (const MemoPart& p : SplitMemoText(v.text)) {
          CompiledPart part;
          part.expression = p.expression;
          if (!p.expression) {
            part.literal = p.text;
          } else {
            // Kept even when the parse fails, because runtime errors quote it.
            part.literal = p.text;
            try {
              part.expr = Expression::Parse(p.text);
              part.fieldOnly = part.expr.Root().kind == ExprNode::Field;
              part.usesTotalPages = UsesTotalPages(part.expr.Root());
              needsTotal_ = needsTotal_ || part.usesTotalPages;
            } catch (const EExpressionError& e) {
              part.error = e.Message();
              compileErrors_ << ViewError(v.name, p.text, e.Message());
            }
          }
          cv.parts.push_back(std::move(part));
        }
      } catch (const EExpressionError& e) {
        // The split failed as a whole, so there are no parts to show; MemoText prints this message
        // in their place.
        cv.parseError = e.Message();
        compileErrors_ << QStringLiteral("%1: %2").arg(v.name, e.Message());
      }
    } else {
      CompiledPart part;
      part.literal = v.text;
      cv.parts.push_back(std::move(part));
    }

    if (!v.highlight.condition.trimmed().isEmpty()) {
      try {
        cv.highlight = Expression::Parse(v.highlight.condition);
        needsTotal_ = needsTotal_ || UsesTotalPages(cv.highlight->Root());
      } catch (const EExpressionError& e) {
        cv.highlightError = e.Message();
        compileErrors_ << ViewError(v.name, v.highlight.condition, e.Message());
      }
      TextStyle hs = style;
      if (v.highlight.hasFont) hs.font = v.highlight.font;
      cv.highlightStyle = styles_.TextStyleIndex(hs);
      // A highlight without a fill of its own keeps the view's fill. A view with no box can still
      // gain one from the highlight alone, hence the separate highlightHasBox.
      const QColor fill = v.highlight.fill.isValid() ? v.highlight.fill : v.fill;
      if (fill.isValid() || v.frame.sides) {
        cv.highlightHasBox = true;
        cv.highlightBox = styles_.BoxStyleIndex({fill, v.frame});
      }
    }
    return cv;
  }

  // ------------------------------------------------------------- evaluation

  int RowOf(RowCursor* rows) const {
    // A data set that no master has stepped through yet reads its first row. After its master
    // ends, the entry stays at the last row, so footers and the summary show that row.
    const auto it = current_.constFind(rows);
    return it == current_.constEnd() ? 0 : *it;
  }

  // The text of a memo for the row being printed; errors are written in its place.
  QString MemoText(const CompiledView& cv) {
    const View& v = *cv.view;
    // Compile errors are printed but not added again here, since Execute has already put them in
    // the output's error list.
    if (!cv.parseError.isEmpty()) return cv.parseError;
    if (cv.dataFieldOnly) return FieldText(v.dataSetName, v.dataField, v.displayFormat, v.name);
    QString text;
    for (const CompiledPart& part : cv.parts) {
      if (!part.expression) {
        text += part.literal;
        continue;
      }
      if (!part.error.isEmpty()) {
        text += part.error;
        continue;
      }
      try {
        // With the plain text format a lone field shows the data set's own display text; with
        // another format its raw value is evaluated and formatted.
        if (part.fieldOnly && v.displayFormat.kind == FormatKind::Text) {
          const ExprNode& f = part.expr.Root();
          text += FieldText(f.dataSet, f.name, v.displayFormat, v.name);
        } else {
          text += Formatted(part.expr.Evaluate(*this), v.displayFormat);
        }
      } catch (const rtl::Exception& e) {
        out_.AddError(ViewError(v.name, part.literal, e.Message()));
        text += e.Message();
      }
    }
    return text;
  }

  // A field's text: its display text, or its value written with `format`.
  QString FieldText(const QString& dataSet, const QString& field, const DisplayFormat& format,
                    const QString& viewName) {
    RowCursor* rows = report_.DataSet(dataSet);
    QString error;
    if (!rows)
      error = QStringLiteral("El conjunto de datos «%1» no está disponible").arg(dataSet);
    const int index = rows ? rows->FieldIndex(field) : -1;
    if (rows && index < 0) error = QStringLiteral("El campo «%1» no existe en «%2»").arg(field, dataSet);
    if (!error.isEmpty()) {
      out_.AddError(QStringLiteral("%1: %2").arg(viewName, error));
      return error;
    }
    const int row = RowOf(rows);
    if (row < 0 || row >= rows->RowCount()) return {};
    if (format.kind == FormatKind::Text) return rows->DisplayText(row, index);
    return Formatted(rows->Value(row, index), format);
  }

  bool Highlighted(const CompiledView& cv) {
    if (!cv.highlight) return false;
    try {
      const QVariant v = cv.highlight->Evaluate(*this);
      // A condition may give a boolean or a number: nonzero highlights, while 0 and NULL do not. A
      // failing condition is reported and the view keeps its plain look.
      if (v.typeId() == QMetaType::Bool) return v.toBool();
      return !rtl::VarIsEmptyOrNull(v) && v.toDouble() != 0.0;
    } catch (const rtl::Exception& e) {
      out_.AddError(ViewError(cv.view->name, cv.view->highlight.condition, e.Message()));
      return false;
    }
  }

  QImage PictureOf(const CompiledView& cv) {
    const View& v = *cv.view;
    if (v.dataField.isEmpty()) return v.picture;
    RowCursor* rows = report_.DataSet(v.dataSetName);
    if (!rows) {
      out_.AddError(QStringLiteral("%1: el conjunto de datos «%2» no está disponible")
                        .arg(v.name, v.dataSetName));
      return {};
    }
    const int index = rows->FieldIndex(v.dataField);
    const int row = RowOf(rows);
    if (index < 0 || row >= rows->RowCount()) return {};
    const QVariant value = rows->Value(row, index);
    if (rtl::VarIsEmptyOrNull(value)) return {};
    const QByteArray bytes = value.toByteArray();
    if (bytes.isEmpty()) return {};
    const quint64 key = qHash(bytes);
    if (const auto it = pictures_.constFind(key); it != pictures_.constEnd()) return *it;
    QImage image = DecodeImage(bytes);
    if (image.isNull())
      out_.AddError(QStringLiteral("%1: el campo «%2» no contiene una imagen válida")
                        .arg(v.name, v.dataField));
    pictures_.insert(key, image);
    return image;
  }

  // ------------------------------------------------------------- bands

  struct Placed {
    const CompiledView* cv;
    // Relative to the band's top left corner; Emit adds the left margin and the place on the page.
    QRectF box;
    QString text;
    bool highlighted = false;
  };

  // Lays the band out for the row being printed: its views' boxes and its height.
  std::vector<Placed> Measure(const CompiledBand& cb, double& height) {
    std::vector<Placed> placed;
    placed.reserve(cb.views.size());
    for (const CompiledView& cv : cb.views) {
      Placed p{&cv, cv.view->geometry, {}, false};
      if (cv.view->kind == ViewKind::Memo || cv.view->kind == ViewKind::SystemMemo) {
        p.text = MemoText(cv);
        p.highlighted = Highlighted(cv);
      }
      placed.push_back(std::move(p));
    }
    // Growth of stretched memos.
    std::vector<double> growth(placed.size(), 0.0);
    bool anyGrowth = false;
    for (size_t i = 0; i < placed.size(); ++i) {
      const View& v = *placed[i].cv->view;
      if (v.stretch == StretchMode::None || placed[i].text.isEmpty()) continue;
      // The highlight can bring another font, so the text is measured with the style it will be
      // drawn in.
      const TextStyle& style =
          out_.textStyles[placed[i].highlighted ? placed[i].cv->highlightStyle : placed[i].cv->textStyle];
      const double needed = TextBlock(placed[i].text, style, v.geometry.width()).Height();
      // ActualHeight may shrink the memo; the other stretching modes keep at least the design
      // height. With a design height of 20 and a text needing 12, the first gives 12 and the
      // others 20.
      const double h = v.stretch == StretchMode::ActualHeight ? needed
                                                              : std::max(needed, v.geometry.height());
      growth[i] = h - v.geometry.height();
      placed[i].box.setHeight(h);
      anyGrowth = anyGrowth || growth[i] != 0.0;
    }
    // Views below a grown view move down with it.
    if (anyGrowth) {
      std::vector<double> shift(placed.size(), 0.0);
      std::vector<size_t> order(placed.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      // Going from top to bottom makes shift[j] final before a view below reads it, so a push
      // passes down through a chain of views.
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return placed[a].cv->view->geometry.top() < placed[b].cv->view->geometry.top();
      });
      for (size_t oi = 0; oi < order.size(); ++oi) {
        const size_t i = order[oi];
        const View& v = *placed[i].cv->view;
        if (v.shift == ShiftMode::Never) continue;
        for (size_t oj = 0; oj < oi; ++oj) {
          const size_t j = order[oj];
          const QRectF& above = placed[j].cv->view->geometry;
          // Compares the design positions, not the moved boxes. The 0.01 lets views that touch
          // count as one below the other despite rounding.
          if (above.bottom() > v.geometry.top() + 0.01) continue;
          // A view that shrank pulls nothing up: shifts go downwards only.
          if (growth[j] + shift[j] <= 0) continue;
          if (v.shift == ShiftMode::WhenOverlapped &&
              (above.right() <= v.geometry.left() || above.left() >= v.geometry.right()))
            continue;
          // The largest push counts, not the sum, since views side by side grow at the same time.
          // If A grows by 15, B below it moves by 15; if B also grows by 5, C below both moves by
          // max(15, 5 + 15) = 20.
          shift[i] = std::max(shift[i], growth[j] + shift[j]);
        }
        placed[i].box.translate(0, shift[i]);
      }
    }
    // The design height is the minimum. A band that is not stretched keeps it even if its memos
    // have grown, so what follows may start above their lower edge.
    height = cb.band->height;
    if (cb.band->stretched)
      for (const Placed& p : placed) height = std::max(height, p.box.bottom());
    // Needs the final band height, so it comes after the loop that finds it; these memos then
    // reach down to the band's lower edge.
    for (Placed& p : placed)
      if (p.cv->view->stretch == StretchMode::MaxHeight && cb.band->stretched)
        p.box.setBottom(std::max(p.box.bottom(), height));
    return placed;
  }

  void Emit(const std::vector<Placed>& placed, double left, double top) {
    PreparedPage& page = out_.pages.back();
    for (const Placed& p : placed) {
      const QRectF box = p.box.translated(left, top);
      const CompiledView& cv = *p.cv;
      switch (cv.view->kind) {
        case ViewKind::Memo:
        case ViewKind::SystemMemo:
          if (p.highlighted ? cv.highlightHasBox : cv.hasBox)
            page.AddRect(box, p.highlighted ? cv.highlightBox : cv.boxStyle);
          if (!p.text.isEmpty())
            page.AddText(box, p.text, p.highlighted ? cv.highlightStyle : cv.textStyle);
          break;
        case ViewKind::Picture: {
          if (cv.hasBox) page.AddRect(box, cv.boxStyle);
          const QImage image = PictureOf(cv);
          if (image.isNull()) break;
          uint8_t flags = 0;
          if (cv.view->keepAspect) flags |= kImageKeepAspect;
          if (cv.view->center) flags |= kImageCenter;
          if (cv.view->stretched) flags |= kImageStretch;
          // The page stores an index; the image itself belongs to out_.
          page.AddImage(box, out_.ImageIndex(image), flags);
          break;
        }
        case ViewKind::Line:
          page.AddLine(box.topLeft(), box.bottomRight(), cv.pen);
          break;
        case ViewKind::Rectangle: {
          // A rectangle is drawn with its four sides whatever the frame says. This style is not
          // among the compiled ones, so it is added to out_ while printing.
          Frame frame = cv.view->frame;
          frame.sides = kFrameAll;
          page.AddRect(box, out_.BoxStyleIndex({cv.view->fill, frame}));
          break;
        }
      }
    }
  }

  // ------------------------------------------------------------- pages

  double Left() const { return MmToUnits(page_->page->leftMargin); }
  double Bottom() const {
    // The lowest place a flowing band may reach: the bottom margin less the footer's design
    // height. That room is kept on the last page too, even if the footer is not printed there.
    double bottom = MmToUnits(page_->page->paperHeight - page_->page->bottomMargin);
    if (page_->pageFooter) bottom -= page_->pageFooter->band->height;
    return bottom;
  }

  void NewPage() {
    // Checked before the page is added, so a report of exactly maxPages pages still passes.
    if (pageNo_ >= options_.maxPages)
      throw rtl::Exception(
          QStringLiteral("El reporte excede el máximo de %1 páginas.").arg(options_.maxPages));
    if (options_.cancelled && options_.cancelled()) throw rtl::EAbort(QStringLiteral("Cancelado"));
    ++pageNo_;
    const Page& p = *page_->page;
    out_.pages.emplace_back(MmToUnits(p.paperWidth), MmToUnits(p.paperHeight));
    y_ = MmToUnits(p.topMargin);
    pageOpen_ = true;
    // Fresh means that no flowing band has been printed yet. Titles and headers printed below do
    // not change it, so a band too tall for a page goes onto this one instead of asking for new
    // pages without end.
    freshPage_ = true;
    // The title comes above the page header and appears once per design page, on its first page.
    if (firstOfDesign_ && page_->title) Print(*page_->title, false);
    if (page_->pageHeader && (!firstOfDesign_ || page_->pageHeader->band->printOnFirstPage))
      Print(*page_->pageHeader, false);
    firstOfDesign_ = false;
    // headerPrinted_ keeps the header from appearing here before its first regular printing.
    if (master_ && master_->header && master_->header->band->reprintOnNewPage && headerPrinted_)
      Print(*master_->header, false);
    freshPage_ = true;
  }

  void EndPage(bool last) {
    if (!pageOpen_) return;
    if (const CompiledBand* f = page_->pageFooter) {
      if (!(last && !f->band->printOnLastPage)) {
        double height = 0;
        const auto placed = Measure(*f, height);
        // The measured height is used, so a footer that has grown extends upwards and still ends
        // at the bottom margin.
        const double top = MmToUnits(page_->page->paperHeight - page_->page->bottomMargin) - height;
        Emit(placed, Left(), top);
      }
    }
    pageOpen_ = false;
    // Squeezed before its memory is counted, so finishedBytes_ holds what the finished page keeps.
    out_.pages.back().Squeeze();
    finishedBytes_ += out_.pages.back().MemoryUse();
    if (options_.progress && !counting_) options_.progress(pageNo_);
  }

  // Prints a band at the current place; `flow` bands move to a new page when they do not fit.
  void Print(const CompiledBand& cb, bool flow) {
    if (flow && cb.band->startNewPage && !freshPage_) {
      EndPage(false);
      NewPage();
    }
    double height = 0;
    auto placed = Measure(cb, height);
    // With y_ at 900, a height of 50 and a bottom at 940, 950 is past 940.01 and the band moves to
    // a new page. On a fresh page it prints where it is and may run past the bottom.
    if (flow && y_ + height > Bottom() + 0.01 && !freshPage_) {
      EndPage(false);
      NewPage();
      placed = Measure(cb, height);  // page numbers and the like changed
    }
    Emit(placed, Left(), y_);
    // Tested after each band against the finished pages plus the open one, so a huge report stops
    // soon after it crosses the limit.
    if (finishedBytes_ + out_.pages.back().MemoryUse() > options_.maxBytes)
      throw rtl::Exception(QStringLiteral("El reporte excede el máximo de %1 MB de memoria.")
                               .arg(options_.maxBytes / (1024 * 1024)));
    y_ += height;
    if (flow) freshPage_ = false;
  }

  void Accumulate(const CompiledBand& band) {
    for (Aggregate& a : aggregates_) {
      // An aggregate moves on only with the rows of its own band. Its totals run through the whole
      // pass; Execute clears them, not the end of a band.
      if (a.band != &band) continue;
      if (!a.argument) {
        ++a.count;
        continue;
      }
      QVariant v;
      try {
        v = Expression::EvaluateNode(*a.argument, *this);
      } catch (const rtl::Exception& e) {
        out_.AddError(QStringLiteral("%1: %2").arg(a.function, e.Message()));
        continue;
      }
      // NULL rows enter neither the sum nor the count: the values 10, NULL and 20 give a COUNT of
      // 2 and an AVG of 15.
      if (rtl::VarIsEmptyOrNull(v)) continue;
      double d = 0;
      if (IsNumber(v))
        d = v.toDouble();
      else if (v.typeId() == QMetaType::QString)
        d = v.toString().toDouble();
      // The first value sets both limits; starting from 0 would give a MIN of 0 for values that
      // are all positive.
      if (a.count == 0) a.min = a.max = d;
      a.min = std::min(a.min, d);
      a.max = std::max(a.max, d);
      a.sum += d;
      ++a.count;
    }
  }

  static int RowCountOf(const CompiledBand& m) {
    // Without a data set the band repeats as often as the design says; with a named but
    // unavailable one it has no rows.
    return m.rows ? m.rows->RowCount() : (m.band->dataSetName.isEmpty() ? m.band->rowCount : 0);
  }

  void PrintDesignPage(const CompiledPage& cp) {
    page_ = &cp;
    firstOfDesign_ = true;
    master_ = nullptr;
    headerPrinted_ = false;
    // Opened before the masters are looked at, so a design page without data still gives one page
    // with its title, header and footer.
    NewPage();
    for (const CompiledBand* m : cp.masters) {
      const int count = RowCountOf(*m);
      // A master without rows prints neither its header nor its footer.
      if (count <= 0) continue;
      master_ = m;
      headerPrinted_ = false;
      if (m->header) {
        if (m->band->startNewPage && !freshPage_) {
          EndPage(false);
          NewPage();
        }
        // headerPrinted_ is still false during this call. If the header itself moves to a new
        // page, NewPage does not print it there a second time.
        Print(*m->header, true);
        headerPrinted_ = true;
      }
      for (int row = 0; row < count; ++row) {
        if (m->rows) current_[m->rows] = row;
        line_ = row + 1;
        // The row is printed before it is accumulated, so a total inside the row, or in a page
        // header opened for it, covers the rows before it. The footer sees the complete total.
        Print(*m, true);
        Accumulate(*m);
        if (options_.rows) options_.rows(++rowsDone_, rowsTotal_);
        if (options_.cancelled && options_.cancelled()) throw rtl::EAbort(QStringLiteral("Cancelado"));
      }
      // master_ is still set, so when the footer moves to a new page a reprinting header appears
      // above it.
      if (m->footer) Print(*m->footer, true);
      master_ = nullptr;
      headerPrinted_ = false;
    }
    if (cp.summary) Print(*cp.summary, true);
    EndPage(true);
  }

  // Both are references, and the compiled pages point into the report's bands and views, so the
  // caller must keep them alive and unchanged while the Run exists.
  const Report& report_;
  const PrepareOptions& options_;
  PreparedReport styles_;  // styles compiled once, copied into every run's output
  std::vector<CompiledPage> pages_;
  QStringList compileErrors_;
  std::vector<Aggregate> aggregates_;
  QHash<const ExprNode*, int> aggregateOf_;
  QHash<quint64, QImage> pictures_;
  bool needsTotal_ = false;
  rtl::TDateTime now_;

  PreparedReport out_;
  const CompiledPage* page_ = nullptr;
  const CompiledBand* master_ = nullptr;
  bool headerPrinted_ = false;
  // The row each data set stands on. Rows are read by index and the cursor itself is not moved, so
  // clearing this map is enough to start a new pass.
  QHash<RowCursor*, int> current_;
  int pageNo_ = 0;
  qsizetype finishedBytes_ = 0;  // MemoryUse of the pages ended so far
  int totalPages_ = 0;
  int line_ = 0;
  double y_ = 0;
  bool pageOpen_ = false;
  bool freshPage_ = true;
  bool firstOfDesign_ = true;
  int variableDepth_ = 0;
  bool counting_ = false;
  int rowsDone_ = 0;
  int rowsTotal_ = 0;

 public:
  void SeedStyles(PreparedReport& out) const {
    out.textStyles = styles_.textStyles;
    out.pens = styles_.pens;
    out.boxStyles = styles_.boxStyles;
  }
};

}  // namespace

PreparedReport Prepare(const Report& report, const PrepareOptions& options) {
  Run run(report, options);
  // The total has to be doubled for two passes, as the counting pass reports its rows too.
  run.CountRows(run.RowsPerPass() * (run.NeedsTotal() ? 2 : 1));
  int total = 0;
  // The counting pass lays out full pages with a page total of 0 and keeps only their number. Data
  // and row order must be the same in the second pass for that number to hold.
  if (run.NeedsTotal()) total = int(run.Execute(0, true).pages.size());
  return run.Execute(total);
}

}  // namespace report
