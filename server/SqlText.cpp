/*
 * Rewrites and inspects SQL text by walking the lexer's tokens instead of searching characters, so
 * every answer depends on the engine passed in. Most functions see only code tokens, whose start
 * and end index the original string, and edits are made at those offsets so the rest of the text
 * stays as written. The PostgreSQL rewrite walks the full token list instead, because it rebuilds
 * the whole text piece by piece. No state is kept between calls.
 */
#include "server/SqlText.h"

namespace server {

namespace {

using rtl::SqlTokenKind;

// The index of the first ";" among `code`, or -1.
qsizetype FirstSemicolon(const QList<rtl::SqlToken>& code) {
  for (qsizetype i = 0; i < code.size(); ++i)
    if (code[i].kind == SqlTokenKind::Semicolon) return i;
  return -1;
}

// Whether QtSql's search for markers could take part of `text` for a marker or a quote.
bool QtSqlMayMisread(QStringView text) {
  for (QChar c : text)
    if (c == u'?' || c == u':' || c == u'\'' || c == u'"' || c == u'`') return true;
  return false;
}

// The body of a dollar or E'…' text token, as written, or an empty view for any other token.
QStringView QuotedBody(const rtl::SqlToken& token, QStringView raw) {
  if (token.kind != SqlTokenKind::Text || !token.closed) return {};
  if (raw.startsWith(u'$')) return token.value;
  // Tests the body as written, not the decoded value, because the driver scans the raw characters.
  // The mid drops E, the opening quote and the closing one: E'a?' has 5 characters, so mid(2, 2)
  // gives a?.
  if (raw.startsWith(u'E') || raw.startsWith(u'e')) return raw.mid(2, raw.size() - 3);
  return {};
}

}  // namespace

QStringList ParameterNames(const QString& statement, rtl::SqlEngine engine) {
  QStringList names;
  for (const rtl::SqlToken& token : rtl::SqlCodeTokens(statement, engine))
    if (token.kind == SqlTokenKind::Parameter) names.append(token.value.toUpper());
  return names;
}

PositionalStatement ToPositional(const QString& statement, const QString& marker,
                                 rtl::SqlEngine engine) {
  PositionalStatement result;
  // End of the last parameter replaced; the text between it and the next one is copied verbatim.
  // With marker "?", "A=:x OR B=:X" gives "A=? OR B=?" and names X, X: repeats are kept so that
  // names line up with markers.
  qsizetype copied = 0;
  for (const rtl::SqlToken& token : rtl::SqlCodeTokens(statement, engine)) {
    if (token.kind != SqlTokenKind::Parameter) continue;
    result.text += QStringView(statement).mid(copied, token.start - copied);
    result.text += marker;
    result.names.append(token.value.toUpper());
    copied = token.end();
  }
  result.text += QStringView(statement).mid(copied);
  return result;
}

bool HasSecondStatement(const QString& statement, rtl::SqlEngine engine) {
  const QList<rtl::SqlToken> code = rtl::SqlCodeTokens(statement, engine);
  const qsizetype semicolon = FirstSemicolon(code);
  // Any code token after the first ";" counts, even another ";".
  return semicolon >= 0 && semicolon + 1 < code.size();
}

QString WithoutFinalSemicolon(const QString& statement, rtl::SqlEngine engine) {
  const QList<rtl::SqlToken> code = rtl::SqlCodeTokens(statement, engine);
  const qsizetype semicolon = FirstSemicolon(code);
  if (semicolon < 0 || semicolon + 1 < code.size()) return statement;
  return statement.left(code[semicolon].start);
}

QString FirstKeyword(const QString& statement, rtl::SqlEngine engine) {
  const QList<rtl::SqlToken> code = rtl::SqlCodeTokens(statement, engine);
  // A statement opening with "(" yields an empty keyword.
  return !code.isEmpty() && code[0].kind == SqlTokenKind::Word ? code[0].value.toUpper()
                                                               : QString();
}

QString WithDeleteFrom(const QString& statement, rtl::SqlEngine engine) {
  const QList<rtl::SqlToken> code = rtl::SqlCodeTokens(statement, engine);
  if (code.size() < 2 || !code[0].IsWord(u"DELETE") || code[1].IsWord(u"FROM") ||
      (code[1].kind != SqlTokenKind::Word && code[1].kind != SqlTokenKind::QuotedName)) {
    return statement;
  }
  QString result = statement;
  // Inserting at the second token's start keeps any comment after DELETE in place: "DELETE T"
  // becomes "DELETE FROM T".
  result.insert(code[1].start, QLatin1String("FROM "));
  return result;
}

QList<qsizetype> MarkerPositions(const QString& text, rtl::SqlEngine engine) {
  QList<qsizetype> positions;
  for (const rtl::SqlToken& token : rtl::SqlCodeTokens(text, engine)) {
    if (token.kind == SqlTokenKind::Text || token.kind == SqlTokenKind::QuotedName) continue;
    for (qsizetype i = token.start; i < token.end(); ++i)
      if (text[i] == u'?') positions.append(i);
  }
  return positions;
}

QString PgTextForQtSql(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (const rtl::SqlToken& token : rtl::SqlTokens(text, rtl::SqlEngine::Postgres)) {
    const QStringView raw = token.text(text);
    if (token.kind == SqlTokenKind::Comment && token.closed) {
      result += u' ';
    } else if (token.kind == SqlTokenKind::Operator && raw == u":") {
      result += QLatin1String(": ");
    } else if (const QStringView body = QuotedBody(token, raw);
               QtSqlMayMisread(body) && !token.value.contains(QChar(0))) {
      result += u'\'';
      // Quotes inside the value are doubled, so $$it's$$ becomes 'it''s'.
      result += QString(token.value).replace(u'\'', QLatin1String("''"));
      result += u'\'';
    } else {
      result += raw;
    }
  }
  return result;
}

}  // namespace server
