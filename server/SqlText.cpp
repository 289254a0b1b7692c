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

}  // namespace server
