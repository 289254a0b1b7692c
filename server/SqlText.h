#pragma once
// Reading statement texts the way the engines do: quotes, quoted names and comments are
// skipped, so a ":" or ";" inside them is never taken for a parameter or a statement end.

#include <QString>
#include <QStringList>

namespace server {

// A statement whose named parameters (":NAME") were replaced by positional markers.
struct PositionalStatement {
  QString text;       // the statement with each parameter replaced
  QStringList names;  // the parameter names (upper-case, no colon), one per occurrence
};

// The parameter names of `statement` in order of appearance, one per occurrence, upper-
// cased without the colon. "::" (a type cast) is not a parameter.
QStringList ParameterNames(const QString& statement);

// The distinct names of ParameterNames, in order of first appearance.
QStringList DistinctParameterNames(const QString& statement);

// `statement` with every named parameter replaced by `marker` (for example "?").
PositionalStatement ToPositional(const QString& statement, const QString& marker);

// True when `statement` holds a second statement after a ";" (a final ";" followed by
// blanks or comments only does not count).
bool HasSecondStatement(const QString& statement);

// `statement` without a final ";" and the blanks and comments after it.
QString WithoutFinalSemicolon(const QString& statement);

// The statement's first keyword, upper-cased ("SELECT", "DELETE" ...), comments skipped.
QString FirstKeyword(const QString& statement);

// The "DELETE table WHERE ..." form as "DELETE FROM table WHERE ..."; any other text is
// returned unchanged.
QString WithDeleteFrom(const QString& statement);

}  // namespace server
