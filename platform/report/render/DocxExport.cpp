/*
 * Writes a prepared report as a Word document, a zip archive of XML parts and PNG pictures.
 * DocumentWriter turns each drawn item into a paragraph in a frame of exact size placed from the
 * page's edges, so the layout comes from the report and not from Word's text flow. While it does
 * so it numbers the pictures it meets, and ExportDocx uses that numbering for the relationships
 * and the media files, so the document part has to be produced before those. The parts are built
 * in memory first and only then handed to libzip, and failures there are thrown as rtl::Exception.
 */
#include "platform/report/render/DocxExport.h"

#include <zip.h>

#include <QBuffer>
#include <QFileInfo>
#include <QXmlStreamWriter>
#include <cmath>
#include <list>

#include "platform/report/layout/TextLayout.h"
#include "platform/report/render/PagePainter.h"
#include "platform/rtl/Exceptions.h"

namespace report {

namespace {

// These are identifiers compared letter by letter, so they must stay exactly as spelled.
// Document() binds each of them to its usual prefix.
constexpr auto kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr auto kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr auto kWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr auto kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr auto kPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// A report unit is 1/96 inch: 15 twips, 9525 English metric units.
constexpr double kTwipsPerUnit = 15.0;
// An inch has 1440 twips and 914400 metric units, which divided by 96 give 15 and 9525.
constexpr double kEmuPerUnit = 9525.0;

// Word takes whole twips here, so fractions are rounded: 10.5 units are 157.5 twips and become
// 158.
QString Twips(double units) { return QString::number(qRound64(units * kTwipsPerUnit)); }
QString TwipsMm(double mm) { return Twips(MmToUnits(mm)); }
// Gives red as "FF0000", without the leading # and without any alpha.
QString Hex(const QColor& c) { return c.name(QColor::HexRgb).mid(1).toUpper(); }

// A border's width in eighths of a point (Word takes 2 to 96).
QString BorderSize(double units) {
  // A unit is 0.75 points, or 6 eighths, so a width of 1 gives 6, and a hairline of 0.1 is raised
  // from 1 to the minimum of 2.
  return QString::number(std::clamp(qRound(units * 0.75 * 8), 2, 96));
}

QString BorderKind(Qt::PenStyle style) {
  switch (style) {
    case Qt::DashLine:
      return QStringLiteral("dashed");
    case Qt::DotLine:
      return QStringLiteral("dotted");
    case Qt::DashDotLine:
      return QStringLiteral("dotDash");
    case Qt::DashDotDotLine:
      return QStringLiteral("dotDotDash");
    // Solid lines come here, as does any other style without a case above.
    default:
      return QStringLiteral("single");
  }
}

// A piece of text with one look; `lineBreak` ends the line after it.
struct Run {
  QString text;
  bool bold = false, italic = false, underline = false;
  bool lineBreak = false;
};

// Splits a text at its line breaks and, with tags, at <b> <i> <u> and <br> (the tags the
// text layout understands; any other "<...>" stays text).
std::vector<Run> Runs(const QString& source, bool html) {
  // Begins with one empty run, so runs.back() is valid from the start and even an empty text
  // yields a run. "a<b>b</b>c" gives "a", a bold "b" and a plain "c".
  std::vector<Run> runs(1);
  // Closes the current run and opens an empty one with the same look, so bold or italic carries on
  // over a line break.
  const auto next = [&](bool lineBreak) {
    runs.back().lineBreak = lineBreak;
    Run fresh = runs.back();
    fresh.text.clear();
    fresh.lineBreak = false;
    runs.push_back(fresh);
  };
  for (qsizetype i = 0; i < source.size(); ++i) {
    const QChar c = source[i];
    if (c == u'\r' || c == u'\n') {
      // A carriage return followed by a line feed is one break, not two.
      if (c == u'\r' && i + 1 < source.size() && source[i + 1] == u'\n') ++i;
      next(true);
      continue;
    }
    if (html && c == u'<') {
      // Without a closing bracket `end` is -1, and the "<" is kept as text.
      const qsizetype end = source.indexOf(u'>', i);
      if (end > i) {
        const QString tag = source.mid(i + 1, end - i - 1).trimmed().toLower();
        const bool closing = tag.startsWith(u'/');
        const QString bare = closing ? tag.mid(1) : tag;
        // Points at the member of Run that the tag switches, so one branch below serves all three
        // looks.
        bool Run::*flag = nullptr;
        if (bare == u"b" || bare == u"strong") flag = &Run::bold;
        if (bare == u"i" || bare == u"em") flag = &Run::italic;
        if (bare == u"u") flag = &Run::underline;
        if (flag) {
          next(false);
          // The looks are switches without nesting: in "<b><b>x</b>y" the first closing tag
          // already ends bold, and y is plain.
          runs.back().*flag = !closing;
          i = end;
          continue;
        }
        if (tag == u"br" || tag == u"br/") {
          next(true);
          i = end;
          continue;
        }
      }
    }
    // Unknown tags arrive here too: their "<" is added, and the loop then takes the rest of the
    // tag as ordinary characters.
    runs.back().text += c;
  }
  return runs;
}

// Produces the main document part. Document() is to be called once per writer, as it appends to
// xml_, and before Images(), whose list it fills on the way. The report is held by reference and
// must outlive the writer.
class DocumentWriter {
 public:
  explicit DocumentWriter(const PreparedReport& prepared) : r_(prepared), x_(&xml_) {}

