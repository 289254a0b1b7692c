#pragma once
// The kit's images: button glyphs, menu bitmaps and cursors, drawn as SVG and built into the
// library as a Qt resource. They are found by the resource names the windows use ("ZPFIELD",
// "NOTAS", "tinyqbe", "copiar" ...), without regard to letter case, as resource names are.
// Bitmaps and cursors are separate kinds, so the bitmap "ayuda" and the cursor "AYUDA" are
// two different images.

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace kit {

// The glyph `name` as an icon (it scales to any size and has a greyed disabled form); a
// null icon when there is no such glyph.
QIcon GlyphIcon(const QString& name);

// The glyph `name` drawn `size` pixels square; a null pixmap when there is no such glyph.
QPixmap GlyphPixmap(const QString& name, int size = 16);

// Whether a glyph named `name` exists.
bool HasGlyph(const QString& name);

// The names of every glyph, as the windows spell them.
QStringList GlyphNames();

// The cursor resource `name` ("AYUDA": the help cursor); the arrow cursor when there is no
// such cursor.
QCursor GlyphCursor(const QString& name);

// Whether a cursor resource named `name` exists.
bool HasGlyphCursor(const QString& name);

// The names of every cursor resource.
QStringList GlyphCursorNames();

}  // namespace kit
