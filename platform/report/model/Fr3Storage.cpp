/*
 * Turns a stored XML report design into a Report and back, keeping unknown attributes and elements
 * of pages, bands and views. ReadTree builds a bounded element tree, from which LoadFr3, ReadPage,
 * ReadBand and ReadView pull typed values through Attrs. Attrs notes which attributes were asked
 * for, and its Rest sorts them into Extras: originals that were read, and others to keep as they
 * are. Saving walks the same levels with Out, which uses the originals to preserve a value's
 * spelling. An attribute newly read must therefore also be put by the writer, or saving drops it.
 */
#include "platform/report/model/Fr3Storage.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <optional>

#include "platform/report/model/ImageData.h"

namespace report {

namespace {

// Callers rely on this not returning: they use a parsed value right after its check, and
// Attrs::Integer ends with a call instead of a return. The detail continues the Spanish sentence
// begun here.
[[noreturn]] void Invalid(const QString& detail) {
  throw EReportDesignError(QStringLiteral("El diseño del reporte no es válido: ") + detail);
}

// ------------------------------------------------------------------ the XML tree

XmlElement ReadTree(const QByteArray& bytes) {
  if (bytes.size() > kMaxDesignBytes)
    Invalid(QStringLiteral("el archivo tiene más de %1 MB.").arg(kMaxDesignBytes / (1024 * 1024)));
  if (bytes.trimmed().isEmpty()) Invalid(QStringLiteral("el archivo está vacío."));
  QXmlStreamReader xml(bytes);
  // Holds the open elements from the root down, so reading needs no recursion. The depth limit
  // below also bounds the recursion of WriteTree when kept elements are saved.
  std::vector<XmlElement> stack;
  std::optional<XmlElement> root;
  int elements = 0;
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      // Without a DTD no entity can be declared, so the text cannot grow beyond what the file
      // holds. Predefined entities and character references are resolved by the reader and arrive
      // as Characters.
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::EntityReference:
        Invalid(QStringLiteral("contiene declaraciones de tipo de documento."));
      case QXmlStreamReader::StartElement: {
        if (root) Invalid(QStringLiteral("hay contenido después del elemento raíz."));
        if (++elements > kMaxDesignElements)
          Invalid(QStringLiteral("tiene más de %1 elementos.").arg(kMaxDesignElements));
        // Tested before the push: with kMaxDesignDepth elements open one more is refused, so
        // exactly that many levels are allowed.
        if (int(stack.size()) >= kMaxDesignDepth)
          Invalid(QStringLiteral("los elementos están anidados más de %1 niveles.").arg(kMaxDesignDepth));
        XmlElement e;
        e.name = xml.name().toString();
        for (const QXmlStreamAttribute& a : xml.attributes())
          e.attributes.push_back({a.qualifiedName().toString(), a.value().toString()});
        stack.push_back(std::move(e));
        break;
      }
      case QXmlStreamReader::EndElement: {
        // An element joins its parent only here, when it is complete, so children keep the order
        // of the file. The reader reports an end only for an open element, so the stack is not
        // empty.
        XmlElement e = std::move(stack.back());
        stack.pop_back();
        if (stack.empty())
          root = std::move(e);
        else
          stack.back().children.push_back(std::move(e));
        break;
      }
      case QXmlStreamReader::Characters:
        // Text may arrive in several pieces, hence the append. Pieces of white space alone are
        // dropped, so the indentation SaveFr3 adds does not become text on the next load.
        if (!stack.empty() && !xml.isWhitespace()) stack.back().text += xml.text();
        break;
      default:
        break;
    }
  }
  // A syntax error only ends the loop, because it makes atEnd() true; without this test a file cut
  // short would be reported as empty. The expression removes the final dots of Qt's message, since
  // the sentence brings its own.
  if (xml.hasError())
    Invalid(QStringLiteral("XML mal formado en la línea %1, columna %2 (%3).")
                .arg(xml.lineNumber())
                .arg(xml.columnNumber())
                .arg(xml.errorString().remove(QRegularExpression(QStringLiteral("\\.+$")))));
  if (!root) Invalid(QStringLiteral("el archivo está vacío."));
  return std::move(*root);
}

void WriteTree(QXmlStreamWriter& xml, const XmlElement& e) {
  xml.writeStartElement(e.name);
  for (const XmlAttribute& a : e.attributes) xml.writeAttribute(a.name, a.value);
  // The text goes out before the children, wherever it stood among them, since an element holds a
  // single text.
  if (!e.text.isEmpty()) xml.writeCharacters(e.text);
  for (const XmlElement& c : e.children) WriteTree(xml, c);
  xml.writeEndElement();
}

// ------------------------------------------------------------------ values

std::optional<double> ParseNumber(QString text) {
  text = text.trimmed();
  if (!text.contains(u'.')) text.replace(u',', u'.');
  bool ok = false;
  const double d = text.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

QString NumberText(double d) {
  // Below 1e15 a whole value converts to an integer exactly and is written without fraction or
  // exponent. For others, 15 digits drop the noise of binary fractions: 0.1 + 0.2 is written as
  // 0.3.
  if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qlonglong(d));
  return QString::number(d, 'g', 15);
}