  QByteArray Document() {
    x_.setAutoFormatting(false);
    x_.writeStartDocument(QStringLiteral("1.0"), true);
    // Declared before the first element, the prefixes land on the root, and the elements below can
    // use them without declaring them again.
    x_.writeNamespace(QString::fromLatin1(kW), QStringLiteral("w"));
    x_.writeNamespace(QString::fromLatin1(kR), QStringLiteral("r"));
    x_.writeNamespace(QString::fromLatin1(kWp), QStringLiteral("wp"));
    x_.writeNamespace(QString::fromLatin1(kA), QStringLiteral("a"));
    x_.writeNamespace(QString::fromLatin1(kPic), QStringLiteral("pic"));
    W("document");
    W("body");
    for (size_t p = 0; p < r_.pages.size(); ++p) {
      if (p > 0) PageBreak();
      Page(r_.pages[p]);
    }
    // The body's last paragraph holds nothing: every page's items are framed.
    W("p");
    x_.writeEndElement();
    // The section properties have to be the last child of the body.
    Section();
    x_.writeEndElement();  // body
    x_.writeEndElement();  // document
    x_.writeEndDocument();
    return xml_;
  }

  // The pictures used, in the order of their relationship numbers.
  const std::vector<uint32_t>& Images() const { return imageOrder_; }

 private:
  void W(const char* name) { x_.writeStartElement(QString::fromLatin1(kW), QString::fromLatin1(name)); }
  void Empty(const char* name, std::initializer_list<std::pair<const char*, QString>> attrs) {
    x_.writeEmptyElement(QString::fromLatin1(kW), QString::fromLatin1(name));
    for (const auto& [k, v] : attrs) x_.writeAttribute(QString::fromLatin1(kW), QString::fromLatin1(k), v);
  }
  void End() { x_.writeEndElement(); }

  // An ordinary paragraph without a frame, holding just the break. The frames written after it are
  // then anchored on the next page, from whose edges their positions count.
  void PageBreak() {
    W("p");
    W("r");
    Empty("br", {{"type", QStringLiteral("page")}});
    End();
    End();
  }

