// Designs in the .fr3 layout: read as the other designer wrote them, written back with
// everything the model does not understand, and hostile files refused with their message.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "platform/report/layout/PreRenderer.h"
#include "platform/report/model/Fr3Storage.h"
#include "tests/platform/report/ReportFixture.h"

namespace report {
namespace {

using testing::DesignBytes;

// Loads designs from bytes, checks the model they give, and saves them again to see what survives.
// Sound designs go through LoadFr3 and SaveFr3 and are compared field by field or as text; damaged
// ones must end in an exception with a message. The stored listado.fr3 serves for reading, for the
// round trip and as the source of the mutations, so a change to that file touches all three.
TEST(ReportStorage, ReadsADesignAsTheOtherDesignerWroteIt) {
  const Report r = LoadFr3(DesignBytes(QStringLiteral("listado.fr3")));
  ASSERT_EQ(r.pages.size(), 1u);
  const Page& page = r.pages[0];
  EXPECT_DOUBLE_EQ(page.paperWidth, 215.9);  // "215,9"
  EXPECT_EQ(page.paperSize, kPaperLetter);
  ASSERT_EQ(page.bands.size(), 5u);  // in the file's order; placed by kind and Top when printed
  // The summary stands first in the file although it prints at the end, so an index into bands
  // says nothing about the printed order.
  EXPECT_EQ(page.bands[0].kind, BandKind::ReportSummary);

  const Band* master = r.FindBand(QStringLiteral("masterdata1"));
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->dataSetName, QStringLiteral("Qry"));
  EXPECT_TRUE(master->stretched);
  ASSERT_EQ(master->views.size(), 2u) << "the bar code is kept, not read as a view";
  const View& nombre = master->views[0];
  EXPECT_EQ(nombre.stretch, StretchMode::MaxHeight);
  EXPECT_EQ(nombre.fill, QColor(Qt::white)) << "-16777211 names the window colour";
  EXPECT_EQ(nombre.highlight.fill, QColor(233, 233, 233));
  EXPECT_TRUE(nombre.highlight.hasFont);
  EXPECT_EQ(nombre.highlight.font.color, QColor(255, 0, 0));
  // 11 * 72 / 96 gives 8.25 points, and the model holds the whole number 8.
  EXPECT_DOUBLE_EQ(nombre.font.size, 8.0);  // 11 pixels
  const View& valor = master->views[1];
  // The sides are bits in one number, so a frame with two sides is the two flags joined.
  EXPECT_EQ(valor.frame.sides, unsigned(FrameTop | FrameBottom));
  EXPECT_DOUBLE_EQ(valor.frame.width, 0.5);
  EXPECT_EQ(valor.displayFormat.kind, FormatKind::Numeric);
  EXPECT_EQ(r.FindView(QStringLiteral("MemoEncabezado"))->text,
            QStringLiteral("Listado de prueba\r\nUsuario: [gStCodUsua]"));
  EXPECT_EQ(r.FindBand(QStringLiteral("Header1"))->reprintOnNewPage, true);
  EXPECT_EQ(r.FindView(QStringLiteral("Shape1"))->kind, ViewKind::Rectangle);