// ColorFromDelphi matches index against the low byte of a negative colour value.
struct SystemColor {
  int index;
  QRgb rgb;
};
// The usual values of the system colours stored designs name.
constexpr SystemColor kSystemColors[] = {
    {0, qRgb(200, 200, 200)},  {1, qRgb(0, 0, 0)},        {2, qRgb(153, 180, 209)},
    {3, qRgb(191, 205, 219)},  {4, qRgb(240, 240, 240)},  {5, qRgb(255, 255, 255)},
    {6, qRgb(100, 100, 100)},  {7, qRgb(0, 0, 0)},        {8, qRgb(0, 0, 0)},
    {9, qRgb(0, 0, 0)},        {10, qRgb(180, 180, 180)}, {11, qRgb(244, 247, 252)},
    {12, qRgb(171, 171, 171)}, {13, qRgb(0, 120, 215)},   {14, qRgb(255, 255, 255)},
    {15, qRgb(240, 240, 240)}, {16, qRgb(160, 160, 160)}, {17, qRgb(109, 109, 109)},
    {18, qRgb(0, 0, 0)},       {19, qRgb(0, 0, 0)},       {20, qRgb(255, 255, 255)},
    {21, qRgb(105, 105, 105)}, {22, qRgb(227, 227, 227)}, {23, qRgb(0, 0, 0)},
    {24, qRgb(255, 255, 225)}, {26, qRgb(0, 102, 204)},   {27, qRgb(185, 209, 234)},
    {28, qRgb(215, 228, 242)}, {29, qRgb(51, 153, 255)},  {30, qRgb(240, 240, 240)},
};
// Both values are read as an invalid QColor, which stands for no colour. ColorToDelphi gives the
// first one for it.
constexpr qint64 kColorNone = 0x1FFFFFFF;
constexpr qint64 kColorDefault = 0x20000000;

