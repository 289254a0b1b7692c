#pragma once
// The Word (DOCX) export of a prepared report. It reads only the primitives: the document
// has one section with the prepared report's paper, orientation and margins, and every page
// of primitives becomes one page of the document, its items placed where they were prepared:
//
//   Text   a paragraph in a frame at the item's box (font, size, bold, italic, underline,
//          strike-out, colour, horizontal alignment; the vertical alignment moves the frame
//          inside the box); a rectangle of the same box drawn just before it gives the
//          frame its borders and shading
//   Rect   an empty framed paragraph with the rectangle's borders and fill
//   Line   a framed paragraph with one border: the top for a level line, the left for an
//          upright one (slanted lines are left out: a framed paragraph cannot draw them)
//   Image  a framed paragraph holding the picture, stored as PNG
//
// A report with no page gives one empty page of its paper: exporting an empty report
// gives a blank Word template of that paper and margins.
//
// The file is written whole or not at all (the archive is built beside the target and
// renamed over it); a failure throws rtl::Exception with a Spanish message naming the file.

#include <QString>

#include "platform/report/layout/PreparedReport.h"

namespace report {

void ExportDocx(const PreparedReport& prepared, const QString& path);

}  // namespace report
