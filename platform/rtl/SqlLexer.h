#pragma once
// The one reader of SQL text: every piece of code that looks inside a statement (its
// parameters, its keywords, its quotes, its statement ends) reads it through these tokens,
// so that no two readers can disagree about where a quoted text or a comment ends.
//
// Contract
// - `SqlTokens(sql, engine)` cuts the whole text into tokens that tile it: the tokens'
//   texts, one after the other, are `sql` again. Blanks and comments are tokens too, so a
//   rewrite can splice by position; `IsCode` tells the tokens that the engine executes.
// - Quoting follows the engine:
//     both         '…' with '' for a quote; "…" a name with "" for a quote; -- to the line
//                  end; /* … */
//     Sqlite       `…` and […] are names (`` doubles a backtick; ] cannot be escaped);
//                  block comments do not nest; -- runs to a line feed; ?, ?NNN, @NAME,
//                  $NAME, #NAME and :NAME whose name starts with a digit are the engine's
//                  own parameters (Placeholder), their name going on with "::" pieces and
//                  a "(…)" that ends at a blank or ")" ($a(') is one marker)
//     Postgres     -- ends at a line feed or a carriage return; E'…' with backslash
//                  escapes, going on after a line end ('…'<newline>'…' is one text, read
//                  with backslashes too); $tag$…$tag$; U&"…" and U&'…' with \XXXX,
//                  \+XXXXXX and UESCAPE (blanks and comments may stand before it);
//                  block comments nest; ` is an operator character;
//                  [ ] are subscripts and array brackets, and ":" inside a subscript is the
//                  slice colon, never a parameter; $N is the engine's own parameter.
//                  Plain '…' texts read backslashes as themselves (standard_conforming_strings,
//                  which the server keeps on).
//     Neutral      for a check that does not know the engine: wherever the two engines read a
//                  character differently (`, [, E'…', U&, $, @, #, ?, a nested /*, a carriage
//                  return alone inside a -- comment) the token is
//                  Ambiguous, and a check must refuse it rather than guess. The Ambiguous
//                  token spans the construct as the engine that quotes it would read it, so a
//                  reader that has to go on (parameter names) sees nothing inside it.
// - `:NAME` is a parameter when NAME starts with a letter or "_" and goes on with letters,
//   digits, "_", "$" and "#"; "::" is a cast and ":=" an operator. The parameter's `value`
//   is NAME as written, without the colon.
// - `depth` is the parenthesis depth the token stands at: a "(" and its ")" stand at the
//   outer depth, what is between them one deeper. A ")" without its "(" makes the depth
//   negative from there on.
// - An unclosed quote or comment runs to the end of the text with `closed` false (Sqlite
//   accepts an unclosed block comment; every other unclosed token is an error to the
//   engine, and a check should refuse it).
// - `value`: a Word as written; a QuotedName or Text with its quoting taken away and its
//   escapes decoded (for a dollar-quoted text, its body); a Parameter's name.
//
// The lexer never fails and never allocates more than the text's size in tokens.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace rtl {

enum class SqlEngine { Neutral, Sqlite, Postgres };

enum class SqlTokenKind {
  Blank,         // white space
  Comment,       // -- … or /* … */
  Word,          // a keyword or an unquoted name (letters, digits, "_", "$")
  QuotedName,    // "…", `…`, […], U&"…"
  Text,          // '…', E'…', U&'…', $tag$…$tag$
  Number,        // 12, 1.5, .5, 1e-3, 0x1F
  Parameter,     // :NAME
  Placeholder,   // the engine's own parameter marker, not one of ours (see above)
  Operator,      // = <> || :: and the like; ":" of a slice
  Comma,
  Dot,
  Semicolon,
  OpenParen,
  CloseParen,
  OpenBracket,   // [ on Postgres
  CloseBracket,  // ] on Postgres
  Ambiguous,     // read differently by the engines (Neutral only)
  Other,         // a character no engine takes here
};

struct SqlToken {
  SqlTokenKind kind = SqlTokenKind::Other;
  qsizetype start = 0;
  qsizetype length = 0;
  int depth = 0;
  bool closed = true;
  QString value;

  qsizetype end() const { return start + length; }
  // The token's text in the statement it was read from.
  QStringView text(QStringView sql) const { return sql.mid(start, length); }
  // True for a Word equal to `word`, letter case ignored ("FROM", "or").
  bool IsWord(QStringView word) const;
  // True for a token the engine executes: neither a Blank nor a Comment.
  bool IsCode() const;
};

// The tokens of `sql` as `engine` reads it (see the contract above).
QList<SqlToken> SqlTokens(QStringView sql, SqlEngine engine);

// Only the tokens that `IsCode`, in order.
QList<SqlToken> SqlCodeTokens(QStringView sql, SqlEngine engine);

// The distinct parameter names of `sql` in order of first appearance; two names that
// differ only in letter case are one.
QStringList SqlParameterNames(QStringView sql, SqlEngine engine);

// The index in `code` (tokens that all `IsCode`, as SqlCodeTokens gives them) of the first
// place at or after `from` where the words of `keyword` ("WHERE", "ORDER BY") follow one
// another outside parentheses (depth 0 or less), letter case ignored; -1 when there is none.
qsizetype FindSqlWords(const QList<SqlToken>& code, QStringView keyword, qsizetype from = 0);

// The first token of `tokens` that a check that knows only `tokens` should refuse: an
// Ambiguous one, or an unclosed quote or comment; null when there is none.
const SqlToken* FirstUncertain(const QList<SqlToken>& tokens);

}  // namespace rtl