std::optional<qint64> ParseInteger(const QString& text) {
  bool ok = false;
  QString t = text.trimmed();
  qint64 v = 0;
  // A leading dollar sign means hexadecimal: "$FF" gives 255. A fraction such as "2.5" fails here,
  // and Attrs::Integer then tries it as a number.
  if (t.startsWith(u'$'))
    v = t.mid(1).toLongLong(&ok, 16);
  else
    v = t.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// ------------------------------------------------------------------ reading

class Attrs {
 public:
  // Keeps a reference to the element, which must outlive this object. used_ runs parallel to the
  // element's attributes, one flag each; owner only names the element in error messages.
  Attrs(const XmlElement& e, QString owner) : e_(e), owner_(std::move(owner)) {
    used_.resize(e.attributes.size(), false);
  }

  // The typed getters all fetch their value here, and this is where an attribute is marked as
  // read. The flag makes repeated reads add it to original_ only once. The pointer returned leads
  // into the element's own list.
  const QString* Raw(const QString& name) {
    for (qsizetype i = 0; i < e_.attributes.size(); ++i) {
      if (e_.attributes[i].name == name) {
        if (!used_[size_t(i)]) {
          used_[size_t(i)] = true;
          original_.push_back(e_.attributes[i]);
        }
        return &e_.attributes[i].value;
      }
    }
    return nullptr;
  }
  // Unlike Raw this does not mark the attribute, so one that is tested for but then not read stays
  // among those kept unchanged.
  bool Has(const QString& name) const {
    for (const XmlAttribute& a : e_.attributes)
      if (a.name == name) return true;
    return false;
  }
  QString Text(const QString& name, const QString& def = {}) {
    const QString* r = Raw(name);
    return r ? *r : def;
  }
  double Number(const QString& name, double def, double limit = kMaxDesignCoordinate) {
    const QString* r = Raw(name);
    if (!r) return def;
    const auto d = ParseNumber(*r);
    if (!d) Invalid(QStringLiteral("el valor «%1» de %2 en %3 no es un número.").arg(*r, name, owner_));
    // The limit is on the magnitude and includes its ends: with 2000, both 2000 and -2000 pass. A
    // default is returned without this test.
    if (std::fabs(*d) > limit)
      Invalid(QStringLiteral("el valor %1 de %2 en %3 está fuera de rango.").arg(*r, name, owner_));
    return *d;
  }
  qint64 Integer(const QString& name, qint64 def) {
    const QString* r = Raw(name);
    if (!r) return def;
    // An integer is tried first because a double holds whole numbers exactly only up to 2^53. A
    // decimal value is then accepted and cut toward zero: "2.7" gives 2 and "-2.7" gives -2.
    if (const auto v = ParseInteger(*r)) return *v;
    if (const auto d = ParseNumber(*r)) {
      // Converting a double beyond 64 bits is undefined: such a value is out of range.
      if (std::fabs(*d) < 9.0e18) return qint64(*d);
      Invalid(QStringLiteral("el valor %1 de %2 en %3 está fuera de rango.").arg(*r, name, owner_));
    }
    Invalid(QStringLiteral("el valor «%1» de %2 en %3 no es un número entero.").arg(*r, name, owner_));
  }
  bool Bool(const QString& name, bool def) {
    const QString* r = Raw(name);
    if (!r) return def;
    // Whatever is neither True nor 1 counts as false, even where the default is true; the default
    // serves only a missing attribute.
    return r->compare(u"True", Qt::CaseInsensitive) == 0 || *r == u"1";
  }
  QColor Color(const QString& name, const QColor& def) {
    const QString* r = Raw(name);
    if (!r) return def;
    const auto v = ParseInteger(*r);
    if (!v) Invalid(QStringLiteral("el color «%1» de %2 en %3 no es un número.").arg(*r, name, owner_));
    return ColorFromDelphi(*v);
  }
  // An enumeration written by name ("haCenter"); unknown names keep `def`.
  template <typename E, size_t N>
  E Enum(const QString& name, E def, const std::pair<const char*, E> (&names)[N]) {
    const QString* r = Raw(name);
    if (!r) return def;
    // An unknown name ends in def but has been marked as read, so saving replaces it with the name
    // of the value in use.
    for (const auto& [text, value] : names)
      if (r->compare(QLatin1String(text), Qt::CaseInsensitive) == 0) return value;
    return def;
  }
  // Has to be called after the last read: an attribute read later would already be listed here as
  // unread and be missing from the originals. Called then, it puts each attribute of the element
  // in exactly one of the two lists.
  Extras Rest(QList<XmlElement> elements = {}) const {
    Extras x;
    for (qsizetype i = 0; i < e_.attributes.size(); ++i)
      if (!used_[size_t(i)]) x.attributes.push_back(e_.attributes[i]);
    x.elements = std::move(elements);
    x.original = original_;
    return x;
  }

 private:
  const XmlElement& e_;
  QString owner_;
  std::vector<bool> used_;
  QList<XmlAttribute> original_;
};

// The tables below serve both directions: Enum and KindOf find the value for a name, NameOf the
// name for a value. NameOf falls back to the first row, so a table must not be empty and its first
// row has to be a usable default.
constexpr std::pair<const char*, HAlign> kHAlign[] = {
    {"haLeft", HAlign::Left}, {"haRight", HAlign::Right}, {"haCenter", HAlign::Center}, {"haBlock", HAlign::Block}};
constexpr std::pair<const char*, VAlign> kVAlign[] = {
    {"vaTop", VAlign::Top}, {"vaBottom", VAlign::Bottom}, {"vaCenter", VAlign::Center}};
constexpr std::pair<const char*, StretchMode> kStretch[] = {
    {"smDontStretch", StretchMode::None}, {"smActualHeight", StretchMode::ActualHeight},
    {"smMaxHeight", StretchMode::MaxHeight}};
constexpr std::pair<const char*, ShiftMode> kShift[] = {
    {"smAlways", ShiftMode::Always}, {"smWhenOverlapped", ShiftMode::WhenOverlapped},
    {"smDontShift", ShiftMode::Never}};
constexpr std::pair<const char*, FormatKind> kFormat[] = {
    {"fkText", FormatKind::Text}, {"fkNumeric", FormatKind::Numeric},
    {"fkDateTime", FormatKind::DateTime}, {"fkBoolean", FormatKind::Boolean}};
constexpr std::pair<const char*, Qt::PenStyle> kPen[] = {
    {"fsSolid", Qt::SolidLine}, {"fsDash", Qt::DashLine}, {"fsDot", Qt::DotLine},
    {"fsDashDot", Qt::DashDotLine}, {"fsDashDotDot", Qt::DashDotDotLine}, {"fsDouble", Qt::SolidLine}};
constexpr std::pair<const char*, BandKind> kBands[] = {
    {"TfrxReportTitle", BandKind::ReportTitle}, {"TfrxPageHeader", BandKind::PageHeader},
    {"TfrxHeader", BandKind::Header},           {"TfrxMasterData", BandKind::MasterData},
    {"TfrxFooter", BandKind::Footer},           {"TfrxReportSummary", BandKind::ReportSummary},
    {"TfrxPageFooter", BandKind::PageFooter}};
constexpr std::pair<const char*, ViewKind> kViews[] = {
    {"TfrxMemoView", ViewKind::Memo},       {"TfrxSysMemoView", ViewKind::SystemMemo},
    {"TfrxPictureView", ViewKind::Picture}, {"TfrxLineView", ViewKind::Line},
    {"TfrxShapeView", ViewKind::Rectangle}};

// Letter case counts here, unlike in Enum. No match is not an error: the readers then keep the
// whole element in their extras.
template <typename E, size_t N>
std::optional<E> KindOf(const QString& element, const std::pair<const char*, E> (&table)[N]) {
  for (const auto& [name, kind] : table)
    if (element == QLatin1String(name)) return kind;
  return std::nullopt;
}

template <typename E, size_t N>
QString NameOf(E value, const std::pair<const char*, E> (&table)[N]) {
  for (const auto& [name, kind] : table)
    if (kind == value) return QString::fromLatin1(name);
  return QString::fromLatin1(table[0].first);
}

// The dataset a band or view names: DataSetName, or the component in DataSet when older
// designs give only that.
QString DataSetNameOf(Attrs& a) {
  // When both are given DataSet is not read, so it stays in the extras and is saved unchanged
  // beside DataSetName.
  if (a.Has(QStringLiteral("DataSetName"))) return a.Text(QStringLiteral("DataSetName"));
  return a.Text(QStringLiteral("DataSet"));
}

// Serves the memo's font and the highlight's, told apart by the prefix. Parts the element does not
// give come from def, except the style, which is then plain.
Font ReadFont(Attrs& a, const QString& prefix, const Font& def) {
  Font f = def;
  f.charset = int(a.Integer(prefix + QStringLiteral("Charset"), def.charset));
  f.color = a.Color(prefix + QStringLiteral("Color"), def.color);
  if (a.Has(prefix + QStringLiteral("Height"))) {
    // The sign is ignored: a height of -13 gives 13 * 72 / 96 = 9.75, rounded to 10 points. A Size
    // beside a Height is not read and stays in the extras.
    const double h = a.Number(prefix + QStringLiteral("Height"), 0, 2000);
    // Whole points, as the other designer turned pixel heights into sizes.
    f.size = double(std::llround(std::fabs(h) * 72.0 / kUnitsPerInch));
  } else {
    f.size = a.Number(prefix + QStringLiteral("Size"), def.size, 2000);
  }
  if (f.size <= 0) f.size = def.size;
  f.name = a.Text(prefix + QStringLiteral("Name"), def.name);
  const qint64 style = a.Integer(prefix + QStringLiteral("Style"), 0);
  // The style is a set of bits: 5 is bold and underlined.
  f.bold = style & 1;
  f.italic = style & 2;
  f.underline = style & 4;
  f.strikeOut = style & 8;
  return f;
}

QString FromUtf8Attribute(const QString& value) {
  // Memo.UTF8 holds UTF-8 bytes written one per character.
  for (QChar c : value)
    if (c.unicode() > 0xFF) return value;
  // Each character fits in a byte here, so toLatin1 gives the bytes back exactly: the characters
  // C3 and B1 become the single U+00F1. Bytes that are not valid UTF-8 decode to the replacement
  // character, and then the value is taken as it stands.
  const QByteArray bytes = value.toLatin1();
  const QString decoded = QString::fromUtf8(bytes);
  return decoded.contains(QChar::ReplacementCharacter) ? value : decoded;
}

// Reads what all views share, then what belongs to memos or to pictures. pictureBytes is one
// running total for the whole design, passed down by reference from LoadFr3.
View ReadView(const XmlElement& e, ViewKind kind, qint64& pictureBytes) {
  View v;
  v.kind = kind;
  v.xmlClass = e.name;
  Attrs a(e, e.name);
  v.name = a.Text(QStringLiteral("Name"));
  v.geometry = QRectF(a.Number(QStringLiteral("Left"), 0), a.Number(QStringLiteral("Top"), 0),
                      a.Number(QStringLiteral("Width"), 0), a.Number(QStringLiteral("Height"), 0));
  v.visible = a.Bool(QStringLiteral("Visible"), true);
  v.dataSetName = DataSetNameOf(a);
  v.dataField = a.Text(QStringLiteral("DataField"));
  // Color wins over Fill.BackColor; with neither, the fill is an invalid colour, meaning none.
  v.fill = a.Color(QStringLiteral("Color"), a.Color(QStringLiteral("Fill.BackColor"), QColor()));
  v.frame.sides = unsigned(a.Integer(QStringLiteral("Frame.Typ"), 0)) & kFrameAll;
  v.frame.width = a.Number(QStringLiteral("Frame.Width"), 1.0, 1000);
  v.frame.color = a.Color(QStringLiteral("Frame.Color"), Qt::black);
  v.frame.style = a.Enum(QStringLiteral("Frame.Style"), Qt::SolidLine, kPen);
  if (kind == ViewKind::Memo || kind == ViewKind::SystemMemo) {
    // The first of these present gives the text and is the only one marked as read; WriteView
    // relies on that to find the attribute to write back.
    for (const char* attr : {"Memo.UTF8W", "Text", "Memo.Text", "Memo.UTF8"}) {
      const QString name = QString::fromLatin1(attr);
      if (!a.Has(name)) continue;
      v.text = name == u"Memo.UTF8" ? FromUtf8Attribute(a.Text(name)) : a.Text(name);
      break;
    }
    v.font = ReadFont(a, QStringLiteral("Font."), Font{});
    v.hAlign = a.Enum(QStringLiteral("HAlign"), HAlign::Left, kHAlign);
    v.vAlign = a.Enum(QStringLiteral("VAlign"), VAlign::Top, kVAlign);
    v.wordWrap = a.Bool(QStringLiteral("WordWrap"), true);
    v.allowExpressions = a.Bool(QStringLiteral("AllowExpressions"), true);
    v.htmlTags = a.Bool(QStringLiteral("AllowHTMLTags"), false);
    v.stretch = a.Enum(QStringLiteral("StretchMode"), StretchMode::None, kStretch);
    v.shift = a.Enum(QStringLiteral("ShiftMode"), ShiftMode::Always, kShift);
    v.displayFormat.kind = a.Enum(QStringLiteral("DisplayFormat.Kind"), FormatKind::Text, kFormat);
    v.displayFormat.format = a.Text(QStringLiteral("DisplayFormat.FormatStr"));
    v.displayFormat.decimalSeparator = a.Text(QStringLiteral("DisplayFormat.DecimalSeparator"));
    // A format string without a kind is taken as numeric, while an explicit fkText is respected.
    // WriteView depends on this rule when it decides whether the kind may be left out.
    if (!v.displayFormat.format.isEmpty() && !a.Has(QStringLiteral("DisplayFormat.Kind")) &&
        v.displayFormat.kind == FormatKind::Text)
      v.displayFormat.kind = FormatKind::Numeric;
    v.highlight.condition = a.Text(QStringLiteral("Highlight.Condition"));
    v.highlight.fill = a.Color(QStringLiteral("Highlight.Color"), QColor());
    // Looks at the names directly, so nothing is marked as read here. One such attribute is enough
    // to give the highlight a font; a name, size, charset or colour it lacks comes from the memo's
    // own font.
    for (const XmlAttribute& attr : e.attributes)
      if (attr.name.startsWith(u"Highlight.Font.")) v.highlight.hasFont = true;
    v.highlight.font = v.highlight.hasFont ? ReadFont(a, QStringLiteral("Highlight.Font."), v.font) : v.font;
  } else if (kind == ViewKind::Picture) {
    v.center = a.Bool(QStringLiteral("Center"), false);
    v.keepAspect = a.Bool(QStringLiteral("KeepAspectRatio"), true);
    v.stretched = a.Bool(QStringLiteral("Stretched"), true);
    if (a.Has(QStringLiteral("Picture.PropData"))) {
      const QByteArray data = QByteArray::fromHex(a.Text(QStringLiteral("Picture.PropData")).toLatin1());
      // Each picture may be small in the file and large decoded: their sum is bounded.
      pictureBytes += DecodedImageBytes(data);
      if (pictureBytes > kMaxDesignPictureBytes)
        Invalid(QStringLiteral("sus imágenes ocupan más de %1 MB.").arg(kMaxDesignPictureBytes / (1024 * 1024)));
      v.picture = DecodeImage(data);
    }
  }
  v.extras = a.Rest(e.children);
  return v;
}

Band ReadBand(const XmlElement& e, BandKind kind, qint64& pictureBytes) {
  Band b;
  b.kind = kind;
  b.xmlClass = e.name;
  Attrs a(e, e.name);
  b.name = a.Text(QStringLiteral("Name"));
  b.top = a.Number(QStringLiteral("Top"), 0);
  b.height = a.Number(QStringLiteral("Height"), 0);
  if (b.height < 0) Invalid(QStringLiteral("la banda %1 tiene una altura negativa.").arg(b.name));
  b.stretched = a.Bool(QStringLiteral("Stretched"), false);
  b.reprintOnNewPage = a.Bool(QStringLiteral("ReprintOnNewPage"), false);
  b.startNewPage = a.Bool(QStringLiteral("StartNewPage"), false);
  b.printOnFirstPage = a.Bool(QStringLiteral("PrintOnFirstPage"), true);
  b.printOnLastPage = a.Bool(QStringLiteral("PrintOnLastPage"), true);
  if (kind == BandKind::MasterData) {
    b.dataSetName = DataSetNameOf(a);
    // Clamped while still 64 bits wide, so a huge count ends at 100000 instead of being mangled by
    // the cast to int. A negative count gives 0.
    b.rowCount = int(std::clamp<qint64>(a.Integer(QStringLiteral("RowCount"), 0), 0, 100000));
  }
  // Elements that are not views keep their order among themselves, but WriteBand puts them after
  // the views.
  QList<XmlElement> unknown;
  for (const XmlElement& c : e.children) {
    if (const auto vk = KindOf(c.name, kViews))
      b.views.push_back(ReadView(c, *vk, pictureBytes));
    else
      unknown.push_back(c);
  }
  b.extras = a.Rest(unknown);
  return b;
}

Page ReadPage(const XmlElement& e, qint64& pictureBytes) {
  Page p;
  p.xmlClass = e.name;
  Attrs a(e, e.name);
  p.name = a.Text(QStringLiteral("Name"));
  p.paperSize = int(a.Integer(QStringLiteral("PaperSize"), kPaperA4));
  p.orientation = a.Text(QStringLiteral("Orientation")).compare(u"poLandscape", Qt::CaseInsensitive) == 0
                      ? Orientation::Landscape
                      : Orientation::Portrait;
  // Without its measures a page takes those of its paper size (A4 when it names none known).
  if (!a.Has(QStringLiteral("PaperWidth")) && !a.Has(QStringLiteral("PaperHeight"))) {
    const int size = p.paperSize;
    p.SetPaper(size == kPaperLetter ? kPaperLetter : kPaperA4);
    // The number that was read is put back, so a page with an unknown paper size is measured as A4
    // and still saved with its own number.
    p.paperSize = size;
  }
  // When only one of the two measures is given, the other keeps the value a new Page starts with.
  p.paperWidth = a.Number(QStringLiteral("PaperWidth"), p.paperWidth, 10000);
  p.paperHeight = a.Number(QStringLiteral("PaperHeight"), p.paperHeight, 10000);
  if (p.paperWidth <= 0 || p.paperHeight <= 0)
    Invalid(QStringLiteral("la página %1 no tiene tamaño.").arg(p.name));
  p.leftMargin = a.Number(QStringLiteral("LeftMargin"), 10, 10000);
  p.topMargin = a.Number(QStringLiteral("TopMargin"), 10, 10000);
  p.rightMargin = a.Number(QStringLiteral("RightMargin"), 10, 10000);
  p.bottomMargin = a.Number(QStringLiteral("BottomMargin"), 10, 10000);
  // Asked only now, because it needs the paper and all four margins.
  if (!p.HasRoom())
    Invalid(QStringLiteral("los márgenes de la página %1 no dejan espacio.").arg(p.name));
  QList<XmlElement> unknown;
  for (const XmlElement& c : e.children) {
    if (const auto bk = KindOf(c.name, kBands))
      p.bands.push_back(ReadBand(c, *bk, pictureBytes));
    else
      unknown.push_back(c);
  }
  p.extras = a.Rest(unknown);
  return p;
}

// ------------------------------------------------------------------ writing

class Out {
 public:
  // Collects the attributes of one element; nothing reaches the XML until WriteTo. The extras must
  // outlive this object. They may be null, which counts as nothing read and nothing kept.
  explicit Out(const Extras* extras) : extras_(extras) {}

  // `value` under `name`: the form it was read in when still the same value, nothing when it
  // was not read and is the default.
  void Text(const QString& name, const QString& value, const QString& def = {}) {
    Put(name, value, value == def, [&](const QString& raw) { return raw == value; });
  }
  void TextAlways(const QString& name, const QString& value) {
    Put(name, value, false, [&](const QString& raw) { return raw == value; });
  }
  void Number(const QString& name, double value, std::optional<double> def = std::nullopt) {
    // The text that was read stays while it is within 1e-9 of the value, so "18.90" is not
    // rewritten as 18.9. Without a default, a number that was not read is written whatever it is.
    Put(name, NumberText(value), def && std::fabs(value - *def) < 1e-9, [&](const QString& raw) {
      const auto d = ParseNumber(raw);
      return d && std::fabs(*d - value) < 1e-9;
    });
  }
  void Integer(const QString& name, qint64 value, std::optional<qint64> def = std::nullopt) {
    Put(name, QString::number(value), def && value == *def, [&](const QString& raw) {
      const auto v = ParseInteger(raw);
      return v && *v == value;
    });
  }
  void Bool(const QString& name, bool value, bool def) {
    Put(name, value ? QStringLiteral("True") : QStringLiteral("False"), value == def,
        [&](const QString& raw) { return (raw.compare(u"True", Qt::CaseInsensitive) == 0 || raw == u"1") == value; });
  }
  void Color(const QString& name, const QColor& value, const QColor& def) {
    // A system colour stays one while its look is unchanged: -16777211 has the low byte 5 and
    // reads as white, and goes back as it was while the colour is white. Changed to red, it is
    // written as 255.
    Put(name, QString::number(ColorToDelphi(value)), value == def, [&](const QString& raw) {
      const auto v = ParseInteger(raw);
      return v && ColorFromDelphi(*v) == value;
    });
  }
  bool WasRead(const QString& name) const { return Original(name) != nullptr; }
  // Whether the element carried `name` among the attributes kept as they were.
  bool Kept(const QString& name) const {
    if (extras_)
      for (const XmlAttribute& a : extras_->attributes)
        if (a.name == name) return true;
    return false;
  }

  // Must run right after the element is started, before any child. The names put and the names
  // kept must not overlap, since an attribute given twice is not well-formed XML.
  void WriteTo(QXmlStreamWriter& xml) const {
    for (const XmlAttribute& a : attrs_) xml.writeAttribute(a.name, a.value);
    if (extras_)
      for (const XmlAttribute& a : extras_->attributes) xml.writeAttribute(a.name, a.value);
  }

 private:
  const QString* Original(const QString& name) const {
    if (!extras_) return nullptr;
    for (const XmlAttribute& a : extras_->original)
      if (a.name == name) return &a.value;
    return nullptr;
  }
  template <typename Same>
  void Put(const QString& name, const QString& text, bool isDefault, Same same) {
    // What was read is written again even when it now equals the default. Visible read as "1"
    // stays "1" while true and becomes "False" when cleared; had it been missing, it would be
    // written only when false.
    if (const QString* raw = Original(name)) {
      attrs_.push_back({name, same(*raw) ? *raw : text});
      return;
    }
    if (!isDefault) attrs_.push_back({name, text});
  }

  const Extras* extras_;
  QList<XmlAttribute> attrs_;
};

// With always no real default is passed, so parts equal to those of a new Font are written too.
// Only an invalid colour or an empty name can still be left out, because it equals the empty value
// passed instead.
void PutFont(Out& o, const QString& prefix, const Font& f, bool always) {
  const Font def;
  o.Integer(prefix + QStringLiteral("Charset"), f.charset, always ? std::nullopt : std::optional<qint64>(def.charset));
  o.Color(prefix + QStringLiteral("Color"), f.color, always ? QColor() : def.color);
  // Heights are written as negative units: 10 points are 10 * 96 / 72 = 13.33, so -13. Size is
  // used instead only when the design gave Size and no Height.
  const qint64 height = -qint64(std::llround(f.size * kUnitsPerInch / 72.0));
  if (o.WasRead(prefix + QStringLiteral("Size")) && !o.WasRead(prefix + QStringLiteral("Height")))
    o.Number(prefix + QStringLiteral("Size"), f.size);
  else
    o.Number(prefix + QStringLiteral("Height"), double(height),
             always ? std::nullopt : std::optional<double>(-13));
  o.Text(prefix + QStringLiteral("Name"), f.name, always ? QString() : def.name);
  const qint64 style = (f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0) | (f.strikeOut ? 8 : 0);
  o.Integer(prefix + QStringLiteral("Style"), style, always ? std::nullopt : std::optional<qint64>(0));
}

void WriteView(QXmlStreamWriter& xml, const View& v) {
  // A view without a stored class name takes the table's name for its kind.
  const QString element = v.xmlClass.isEmpty() ? NameOf(v.kind, kViews) : v.xmlClass;
  xml.writeStartElement(element);
  Out o(&v.extras);
  o.Text(QStringLiteral("Name"), v.name);
  o.Number(QStringLiteral("Left"), v.geometry.left());
  o.Number(QStringLiteral("Top"), v.geometry.top());
  o.Number(QStringLiteral("Width"), v.geometry.width());
  o.Number(QStringLiteral("Height"), v.geometry.height());
  o.Bool(QStringLiteral("Visible"), v.visible, true);
  const bool memo = v.kind == ViewKind::Memo || v.kind == ViewKind::SystemMemo;
  if (memo || v.kind == ViewKind::Picture) {
    o.Text(QStringLiteral("DataField"), v.dataField);
    o.Text(QStringLiteral("DataSetName"), v.dataSetName);
  }
  // The fill goes back under the name it was read from, so a design that used only Fill.BackColor
  // does not end up with two fills.
  if (o.WasRead(QStringLiteral("Fill.BackColor")) && !o.WasRead(QStringLiteral("Color")))
    o.Color(QStringLiteral("Fill.BackColor"), v.fill, QColor());
  else
    o.Color(QStringLiteral("Color"), v.fill, QColor());
  o.Integer(QStringLiteral("Frame.Typ"), v.frame.sides, 0);
  o.Number(QStringLiteral("Frame.Width"), v.frame.width, 1.0);
  o.Color(QStringLiteral("Frame.Color"), v.frame.color, QColor(Qt::black));
  if (v.frame.style != Qt::SolidLine || o.WasRead(QStringLiteral("Frame.Style")))
    o.Text(QStringLiteral("Frame.Style"), NameOf(v.frame.style, kPen));
  if (memo) {
    PutFont(o, QStringLiteral("Font."), v.font, true);
    o.Text(QStringLiteral("HAlign"), NameOf(v.hAlign, kHAlign), QStringLiteral("haLeft"));
    o.Text(QStringLiteral("VAlign"), NameOf(v.vAlign, kVAlign), QStringLiteral("vaTop"));
    o.Bool(QStringLiteral("WordWrap"), v.wordWrap, true);
    o.Bool(QStringLiteral("AllowExpressions"), v.allowExpressions, true);
    o.Bool(QStringLiteral("AllowHTMLTags"), v.htmlTags, false);
    o.Text(QStringLiteral("StretchMode"), NameOf(v.stretch, kStretch), QStringLiteral("smDontStretch"));
    o.Text(QStringLiteral("ShiftMode"), NameOf(v.shift, kShift), QStringLiteral("smAlways"));
    o.Text(QStringLiteral("DisplayFormat.FormatStr"), v.displayFormat.format);
    // ReadView takes a format string without a kind as numeric. So with a format the default
    // passed is empty, which equals no name, and the kind is written even when it is fkText;
    // without a format fkText may be left out.
    o.Text(QStringLiteral("DisplayFormat.Kind"), NameOf(v.displayFormat.kind, kFormat),
           v.displayFormat.format.isEmpty() ? QStringLiteral("fkText") : QString());
    o.Text(QStringLiteral("DisplayFormat.DecimalSeparator"), v.displayFormat.decimalSeparator);
    o.Text(QStringLiteral("Highlight.Condition"), v.highlight.condition);
    o.Color(QStringLiteral("Highlight.Color"), v.highlight.fill, QColor());
    if (v.highlight.hasFont) PutFont(o, QStringLiteral("Highlight.Font."), v.highlight.font, true);
    QString textAttribute = QStringLiteral("Text");
    // At most one of these was read. A text that came from Memo.UTF8, or from no attribute, is
    // written as Text.
    for (const char* attr : {"Memo.UTF8W", "Text", "Memo.Text"})
      if (o.WasRead(QString::fromLatin1(attr))) textAttribute = QString::fromLatin1(attr);
    if (textAttribute == u"Text")
      o.Text(textAttribute, v.text);
    else
      o.TextAlways(textAttribute, v.text);
  } else if (v.kind == ViewKind::Picture) {
    o.Bool(QStringLiteral("Center"), v.center, false);
    o.Bool(QStringLiteral("KeepAspectRatio"), v.keepAspect, true);
    o.Bool(QStringLiteral("Stretched"), v.stretched, true);
    if (!v.picture.isNull()) {
      bool same = false;
      for (const XmlAttribute& a : v.extras.original)
        if (a.name == u"Picture.PropData")
          same = DecodeImage(QByteArray::fromHex(a.value.toLatin1())) == v.picture;
      QString hex;
      if (!same) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        v.picture.save(&buffer, "PNG");
        const QByteArray cls("TPngImage");
        // The bytes are a length byte, the class name and then the PNG data: TPngImage has 9
        // letters, so the hexadecimal text begins with 09.
        hex = QString::fromLatin1((char(cls.size()) + cls + png).toHex().toUpper());
      }
      o.TextAlways(QStringLiteral("Picture.PropData"), hex);
    }
  }
  o.WriteTo(xml);
  for (const XmlElement& c : v.extras.elements) WriteTree(xml, c);
  xml.writeEndElement();
}

