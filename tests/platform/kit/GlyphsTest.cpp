/*
 * Checks the lookup of built-in pictures and cursors by resource name. Glyph goes through the
 * names one by one and makes sure that each draws something at two sizes and has a distinct
 * disabled form. Lookup covers the matching rules, and the last test covers the single cursor and
 * the fallback for an unknown name.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <string>

#include "platform/kit/Glyphs.h"

namespace {

// How many pixels of `image` are not fully transparent.
int Painted(const QImage& image) {
  // Partly transparent pixels count too, so antialiased edges are included.
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) ++n;
  return n;
}

// The names the windows load, spelled as they spell them.
class Glyph : public ::testing::TestWithParam<const char*> {};

TEST_P(Glyph, LoadsAndDrawsAtMenuAndButtonSizes) {
  const QString name = QString::fromLatin1(GetParam());
  ASSERT_TRUE(kit::HasGlyph(name));
  for (int size : {16, 24}) {
    const QPixmap pixmap = kit::GlyphPixmap(name, size);
    ASSERT_FALSE(pixmap.isNull()) << size;
    EXPECT_EQ(pixmap.size(), QSize(size, size));
    // A picture can load and still come out blank. The limit is a tenth of the area in whole
    // numbers: more than 25 painted pixels at size 16 and more than 57 at size 24.
    EXPECT_GT(Painted(pixmap.toImage()), size * size / 10) << "nearly empty drawing at " << size;
  }
  const QIcon icon = kit::GlyphIcon(name);
  ASSERT_FALSE(icon.isNull());
  const QImage normal = icon.pixmap(24, QIcon::Normal).toImage();
  const QImage disabled = icon.pixmap(24, QIcon::Disabled).toImage();
  EXPECT_FALSE(disabled.isNull());
  EXPECT_NE(normal, disabled) << "the disabled form is not greyed";
  EXPECT_TRUE(kit::GlyphNames().contains(name));
}

// The last argument uses the resource name as the test's suffix. GoogleTest accepts only letters,
// digits and underscores there and no repeats, so a name with other characters would need
// converting.
INSTANTIATE_TEST_SUITE_P(
    Named, Glyph,
    ::testing::Values("ZPFIELD", "NOTAS", "NOTASB", "Fecha", "ZPQUERY", "ZsDivPol", "ZsHora", "QBE",
                      "ZNivel", "FECHA1", "EJECFILTRO", "copiar", "pegar", "cortar", "tinyqbe",
                      "lista", "presentacion", "confprint", "printer", "ayuda", "excel",
                      "TZAccessExport", "correo", "reportes", "graficas", "word", "sumatoria",
                      "calculadora", "DBN_FIRST", "DBN_PRIOR", "DBN_NEXT", "DBN_LAST", "DBN_INSERT",
                      "DBN_DELETE", "DBN_EDIT", "DBN_POST", "DBN_CANCEL"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

struct LookupCase {
  const char* name;
  bool glyph;
  bool cursor;
};

// The quotes keep the case with the empty name visible in the output.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class Lookup : public ::testing::TestWithParam<LookupCase> {};

// Resource names match without regard to case; bitmaps and cursors are separate kinds; a
// name is never taken as a path.
TEST_P(Lookup, FindsByResourceNameOnly) {
  const LookupCase& c = GetParam();
  EXPECT_EQ(kit::HasGlyph(c.name), c.glyph);
  EXPECT_EQ(kit::GlyphPixmap(c.name).isNull(), !c.glyph);
  EXPECT_EQ(kit::GlyphIcon(c.name).isNull(), !c.glyph);
  EXPECT_EQ(kit::HasGlyphCursor(c.name), c.cursor);
}

// AYUDA exists both as a bitmap and as a cursor, the others found here only as bitmaps. The two
// names with a slash must fail even though their last parts, ayuda and copiar, exist.
INSTANTIATE_TEST_SUITE_P(
    Names, Lookup,
    ::testing::Values(LookupCase{"zpfield", true, false}, LookupCase{"Tinyqbe", true, false},
                      LookupCase{"AYUDA", true, true}, LookupCase{"ayuda", true, true},
                      LookupCase{"NOEXISTE", false, false}, LookupCase{"", false, false},
                      LookupCase{"../cursors/ayuda", false, false},
                      LookupCase{"glyphs/copiar", false, false}));

TEST(GlyphCursor, HelpCursorIsTheArrowWithAQuestionMarkAndItsTip) {
  const QCursor cursor = kit::GlyphCursor("AYUDA");
  // Pixmap and hot spot mean something only for a bitmap cursor, so the test stops here otherwise.
  ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
  EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
  EXPECT_EQ(cursor.hotSpot(), QPoint(1, 1));
  // The bitmap of the same name is another image.
  EXPECT_NE(cursor.pixmap().toImage(), kit::GlyphPixmap("ayuda", 32).toImage());
  EXPECT_EQ(kit::GlyphCursorNames(), QStringList{"AYUDA"});
  // An unknown name gives the ordinary arrow, a cursor that can still be used.
  EXPECT_EQ(kit::GlyphCursor("NOEXISTE").shape(), Qt::ArrowCursor);
}

}  // namespace
