#pragma once
// Reading statement texts the way the engine does, through the one SQL lexer
// (platform/rtl/SqlLexer.h): quotes, quoted names and comments are read as `engine` reads
// them, so a ":" or ";" inside them is never taken for a parameter or a statement end.

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/rtl/SqlLexer.h"

namespace server {

// A statement whose named parameters (":NAME") were replaced by positional markers.
struct PositionalStatement {
  QString text;       // the statement with each parameter replaced
  QStringList names;  // the parameter names (upper-case, no colon), one per occurrence
};

// The parameter names of `statement` in order of appearance, one per occurrence, upper-
// cased without the colon. "::" (a type cast) is not a parameter.
QStringList ParameterNames(const QString& statement, rtl::SqlEngine engine);

// `statement` with every named parameter replaced by `marker` (for example "?").
PositionalStatement ToPositional(const QString& statement, const QString& marker,
                                 rtl::SqlEngine engine);

// True when `statement` holds a second statement after a ";" (a final ";" followed by
// blanks or comments only does not count).
bool HasSecondStatement(const QString& statement, rtl::SqlEngine engine);

// `statement` without a final ";" and the blanks and comments after it.
QString WithoutFinalSemicolon(const QString& statement, rtl::SqlEngine engine);

// The statement's first keyword, upper-cased ("SELECT", "DELETE" ...), comments skipped;
// empty when the statement does not start with a word.
QString FirstKeyword(const QString& statement, rtl::SqlEngine engine);

// The "DELETE table WHERE ..." form as "DELETE FROM table WHERE ..."; any other text is
// returned unchanged.
QString WithDeleteFrom(const QString& statement, rtl::SqlEngine engine);

// Where the "?" markers of `text` stand: every "?" the engine reads as code (outside quoted
// texts, quoted names and comments), in order.
QList<qsizetype> MarkerPositions(const QString& text, rtl::SqlEngine engine);

// `text`, as PostgreSQL reads it, written so that QtSql's driver finds in it only the "?"
// markers of the code: before it prepares a statement, the driver takes every "?" and
// every ":name" it meets outside its own idea of quotes ('…', "…", `…`) for a marker,
// comments and $tag$…$tag$ and E'…' texts included. Comments become a blank, a dollar or
// E'…' text holding ? : ' " or ` becomes the plain '…' text of the same value (the server
// keeps standard_conforming_strings on), and a lone ":" (a slice) is followed by a blank.
// The engine reads the result as it reads `text`; an unclosed token, or a text whose value
// holds a null character, is left as it is for the engine to refuse.
QString PgTextForQtSql(const QString& text);

}  // namespace server