void WriteBand(QXmlStreamWriter& xml, const Band& b, const Page& page) {
  xml.writeStartElement(b.xmlClass.isEmpty() ? NameOf(b.kind, kBands) : b.xmlClass);
  Out o(&b.extras);
  o.Text(QStringLiteral("Name"), b.name);
  o.Number(QStringLiteral("Height"), b.height);
  // ReadBand does not read Left and Width, so a loaded band has them in its extras and putting
  // them here would write them twice. A band without them starts at 0 and spans the printable
  // width.
  if (!o.Kept(QStringLiteral("Left"))) o.Number(QStringLiteral("Left"), 0);
  o.Number(QStringLiteral("Top"), b.top);
  if (!o.Kept(QStringLiteral("Width"))) o.Number(QStringLiteral("Width"), page.PrintableWidth());
  o.Bool(QStringLiteral("Stretched"), b.stretched, false);
  o.Bool(QStringLiteral("ReprintOnNewPage"), b.reprintOnNewPage, false);
  o.Bool(QStringLiteral("StartNewPage"), b.startNewPage, false);
  o.Bool(QStringLiteral("PrintOnFirstPage"), b.printOnFirstPage, true);
  o.Bool(QStringLiteral("PrintOnLastPage"), b.printOnLastPage, true);
  if (b.kind == BandKind::MasterData) {
    o.Text(QStringLiteral("DataSetName"), b.dataSetName);
    o.Integer(QStringLiteral("RowCount"), b.rowCount, 0);
  }
  o.WriteTo(xml);
  for (const View& v : b.views) WriteView(xml, v);
  for (const XmlElement& c : b.extras.elements) WriteTree(xml, c);
  xml.writeEndElement();
}

