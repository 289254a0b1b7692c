// The pre-renderer: a stored design with a page header, a reprinted header, master data, a
// highlight, a stretched memo and a summary laid out over rows on the expected pages.
#include <gtest/gtest.h>

#include <QBuffer>

#include "platform/report/layout/PreRenderer.h"
#include "platform/report/render/PagePainter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/report/model/Fr3Storage.h"
#include "tests/platform/report/ReportFixture.h"

namespace report {
namespace {

// Lays designs out with Prepare and checks the resulting pages as lists of primitives, by their
// texts, positions and style indices. The ListadoLayout tests share a stored design bound to 100
// generated rows, rebuilt by SetUp before each test, so a test may edit the design and prepare it
// again. The ReportLayout tests build small designs of their own, in code or from a few lines of
// XML. Faults within a design are expected in prepared.errors with the pages still produced,
// whereas the memory bound and a cancel leave Prepare as exceptions.
QStringList Texts(const PreparedPage& page) {
  QStringList texts;
  for (const Item& item : page.Items())
    if (item.kind == Item::Text) texts << page.Text(item);
  return texts;
}

// Gives the first text item that equals the whole text, or null when there is none. The pointer is
// borrowed from the page, so the prepared report must outlive it.
const Item* TextItem(const PreparedPage& page, const QString& text) {
  for (const Item& item : page.Items())
    if (item.kind == Item::Text && page.Text(item) == text) return &item;
  return nullptr;
}

class ListadoLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    design = testing::StoredDesign(QStringLiteral("listado.fr3"));
    QList<QVariantList> rows = testing::EmployeeRows(100);
    // The last row's name needs several lines: its memo and band stretch.
    rows.back()[0] = QStringLiteral("Nombre muy largo ").repeated(20).trimmed();
    data = testing::MakeRows({QStringLiteral("NOMBRE"), QStringLiteral("VALOR")}, rows);
    // The design receives a bare pointer while the fixture's data member keeps ownership, so data
    // must stay alive for as long as the design is prepared.
    design.SetDataSet(QStringLiteral("Qry"), data.get());
  }

  Report design;
  std::unique_ptr<data::TClientDataSet> data;
};

TEST_F(ListadoLayout, FillsTheExpectedPages) {
  const PreparedReport prepared = Prepare(design);
  // 44 rows fit under the page header and the column header of each page: 44, 44, 12.
  ASSERT_EQ(prepared.pages.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    const QStringList texts = Texts(prepared.pages[size_t(p)]);
    EXPECT_TRUE(texts.contains(QStringLiteral("Listado de prueba\r\nUsuario: JPEREZ")))
        << texts.join(u'|').left(300).toStdString();
    // The count takes whole strings only, so the long name in the last row, which also begins with
    // "Nombre", does not add to it.
    EXPECT_EQ(texts.count(QStringLiteral("Nombre")), 1) << "the column header on page " << p + 1;
    // The total on page 1 is known only once the last page has been laid out, so this also checks
    // that it is filled in afterwards.
    EXPECT_TRUE(texts.contains(QStringLiteral("Página %1 de 3").arg(p + 1))) << p + 1;
  }
  // Rows 44, 45, 88 and 89 are the ones on either side of the page breaks; a change in band
  // heights or margins shows here first.
  EXPECT_TRUE(Texts(prepared.pages[0]).contains(QStringLiteral("Empleado 44")));
  EXPECT_TRUE(Texts(prepared.pages[1]).contains(QStringLiteral("Empleado 45")));
  EXPECT_TRUE(Texts(prepared.pages[1]).contains(QStringLiteral("Empleado 88")));
  const QStringList last = Texts(prepared.pages[2]);
  EXPECT_TRUE(last.contains(QStringLiteral("Empleado 89")));
  // The values run from 1 to 100, and 100 * 101 / 2 = 5050. Only the name of the last row was
  // replaced in SetUp, so its value still counts.
  EXPECT_TRUE(last.contains(QStringLiteral("Registros: 100 Suma: 5050"))) << last.join(u'|').toStdString();
  EXPECT_TRUE(last.contains(QStringLiteral("100.00"))) << "the value's display format";

  // The stretched memo grew, and its band with it: the summary stands below it.
  const Item* longName = nullptr;
  // Searched by its beginning because the full name is 20 repetitions long; TextItem would need
  // the exact text.
  for (const Item& item : prepared.pages[2].Items())
    if (item.kind == Item::Text && prepared.pages[2].Text(item).startsWith(u"Nombre muy largo"))
      longName = &item;
  ASSERT_NE(longName, nullptr);
  EXPECT_GT(longName->h, 40);
  const Item* total = TextItem(prepared.pages[2], QStringLiteral("Registros: 100 Suma: 5050"));
  // Half a unit is allowed for rounding in the stored coordinates.
  EXPECT_GE(total->y, longName->y + longName->h - 0.5);
}