  // Two entries for one variable: its category is an entry of the same list, told apart by the
  // leading space in its name.
  ASSERT_EQ(r.variables.size(), 2u);
  EXPECT_EQ(r.variables[0].name, QStringLiteral(" Globales"));
  // The quotes belong to the value, which is an expression giving a text and not the text itself.
  EXPECT_EQ(r.FindVariable(QStringLiteral("gStCodUsua"))->value, QStringLiteral("'JPEREZ'"));
  EXPECT_EQ(r.dataSetNames, QStringList{QStringLiteral("Qry")});
}

TEST(ReportStorage, SavesBackWhatItDoesNotUnderstand) {
  const Report r = LoadFr3(DesignBytes(QStringLiteral("listado.fr3")));
  const QString saved = QString::fromUtf8(SaveFr3(r));
  // The first entries are elements and attributes that have to pass through the model untouched;
  // those after the inner comment are values the model does read, yet must return in their old
  // spelling, such as the decimal comma.
  for (const char* kept :
       {"Version=\"5.1.5\"", "ScriptLanguage=\"PascalScript\"", "ScriptText.Text=\"begin&#13;&#10;end.\"",
        "<TfrxDataPage Name=\"Data\"", "GapX=\"3\"", "Foo.Bar=\"x\"", "HGuides.Text=\"\"",
        "<TfrxBarCodeView Name=\"BarCode1\"", "BarType=\"bcCode39\"", "<Formats>",
        "ColumnWidth=\"0\"", "DataSet=\"frxDBDtsDatos\"",
        // values unchanged keep the form they were read in
        "PaperWidth=\"215,9\"", "Color=\"-16777211\"", "Frame.Width=\"0,5\"",
        "Text=\"Listado de prueba&#13;&#10;Usuario: [gStCodUsua]\""}) {
    EXPECT_TRUE(saved.contains(QString::fromUtf8(kept))) << kept;
  }
  const Report again = LoadFr3(saved.toUtf8());
  EXPECT_TRUE(again.SameDesign(r)) << "a design survives a round trip";
  // Saving what was saved gives the same bytes, so repeated saving does not make a design drift.
  EXPECT_EQ(SaveFr3(again), saved.toUtf8());

  // A changed value is written anew.
  Report changed = r;
  // Works on a copy. Landscape swaps the letter measures, so the width becomes 279.4, written with
  // a point because a changed value no longer keeps the file's spelling.
  changed.pages[0].SetOrientation(Orientation::Landscape);
  changed.FindView(QStringLiteral("MemoValor"))->frame.sides = kFrameAll;
  const QString out = QString::fromUtf8(SaveFr3(changed));
  EXPECT_TRUE(out.contains(u"PaperWidth=\"279.4\"")) << qPrintable(out.left(2000));
  EXPECT_TRUE(out.contains(u"Orientation=\"poLandscape\""));
  // 15 is 1 + 2 + 4 + 8: one bit for each of the four sides.
  EXPECT_TRUE(out.contains(u"Frame.Typ=\"15\""));
}

TEST(ReportStorage, AModelMadeHereRoundTrips) {
  Report r;
  Page page;
  page.name = QStringLiteral("Page1");
  page.SetPaper(kPaperLetter);
  Band master;
  master.kind = BandKind::MasterData;
  master.dataSetName = QStringLiteral("QryDatos");
  master.height = 15.12;
  // The reference points to the band inside page. The views are added through it before page is
  // copied into r.pages; views added after that copy would be missing from the report.
  Band& added = r.AddBand(page, master);
  View memo;
  // Quotes, an ampersand and tags all mean something in XML, so this text comes back whole only if
  // it is escaped on writing and restored on reading.
  memo.text = QStringLiteral("[QryDatos.\"COD_EMPL\"] & <b>x</b>");
  memo.geometry = QRectF(1.5, 0, 100.25, 15.12);
  memo.font.bold = true;
  // 9 points are exactly 12 pixels, so the size survives the conversion; a size such as 8, which
  // is 10.67 pixels, would depend on rounding.
  memo.font.size = 9;  // 12 pixels
  memo.hAlign = HAlign::Block;
  memo.highlight.condition = QStringLiteral("<Line#> > 1");
  memo.fill = QColor(192, 192, 192);
  r.AddView(added, memo);
  View picture;
  picture.kind = ViewKind::Picture;
  picture.geometry = QRectF(200, 0, 50, 15);
  picture.picture = QImage(6, 3, QImage::Format_RGB32);
  picture.picture.fill(QColor(10, 20, 30));
  r.AddView(added, picture);
  r.pages.push_back(page);
  r.AddVariable(QStringLiteral(" Globales"), QStringLiteral("gStCodUsua"));
  r.dataSetNames << QStringLiteral("QryDatos");

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("diseño.fr3"));
  SaveFr3File(r, path);
  const Report back = LoadFr3File(path);
  // The test gave the band and the views no names: adding them to the report made one from the
  // kind and a number, here and for Memo1 and Picture1.
  EXPECT_EQ(back.pages[0].bands[0].name, QStringLiteral("MasterData1"));
  const View* v = back.FindView(QStringLiteral("Memo1"));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->text, memo.text);
  EXPECT_EQ(v->geometry, memo.geometry);
  EXPECT_EQ(v->fill, memo.fill);
  EXPECT_EQ(v->hAlign, HAlign::Block);
  EXPECT_TRUE(v->font.bold);
  EXPECT_DOUBLE_EQ(v->font.size, 9.0);
  EXPECT_EQ(v->highlight.condition, memo.highlight.condition);
  EXPECT_DOUBLE_EQ(back.pages[0].paperHeight, 279.4);
  const View* p = back.FindView(QStringLiteral("Picture1"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->picture.size(), QSize(6, 3));
  // An exact colour after the round trip means that the picture is stored without loss.
  EXPECT_EQ(p->picture.pixel(1, 1), QColor(10, 20, 30).rgb());
  EXPECT_EQ(back.FindVariable(QStringLiteral("gStCodUsua"))->name, QStringLiteral("gStCodUsua"));
}