void WritePage(QXmlStreamWriter& xml, const Page& p) {
  xml.writeStartElement(p.xmlClass.isEmpty() ? QStringLiteral("TfrxReportPage") : p.xmlClass);
  Out o(&p.extras);
  o.Text(QStringLiteral("Name"), p.name);
  o.Text(QStringLiteral("Orientation"),
         p.orientation == Orientation::Landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"),
         QStringLiteral("poPortrait"));
  // The measures have no default here, so a page that gave only its paper size is saved with its
  // measures as well.
  o.Number(QStringLiteral("PaperWidth"), p.paperWidth);
  o.Number(QStringLiteral("PaperHeight"), p.paperHeight);
  o.Integer(QStringLiteral("PaperSize"), p.paperSize);
  o.Number(QStringLiteral("LeftMargin"), p.leftMargin);
  o.Number(QStringLiteral("RightMargin"), p.rightMargin);
  o.Number(QStringLiteral("TopMargin"), p.topMargin);
  o.Number(QStringLiteral("BottomMargin"), p.bottomMargin);
  o.WriteTo(xml);
  for (const Band& b : p.bands) WriteBand(xml, b, p);
  for (const XmlElement& c : p.extras.elements) WriteTree(xml, c);
  xml.writeEndElement();
}

// Marks the entries LoadFr3 adds to the report's original attributes to remember the component of
// each dataset; SaveFr3 looks them up by the same key.
const QString kDataSetPrefix = QStringLiteral("Datasets:");

}  // namespace