  // One section describes the paper for the whole document. Width and height go out as the report
  // holds them, and the orientation is an extra mark that swaps nothing.
  void Section() {
    W("sectPr");
    const bool landscape = r_.orientation == Orientation::Landscape;
    Empty("pgSz", {{"w", TwipsMm(r_.paperWidthMm)},
                   {"h", TwipsMm(r_.paperHeightMm)},
                   {"orient", landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")}});
    // The margins do not move the report's items, because OpenFrame places every frame from the
    // edges of the page.
    Empty("pgMar", {{"top", TwipsMm(r_.topMarginMm)},
                    {"right", TwipsMm(r_.rightMarginMm)},
                    {"bottom", TwipsMm(r_.bottomMarginMm)},
                    {"left", TwipsMm(r_.leftMarginMm)},
                    {"header", QStringLiteral("0")},
                    {"footer", QStringLiteral("0")},
                    {"gutter", QStringLiteral("0")}});
    End();
  }

  // Writes the items in their drawing order. A rectangle is checked against the item after it, and
  // an equal box followed by text is merged into one frame.
  void Page(const PreparedPage& page) {
    const std::vector<Item>& items = page.Items();
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& item = items[i];
      switch (item.kind) {
        case Item::Text:
          TextFrame(page, item, nullptr);
          break;
        case Item::Rect:
          // A memo's background and frame come just before its text: one frame draws both.
          if (i + 1 < items.size() && items[i + 1].kind == Item::Text &&
              items[i + 1].Box() == item.Box()) {
            TextFrame(page, items[i + 1], &r_.boxStyles.at(item.style));
            // Steps over the text just written, which would otherwise appear a second time.
            ++i;
          } else {
            BoxFrame(item.Box(), r_.boxStyles.at(item.style));
          }
          break;
        case Item::Line:
          LineFrame(item, r_.pens.at(item.style));
          break;
        case Item::Image:
          ImageFrame(item);
          break;
      }
    }
  }

  // Opens a framed paragraph at `box` (page coordinates, units) and its properties; the
  // caller writes what goes in the paragraph's properties before PropertiesDone().
  void OpenFrame(const QRectF& box) {
    // Leaves both the paragraph and its properties open, so each caller owes two End() calls. The
    // schema fixes the order inside the properties: frame, borders, shading, spacing, alignment,
    // then the mark's font, and the callers write them in that order.
    W("p");
    W("pPr");
    // A side of zero or less is raised to one unit, or 15 twips, so the frame keeps a size of its
    // own.
    Empty("framePr", {{"w", Twips(std::max(1.0, box.width()))},
                      {"h", Twips(std::max(1.0, box.height()))},
                      {"hRule", QStringLiteral("exact")},
                      {"hAnchor", QStringLiteral("page")},
                      {"vAnchor", QStringLiteral("page")},
                      {"x", Twips(box.x())},
                      {"y", Twips(box.y())},
                      {"wrap", QStringLiteral("around")}});
  }
  // With the "auto" rule the line value counts in 240ths of a line, so 240 is single spacing.
  void Spacing() { Empty("spacing", {{"before", QStringLiteral("0")}, {"after", QStringLiteral("0")},
                                     {"line", QStringLiteral("240")}, {"lineRule", QStringLiteral("auto")}}); }
  void Border(const char* side, const QColor& color, double width, Qt::PenStyle style) {
    Empty(side, {{"val", BorderKind(style)}, {"sz", BorderSize(width)},
                 {"space", QStringLiteral("0")}, {"color", Hex(color)}});
  }
  void Borders(const BoxStyle& box) {
    if (box.frame.sides != 0) {
      W("pBdr");
      // `sides` is a set of bits, one for each edge. The sequence top, left, bottom, right is the
      // one the schema asks for.
      if (box.frame.sides & FrameTop) Border("top", box.frame.color, box.frame.width, box.frame.style);
      if (box.frame.sides & FrameLeft) Border("left", box.frame.color, box.frame.width, box.frame.style);
      if (box.frame.sides & FrameBottom) Border("bottom", box.frame.color, box.frame.width, box.frame.style);
      if (box.frame.sides & FrameRight) Border("right", box.frame.color, box.frame.width, box.frame.style);
      End();
    }
    // A missing or fully transparent fill writes no shading. A partly transparent one comes out
    // solid, as Hex drops the alpha.
    if (box.fill.isValid() && box.fill.alpha() > 0)
      Empty("shd", {{"val", QStringLiteral("clear")}, {"color", QStringLiteral("auto")}, {"fill", Hex(box.fill)}});
  }
  // An empty paragraph's mark in a tiny font, so that it does not make a thin frame taller.
  void TinyMark() {
    W("rPr");
    // Font sizes count in half points, so 2 is one point.
    Empty("sz", {{"val", QStringLiteral("2")}});
    End();
  }

  // Writes a text in its own frame, or with `box` in one frame that carries the rectangle's
  // borders and fill as well.
  void TextFrame(const PreparedPage& page, const Item& item, const BoxStyle* box) {
    const TextStyle& style = r_.textStyles.at(item.style);
    const QString text = page.Text(item);
    QRectF frame = item.Box();
    // A frame has no vertical alignment: the text's own height is placed in the box.
    if (style.vAlign != VAlign::Top && !box) {
      const double needed = TextBlock(text, style, frame.width()).Height();
      if (needed < frame.height()) {
        const double gap = frame.height() - needed;
        // Only the top edge moves. For a box 40 high and a text of 16 the gap is 24: centred text
        // starts 12 lower in a frame of 28, and bottom text starts 24 lower in a frame of 16.
        frame.setTop(frame.top() + (style.vAlign == VAlign::Center ? gap / 2 : gap));
      }
    }
    // The padding is taken off the frame itself, since the paragraph gets no indents.
    OpenFrame(frame.adjusted(style.padX, style.padY, -style.padX, -style.padY));
    if (box) Borders(*box);
    Spacing();
    switch (style.hAlign) {
      case HAlign::Right: Empty("jc", {{"val", QStringLiteral("right")}}); break;
      case HAlign::Center: Empty("jc", {{"val", QStringLiteral("center")}}); break;
      case HAlign::Block: Empty("jc", {{"val", QStringLiteral("both")}}); break;
      // Left is what Word does without an alignment element.
      case HAlign::Left: break;
    }
    End();  // pPr
    for (const Run& run : Runs(text, style.html)) {
      W("r");
      RunFont(style.font, run);
      if (!run.text.isEmpty()) {
        W("t");
        // Without this, Word drops spaces at the start and end of a run, and words split between
        // two looks would run together.
        x_.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        x_.writeCharacters(run.text);
        End();
      }
      // Placed after the text, as the break ends its line. A run with no text still writes it,
      // which is how blank lines survive.
      if (run.lineBreak) Empty("br", {});
      End();
    }
    End();  // p
  }

  // A look applies when either the style's font or the run's tags ask for it, so a tag cannot
  // switch off the bold of the style itself. The order of the elements follows the schema.
  void RunFont(const Font& font, const Run& run) {
    W("rPr");
    Empty("rFonts", {{"ascii", font.name}, {"hAnsi", font.name}, {"cs", font.name}});
    if (font.bold || run.bold) Empty("b", {});
    if (font.italic || run.italic) Empty("i", {});
    if (font.strikeOut) Empty("strike", {});
    if (font.color.isValid() && font.color != Qt::black) Empty("color", {{"val", Hex(font.color)}});
    // In half points: 10.5 points give 21. A font without a positive size counts as 10 points and
    // gives 20, the same as the default in Styles().
    const QString half = QString::number(std::max(2, qRound((font.size > 0 ? font.size : 10.0) * 2)));
    Empty("sz", {{"val", half}});
    Empty("szCs", {{"val", half}});
    if (font.underline || run.underline) Empty("u", {{"val", QStringLiteral("single")}});
    End();
  }

  // An empty paragraph whose borders and shading are the drawing.
  void BoxFrame(const QRectF& rect, const BoxStyle& box) {
    OpenFrame(rect);
    Borders(box);
    Spacing();
    TinyMark();
    End();  // pPr
    End();  // p
  }

  void LineFrame(const Item& item, const LinePen& pen) {
    const bool level = std::abs(item.h) < 0.5;
    const bool upright = std::abs(item.w) < 0.5;
    if (!level && !upright) return;
    // A line drawn leftwards or upwards has a negative extent: x 300 with width -200 becomes the
    // span from 100 to 300.
    QRectF rect = QRectF(item.x, item.y, item.w, item.h).normalized();
    if (level) rect.setHeight(std::max(1.0, pen.width));
    if (upright) rect.setWidth(std::max(1.0, pen.width));
    OpenFrame(rect);
    W("pBdr");
    Border(level ? "top" : "left", pen.color, pen.width, pen.style);
    End();
    Spacing();
    TinyMark();
    End();  // pPr
    End();  // p
  }

  void ImageFrame(const Item& item) {
    // An item that points outside the picture list or at a null picture writes nothing and uses up
    // no number.
    if (item.data >= r_.images.size() || r_.images[item.data].isNull()) return;
    const QImage& image = r_.images[item.data];
    const QRectF target = ImageTarget(item.Box(), image.size(), item.flags).intersected(item.Box());
    if (target.isEmpty()) return;

    const auto found = std::find(imageOrder_.begin(), imageOrder_.end(), item.data);
    // Worked out before push_back, which can invalidate `found`. Pictures used in the order 7, 3,
    // 7 get the numbers 1, 2, 1, so a logo repeated on each page is stored once.
    const int number = int(found - imageOrder_.begin()) + 1;
    if (found == imageOrder_.end()) imageOrder_.push_back(item.data);
    // Counts placements, not pictures, because each drawing needs an id of its own even when the
    // picture repeats.
    ++drawings_;

    OpenFrame(target);
    Spacing();
    End();  // pPr
    W("r");
    W("drawing");
    // A width of 100 units gives 952500. The same pair is written twice below, as the space taken
    // in the line and as the size of the shape.
    const QString cx = QString::number(qRound64(target.width() * kEmuPerUnit));
    const QString cy = QString::number(qRound64(target.height() * kEmuPerUnit));
    const QString wp = QString::fromLatin1(kWp), a = QString::fromLatin1(kA), pic = QString::fromLatin1(kPic);
    // The picture is inline, so it sits in its paragraph like a character, and the frame around
    // that paragraph gives it its place on the page.
    x_.writeStartElement(wp, QStringLiteral("inline"));
    x_.writeEmptyElement(wp, QStringLiteral("extent"));
    x_.writeAttribute(QStringLiteral("cx"), cx);
    x_.writeAttribute(QStringLiteral("cy"), cy);
    x_.writeEmptyElement(wp, QStringLiteral("docPr"));
    x_.writeAttribute(QStringLiteral("id"), QString::number(drawings_));
    x_.writeAttribute(QStringLiteral("name"), QStringLiteral("Imagen %1").arg(drawings_));
    x_.writeStartElement(a, QStringLiteral("graphic"));
    x_.writeStartElement(a, QStringLiteral("graphicData"));
    x_.writeAttribute(QStringLiteral("uri"), pic);
    x_.writeStartElement(pic, QStringLiteral("pic"));
    x_.writeStartElement(pic, QStringLiteral("nvPicPr"));
    x_.writeEmptyElement(pic, QStringLiteral("cNvPr"));
    x_.writeAttribute(QStringLiteral("id"), QString::number(drawings_));
    x_.writeAttribute(QStringLiteral("name"), QStringLiteral("image%1.png").arg(number));
    x_.writeEmptyElement(pic, QStringLiteral("cNvPicPr"));
    x_.writeEndElement();  // nvPicPr
    x_.writeStartElement(pic, QStringLiteral("blipFill"));
    x_.writeEmptyElement(a, QStringLiteral("blip"));
    // Must match the ids written by DocumentRelationships, which count from 1 in the same order.
    x_.writeAttribute(QString::fromLatin1(kR), QStringLiteral("embed"), QStringLiteral("rIdImg%1").arg(number));
    x_.writeStartElement(a, QStringLiteral("stretch"));
    x_.writeEmptyElement(a, QStringLiteral("fillRect"));
    x_.writeEndElement();  // stretch
    x_.writeEndElement();  // blipFill
    x_.writeStartElement(pic, QStringLiteral("spPr"));
    x_.writeStartElement(a, QStringLiteral("xfrm"));
    x_.writeEmptyElement(a, QStringLiteral("off"));
    x_.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
    x_.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
    x_.writeEmptyElement(a, QStringLiteral("ext"));
    x_.writeAttribute(QStringLiteral("cx"), cx);
    x_.writeAttribute(QStringLiteral("cy"), cy);
    x_.writeEndElement();  // xfrm
    x_.writeStartElement(a, QStringLiteral("prstGeom"));
    x_.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
    x_.writeEmptyElement(a, QStringLiteral("avLst"));
    x_.writeEndElement();  // prstGeom
    x_.writeEndElement();  // spPr
    x_.writeEndElement();  // pic
    x_.writeEndElement();  // graphicData
    x_.writeEndElement();  // graphic
    x_.writeEndElement();  // inline
    End();  // drawing
    End();  // r
    End();  // p
  }

  const PreparedReport& r_;
  // Declared before x_, which is constructed with a pointer to it.
  QByteArray xml_;
  QXmlStreamWriter x_;
  std::vector<uint32_t> imageOrder_;
  int drawings_ = 0;
};

// The pictures are covered by the png extension, so this part stays the same however many there
// are. The document and the styles need entries by name, as plain xml does not tell what they are.
QByteArray ContentTypes() {
  return QByteArrayLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"png\" ContentType=\"image/png\"/>"
      "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
      "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
      "</Types>");
}

// Tells a reader which part of the package is the main document.
QByteArray PackageRelationships() {
  return QByteArrayLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/officeDocument\" Target=\"word/document.xml\"/>"
      "</Relationships>");
}

// The targets are relative to the folder of the document part, so "media/image1.png" is the entry
// added as word/media/image1.png. With no pictures just the styles are listed.
QByteArray DocumentRelationships(size_t images) {
  QByteArray out = QByteArrayLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rIdStyles\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
      "2006/relationships/styles\" Target=\"styles.xml\"/>");
  for (size_t i = 1; i <= images; ++i)
    out += "<Relationship Id=\"rIdImg" + QByteArray::number(qulonglong(i)) +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
           "Target=\"media/image" + QByteArray::number(qulonglong(i)) + ".png\"/>";
  return out + "</Relationships>";
}

// Paragraphs start with no spacing and the report's usual font.
QByteArray Styles() {
  // Size 20 is in half points, so the default text is 10 points.
  return QByteArrayLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" "
      "w:cs=\"Arial\"/><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/><w:lang w:val=\"es-ES\"/>"
      "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" "
      "w:line=\"240\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
      "</w:style></w:styles>");
}

