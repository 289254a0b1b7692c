// The Word export, read back through LibreOffice: the document converted to PDF has the
// report's pages at the report's paper size, and its texts are found by pdftotext.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/report/layout/PreRenderer.h"
#include "platform/report/layout/PreparedReport.h"
#include "platform/report/render/DocxExport.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/ZipEntry.h"

namespace report {
namespace {

// Runs `program` with `args`; its standard output.
QString Output(const QString& program, const QStringList& args) {
  // Waits up to three minutes, as a first LibreOffice start can be slow. waitForFinished also
  // returns false when the program could not start. The failure is recorded without stopping the
  // test, and whatever was printed is still returned.
  QProcess p;
  p.start(program, args);
  EXPECT_TRUE(p.waitForFinished(180000)) << program.toStdString() << " did not finish";
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF LibreOffice makes of `docx` (empty when it made none).
QString PdfOf(const QString& docx, const QTemporaryDir& dir) {
  // A profile inside the temporary directory keeps this run apart from any LibreOffice already
  // open, which would otherwise hold the default profile.
  Output(QStringLiteral("soffice"), {"-env:UserInstallation=file://" + dir.filePath("perfil"),
                                  "--headless", "--convert-to", "pdf", "--outdir", dir.path(), docx});
  // The converter names its output after the input, so lista.docx becomes lista.pdf in the same
  // directory.
  const QString pdf = dir.filePath(QFileInfo(docx).completeBaseName() + ".pdf");
  return QFileInfo::exists(pdf) ? pdf : QString();
}

// pdfinfo's "Pages" and the page size in millimetres.
struct PdfInfo {
  // The zeros remain when pdfinfo's output does not match, so the size and page checks fail
  // instead of reading garbage.
  int pages = 0;
  double widthMm = 0, heightMm = 0;
};
PdfInfo InfoOf(const QString& pdf) {
  const QString out = Output(QStringLiteral("pdfinfo"), {pdf});
  PdfInfo info;
  const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
  if (pages.hasMatch()) info.pages = pages.captured(1).toInt();
  const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(out);
  if (size.hasMatch()) {
    // PDF points are 1/72 inch: a Letter width of 612 pts gives 612 / 72 * 25.4 = 215.9 mm.
    info.widthMm = size.captured(1).toDouble() / 72 * 25.4;
    info.heightMm = size.captured(2).toDouble() / 72 * 25.4;
  }
  return info;
}

// Returns a bool because GTEST_SKIP leaves only the function it stands in, so each test has to do
// the skipping itself.
bool ToolsMissing() {
  return QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
         QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

// An upright Letter report with no pages yet; margins are in millimetres, in the order left, top,
// right, bottom.
PreparedReport LetterPaper(double left, double top, double right, double bottom) {
  PreparedReport r;
  r.paperWidthMm = 215.9;
  r.paperHeightMm = 279.4;
  r.leftMarginMm = left;
  r.topMarginMm = top;
  r.rightMarginMm = right;
  r.bottomMarginMm = bottom;
  return r;
}

TEST(DocxExport, AnEmptyLetterReportIsOneBlankPageOfLetterPaper) {
  if (ToolsMissing()) GTEST_SKIP() << "soffice or pdfinfo is missing (scripts/setup installs them)";
  QTemporaryDir dir;
  const QString docx = dir.filePath(QStringLiteral("CW_Plan01_frmZaRadid.docx"));
  // The empty design the Word merge exports as its template: one Letter page, 30 mm left and
  // right, 25 mm top and bottom.
  Report empty;
  Page page;
  page.SetPaper(kPaperLetter);
  page.leftMargin = page.rightMargin = 30;
  page.topMargin = page.bottomMargin = 25;
  empty.pages.push_back(page);
  const PreparedReport prepared = Prepare(empty);
  EXPECT_DOUBLE_EQ(prepared.leftMarginMm, 30);
  EXPECT_DOUBLE_EQ(prepared.topMarginMm, 25);
  ExportDocx(prepared, docx);

  const QString pdf = PdfOf(docx, dir);
  ASSERT_FALSE(pdf.isEmpty()) << "LibreOffice did not read the document";
  const PdfInfo info = InfoOf(pdf);
  EXPECT_EQ(info.pages, 1);
  EXPECT_NEAR(info.widthMm, 215.9, 0.5);
  EXPECT_NEAR(info.heightMm, 279.4, 0.5);
  // The "-" sends the text to standard output. pdftotext ends a page with a form feed even when it
  // is blank, and trimmed() removes it.
  EXPECT_TRUE(Output(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).trimmed().isEmpty());
  // The margins, in twips, as Word reads them.
  const QString document = QString::fromUtf8(testsupport::ZipEntry(docx, "word/document.xml"));
  // A twip is 1/1440 inch: 25 mm is 25 / 25.4 * 1440 = 1417 and 30 mm is 1701, both rounded.
  EXPECT_TRUE(document.contains(QStringLiteral(
      "w:pgMar w:top=\"1417\" w:right=\"1701\" w:bottom=\"1417\" w:left=\"1701\"")))
      << document.toStdString();
  // Letter is 8.5 by 11 inches, so 8.5 * 1440 = 12240 and 11 * 1440 = 15840.
  EXPECT_TRUE(document.contains(QStringLiteral("w:pgSz w:w=\"12240\" w:h=\"15840\" w:orient=\"portrait\"")));
}

TEST(DocxExport, TextsLinesBoxesAndPicturesOfEveryPageReachTheDocument) {
  if (ToolsMissing()) GTEST_SKIP() << "soffice or pdfinfo is missing (scripts/setup installs them)";
  PreparedReport r = LetterPaper(10, 10, 10, 10);
  r.orientation = Orientation::Landscape;
  // Setting the orientation field does not turn the paper by itself, so the two sides are
  // exchanged here to agree with it.
  std::swap(r.paperWidthMm, r.paperHeightMm);
  TextStyle title;
  title.font.bold = true;
  title.font.size = 12;
  title.hAlign = HAlign::Center;
  TextStyle cell;
  cell.font.size = 8;
  cell.vAlign = VAlign::Center;
  cell.html = true;
  // Styles, pens and images are registered once in the report, and page items refer to them by
  // index. An index means something only in the report that issued it.
  const uint16_t titleStyle = r.TextStyleIndex(title), cellStyle = r.TextStyleIndex(cell);
  BoxStyle shaded;
  shaded.fill = QColor(Qt::lightGray);
  shaded.frame.sides = kFrameAll;
  const uint16_t shadedStyle = r.BoxStyleIndex(shaded);
  const uint16_t pen = r.PenIndex(LinePen{});
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::darkBlue);
  const uint32_t logoIndex = r.ImageIndex(logo);

  // Page items are placed in units, not millimetres, so the turned paper's size is converted
  // before the pages are built.
  const double w = MmToUnits(279.4), h = MmToUnits(215.9);
  for (int p = 1; p <= 2; ++p) {
    PreparedPage page(w, h);
    page.AddImage(QRectF(40, 40, 150, 90), logoIndex, kImageStretch | kImageKeepAspect | kImageCenter);
    page.AddText(QRectF(200, 40, 500, 24), QStringLiteral("Nómina - Descuentos Adicionales"), titleStyle);
    page.AddLine(QPointF(40, 140), QPointF(1000, 140), pen);
    page.AddRect(QRectF(40, 150, 300, 40), shadedStyle);
    // The cell style has html set, so the b tags are formatting; the text read back is expected
    // without them.
    page.AddText(QRectF(40, 150, 300, 40), QStringLiteral("Identificación <b>Empleado</b>"), cellStyle);
    page.AddText(QRectF(40, 200, 300, 40), QStringLiteral("Renglón %1\r\nsegunda línea").arg(p), cellStyle);
    r.pages.push_back(std::move(page));
  }
  QTemporaryDir dir;
  const QString docx = dir.filePath(QStringLiteral("lista.docx"));
  ExportDocx(r, docx);

  const QString pdf = PdfOf(docx, dir);
  ASSERT_FALSE(pdf.isEmpty());
  const PdfInfo info = InfoOf(pdf);
  EXPECT_EQ(info.pages, 2);
  EXPECT_NEAR(info.widthMm, 279.4, 0.5);
  EXPECT_NEAR(info.heightMm, 215.9, 0.5);
  const QString text = Output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  // pdftotext closes every page with a form feed, so two pages split into three pieces, the last
  // one empty; hence at least 2 and not exactly 2.
  const QStringList pages = text.split(QChar(u'\f'));
  ASSERT_GE(pages.size(), 2);
  for (int p = 0; p < 2; ++p) {
    EXPECT_TRUE(pages[p].contains(QStringLiteral("Nómina - Descuentos Adicionales"))) << pages[p].toStdString();
    EXPECT_TRUE(pages[p].contains(QStringLiteral("Identificación Empleado")));
    // The loop counts from 0 but the rows were numbered from 1. A match on the number shows that
    // each page kept its own content and order.
    EXPECT_TRUE(pages[p].contains(QStringLiteral("Renglón %1").arg(p + 1)));
    EXPECT_TRUE(pages[p].contains(QStringLiteral("segunda línea")));
  }
}

TEST(DocxExport, AFileThatCannotBeWrittenIsRefusedWithItsName) {
  QTemporaryDir dir;
  // The no-existe directory is never created, so the file cannot be opened for writing.
  const QString target = dir.filePath(QStringLiteral("no-existe/plantilla.docx"));
  try {
    ExportDocx(PreparedReport{}, target);
    // FAIL returns from the test and throws nothing, so the catch below does not swallow it.
    FAIL() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No fue posible exportar el reporte a Word en «")))
        << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("plantilla.docx")));
  }
  EXPECT_FALSE(QFileInfo::exists(target));
}

}  // namespace
}  // namespace report
