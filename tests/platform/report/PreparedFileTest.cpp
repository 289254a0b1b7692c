// Prepared reports saved and read back: everything an output reads comes back equal, and
// a damaged or hostile file is refused with its message, never read past its end.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <random>

#include "platform/report/preview/PreparedFile.h"
#include "tests/platform/report/ReportFixture.h"

namespace report {
namespace {

// Saves a prepared report to bytes, reads it back, and checks either that nothing changed or that
// a damaged file is refused with EPreparedFileError. Sample builds the one report most tests start
// from, with an item of each kind on both pages, and ExpectSame compares two reports part by part.
// The damage tests alter the saved bytes by cutting, random changes or writes at known offsets, so
// they depend on the order in which Sample's data is laid down. Others build a report with bad
// indices or oversized pictures.
PreparedReport Sample() {
  PreparedReport r;
  r.paperWidthMm = 279.4;
  r.paperHeightMm = 215.9;
  r.orientation = Orientation::Landscape;
  r.leftMarginMm = 12.5;
  TextStyle bold;
  bold.font.bold = true;
  bold.font.color = QColor(10, 20, 30);
  bold.hAlign = HAlign::Right;
  bold.vAlign = VAlign::Center;
  bold.html = true;
  // The plain style is registered first, so it gets index 0 and the bold one 1; indices from 2 up
  // are free for the test of a missing style.
  const uint16_t plain = r.TextStyleIndex(TextStyle{}), strong = r.TextStyleIndex(bold);
  BoxStyle box;
  box.fill = QColor(192, 192, 192);
  box.frame.sides = FrameTop | FrameBottom;
  box.frame.style = Qt::DashLine;
  const uint16_t boxStyle = r.BoxStyleIndex(box), empty = r.BoxStyleIndex(BoxStyle{});
  const uint16_t pen = r.PenIndex(LinePen{QColor(Qt::red), 2, Qt::DotLine});
  QImage logo(8, 4, QImage::Format_ARGB32);
  logo.fill(QColor(0, 0, 255));
  const uint32_t image = r.ImageIndex(logo);
  for (int p = 0; p < 2; ++p) {
    PreparedPage page(1056, 816);
    page.AddText(QRectF(10, 10, 200, 20), QStringLiteral("Página %1 — ñandú").arg(p + 1), strong);
    // An empty text is a case of its own: it has no characters to store but must come back as an
    // item.
    page.AddText(QRectF(10, 40, 200, 20), QString(), plain);
    page.AddRect(QRectF(5, 5, 300, 60), boxStyle);
    page.AddRect(QRectF(5, 70, 30, 30), empty);
    page.AddLine(QPointF(10, 100), QPointF(500, 100), pen);
    page.AddImage(QRectF(400, 10, 80, 40), image, kImageKeepAspect | kImageCenter);
    r.pages.push_back(std::move(page));
  }
  r.outline.push_back({QStringLiteral("Empresa 1"), 1, 33.5});
  r.AddError(QStringLiteral("Memo3: [X]: no existe"));
  return r;
}

void ExpectSame(const PreparedReport& a, const PreparedReport& b) {
  EXPECT_EQ(a.textStyles, b.textStyles);
  EXPECT_EQ(a.pens, b.pens);
  EXPECT_EQ(a.boxStyles, b.boxStyles);
  ASSERT_EQ(a.images.size(), b.images.size());
  // Pictures are stored as PNG, and decoding may choose another pixel format than the original
  // had, so both sides are brought to ARGB32 before they are compared.
  for (size_t i = 0; i < a.images.size(); ++i)
    EXPECT_EQ(a.images[i].convertToFormat(QImage::Format_ARGB32), b.images[i].convertToFormat(QImage::Format_ARGB32));
  EXPECT_EQ(a.errors, b.errors);
  // An assertion rather than an expectation, because the lines below read the first outline entry.
  ASSERT_EQ(a.outline.size(), b.outline.size());
  EXPECT_EQ(a.outline[0].caption, b.outline[0].caption);
  EXPECT_EQ(a.outline[0].page, b.outline[0].page);
  EXPECT_EQ(a.paperWidthMm, b.paperWidthMm);
  EXPECT_EQ(a.orientation, b.orientation);
  EXPECT_EQ(a.leftMarginMm, b.leftMarginMm);
  ASSERT_EQ(a.pages.size(), b.pages.size());
  for (size_t p = 0; p < a.pages.size(); ++p) {
    const auto& x = a.pages[p].Items();
    const auto& y = b.pages[p].Items();
    ASSERT_EQ(x.size(), y.size());
    for (size_t i = 0; i < x.size(); ++i) {
      EXPECT_EQ(x[i].kind, y[i].kind);
      EXPECT_EQ(x[i].flags, y[i].flags);
      EXPECT_EQ(x[i].style, y[i].style);
      EXPECT_EQ(x[i].Box(), y[i].Box());
      EXPECT_EQ(a.pages[p].Text(x[i]), b.pages[p].Text(y[i]));
      // For an image, data is an index that has to survive as it is; texts are compared by their
      // content in the line above.
      if (x[i].kind == Item::Image) EXPECT_EQ(x[i].data, y[i].data);
    }
  }
}

TEST(PreparedFile, WhatIsSavedReadsBackTheSame) {
  const PreparedReport sample = Sample();
  ExpectSame(LoadPrepared(SavePrepared(sample)), sample);

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("listado.zpr"));
  SavePreparedFile(sample, path);
  ExpectSame(LoadPreparedFile(path), sample);
}

TEST(PreparedFile, EveryTruncationIsRefusedWithItsMessage) {
  const QByteArray bytes = SavePrepared(Sample());
  // Covers each proper prefix, from the empty file to the one lacking only its last byte, so the
  // reader must notice an end at whatever field it falls in.
  for (qsizetype n = 0; n < bytes.size(); ++n) {
    try {
      LoadPrepared(bytes.left(n), QStringLiteral("corto.zpr"));
      ADD_FAILURE() << "a file cut at " << n << " bytes was read";
    } catch (const EPreparedFileError& e) {
      // Stops at the first wrong message instead of repeating the failure for each remaining
      // length. Another type of exception would leave the loop and fail the test as well.
      ASSERT_TRUE(e.Message().startsWith(QStringLiteral("El archivo «corto.zpr» no es un reporte preparado válido: ")))
          << e.Message().toStdString();
    }
  }
}

TEST(PreparedFile, SeededMutationsAreReadOrRefusedNeverPastTheirEnd) {
  const QByteArray bytes = SavePrepared(Sample());
  // The fixed seed makes the 2000 rounds repeat exactly, as the standard defines the output of
  // mt19937, so a failure can be reproduced.
  std::mt19937 random(20261225);
  int refused = 0;
  for (int round = 0; round < 2000; ++round) {
    QByteArray mutated = bytes;
    // Between 1 and 4 bytes change. A write may hit a harmless byte, such as part of a colour, or
    // repeat the value already there, so reading the file successfully is also a valid outcome.
    const int changes = 1 + int(random() % 4);
    for (int c = 0; c < changes; ++c)
      mutated[qsizetype(random() % quint32(mutated.size()))] = char(random() % 256);
    try {
      const PreparedReport read = LoadPrepared(mutated);
      // What is read is whole: every item names a style or image that exists.
      for (const PreparedPage& page : read.pages)
        for (const Item& item : page.Items()) {
          // Style and image indices are used later without further context, so an index equal to
          // the table's size is already one too many.
          if (item.kind == Item::Text) ASSERT_LT(item.style, read.textStyles.size());
          if (item.kind == Item::Line) ASSERT_LT(item.style, read.pens.size());
          if (item.kind == Item::Rect) ASSERT_LT(item.style, read.boxStyles.size());
          if (item.kind == Item::Image) ASSERT_LT(item.data, read.images.size());
        }
    } catch (const EPreparedFileError&) {
      ++refused;
    }
  }
  // Without this the test would also pass for a reader that accepts everything.
  EXPECT_GT(refused, 0);
}

// Byte offsets in Sample()'s file: magic 0, version 4, paper 8..55, orientation 56, the
// count of text styles 57.
struct Damage {
  const char* name;
  // Where the bytes overwrite the file; a negative offset appends them at the end instead.
  qsizetype offset;
  QByteArray bytes;
  // A piece of the expected message, in UTF-8, so each case proves that its own check refused the
  // file and not an earlier one.
  const char* reason;
};

// Counts and lengths in the file are little-endian whatever the machine, so the test data is
// converted the same way.
QByteArray U32(quint32 v) {
  const quint32 le = qToLittleEndian(v);
  return QByteArray(reinterpret_cast<const char*>(&le), 4);
}

class PreparedFileDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(PreparedFileDamage, IsRefused) {
  QByteArray bytes = SavePrepared(Sample());
  const Damage& d = GetParam();
  if (d.offset < 0)
    bytes.append(d.bytes);
  else
    bytes.replace(d.offset, d.bytes.size(), d.bytes);
  try {
    LoadPrepared(bytes, QStringLiteral("x.zpr"));
    FAIL() << d.name;
  } catch (const EPreparedFileError& e) {
    EXPECT_TRUE(e.Message().contains(QString::fromUtf8(d.reason))) << e.Message().toStdString();
  }
}

// Eight bytes of 0xFF read as a double are not a number, which compares false with any limit, so
// the range check has to catch it explicitly. The count of 0xFFFFFFFF styles, 4294967295, must be
// held against the bytes left in the file before memory is reserved for it.
INSTANTIATE_TEST_SUITE_P(
    Hostile, PreparedFileDamage,
    ::testing::Values(
        Damage{"not ours", 0, "%PDF", "no es un archivo de reporte preparado"},
        Damage{"newer version", 4, U32(2), "una versión más reciente (2)"},
        Damage{"a paper of no number", 8, QByteArray(8, '\xff'), "una medida está fuera de rango"},
        Damage{"an orientation of no kind", 56, QByteArray(1, '\x07'), "un valor está fuera de rango"},
        Damage{"four thousand million styles", 57, U32(0xFFFFFFFFu), "una cuenta excede su contenido"},
        Damage{"bytes after the end", -1, QByteArray("xx"), "tiene datos de más al final"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in the names of parameterized
      // tests, so "not ours" becomes "not_ours". The cast matters because isalnum is undefined for
      // negative values of char.
      std::string n = info.param.name;
      for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(PreparedFile, AnItemNamingAStyleOrImageThatDoesNotExistIsRefused) {
  PreparedReport r = Sample();
  // Sample registers only text styles 0 and 1. Saving writes the 7 as it is, so the refusal has to
  // come from the reader.
  r.pages[0].AddText(QRectF(0, 0, 1, 1), QStringLiteral("x"), 7);
  EXPECT_THROW(LoadPrepared(SavePrepared(r)), EPreparedFileError);
  PreparedReport i = Sample();
  // Only image 0 exists, and the bad item sits on the second page, so the check cannot stop at the
  // first.
  i.pages[1].AddImage(QRectF(0, 0, 1, 1), 3, 0);
  EXPECT_THROW(LoadPrepared(SavePrepared(i)), EPreparedFileError);
}

}  // namespace
}  // namespace report

namespace report {
namespace {

// Pictures small in the file and large decoded: their sum is refused before any is decoded.
TEST(PreparedFile, PicturesTooLargeTogetherAreRefused) {
  PreparedReport r = Sample();
  // Pushed straight into the table, because ImageIndex would return the existing index for the
  // same picture. With the original there are now 8.
  for (int i = 0; i < 7; ++i) r.images.push_back(r.images.front());
  QByteArray bytes = SavePrepared(r);
  // Every saved picture (a length, then a PNG) becomes one of 6000 by 6000 pixels.
  const QByteArray large = testing::LargePng(6000);
  // Goes from the last picture to the first, so a replacement of another size does not shift those
  // still to be visited, and searching from at - 1 does not find the new PNG again. The bound of 4
  // leaves room for the length stored before each picture.
  for (qsizetype at = bytes.lastIndexOf("\x89PNG"); at >= 4; at = bytes.lastIndexOf("\x89PNG", at - 1)) {
    // The old length says how many bytes belong to the picture; length and data are replaced
    // together, so the file stays well formed and only the size of its pictures can be refused.
    const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + at - 4);
    bytes.replace(at - 4, 4 + qsizetype(length), U32(quint32(large.size())) + large);
  }
  try {
    LoadPrepared(bytes, QStringLiteral("x.zpr"));
    FAIL() << "read";
  } catch (const EPreparedFileError& e) {
    EXPECT_TRUE(e.Message().contains(u"sus imágenes ocupan demasiada memoria")) << qPrintable(e.Message());
  }
}

}  // namespace
}  // namespace report