TEST(ReportStorage, APageWithoutMeasuresTakesThoseOfItsPaper) {
  // Paper 1 is 215.9 by 279.4; with no measures in the file, the landscape orientation has to swap
  // them.
  const Report letter = LoadFr3("<TfrxReport><TfrxReportPage Name=\"P\" PaperSize=\"1\" Orientation=\"poLandscape\"/></TfrxReport>");
  EXPECT_DOUBLE_EQ(letter.pages[0].paperWidth, 279.4);
  EXPECT_DOUBLE_EQ(letter.pages[0].paperHeight, 215.9);
  const Report other = LoadFr3("<TfrxReport><TfrxReportPage Name=\"P\" PaperSize=\"5\"/></TfrxReport>");
  EXPECT_DOUBLE_EQ(other.pages[0].paperWidth, 210.0);
  // The width comes out as 210.0, yet the paper's own number is kept.
  EXPECT_EQ(other.pages[0].paperSize, 5);
}

// One refused design: the name becomes part of the test's name, and the message is a fragment that
// tells this refusal from the others.
struct Hostile {
  const char* name;
  QByteArray bytes;
  const char* message;
};

class HostileDesigns : public ::testing::TestWithParam<Hostile> {};

// Checks the common beginning of the message and then the fragment of the case. Only
// EReportDesignError is caught; another exception leaves the test and fails it.
TEST_P(HostileDesigns, AreRefusedWithTheirMessage) {
  try {
    LoadFr3(GetParam().bytes);
    FAIL() << GetParam().name << " was read";
  } catch (const EReportDesignError& e) {
    EXPECT_TRUE(e.Message().startsWith(u"El diseño del reporte no es válido: ")) << qPrintable(e.Message());
    EXPECT_TRUE(e.Message().contains(QString::fromUtf8(GetParam().message)))
        << GetParam().name << ": " << qPrintable(e.Message());
  }
}

// Wraps attributes and content in the smallest report with one page. From here on the plain name
// Page means this function and no longer the model's type, so the tests that use the type stay
// above it.
QByteArray Page(const char* attributes, const char* body = "") {
  return QByteArray("<TfrxReport><TfrxReportPage Name=\"Page1\" ") + attributes + ">" + body +
         "</TfrxReportPage></TfrxReport>";
}

// Some cases sit right at a limit: margins of 10 + 10 on a paper of 20 leave exactly 0, and the
// last one is a single byte over kMaxDesignBytes. That one is all blanks and still must be refused
// for its size, so the size is checked before the XML is read.
INSTANTIATE_TEST_SUITE_P(
    Report, HostileDesigns,
    ::testing::Values(
        Hostile{"empty", "", "vacío"},
        Hostile{"not xml", "esto no es un reporte", "XML mal formado"},
        Hostile{"cut short", "<TfrxReport><TfrxReportPage Name=\"P\">", "XML mal formado"},
        Hostile{"other root", "<html><body/></html>", "se esperaba el elemento TfrxReport"},
        Hostile{"no page", "<TfrxReport><Datasets/></TfrxReport>", "no tiene ninguna página"},
        Hostile{"entities",
                "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                "\"&a;&a;&a;&a;&a;&a;&a;&a;\">]><TfrxReport>&b;</TfrxReport>",
                "declaraciones de tipo de documento"},
        Hostile{"deep", QByteArray("<TfrxReport>") + QByteArray("<a>").repeated(100) +
                            QByteArray("</a>").repeated(100) + "</TfrxReport>",
                "anidados"},
        Hostile{"bad number", Page("PaperWidth=\"ancho\""), "no es un número"},
        Hostile{"huge", Page("", "<TfrxMasterData Name=\"M\" Height=\"1e300\"/>"), "fuera de rango"},
        Hostile{"huge count", Page("", "<TfrxMasterData Name=\"M\" RowCount=\"1e300\"/>"), "fuera de rango"},
        Hostile{"no room", Page("PaperWidth=\"20\" LeftMargin=\"10\" RightMargin=\"10\""), "márgenes"},
        Hostile{"negative band", Page("", "<TfrxMasterData Name=\"M\" Height=\"-5\"/>"), "altura negativa"},
        Hostile{"bad colour", Page("", "<TfrxPageHeader Name=\"H\"><TfrxMemoView Name=\"M\" Color=\"rojo\"/></TfrxPageHeader>"),
                "el color «rojo»"},
        Hostile{"too big", QByteArray(kMaxDesignBytes + 1, ' '), "más de 32 MB"}),
    [](const ::testing::TestParamInfo<Hostile>& info) {
      // GoogleTest allows only letters, digits and underscores in a test's name, so "not xml"
      // becomes "not_xml". The names have to stay unique.
      QString n = QString::fromLatin1(info.param.name);
      n.replace(u' ', u'_');
      return n.toStdString();
    });

