#pragma once
// Saved queries: the small initialisation files (".kqb") the query by example stores a search
// in and the window's filter menu runs again. One file per saved query, named by its caption
// plus ".kqb", in the window's saved-query folder. Two sections, read in line order:
//   [SQL]    one line per condition, column=value (the column maybe "alias.column"; one line
//            per column); the value as QbeValue gives it
//   [ORDER]  one line per sort key, n=value: the column padded to eight characters, three
//            blanks and the direction, ASC or DESC and maybe NULLS FIRST or NULLS LAST (the
//            column in characters 1 to 8, the direction from character 12 on)
// The lines are read and written through win::TIniFile, which owns the line endings (LF,
// CRLF, a CR alone) and the encodings.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "platform/kit/QbeCriteria.h"

namespace kit {

// A saved query: the [SQL] lines as (column, value) and the sort keys.
struct KqbQuery {
  QList<QPair<QString, QString>> conditions;
  QList<QbeSortKey> order;
  bool operator==(const KqbQuery&) const = default;
};

// The saved-query folder of the window named `formName`: c:\Zentia\Consultas\T<formName>,
// mapped into ZENTIA_HOME.
QString KqbFolder(const QString& formName);

// The captions of the saved queries in `folder` (the file names without ".kqb"), sorted by
// name; none when the folder does not exist.
QStringList KqbCaptions(const QString& folder);

// The file of the saved query `caption` (blanks at the ends dropped) in `folder`.
// rtl::Exception with a Spanish message when the caption is empty or too long, or would name a
// file outside the folder or one the filter menu could not open again: a "/" or "\", "..", a
// leading ".", a "&" (the menu takes it for an accelerator) or a control character.
QString KqbPath(const QString& folder, const QString& caption);

// Writes `query` to `path`, replacing the file as a whole (the folder is created). A line
// break inside a value is written as a blank, so that every line reads back as it stands.
// rtl::Exception, and nothing written, when a column cannot be a line's key (empty, with
// "=", a control character, or starting with "[" or ";"), when two conditions name one
// column (letter case aside: the second would replace the first), or when a sort column is
// empty or longer than eight characters; rtl::EInOutError when the file cannot be written.
void WriteKqb(const QString& path, const KqbQuery& query);

// The saved query at `path`; a missing file reads as empty. rtl::Exception (QbeSortKeyFor)
// for a sort direction that is not ASC or DESC with maybe NULLS FIRST or NULLS LAST.
KqbQuery ReadKqb(const QString& path);

// The saved query at `path` for running it: rtl::Exception with a Spanish message naming the
// file when it is not there any more, cannot be read, or holds neither a [SQL] nor an [ORDER]
// section (an empty file, or not a saved query); then as ReadKqb.
KqbQuery OpenKqb(const QString& path);

// Moves into `folder` the saved queries of `oldFolder` that belong to a window with the
// fields `fields`: those whose every condition and sort column (an alias in front dropped)
// is one of them, letter case aside. A query whose caption `folder` already holds stays
// where it is, and so does one that cannot be moved; nothing is ever overwritten. The
// captions moved, in name order.
QStringList MoveKqbQueries(const QString& oldFolder, const QString& folder,
                           const QStringList& fields);

}  // namespace kit