// Encodes any picture as PNG, the one picture type that ContentTypes declares.
QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Does no clean-up, so an open archive has to be discarded before the call. As it does not return,
// the code after the zip_open check can count on having an archive.
[[noreturn]] void Fail(const QString& path, const QString& why) {
  throw rtl::Exception(QStringLiteral("No fue posible exportar el reporte a Word en «%1»: %2")
                           .arg(QFileInfo(path).absoluteFilePath(), why));
}

}  // namespace

// Builds all parts before opening the archive, so the target file is not involved until the
// content is complete.
void ExportDocx(const PreparedReport& prepared, const QString& path) {
  const PreparedReport* source = &prepared;
  PreparedReport blank;
  if (prepared.pages.empty()) {
    // The report passed in is const, so the empty page that stands for a report without pages goes
    // into a copy. That copy is declared before the writer and outlives it.
    blank = prepared;
    blank.pages.emplace_back(MmToUnits(prepared.paperWidthMm), MmToUnits(prepared.paperHeightMm));
    source = &blank;
  }
  DocumentWriter writer(*source);
  // The parts stay alive until the archive is closed: libzip reads them then.
  std::list<QByteArray> parts;
  // The entries point into `parts`, which is a list because its elements stay where they are as it
  // grows. A vector could move them and leave the pointers dangling.
  std::vector<std::pair<QString, const QByteArray*>> entries;
  const auto add = [&](const QString& name, QByteArray bytes) {
    parts.push_back(std::move(bytes));
    entries.emplace_back(name, &parts.back());
  };
  add(QStringLiteral("[Content_Types].xml"), ContentTypes());
  add(QStringLiteral("_rels/.rels"), PackageRelationships());
  add(QStringLiteral("word/document.xml"), writer.Document());
  add(QStringLiteral("word/styles.xml"), Styles());
  // Reads the picture list that Document() filled above, so these two lines cannot change places.
  add(QStringLiteral("word/_rels/document.xml.rels"), DocumentRelationships(writer.Images().size()));
  for (size_t i = 0; i < writer.Images().size(); ++i)
    add(QStringLiteral("word/media/image%1.png").arg(i + 1), Png(source->images[writer.Images()[i]]));

  int error = 0;
  const QByteArray native = QFileInfo(path).absoluteFilePath().toLocal8Bit();
  // Creates the file if needed, and an archive already there starts out empty instead of keeping
  // its old entries.
  zip_t* archive = zip_open(native.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) {
    // There is no archive to ask for its error yet, so the message is built from the code. It is
    // copied into a QString before the error object is released.
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    const QString why = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    Fail(path, why);
  }
  for (const auto& [name, bytes] : entries) {
    // The final 0 tells libzip not to free the bytes, which belong to `parts`.
    zip_source_t* src = zip_source_buffer(archive, bytes->constData(), zip_uint64_t(bytes->size()), 0);
    if (!src || zip_file_add(archive, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
      // An accepted source belongs to the archive, while a refused one is still ours to free.
      if (src) zip_source_free(src);
      // The text belongs to the archive, so it is copied before zip_discard releases it.
      const QString why = QString::fromLocal8Bit(zip_strerror(archive));
      zip_discard(archive);
      Fail(path, why);
    }
  }
  // Closing writes a temporary file beside the target and renames it over the target.
  if (zip_close(archive) < 0) {
    const QString why = QString::fromLocal8Bit(zip_strerror(archive));
    // A failed close leaves the archive open, so it still has to be discarded here, after its
    // message has been read.
    zip_discard(archive);
    Fail(path, why);
  }
}

}  // namespace report
