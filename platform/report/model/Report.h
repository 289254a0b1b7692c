#pragma once
// The band-report model: what a design is, with no widget and no layout in it.
//
// A Report has pages; a Page has a paper size and margins (millimetres, as oriented) and
// bands; a Band has a kind, a place (Top, used only to order bands of the same page), a
// height and the views placed on it; a View is a text memo, a system memo, a picture, a
// line or a rectangle, positioned in report units (1/96 inch, Units.h) relative to its
// band. Every band and view has a name, unique in the report (letter case ignored): the
// designer and the expressions find objects by it.
//
// All parts are plain values (copyable, comparable), so an undo command can keep the state
// before and after a change. What a stored design holds that the model does not understand
// is kept in each part's `extras` and written back on save (Fr3Storage.h).
//
// The data a report prints is reached by name: SetDataSet binds a dataset name of the
// design to a RowCursor (DataCursor.h), usually over a data::TDataSet. Variables are asked of
// the owner's OnGetValue handler first; a variable it leaves unanswered takes the
// expression stored with the variable. User functions are registered by name and category
// and answered by OnUserFunction.

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/report/model/DataCursor.h"
#include "platform/report/model/Units.h"

namespace data {
class TDataSet;
}

namespace report {

// ---- what a stored design holds that the model does not understand ----
struct XmlAttribute {
  QString name;
  QString value;
  bool operator==(const XmlAttribute&) const = default;
};
struct XmlElement {
  QString name;
  QList<XmlAttribute> attributes;
  QList<XmlElement> children;
  QString text;
  friend bool operator==(const XmlElement& a, const XmlElement& b);
};
// Attributes and child elements kept as read, in their order; `original` holds the
// attributes the model understood as they were written (a value still equal to what was read
// is written back in the same form: "10,00125" stays "10,00125").
struct Extras {
  QList<XmlAttribute> attributes;
  QList<XmlElement> elements;
  QList<XmlAttribute> original;
  // What the design holds (attributes and elements); `original` is only how it was written.
  bool operator==(const Extras& o) const { return attributes == o.attributes && elements == o.elements; }
};

// ---- formatting ----
struct Font {
  QString name = QStringLiteral("Arial");
  double size = 10.0;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  QColor color = Qt::black;
  int charset = 1;  // kept for the stored design; text is Unicode here
  bool operator==(const Font&) const = default;
};

enum class HAlign { Left, Right, Center, Block };
enum class VAlign { Top, Bottom, Center };
// How a memo grows with its text: not at all, to its text's height, or to the text's height
// and then to the bottom of its (stretched) band.
enum class StretchMode { None, ActualHeight, MaxHeight };
// How a view moves down when a view above it grows: always (any stretched view above it),
// only when the growing view overlaps it horizontally, or never.
enum class ShiftMode { Always, WhenOverlapped, Never };

// The sides a frame draws (a bit set, as stored designs write Frame.Typ).
enum FrameSide : unsigned { FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8 };
inline constexpr unsigned kFrameAll = FrameLeft | FrameRight | FrameTop | FrameBottom;

struct Frame {
  unsigned sides = 0;
  double width = 1.0;  // units
  QColor color = Qt::black;
  Qt::PenStyle style = Qt::SolidLine;
  bool operator==(const Frame&) const = default;
};

// How each expression's value of a memo is written.
enum class FormatKind { Text, Numeric, DateTime, Boolean };
struct DisplayFormat {
  FormatKind kind = FormatKind::Text;
  QString format;            // FormatFloat / FormatDateTime pattern; "yes,no" for Boolean
  QString decimalSeparator;  // empty: the application's
  bool operator==(const DisplayFormat&) const = default;
};

// A different look while `condition` (an expression) is true for the row being printed.
struct Highlight {
  QString condition;  // empty: no highlight
  bool hasFont = false;  // false: the memo's own font
  Font font;
  QColor fill;  // invalid: the memo's own background
  bool operator==(const Highlight&) const = default;
};

// ---- views ----
enum class ViewKind { Memo, SystemMemo, Picture, Line, Rectangle };

struct View {
  ViewKind kind = ViewKind::Memo;
  QString name;
  // Left, top, width and height in units, relative to the band. A line goes from the top
  // left corner to the bottom right one (a width or height of 0 makes it straight).
  QRectF geometry;
  bool visible = true;