// A variable's own expression may count the pages too: the report is laid out twice for it.
TEST_F(ListadoLayout, AVariableThatCountsThePagesGetsTheTotal) {
  // The memo itself mentions only gStHojas, so the need for the page total has to be found inside
  // the variable's expression, where the name is also written in another case.
  design.AddVariable(QStringLiteral(" Reporte"), QStringLiteral("gStHojas"),
                     QStringLiteral("'de ' + IntToStr(<TotalPages#>)"));
  for (Band& band : design.pages[0].bands)
    for (View& view : band.views)
      if (view.name == u"MemoPagina") view.text = QStringLiteral("Página [page#] [gStHojas]");
  const PreparedReport prepared = Prepare(design);
  ASSERT_EQ(prepared.pages.size(), 3u);
  EXPECT_TRUE(Texts(prepared.pages[0]).contains(QStringLiteral("Página 1 de 3"))) << Texts(prepared.pages[0]).join(u'|').toStdString();
}

TEST_F(ListadoLayout, HighlightsOddLinesAndShowsErrorsInPlace) {
  const PreparedReport prepared = Prepare(design);
  // Odd rows get the highlight's grey background and red font; even rows the memo's own.
  const PreparedPage& page = prepared.pages[0];
  const auto& items = page.Items();
  int grey = 0, white = 0;
  // A memo's background is the Rect directly before its Text, so the loop looks at neighbouring
  // pairs. Writing the bound as i + 1 < size keeps items[i + 1] inside the list and also holds for
  // an empty page, where size - 1 would wrap around.
  for (size_t i = 0; i + 1 < items.size(); ++i) {
    if (items[i].kind != Item::Rect || items[i + 1].kind != Item::Text) continue;
    const QString text = page.Text(items[i + 1]);
    if (!text.startsWith(u"Empleado ")) continue;
    // "Empleado " has 9 characters, so "Empleado 44" leaves "44".
    const int n = text.mid(9).toInt();
    // The style field is an index whose table depends on the item's kind: boxStyles for a Rect,
    // textStyles for a Text.
    const QColor fill = prepared.boxStyles[items[i].style].fill;
    const QColor font = prepared.textStyles[items[i + 1].style].font.color;
    if (n % 2) {
      EXPECT_EQ(fill, QColor(233, 233, 233)) << n;
      EXPECT_EQ(font, QColor(255, 0, 0)) << n;
      ++grey;
    } else {
      EXPECT_EQ(fill, QColor(Qt::white)) << n;
      EXPECT_EQ(font, QColor(Qt::black)) << n;
      ++white;
    }
  }
  // Page 1 holds rows 1 to 44, half of them odd. The counts also keep the test from passing when
  // the loop matches no pair at all.
  EXPECT_EQ(grey, 22);
  EXPECT_EQ(white, 22);

  // The unknown function shows its message where the memo prints, and once among the errors.
  EXPECT_TRUE(Texts(prepared.pages[2]).contains(QStringLiteral("Función desconocida: NoExiste")));
  ASSERT_EQ(prepared.errors.size(), 1) << prepared.errors.join(u'\n').toStdString();
  EXPECT_EQ(prepared.errors[0], QStringLiteral("MemoDesconocida: [NoExiste(1)]: Función desconocida: NoExiste"));

  // A long expression, or a long piece of one, is cut in the message, so that the message
  // stays one to read.
  for (Band& band : design.pages[0].bands)
    for (View& view : band.views)
      if (view.name == u"MemoDesconocida") view.text = QStringLiteral("[NoExiste(%1)]").arg(QString(5000, u'9'));
  const QStringList errors = Prepare(design).errors;
  ASSERT_EQ(errors.size(), 1);
  // What remains of the piece is 80 characters, the 10 of "[NoExiste(" and 70 nines, and the
  // number is cut separately after 39. The error is now about the number, since 5000 digits are
  // refused before the function is looked up.
  EXPECT_EQ(errors[0].toStdString(), QStringLiteral("MemoDesconocida: [NoExiste(%1…]: Número inválido: %2…")
                                         .arg(QString(70, u'9'), QString(39, u'9'))
                                         .toStdString());
}