// ------------------------------------------------------------------ colours

QColor ColorFromDelphi(qint64 value) {
  if (value == kColorNone || value == kColorDefault) return {};
  if (value < 0) {
    // A negative value names a system colour by its low byte; an index the table lacks gives
    // black.
    const int index = int(value & 0xFF);
    for (const SystemColor& s : kSystemColors)
      if (s.index == index) return QColor::fromRgb(s.rgb);
    return QColor(Qt::black);
  }
  // Red is in the low byte and blue in the third, the reverse of QRgb: 16711680, hexadecimal
  // FF0000, is blue.
  return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

qint64 ColorToDelphi(const QColor& color) {
  if (!color.isValid()) return kColorNone;
  // Alpha is not stored, so a translucent colour comes back opaque.
  return qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
}

// ------------------------------------------------------------------ load and save

Report LoadFr3(const QByteArray& bytes) {
  const XmlElement root = ReadTree(bytes);
  if (root.name != u"TfrxReport")
    Invalid(QStringLiteral("se esperaba el elemento TfrxReport y se encontró %1.").arg(root.name));
  Report r;
  Attrs a(root, root.name);
  r.name = a.Text(QStringLiteral("Name"), r.name);
  QList<XmlElement> unknown;
  QList<XmlAttribute> dataSetComponents;
  qint64 pictureBytes = 0;
  for (const XmlElement& c : root.children) {
    if (c.name == u"TfrxReportPage") {
      r.pages.push_back(ReadPage(c, pictureBytes));
    } else if (c.name == u"Datasets") {
      for (const XmlElement& item : c.children) {
        QString name, component;
        for (const XmlAttribute& at : item.attributes) {
          if (at.name == u"DataSetName") name = at.value;
          if (at.name == u"DataSet") component = at.value;
        }
        // An item with only a component goes by that name; one with neither is skipped.
        if (name.isEmpty()) name = component;
        if (name.isEmpty()) continue;
        r.dataSetNames << name;
        dataSetComponents.push_back({kDataSetPrefix + name, component});
      }
    } else if (c.name == u"Variables") {
      VariableCategory* category = nullptr;
      for (const XmlElement& item : c.children) {
        QString name, value;
        bool hasValue = false;
        for (const XmlAttribute& at : item.attributes) {
          if (at.name == u"Name") name = at.value;
          if (at.name == u"Value") {
            value = at.value;
            hasValue = true;
          }
        }
        // A category has a name starting with a space and no Value at all; even an empty Value
        // makes the item a variable.
        if (name.startsWith(u' ') && !hasValue) {
          r.variables.push_back({name, {}});
          // Another push_back on r.variables may move its entries, so the pointer is taken anew
          // after each one.
          category = &r.variables.back();
        } else if (!name.isEmpty()) {
          // Variables ahead of the first category go into one without a name, for which SaveFr3
          // writes no category item.
          if (!category) {
            r.variables.push_back({QString(), {}});
            category = &r.variables.back();
          }
          category->variables.push_back({name, value});
        }
      }
    } else {
      unknown.push_back(c);
    }
  }
  r.extras = a.Rest(unknown);
  // Comes after the assignment above, which replaces the extras as a whole.
  r.extras.original += dataSetComponents;
  if (r.pages.empty()) Invalid(QStringLiteral("no tiene ninguna página de reporte."));
  r.MakeNamesUnique();
  return r;
}

Report LoadFr3File(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw EReportDesignError(QStringLiteral("No fue posible leer el diseño del reporte «%1»: %2")
                                 .arg(path, file.errorString()));
  if (file.size() > kMaxDesignBytes)
    Invalid(QStringLiteral("el archivo tiene más de %1 MB.").arg(kMaxDesignBytes / (1024 * 1024)));
  // One byte more than the limit is asked for, so a file that grew after the size test is still
  // caught by the one in ReadTree.
  return LoadFr3(file.read(kMaxDesignBytes + 1));
}

QByteArray SaveFr3(const Report& report) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(1);
  xml.writeStartDocument(QStringLiteral("1.0"), false);
  xml.writeStartElement(QStringLiteral("TfrxReport"));
  Out o(&report.extras);
  if (o.WasRead(QStringLiteral("Name"))) o.Text(QStringLiteral("Name"), report.name);
  // The attributes have to go out before the first child element is started.
  o.WriteTo(xml);
  if (!report.dataSetNames.isEmpty()) {
    xml.writeStartElement(QStringLiteral("Datasets"));
    for (const QString& name : report.dataSetNames) {
      QString component = name;
      // A dataset added since loading has no remembered component and uses its own name for both
      // attributes.
      for (const XmlAttribute& at : report.extras.original)
        if (at.name == kDataSetPrefix + name && !at.value.isEmpty()) component = at.value;
      xml.writeStartElement(QStringLiteral("item"));
      xml.writeAttribute(QStringLiteral("DataSet"), component);
      xml.writeAttribute(QStringLiteral("DataSetName"), name);
      xml.writeEndElement();
    }
    xml.writeEndElement();
  }
  if (!report.variables.empty()) {
    xml.writeStartElement(QStringLiteral("Variables"));
    for (const VariableCategory& c : report.variables) {
      if (!c.name.isEmpty()) {
        xml.writeStartElement(QStringLiteral("item"));
        xml.writeAttribute(QStringLiteral("Name"), c.name);
        xml.writeEndElement();
      }
      for (const Variable& v : c.variables) {
        xml.writeStartElement(QStringLiteral("item"));
        xml.writeAttribute(QStringLiteral("Name"), v.name);
        xml.writeAttribute(QStringLiteral("Value"), v.value);
        xml.writeEndElement();
      }
    }
    xml.writeEndElement();
  }
  // Unknown elements go before the pages, whatever their place was in the design that was read.
  for (const XmlElement& c : report.extras.elements) WriteTree(xml, c);
  for (const Page& p : report.pages) WritePage(xml, p);
  xml.writeEndElement();
  xml.writeEndDocument();
  return bytes;
}

void SaveFr3File(const Report& report, const QString& path) {
  QSaveFile file(path);
  // The bytes are made before the file is opened, and QSaveFile replaces the old file only in
  // commit(), so a failure on the way leaves the previous design in place.
  const QByteArray bytes = SaveFr3(report);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw rtl::EInOutError(QStringLiteral("No fue posible guardar el diseño del reporte «%1»: %2")
                               .arg(path, file.errorString()));
}

}  // namespace report