  // Memo and system memo: the text, its "[...]" parts evaluated as expressions.
  QString text;
  QString dataSetName;  // with dataField: the memo shows that field when `text` is empty
  QString dataField;
  Font font;
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  bool wordWrap = true;
  bool allowExpressions = true;
  bool htmlTags = false;  // <b>, <i>, <u>, <br> inside the text are interpreted
  StretchMode stretch = StretchMode::None;
  ShiftMode shift = ShiftMode::Always;
  DisplayFormat displayFormat;
  Highlight highlight;

  // Every view but a line: its background (invalid: none) and frame. A rectangle draws
  // its frame on every side whatever `frame.sides` says.
  QColor fill;
  Frame frame;

  // Picture: from a field (dataSetName, dataField) or the stored `picture`; scaled into
  // the box keeping its proportions when `keepAspect`, centred when `center`.
  QImage picture;
  bool center = false;
  bool keepAspect = true;
  bool stretched = true;  // false: drawn at its own size

  // The element name the view was read as (TfrxMemoView, TfrxRichView, ...); empty for a
  // view made here, which is written as its kind's element.
  QString xmlClass;
  Extras extras;

  bool operator==(const View&) const = default;
};

// ---- bands ----
enum class BandKind {
  ReportTitle,    // once, before everything
  PageHeader,     // at the top of every page
  Header,         // before its master data; on every page when reprintOnNewPage
  MasterData,     // once per row of its dataset
  Footer,         // after its master data
  ReportSummary,  // once, after everything
  PageFooter,     // at the bottom of every page
};

struct Band {
  BandKind kind = BandKind::MasterData;
  QString name;
  double top = 0;  // units; orders the bands of a kind and binds headers/footers to masters
  double height = 0;
  bool stretched = false;          // grows to hold its stretched views
  bool reprintOnNewPage = false;   // Header: printed again at the top of each new page
  bool startNewPage = false;       // begins on a new page
  bool printOnFirstPage = true;    // PageHeader / PageFooter
  bool printOnLastPage = true;     // PageFooter
  QString dataSetName;             // MasterData: the rows it prints
  int rowCount = 0;                // MasterData without a dataset: prints this many times
  std::vector<View> views;
  QString xmlClass;
  Extras extras;

  bool operator==(const Band&) const = default;
};

// ---- pages ----
enum class Orientation { Portrait, Landscape };

// Paper sizes by the numbers stored designs use (the printer driver's numbering).
inline constexpr int kPaperLetter = 1;
inline constexpr int kPaperA4 = 9;
inline constexpr int kPaperCustom = 256;

struct Page {
  QString name;
  int paperSize = kPaperA4;
  double paperWidth = 210.0;  // millimetres, as oriented
  double paperHeight = 297.0;
  Orientation orientation = Orientation::Portrait;
  double leftMargin = 10.0, topMargin = 10.0, rightMargin = 10.0, bottomMargin = 10.0;
  std::vector<Band> bands;
  QString xmlClass;
  Extras extras;

  // Turns the page; width and height are swapped when the orientation changes.
  void SetOrientation(Orientation o);
  // Sets a known paper size (kPaperLetter, kPaperA4) in the page's orientation.
  void SetPaper(int size);
  // Printable width and height (paper less margins), in units.
  double PrintableWidth() const;
  double PrintableHeight() const;
  // Whether the margins leave room to print (both printable sizes above zero). A design page
  // without room does not load, so nothing that edits a design may leave one so.
  bool HasRoom() const { return PrintableWidth() > 0 && PrintableHeight() > 0; }