TEST_F(ListadoLayout, AnUnboundDatasetIsNamedAndTheRestPrints) {
  // The cast picks the overload: SetDataSet also takes a shared RowCursor, and a plain nullptr
  // would fit both.
  design.SetDataSet(QStringLiteral("Qry"), static_cast<data::TDataSet*>(nullptr));
  const PreparedReport prepared = Prepare(design);
  // Without rows the page is still made, and its page header prints with a total of 1.
  ASSERT_EQ(prepared.pages.size(), 1u);
  EXPECT_TRUE(prepared.errors.contains(
      QStringLiteral("MasterData1: el conjunto de datos «Qry» no está disponible")))
      << prepared.errors.join(u'\n').toStdString();
  EXPECT_TRUE(Texts(prepared.pages[0]).contains(QStringLiteral("Página 1 de 1")));
}

TEST(ReportLayout, ViewsShiftBelowAGrowingMemo) {
  Report r;
  Page page;
  page.SetPaper(kPaperA4);
  Band band;
  band.kind = BandKind::ReportTitle;
  band.height = 40;
  band.stretched = true;
  View grows;
  grows.text = QStringLiteral("uno dos tres cuatro cinco seis siete ocho nueve diez once doce");
  grows.geometry = QRectF(0, 0, 60, 20);
  // This memo wraps in a width of 60 and grows past its designed height of 20; the other three
  // views show what that does to their neighbours.
  grows.stretch = StretchMode::ActualHeight;
  View below = View();
  below.text = QStringLiteral("debajo");
  below.geometry = QRectF(0, 20, 60, 20);
  below.shift = ShiftMode::WhenOverlapped;
  View aside;
  aside.text = QStringLiteral("al lado");
  // Starts at x = 100, clear of the growing memo's 0 to 60, so it does not overlap and must stay
  // at 20 although its shift mode is the same as that of the view below.
  aside.geometry = QRectF(100, 20, 60, 20);
  aside.shift = ShiftMode::WhenOverlapped;
  View fixed;
  fixed.text = QStringLiteral("fijo");
  fixed.geometry = QRectF(0, 30, 60, 10);
  // Lies under the grown memo and still keeps its designed place, because Never wins over any
  // overlap.
  fixed.shift = ShiftMode::Never;
  for (View* v : {&grows, &below, &aside, &fixed}) r.AddView(band, *v);
  r.AddBand(page, band);
  // The page is copied into the report here, so the band and its views have to be complete before
  // this line.
  r.pages.push_back(page);

  const PreparedReport prepared = Prepare(r);
  const PreparedPage& p = prepared.pages[0];
  // Views are placed relative to their band, and the title band starts at the default top margin
  // of 10 mm.
  const double top = MmToUnits(10);
  const Item* g = TextItem(p, grows.text);
  ASSERT_NE(g, nullptr);
  EXPECT_GT(g->h, 40);
  // Designed at 20, exactly where the memo ended, it moves down by the growth: 20 + (h - 20) = h.
  EXPECT_NEAR(TextItem(p, QStringLiteral("debajo"))->y, top + g->h, 0.01);
  EXPECT_NEAR(TextItem(p, QStringLiteral("al lado"))->y, top + 20, 0.01);
  EXPECT_NEAR(TextItem(p, QStringLiteral("fijo"))->y, top + 30, 0.01);
}

// A band of no height repeated many times stays on one page: preparation stops at its
// memory bound with its message instead of growing without end.
TEST(ReportLayout, ABandRepeatedWithoutBoundStopsAtTheMemoryLimit) {
  QByteArray memos;
  // With a height of 0 the rows never fill the page, so no page break comes to the rescue. In full
  // this would be 50 memos * 100000 rows = 5 million items on one page, far beyond the 4 MB set
  // below.
  for (int i = 0; i < 50; ++i) memos += "<TfrxMemoView Name=\"M" + QByteArray::number(i) + "\" Width=\"10\" Height=\"0\" Text=\"[LINE#]\"/>";
  const Report r = LoadFr3("<TfrxReport><TfrxReportPage Name=\"P\"><TfrxMasterData Name=\"D\" Height=\"0\" RowCount=\"100000\">" +
                           memos + "</TfrxMasterData></TfrxReportPage></TfrxReport>");
  PrepareOptions options;
  // The message prints this bound in whole megabytes: 4 * 1024 * 1024 bytes reads "4 MB".
  options.maxBytes = 4 * 1024 * 1024;
  try {
    Prepare(r, options);
    FAIL() << "prepared";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("El reporte excede el máximo de 4 MB de memoria."));
  }
}