// Pictures small in the file and large decoded: their sum is refused from their headers.
TEST(ReportStorage, PicturesTooLargeTogetherAreRefused) {
  // Decoded, each picture takes 6000 * 6000 * 4 = 144,000,000 bytes, about 137 MB. One alone stays
  // under 256 MB and two go over it, so only a total over the pictures can refuse them.
  const QByteArray picture = "<TfrxPictureView Name=\"P%1\" Picture.PropData=\"" + testing::LargePng(6000).toHex() + "\"/>";
  QByteArray views;
  for (int i = 0; i < 8; ++i) views += QString::fromLatin1(picture).arg(i).toLatin1();
  try {
    LoadFr3(Page("", "<TfrxPageHeader Name=\"H\">" + views + "</TfrxPageHeader>"));
    FAIL() << "read";
  } catch (const EReportDesignError& e) {
    EXPECT_TRUE(e.Message().contains(u"sus imágenes ocupan más de 256 MB")) << qPrintable(e.Message());
  }
}

// Mutations of a real design (bytes changed, dropped and repeated, with a fixed seed): each
// one is refused with a message or read, and what is read lays out; none crashes.
TEST(ReportStorage, MutatedDesignsAreRefusedOrPrintedNeverACrash) {
  const QByteArray original = DesignBytes(QStringLiteral("listado.fr3"));
  // The standard fixes the sequence of mt19937 for a seed, so a failing round comes back the same
  // everywhere. The distributions of the library differ between implementations, which is why the
  // code takes plain remainders.
  std::mt19937 random(20261225);
  int read = 0;
  for (int round = 0; round < 3000; ++round) {
    QByteArray bytes = original;
    const int edits = 1 + int(random() % 8);
    for (int e = 0; e < edits; ++e) {
      // Drawn from the current size, since earlier edits may have shortened or lengthened the
      // bytes. Eight edits remove at most 8 * 39 = 312 bytes, so the design has to be longer than
      // that, or the remainder would divide by zero.
      const qsizetype at = qsizetype(random() % quint32(bytes.size()));
      switch (random() % 4) {
        case 0:
          bytes[at] = char(random() % 256);
          break;
        case 1:
          bytes.remove(at, qsizetype(random() % 40));
          break;
        case 2:
          // Repeats up to 199 bytes in place, which can double attributes or whole elements; near
          // the end mid simply returns fewer.
          bytes.insert(at, bytes.mid(at, qsizetype(random() % 200)));
          break;
        default:
          // Twelve characters and the zero that closes the literal make 13, so a zero byte can be
          // planted too.
          bytes[at] = "<>\"=&[]#.,-9"[random() % 13];
          break;
      }
    }
    try {
      Report r = LoadFr3(bytes);
      ++read;
      auto rows = testing::MakeRows({QStringLiteral("NOMBRE"), QStringLiteral("VALOR")},
                                    {{QStringLiteral("a"), QStringLiteral("1")}});
      r.SetDataSet(QStringLiteral("Qry"), rows.get());
      PrepareOptions options;
      // A mutated measure may ask for a great many pages; the limit keeps each of the 3000 rounds
      // short.
      options.maxPages = 50;
      const PreparedReport prepared = Prepare(r, options);
      EXPECT_FALSE(prepared.pages.empty());
    } catch (const rtl::Exception& e) {
      // Only rtl::Exception counts as a refusal; an exception of another kind leaves the loop and
      // fails the test.
      EXPECT_FALSE(e.Message().isEmpty());
    }
  }
  // If each mutation were refused, Prepare would never run and the loop would prove nothing about
  // the layout.
  EXPECT_GT(read, 0) << "some mutations still make a design";
}

TEST(ReportStorage, AMissingFileSaysWhich) {
  try {
    LoadFr3File(QStringLiteral("/no/existe/diseño.fr3"));
    FAIL();
  } catch (const EReportDesignError& e) {
    // The path has to be in the message, with its ñ intact.
    EXPECT_TRUE(e.Message().contains(u"/no/existe/diseño.fr3")) << qPrintable(e.Message());
  }
}

}  // namespace
}  // namespace report