  bool operator==(const Page&) const = default;
};

// ---- variables and functions ----
struct Variable {
  QString name;
  QString value;  // an expression, used when the owner's handler leaves the variable alone
  bool operator==(const Variable&) const = default;
};
struct VariableCategory {
  QString name;  // stored designs write categories with a leading blank (" Globales")
  std::vector<Variable> variables;
  bool operator==(const VariableCategory&) const = default;
};

struct UserFunction {
  QString name;         // as called in expressions (letter case ignored)
  QString category;     // "Funciones Zentia"
  QString declaration;  // "Function ValorEscrito(pExValor:Extended):string;"
  QString description;
};

// ---- the report ----
class Report {
 public:
  // Fills `value` for variable `name` or leaves it invalid (unanswered).
  using GetValueHandler = std::function<void(const QString& name, QVariant& value)>;
  // The result of user function `name` over `args`.
  using UserFunctionHandler =
      std::function<QVariant(const QString& name, const QVariantList& args)>;

  Report();
  Report(const Report& other);
  Report& operator=(const Report& other);
  Report(Report&&) noexcept;
  Report& operator=(Report&&) noexcept;
  ~Report();

  QString name = QStringLiteral("frxReport");
  std::vector<Page> pages;
  std::vector<VariableCategory> variables;
  // The dataset names the design lists as its own (kept and written back).
  QStringList dataSetNames;
  Extras extras;

  // Design equality: pages, variables, dataset names and extras (not the bindings).
  bool SameDesign(const Report& other) const;

  // ---- data ----
  // Binds dataset `name` of the design (letter case ignored) to rows; null unbinds.
  void SetDataSet(const QString& name, std::shared_ptr<RowCursor> rows);
  // The same over a dataset of the data layer (read row by row, never moved).
  void SetDataSet(const QString& name, data::TDataSet* dataset);
  // The rows bound to `name`, or null.
  RowCursor* DataSet(const QString& name) const;
  // The names bound, in binding order.
  QStringList BoundDataSets() const;

  // ---- variables ----
  GetValueHandler OnGetValue;
  // The stored variable `name` (letter case ignored), or null.
  const Variable* FindVariable(const QString& name) const;
  // Adds `name` to category `category` (made when missing); an existing one keeps its place.
  void AddVariable(const QString& category, const QString& name, const QString& value = {});

  // ---- user functions ----
  UserFunctionHandler OnUserFunction;
  void AddFunction(const UserFunction& function);
  const UserFunction* FindFunction(const QString& name) const;
  const std::vector<UserFunction>& Functions() const { return functions_; }

  // ---- objects by name ----
  Band* FindBand(const QString& name);
  const Band* FindBand(const QString& name) const;
  View* FindView(const QString& name);
  const View* FindView(const QString& name) const;
  // Whether a page, band or view is called `name` (letter case ignored).
  bool NameTaken(const QString& name) const;
  // `base` followed by the first number from 1 that names nothing ("Memo" → "Memo3").
  QString UniqueName(const QString& base) const;
  // Adds `view` to `band` (a band of this report); an empty or taken name is replaced by a
  // unique one made from the kind ("Memo", "SysMemo", "Picture", "Line", "Shape").
  View& AddView(Band& band, View view);
  // Adds `band` to `page` (a page of this report), naming it like AddView, and its views as
  // AddView names them.
  Band& AddBand(Page& page, Band band);
  // Renames duplicates (the second and later of a name) so every name is unique; returns
  // how many were renamed.
  int MakeNamesUnique();

 private:
  struct Binding {
    QString name;
    std::shared_ptr<RowCursor> rows;
  };
  std::vector<Binding> bindings_;
  std::vector<UserFunction> functions_;
};

// The element base name of a view or band kind ("Memo", "MasterData", ...).
QString KindBaseName(ViewKind kind);
QString KindBaseName(BandKind kind);

}  // namespace report