// Rows are told as they print, of the rows the report prints (twice over when [TOTALPAGES#]
// lays it out twice); a cancel after a row stops with EAbort.
TEST(ReportLayout, TellsTheRowsPrintedAndStopsWhenCancelled) {
  // The band repeats by its RowCount of 120, so no dataset has to be bound.
  const auto design = [](const QByteArray& text) {
    return LoadFr3("<TfrxReport><TfrxReportPage Name=\"P\"><TfrxMasterData Name=\"D\" Height=\"20\" RowCount=\"120\">"
                   "<TfrxMemoView Name=\"M\" Width=\"100\" Height=\"20\" Text=\"" + text + "\"/>"
                   "</TfrxMasterData></TfrxReportPage></TfrxReport>");
  };
  // With [TOTALPAGES#] the 120 rows are laid out twice, and the callback must announce 240 from
  // its first call on, so that progress never restarts or jumps.
  for (const auto& [text, total] : {std::pair<QByteArray, int>{"[LINE#]", 120}, {"[PAGE#] de [TOTALPAGES#]", 240}}) {
    std::vector<std::pair<int, int>> told;
    PrepareOptions options;
    options.rows = [&](int done, int of) { told.emplace_back(done, of); };
    Prepare(design(text), options);
    // Asserted before the loop, which would otherwise index past the end of told when rows are
    // missing.
    ASSERT_EQ(int(told.size()), total) << text.constData();
    for (int i = 0; i < total; ++i) ASSERT_EQ(told[i], std::make_pair(i + 1, total)) << text.constData();
  }
  int done = 0;
  PrepareOptions options;
  options.rows = [&](int d, int) { done = d; };
  // The two callbacks are linked through done: the cancel turns true once row 30 has been told.
  // That done is still 30 afterwards shows that no further row was reported.
  options.cancelled = [&] { return done == 30; };
  EXPECT_THROW(Prepare(design("[LINE#]"), options), rtl::EAbort);
  EXPECT_EQ(done, 30);
}

TEST(ReportLayout, PicturesFromAFieldAndFromTheDesign) {
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  logo.save(&buffer, "PNG");
  data::TClientDataSet empresa;
  empresa.AddField(QStringLiteral("BMP_REPO"), data::ftBlob);
  empresa.CreateDataSet();
  empresa.AppendRecord({png});
  // Bytes that are no picture, in the second record; the end of the test reads them through
  // SecondRow.
  empresa.AppendRecord({QByteArray("no es una imagen")});

  Report r;
  r.pages.push_back(Page{});
  r.pages[0].name = QStringLiteral("Page1");
  Band title;
  title.kind = BandKind::ReportTitle;
  title.height = 100;
  View fromField;
  fromField.kind = ViewKind::Picture;
  fromField.geometry = QRectF(0, 0, 100, 100);
  fromField.dataSetName = QStringLiteral("GnEmpre");
  fromField.dataField = QStringLiteral("BMP_REPO");
  fromField.center = true;
  // Copies the dataset name and the centring too; clearing only the field name is what makes this
  // view draw its own picture.
  View stored = fromField;
  stored.dataField.clear();
  stored.picture = logo;
  stored.geometry = QRectF(200, 0, 100, 100);
  // Both views go in without a name, and AddBand gives them theirs, which is how the error below
  // can say Picture1.
  title.views = {fromField, stored};
  r.AddBand(r.pages[0], title);
  r.SetDataSet(QStringLiteral("GnEmpre"), &empresa);

  PreparedReport prepared = Prepare(r);
  std::vector<Item> images;
  for (const Item& item : prepared.pages[0].Items())
    if (item.kind == Item::Image) images.push_back(item);
  ASSERT_EQ(images.size(), 2u);
  // For an image item, data is the index into the report's image table.
  EXPECT_EQ(prepared.images.at(images[0].data).pixel(0, 0), QColor(Qt::red).rgb());
  // Scaled into the box keeping its proportions, centred.
  EXPECT_EQ(ImageTarget(images[0].Box(), QSizeF(40, 20), images[0].flags),
            QRectF(images[0].x, images[0].y + 25, 100, 50));
  EXPECT_TRUE(prepared.errors.isEmpty());

  // A field that holds no image is named; nothing is drawn for it.
  struct SecondRow : RowCursor {
    // Shows the second record as if it were the whole dataset: it reports one row and reads index
    // 1 whatever row is asked for. The wrapped cursor does not own the dataset, so empresa must
    // outlive it.
    explicit SecondRow(data::TDataSet* ds) : inner(ds) {}
    int RowCount() override { return 1; }
    QStringList FieldNames() const override { return inner.FieldNames(); }
    QVariant Value(int, int f) override { return inner.Value(1, f); }
    QString DisplayText(int, int f) override { return inner.DisplayText(1, f); }
    DataSetCursor inner;
  };
  r.SetDataSet(QStringLiteral("GnEmpre"), std::make_shared<SecondRow>(&empresa));
  prepared = Prepare(r);
  // The list must hold this one error only, so the picture stored in the design adds none of its
  // own.
  EXPECT_EQ(prepared.errors,
            QStringList{QStringLiteral("Picture1: el campo «BMP_REPO» no contiene una imagen válida")});
}

}  // namespace
}  // namespace report
