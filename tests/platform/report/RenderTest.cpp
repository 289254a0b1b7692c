// The outputs: a prepared report written to PDF and read back with poppler's tools, and a
// target that cannot be written refused without leaving a partial file.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/report/layout/PreRenderer.h"
#include "platform/report/model/Fr3Storage.h"
#include "platform/report/render/PdfOutput.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/report/PdfReader.h"
#include "tests/platform/report/ReportFixture.h"

namespace report {
namespace {

// Prepares listado.fr3 over the given number of rows for the tests to write as PDF. The dataset
// dies when this returns, so the prepared report must hold its texts itself. The suffix puts
// letters outside ASCII in each name, which shows whether they survive the way into the PDF and
// back.
PreparedReport Listado(int rows) {
  Report design = testing::StoredDesign(QStringLiteral("listado.fr3"));
  auto ds = testing::MakeRows({QStringLiteral("NOMBRE"), QStringLiteral("VALOR")}, testing::EmployeeRows(rows, QStringLiteral(" Ñandú")));
  design.SetDataSet(QStringLiteral("Qry"), ds.get());
  return Prepare(design);
}

TEST(ReportPdf, TextIsSelectableOnPagesOfThePapersSize) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("listado.pdf"));
  ExportPdf(Listado(100), path, QStringLiteral("Listado"));
  EXPECT_EQ(testing::PdfInfo(path, QStringLiteral("Pages")), QStringLiteral("3"));
  // Points of 1/72 inch: 612 x 792 is 8.5 by 11 inches, the letter paper of the design.
  EXPECT_TRUE(testing::PdfInfo(path, QStringLiteral("Page size")).startsWith(u"612 x 792"))
      << testing::PdfInfo(path, QStringLiteral("Page size")).toStdString();
  // pdftotext puts a form feed after each page, so three pages can give a fourth, empty piece;
  // hence at least 3.
  const QStringList pages = testing::PdfText(path).split(u'\f');
  ASSERT_GE(pages.size(), 3);
  EXPECT_TRUE(pages[0].contains(u"Listado de prueba"));
  EXPECT_TRUE(pages[0].contains(u"Empleado 1 Ñandú"));
  EXPECT_TRUE(pages[0].contains(u"Página 1 de 3"));
  // The sum of VALOR from 1 to 100 is 100 * 101 / 2 = 5050.
  EXPECT_TRUE(pages[2].contains(u"Registros: 100 Suma: 5050"));
  EXPECT_TRUE(pages[2].contains(u"Página 3 de 3"));
  const QString fonts = testing::RunTool(QStringLiteral("pdffonts"), {path});
  EXPECT_FALSE(fonts.isEmpty());
  // Skips the two heading lines that pdffonts prints before the fonts.
  for (const QString& line : fonts.split(u'\n').mid(2))
    if (!line.trimmed().isEmpty()) EXPECT_TRUE(line.contains(u" yes ")) << "embedded: " << line.toStdString();
}

TEST(ReportPdf, ATargetThatCannotBeWrittenLeavesNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("no/existe/listado.pdf"));
  try {
    ExportPdf(Listado(3), path);
    // FAIL returns from the test and throws nothing, so the catch below cannot swallow it.
    FAIL() << "written";
  } catch (const rtl::EInOutError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No fue posible escribir el archivo PDF «%1»: ").arg(path)))
        << e.Message().toStdString();
  }
  EXPECT_FALSE(QFile::exists(path));
  // An existing file is replaced only by a whole report.
  const QString kept = dir.filePath(QStringLiteral("previo.pdf"));
  QFile previous(kept);
  ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
  previous.write("anterior");
  previous.close();
  // A report without pages is refused, and the old file has to keep its eight bytes.
  EXPECT_THROW(ExportPdf(PreparedReport(), kept), rtl::Exception);
  QFile again(kept);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), QByteArray("anterior"));
}

}  // namespace
}  // namespace report
