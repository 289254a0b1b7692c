// The design model (names, pages, variables, data bindings) and the prepared pages'
// primitives.
#include <gtest/gtest.h>

#include "platform/report/layout/PreparedReport.h"
#include "platform/report/model/Report.h"
#include "tests/platform/report/ReportFixture.h"

namespace report {
namespace {

// Exercises the design model directly, without laying anything out: unique names, paper sizes,
// variables and datasets found by name. TwoBandReport supplies a page with one named memo in its
// header and an empty master band, the starting point for the naming test. Lookups are made in a
// different case from the stored names on purpose, because the model must treat both as the same.
// The last test turns to the output side, where PreparedReport hands out indices for styles, pens
// and images and the items of a PreparedPage refer to them.
Report TwoBandReport() {
  Report r;
  Page page;
  page.name = QStringLiteral("Page1");
  Band header;
  header.kind = BandKind::PageHeader;
  header.name = QStringLiteral("PageHeader1");
  View memo;
  memo.name = QStringLiteral("Memo1");
  header.views.push_back(memo);
  page.bands.push_back(header);
  Band master;
  master.kind = BandKind::MasterData;
  master.name = QStringLiteral("MasterData1");
  page.bands.push_back(master);
  r.pages.push_back(page);
  return r;
}

TEST(ReportModel, NamesAreUniqueWithoutRegardToCase) {
  Report r = TwoBandReport();
  EXPECT_TRUE(r.NameTaken(QStringLiteral("memo1")));
  EXPECT_TRUE(r.NameTaken(QStringLiteral("PAGE1")));
  EXPECT_EQ(r.UniqueName(QStringLiteral("Memo")), QStringLiteral("Memo2"));

  // A view added under a taken or empty name gets a fresh one from its kind.
  Band& master = r.pages[0].bands[1];
  View taken;
  taken.name = QStringLiteral("MEMO1");
  // The requested name is not extended but dropped: the new one is built from the view's kind and
  // the first free number, and Memo1 belongs to the header.
  EXPECT_EQ(r.AddView(master, taken).name, QStringLiteral("Memo2"));
  View line;
  line.kind = ViewKind::Line;
  EXPECT_EQ(r.AddView(r.pages[0].bands[1], line).name, QStringLiteral("Line1"));
  EXPECT_EQ(r.FindView(QStringLiteral("line1"))->kind, ViewKind::Line);
  EXPECT_EQ(r.FindBand(QStringLiteral("masterdata1"))->views.size(), 2u);

  // Duplicates read from a design are renamed, the first keeps its name.
  r.pages[0].bands[1].views[0].name = QStringLiteral("Memo1");
  // The result is the number of views or bands renamed, so 0 means the names were already unique.
  EXPECT_EQ(r.MakeNamesUnique(), 1);
  EXPECT_EQ(r.pages[0].bands[0].views[0].name, QStringLiteral("Memo1"));
  EXPECT_FALSE(r.pages[0].bands[1].views[0].name.compare(QStringLiteral("Memo1"),
                                                         Qt::CaseInsensitive) == 0);
}

TEST(ReportModel, BandsAddedWithTheirViewsGetUniqueNames) {
  Report r;
  r.pages.push_back(Page{});
  r.pages[0].name = QStringLiteral("Page1");
  Band band;
  band.views = {View{}, View{}};
  r.AddBand(r.pages[0], band);
  r.AddBand(r.pages[0], band);
  EXPECT_EQ(r.pages[0].bands[1].name, QStringLiteral("MasterData2"));
  // The first AddBand uses up Memo1 and Memo2, the second gives Memo3 and Memo4, so the second
  // view of the second band is Memo4.
  EXPECT_EQ(r.pages[0].bands[1].views[1].name, QStringLiteral("Memo4"));
  EXPECT_EQ(r.MakeNamesUnique(), 0);
}

TEST(ReportModel, PaperTurnsWithTheOrientation) {
  Page p;
  p.SetPaper(kPaperLetter);
  EXPECT_DOUBLE_EQ(p.paperWidth, 215.9);
  // In units of 1/96 inch: (215.9 - 2 * 10) / 25.4 * 96 = 740.41.
  EXPECT_NEAR(p.PrintableWidth(), 740.41, 0.01);  // 10 mm margins
  p.SetOrientation(Orientation::Landscape);
  EXPECT_DOUBLE_EQ(p.paperWidth, 279.4);
  EXPECT_NEAR(p.PrintableWidth(), 980.41, 0.01);
  p.SetPaper(kPaperA4);
  // Choosing a paper keeps the orientation already set, so A4 gives its long side as the width.
  EXPECT_DOUBLE_EQ(p.paperWidth, 297.0);
}

TEST(ReportModel, VariablesByCategoryAndDataByName) {
  Report r;
  r.AddVariable(QStringLiteral(" Globales"), QStringLiteral("gStCodUsua"));
  r.AddVariable(QStringLiteral(" Reporte"), QStringLiteral("gSmCodEmpr"), QStringLiteral("1"));
  r.AddVariable(QStringLiteral(" Globales"), QStringLiteral("gStNomProg"));
  // A variable's name is unique across categories, so this call adds nothing and leaves the
  // existing one under Globales.
  r.AddVariable(QStringLiteral(" Reporte"), QStringLiteral("GSTCODUSUA"));  // already there
  ASSERT_EQ(r.variables.size(), 2u);
  EXPECT_EQ(r.variables[0].variables.size(), 2u);
  EXPECT_EQ(r.FindVariable(QStringLiteral("gsmcodempr"))->value, QStringLiteral("1"));

  auto rows = testing::MakeRows({QStringLiteral("COD"), QStringLiteral("NOM")},
                                {{QStringLiteral("1"), QStringLiteral("Ana")},
                                 {QStringLiteral("2"), QStringLiteral("Luis")}});
  // Puts the dataset on record 2 before the cursor reads row 0, so a cursor that moved the dataset
  // would be caught by the RecNo check below. Cursor rows count from 0, record numbers from 1.
  rows->Last();
  r.SetDataSet(QStringLiteral("QryDatos"), rows.get());
  RowCursor* cursor = r.DataSet(QStringLiteral("qrydatos"));
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->RowCount(), 2);
  EXPECT_EQ(cursor->FieldIndex(QStringLiteral("nom")), 1);
  EXPECT_EQ(cursor->DisplayText(0, 1), QStringLiteral("Ana"));
  EXPECT_EQ(cursor->Value(1, 0).toString(), QStringLiteral("2"));
  EXPECT_EQ(rows->RecNo(), 2) << "reading rows never moves the dataset";
  r.SetDataSet(QStringLiteral("QRYDATOS"), static_cast<data::TDataSet*>(nullptr));
  EXPECT_EQ(r.DataSet(QStringLiteral("QryDatos")), nullptr);
}

TEST(PreparedReport, PrimitivesShareStylesAndKeepTheirTexts) {
  PreparedReport prepared;
  TextStyle bold;
  bold.font.bold = true;
  const uint16_t a = prepared.TextStyleIndex(bold);
  // A different style gets the next index, while asking for an equal one again returns the index
  // it already has.
  EXPECT_EQ(prepared.TextStyleIndex(TextStyle{}), a + 1);
  EXPECT_EQ(prepared.TextStyleIndex(bold), a);

  PreparedPage page(816, 1056);
  page.AddText(QRectF(10, 10, 100, 15), QStringLiteral("Página: @T@"), a);
  page.AddLine(QPointF(0, 30), QPointF(740, 30), prepared.PenIndex(LinePen{}));
  page.AddText(QRectF(10, 40, 100, 15), QStringLiteral("Nómina"), a);
  // The replacement is shorter than the mark, so the text added after it must still be found
  // correctly; that is what the check on "Nómina" is for.
  page.ReplaceInTexts(QStringLiteral("@T@"), QStringLiteral("12"));
  ASSERT_EQ(page.Items().size(), 3u);
  EXPECT_EQ(page.Text(page.Items()[0]), QStringLiteral("Página: 12"));
  EXPECT_EQ(page.Text(page.Items()[2]), QStringLiteral("Nómina"));
  EXPECT_EQ(page.Items()[1].kind, Item::Line);
  EXPECT_FLOAT_EQ(page.Items()[1].w, 740);
  // A page keeps one Item per primitive, so a field added to the struct raises the memory cost of
  // each of them and has to be a deliberate choice.
  EXPECT_EQ(sizeof(Item), 28u);

  QImage logo(4, 4, QImage::Format_RGB32);
  const QImage copy = logo;
  // Copies of a QImage share their pixels, and the table must recognise them as one picture
  // instead of storing it twice.
  EXPECT_EQ(prepared.ImageIndex(logo), prepared.ImageIndex(copy));
}

}  // namespace
}  // namespace report
