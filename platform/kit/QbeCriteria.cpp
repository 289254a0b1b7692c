/*
 * Turns what a user types into a search field into a stored value, turns that value into an SQL
 * condition, and fits conditions, company scope and sort order into an existing statement.
 * QbeValue reads the typed text by the field's type; KqbCondition then picks the form of the
 * condition and checks the operands and expressions that go into the SQL unquoted; QbeCriterionFor
 * runs both in that order. The statement half cuts a query into head, WHERE and tail, and
 * KqueryStatement puts it together again with the additions. Both halves read SQL as tokens rather
 * than by searching text, and a value they cannot accept ends in an exception.
 */
#include "platform/kit/QbeCriteria.h"

#include <QRegularExpression>

#include "platform/rtl/DateConversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IsoDateTime.h"
#include "platform/rtl/NumberConversions.h"
#include "platform/rtl/SqlLexer.h"

namespace kit {

namespace {

using data::TFieldType;

// Kept in lower case because QbeDateMask lower-cases the masks it is given and the comparisons
// with a mask are case-sensitive.
const QString kDefaultMask = QStringLiteral("yyyy/mm/dd");

bool IsDateField(TFieldType type) { return type == data::ftDate || type == data::ftDateTime; }

bool IsFloatField(TFieldType type) {
  return type == data::ftFloat || type == data::ftCurrency || type == data::ftSingle;
}

bool Contains(const QString& text, QLatin1StringView word) {
  return text.contains(word, Qt::CaseInsensitive);
}

// Doubles every inner quote, so a quote in the text cannot end the literal early.
QString Quoted(QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; }

// The text of a quoted SQL literal ('O''Brien' is O'Brien); the text itself when it is not
// one, so that whatever the user typed ends up inside one literal.
QString Unquoted(const QString& text) {
  if (text.size() < 2 || !text.startsWith(u'\'') || !text.endsWith(u'\'')) return text;
  QString inner = text.mid(1, text.size() - 2);
  // A quote left over once the doubled ones are gone means the text is not one literal: 'A' OR 'B'
  // has the inner text A' OR 'B, so it comes back whole and Quoted later wraps all of it.
  if (QString(inner).remove(QStringLiteral("''")).contains(u'\'')) return text;
  return inner.replace(QStringLiteral("''"), QStringLiteral("'"));
}

// Being noreturn, it lets Boolean end on a refusal without returning a value.
[[noreturn]] void Refuse(const QString& message) { throw rtl::EConvertError(message); }

// The number in `text` as SQL writes it; refuses anything else.
QString Number(const QbeField& field, const QString& text) {
  static const QRegularExpression kInteger(QStringLiteral("^[+-]?\\d+$"));
  // Takes "12", "12." and ",5" but a single separator only, so "1.234,5" with a thousands
  // separator is refused rather than misread.
  static const QRegularExpression kFloat(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
  const bool ok =
      IsFloatField(field.type) ? kFloat.match(text).hasMatch() : kInteger.match(text).hasMatch();
  if (!ok)
    Refuse(QStringLiteral("El valor '%1' no es un número válido para el campo %2.")
               .arg(text, field.label));
  QString number = text;
  if (number.startsWith(u'+')) number.remove(0, 1);
  // SQL wants a point as decimal separator: "+3,50" goes out as "3.50".
  return number.replace(u',', u'.');
}

// The date in `text` (typed in `dateFormat`'s order, or ISO) as an ISO text; refuses anything
// else.
QString IsoDate(const QbeField& field, const QString& text, const QString& dateFormat) {
  static const QRegularExpression kIso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
  static const QRegularExpression kThree(QStringLiteral("^\\d{1,4}[/.-]\\d{1,2}[/.-]\\d{1,4}$"));
  rtl::TDateTime date;
  bool ok = false;
  // ISO is tried first because "2024-3-5" also fits kThree, which would read it in the order of
  // the field's own format.
  if (const auto m = kIso.match(text); m.hasMatch()) {
    ok = rtl::TryEncodeDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                            date);
  } else if (kThree.match(text).hasMatch()) {
    rtl::TFormatSettings settings;
    settings.ShortDateFormat = dateFormat.trimmed().isEmpty() ? kDefaultMask : dateFormat;
    settings.DateSeparator = u'/';
    QString typed = text;
    // The three accepted separators become the one given in the settings, so 5-3-2024 and 5.3.2024
    // are both parsed as 5/3/2024.
    typed.replace(u'-', u'/').replace(u'.', u'/');
    ok = rtl::TryStrToDate(typed, date, settings);
  }
  if (!ok)
    Refuse(QStringLiteral("El valor '%1' no es una fecha válida para el campo %2 (%3).")
               .arg(text, field.label, QbeDateMask(dateFormat)));
  return rtl::EncodeIsoDateTime(date);
}

// A yes or no as SQL writes it: TRUE or FALSE, which both a boolean column and one holding 0
// or 1 compare with; refuses anything else.
QString Boolean(const QbeField& field, const QString& text) {
  static const QStringList kTrue = {QStringLiteral("S"),    QStringLiteral("SI"),
                                    QStringLiteral("SÍ"),   QStringLiteral("1"),
                                    QStringLiteral("TRUE"), QStringLiteral("VERDADERO")};
  static const QStringList kFalse = {QStringLiteral("N"), QStringLiteral("NO"), QStringLiteral("0"),
                                     QStringLiteral("FALSE"), QStringLiteral("FALSO")};
  // Upper-casing first lets "sí" or "verdadero" match the lists, which hold upper-case words only.
  const QString word = text.toUpper();
  if (kTrue.contains(word)) return QStringLiteral("TRUE");
  if (kFalse.contains(word)) return QStringLiteral("FALSE");
  Refuse(QStringLiteral("El valor '%1' no es válido para el campo %2: escriba S o N.")
             .arg(text, field.label));
}

// A literal of `field`'s type as SQL writes it.
QString Literal(const QbeField& field, const QString& text, const QbeOptions& options) {
  // Dates and texts lose the quotes the user may have typed before Quoted adds its own, so ABC and
  // 'ABC' give the same literal. What is neither date, text nor boolean is read as a number, a
  // whole one unless IsFloatField says otherwise.
  if (IsDateField(field.type)) return Quoted(IsoDate(field, Unquoted(text), options.dateFormat));
  if (data::IsTextType(field.type))
    return Quoted(options.upperCase ? Unquoted(text).toUpper() : Unquoted(text));
  if (field.type == data::ftBoolean) return Boolean(field, text);
  return Number(field, text);
}

// "<x", ">=x" ...: the operator and the operand as a literal of the field's type.
QString Comparison(const QbeField& field, const QString& typed, const QbeOptions& options) {
  // The two-character operators are tested first; otherwise "<=5" would be taken as "<" with the
  // operand "=5". On a decimal field ">= 1,5" comes out as ">=1.5".
  const int length =
      (typed.startsWith(QLatin1String("<=")) || typed.startsWith(QLatin1String(">=")) ||
       typed.startsWith(QLatin1String("<>")))
          ? 2
          : 1;
  const QString operand = typed.mid(length).trimmed();
  if (operand.isEmpty())
    Refuse(QStringLiteral("Falta el valor a comparar en el campo %1.").arg(field.label));
  return typed.left(length) + Literal(field, operand, options);
}

// "BETWEEN d1 AND d2" for a date field with both dates written as ISO literals; any other
// text as typed.
QString DateBetween(const QbeField& field, const QString& typed, const QbeOptions& options) {
  static const QRegularExpression kBetween(QStringLiteral("^BETWEEN\\s+(\\S+)\\s+AND\\s+(\\S+)$"),
                                           QRegularExpression::CaseInsensitiveOption);
  // The pattern covers the whole text and allows no blanks inside a date, so NOT BETWEEN, or a
  // date with a time after a blank, does not match and is passed on as typed.
  const auto m = kBetween.match(typed);
  if (!m.hasMatch()) return typed;
  // A date that cannot be read is not refused here: the text stays as typed and CheckedBetween
  // decides on it when the condition is built.
  try {
    return QStringLiteral("BETWEEN %1 AND %2")
        .arg(Literal(field, m.captured(1), options), Literal(field, m.captured(2), options));
  } catch (const rtl::EConvertError&) {
    return typed;
  }
}

// ---- what an unquoted stored value may hold ----

using rtl::SqlToken;
using rtl::SqlTokenKind;

// The statement's code tokens. The kit does not know the server's engine: it reads the text
// engine-neutrally, where whatever the engines read differently is one Ambiguous token that
// hides nothing it holds.
QList<SqlToken> CodeOf(QStringView sql) { return rtl::SqlCodeTokens(sql, rtl::SqlEngine::Neutral); }

// True when `sql` has no token a check must refuse (rtl::FirstUncertain) and no comment.
bool Certain(QStringView sql) {
  // Reads all tokens, not only the code ones, because comments have to be seen to be refused: a
  // value ending in a "--" comment would swallow what is put after it in the statement.
  const QList<SqlToken> tokens = rtl::SqlTokens(sql, rtl::SqlEngine::Neutral);
  if (rtl::FirstUncertain(tokens)) return false;
  for (const SqlToken& token : tokens)
    if (token.kind == SqlTokenKind::Comment) return false;
  return true;
}

// True when `code[from, to)` of `sql` is one literal of `type`: a number (a sign allowed)
// for number fields, TRUE or FALSE for yes/no fields, a quoted text for texts and dates, a
// number or a quoted text for any other type.
bool IsLiteral(QStringView sql, const QList<SqlToken>& code, qsizetype from, qsizetype to,
               TFieldType type) {
  // An unknown type counts as numeric too, and it is the only one that takes either a number or a
  // quoted text; a known number field refuses '5'.
  const bool numeric = !data::IsTextType(type) && !IsDateField(type) && type != data::ftBoolean;
  // The sign is a token of its own, so -5 fills two positions.
  if (to - from == 2 && code[from].kind == SqlTokenKind::Operator) {
    const QStringView sign = code[from].text(sql);
    return (sign == u"-" || sign == u"+") && code[from + 1].kind == SqlTokenKind::Number && numeric;
  }
  // An empty range fails here, and so does an operand followed by anything else, such as 5 OR 1=1.
  if (to - from != 1) return false;
  const SqlToken& token = code[from];
  if (token.kind == SqlTokenKind::Number) return numeric;
  if (token.kind == SqlTokenKind::Text)
    return data::IsTextType(type) || IsDateField(type) || type == data::ftUnknown;
  return type == data::ftBoolean && (token.IsWord(u"TRUE") || token.IsWord(u"FALSE"));
}

[[noreturn]] void RefuseStored(const QString& column, const QString& value, const QString& why) {
  throw rtl::EConvertError(QStringLiteral("El valor \"%1\" del campo %2 no es válido: %3.")
                               .arg(value, column, why));
}

QString WhatLiteral(TFieldType type) {
  if (IsDateField(type)) return QStringLiteral("se espera una fecha entre comillas");
  if (data::IsTextType(type)) return QStringLiteral("se espera un texto entre comillas");
  if (type == data::ftBoolean) return QStringLiteral("se espera TRUE o FALSE");
  if (type == data::ftUnknown) return QStringLiteral("se espera un número o un texto entre comillas");
  return QStringLiteral("se espera un número");
}

// Accepts or refuses but never rewrites: the value returned is the one passed in.
// CheckedComparison and CheckedBetween follow the same rule.
QString CheckedLiteral(const QString& column, TFieldType type, const QString& value) {
  const QList<SqlToken> code = CodeOf(value);
  if (!Certain(value) || !IsLiteral(value, code, 0, code.size(), type))
    RefuseStored(column, value, WhatLiteral(type));
  return value;
}

// "<x" ">=x" ...: the operator, then one literal of the type.
QString CheckedComparison(const QString& column, TFieldType type, const QString& value) {
  // Longest operators first, as the loop settles on the first one that matches.
  static const QStringList kOperators = {QStringLiteral("<="), QStringLiteral(">="),
                                         QStringLiteral("<>"), QStringLiteral("<"),
                                         QStringLiteral(">")};
  for (const QString& op : kOperators) {
    if (!value.startsWith(op)) continue;
    const QString operand = value.mid(op.size());
    const QList<SqlToken> code = CodeOf(operand);
    if (!Certain(operand) || !IsLiteral(operand, code, 0, code.size(), type))
      RefuseStored(column, value, QStringLiteral("después de %1 %2").arg(op, WhatLiteral(type)));
    return value;
  }
  RefuseStored(column, value, QStringLiteral("la comparación no se reconoce"));
}

// "[NOT] BETWEEN x AND y" with two literals of the type.
QString CheckedBetween(const QString& column, TFieldType type, const QString& value) {
  // Works on token positions. In NOT BETWEEN 1 AND -5 the word BETWEEN is token 1 and AND is token
  // 3, so the operands are the ranges [2,3) and [4,6), the second one being a sign and a number.
  const QList<SqlToken> code = CodeOf(value);
  qsizetype i = 0;
  if (i < code.size() && code[i].IsWord(u"NOT")) ++i;
  bool ok = Certain(value) && i < code.size() && code[i].IsWord(u"BETWEEN");
  qsizetype andAt = -1;
  if (ok) {
    // The first AND closes the first operand. An AND inside quotes belongs to a text token and
    // does not count, and a second AND falls into the last operand, which then is no single
    // literal.
    for (qsizetype k = i + 1; k < code.size(); ++k)
      if (code[k].IsWord(u"AND")) {
        andAt = k;
        break;
      }
    ok = andAt > 0 && IsLiteral(value, code, i + 1, andAt, type) &&
         IsLiteral(value, code, andAt + 1, code.size(), type);
  }
  if (!ok)
    RefuseStored(column, value,
                 QStringLiteral("se espera BETWEEN valor AND valor, cada valor como literal (%1)")
                     .arg(WhatLiteral(type)));
  return value;
}

// The condition after "EXPR": one boolean term of the user's, held inside the WHERE clause.
QString CheckedExpression(const QString& column, const QString& value) {
  if (!value.startsWith(QLatin1String("EXPR"), Qt::CaseInsensitive))
    RefuseStored(column, value, QStringLiteral("una expresión se escribe con EXPR al comienzo"));
  // Drops the four letters of EXPR. The column appears only in the refusal messages, so the
  // condition has to name its own columns: "EXPR A > B" becomes "A > B".
  const QString condition = value.mid(4).trimmed();
  // Looked for at depth 0 only, where they would end the WHERE clause the condition sits in;
  // inside parentheses they are allowed, so EXISTS (SELECT 1 FROM T) passes.
  static const QStringList kClauses = {
      QStringLiteral("SELECT"), QStringLiteral("FROM"),      QStringLiteral("WHERE"),
      QStringLiteral("GROUP"),  QStringLiteral("HAVING"),    QStringLiteral("ORDER"),
      QStringLiteral("LIMIT"),  QStringLiteral("OFFSET"),    QStringLiteral("FETCH"),
      QStringLiteral("FOR"),    QStringLiteral("WINDOW"),    QStringLiteral("UNION"),
      QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"), QStringLiteral("RETURNING"),
      QStringLiteral("INTO")};
  const QList<SqlToken> code = CodeOf(condition);
  bool ok = !code.isEmpty() && Certain(condition);
  for (qsizetype i = 0; ok && i < code.size(); ++i) {
    const SqlToken& token = code[i];
    if (token.depth < 0 || token.kind == SqlTokenKind::Semicolon ||
        token.kind == SqlTokenKind::Parameter || token.kind == SqlTokenKind::Placeholder ||
        token.kind == SqlTokenKind::Other)
      ok = false;
    else if (token.depth == 0 && token.kind == SqlTokenKind::Word &&
             kClauses.contains(token.value.toUpper()))
      ok = false;
  }
  // Every parenthesis opened is closed: the last token stands at depth 0.
  if (ok) {
    int depth = 0;
    for (const SqlToken& token : code) {
      if (token.kind == SqlTokenKind::OpenParen) ++depth;
      if (token.kind == SqlTokenKind::CloseParen) --depth;
      // The running count matters, not just the total: "A) OR (B" adds up to zero, yet its first
      // parenthesis would close one opened outside the condition.
      if (depth < 0) ok = false;
    }
    ok = ok && depth == 0;
  }
  if (!ok)
    RefuseStored(column, value,
                 QStringLiteral("la expresión debe ser una sola condición, sin \";\", comentarios, "
                                "parámetros, paréntesis sin cerrar ni cláusulas como ORDER BY"));
  return AsOneTerm(condition);
}

}  // namespace

// The hint shown for a date field. QbeValue takes text equal to it as an empty field.
QString QbeDateMask(const QString& dateFormat) {
  const QString format = dateFormat.trimmed();
  return format.isEmpty() ? kDefaultMask : format.toLower();
}

// Recognises a mask left in the field, such as dd/mm/yyyy or yy/mm/dd, by its lower-case year
// part, so that it is not searched for as a value.
bool IsDateMask(const QString& value) {
  return value == kDefaultMask || value.contains(QLatin1String("yyyy")) ||
         value.contains(QLatin1String("/yy")) || value.contains(QLatin1String("yy/"));
}

// The order of the tests decides the reading. Operators win for every type; a date field then
// takes BETWEEN or a date and never reaches EXPR; for the others EXPR goes before BETWEEN, since
// an expression may contain one. An empty result means no criterion.
QString QbeValue(const QbeField& field, const QString& typed, const QbeOptions& options) {
  // Line breaks become blanks, so text typed or pasted over several lines reads as one.
  const QString text = QString(typed).replace(u'\r', u' ').replace(u'\n', u' ').trimmed();
  if (text.isEmpty() || IsDateMask(text) || text == QbeDateMask(options.dateFormat)) return {};
  if (text.startsWith(u'<') || text.startsWith(u'>')) return Comparison(field, text, options);
  if (IsDateField(field.type)) {
    if (Contains(text, QLatin1StringView("BETWEEN"))) return DateBetween(field, text, options);
    return IsoDate(field, Unquoted(text), options.dateFormat);
  }
  if (Contains(text, QLatin1StringView("EXPR"))) {
    if (!text.startsWith(QLatin1String("EXPR"), Qt::CaseInsensitive))
      Refuse(QStringLiteral("El valor del campo %1 contiene EXPR: una expresión se escribe con "
                            "EXPR al comienzo.")
                 .arg(field.label));
    // Returned unchecked; CheckedExpression examines it when the condition is built.
    return text;
  }
  // Kept as typed, without adding quotes: on a text field the user writes BETWEEN 'A' AND 'F', and
  // CheckedBetween refuses bare words.
  if (Contains(text, QLatin1StringView("BETWEEN"))) return text;
  if (data::IsTextType(field.type)) return options.upperCase ? text.toUpper() : text;
  if (field.type == data::ftBoolean) return Boolean(field, text);
  return Number(field, text);
}

// Takes the value as QbeValue leaves it and returns a condition without WHERE or AND, or an empty
// text when there is nothing to search for. With column A, ">=10" gives "A>=10" and the number 7
// gives "A=7".
QString KqbCondition(const QString& column, data::TFieldType type, const QString& value,
                     const QString& alias) {
  if (value.isEmpty() || IsDateMask(value)) return {};
  if (value.startsWith(u'<') || value.startsWith(u'>')) return column + CheckedComparison(column, type, value);
  const bool between = Contains(value, QLatin1StringView("BETWEEN"));
  // A single date is held without quotes, so it is quoted here; CheckedLiteral would refuse it, as
  // it expects dates already quoted.
  if (IsDateField(type))
    return between ? column + u' ' + CheckedBetween(column, type, value)
                   : column + u'=' + Quoted(value);
  // Must come before the BETWEEN branch, or "EXPR A BETWEEN 1 AND 5" would be checked as a plain
  // range and refused.
  if (Contains(value, QLatin1StringView("EXPR"))) return CheckedExpression(column, value);
  if (between) return column + u' ' + CheckedBetween(column, type, value);
  if (data::IsTextType(type)) {
    // A percent sign anywhere in the text turns equality into a pattern search, and the column
    // keeps its qualifier.
    if (value.contains(u'%')) return column + QStringLiteral(" like ") + Quoted(value);
    QString bare = column.toUpper();
    const QString qualifier = alias.trimmed().toUpper() + u'.';
    // The size test skips an empty alias, whose qualifier is just ".". With alias t, the column
    // T.CITY is compared as CITY.
    if (qualifier.size() > 1 && bare.startsWith(qualifier)) bare.remove(0, qualifier.size());
    return bare + u'=' + Quoted(value);
  }
  return column + u'=' + CheckedLiteral(column, type, value);
}

QbeCriterion QbeCriterionFor(const QbeField& field, const QString& column, const QString& typed,
                             const QbeOptions& options) {
  QbeCriterion criterion{column, QbeValue(field, typed, options), {}};
  // The column is the field's name, or the main table's alias, ".", and the name.
  const QString suffix = u'.' + field.name;
  // For column T.CITY and field CITY the suffix ".CITY" is cut off and T remains; a column without
  // a qualifier gives an empty alias.
  const QString alias = column.endsWith(suffix, Qt::CaseInsensitive)
                            ? column.left(column.size() - suffix.size())
                            : QString();
  criterion.condition = KqbCondition(column, field.type, criterion.value, alias);
  return criterion;
}

// Takes the words off as it recognises them and refuses whatever is left. "desc nulls last" gives
// descending with "NULLS LAST"; an empty direction gives ascending with no rule for nulls.
QbeSortKey QbeSortKeyFor(const QString& field, const QString& direction) {
  QStringList words = direction.simplified().toUpper().split(u' ', Qt::SkipEmptyParts);
  QbeSortKey key{field, false, {}};
  if (!words.isEmpty() && (words[0] == QLatin1String("ASC") || words[0] == QLatin1String("DESC"))) {
    key.descending = words.takeFirst() == QLatin1String("DESC");
  }
  if (words.size() == 2 && words[0] == QLatin1String("NULLS") &&
      (words[1] == QLatin1String("FIRST") || words[1] == QLatin1String("LAST"))) {
    key.nulls = words.join(u' ');
    words.clear();
  }
  if (!words.isEmpty())
    throw rtl::Exception(QStringLiteral("El orden guardado para el campo %1 no es válido: \"%2\". "
                                        "Se admite ASC o DESC, y NULLS FIRST o NULLS LAST.")
                             .arg(field, direction.trimmed()));
  return key;
}

// Writes ASC even though it is the default; the result can be read back by QbeSortKeyFor.
QString QbeDirection(const QbeSortKey& key) {
  const QString direction = key.descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
  return key.nulls.isEmpty() ? direction : direction + u' ' + key.nulls;
}

QString QbeOrderBy(const QList<QbeSortKey>& keys) {
  QStringList parts;
  for (const QbeSortKey& key : keys) parts << key.field + u' ' + QbeDirection(key);
  return parts.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + parts.join(u',');
}

// The text starts with a blank, so it can be put straight after a statement; `whereOpen` tells
// whether that statement already has a WHERE to continue. Conditions are joined with AND, so one
// with an OR at its top level must come already in parentheses, as AsOneTerm leaves it.
QString QbeExtraText(const QStringList& conditions, const QList<QbeSortKey>& keys, bool whereOpen) {
  QString extra;
  if (!conditions.isEmpty())
    extra = (whereOpen ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) +
            conditions.join(QStringLiteral(" AND "));
  if (!keys.isEmpty()) extra += u' ' + QbeOrderBy(keys);
  return extra;
}

// ---- statements ----

namespace {

// The clauses that may follow a statement's FROM list or WHERE clause.
const QStringList kClauses = {
    QStringLiteral("GROUP BY"), QStringLiteral("HAVING"),    QStringLiteral("WINDOW"),
    QStringLiteral("ORDER BY"), QStringLiteral("LIMIT"),     QStringLiteral("OFFSET"),
    QStringLiteral("FETCH"),    QStringLiteral("FOR"),       QStringLiteral("UNION"),
    QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),   QStringLiteral("RETURNING")};
// The clauses that come after an ORDER BY.
const QStringList kAfterOrder = {QStringLiteral("LIMIT"), QStringLiteral("OFFSET"),
                                 QStringLiteral("FETCH"), QStringLiteral("FOR")};
// WithOrderBy looks for a LIMIT only after the last of these, because a sort order applies to the
// whole compound and not to one of its queries.
const QStringList kCompound = {QStringLiteral("UNION"), QStringLiteral("INTERSECT"),
                               QStringLiteral("EXCEPT")};

// The earliest of `keywords` in `code` at or after `from` (rtl::FindSqlWords); -1 when none
// is there.
qsizetype FindFirst(const QList<SqlToken>& code, const QStringList& keywords, qsizetype from = 0) {
  // Picks the lowest position in the statement, whatever the order of the list. Positions are
  // token indexes, not characters.
  qsizetype first = -1;
  for (const QString& keyword : keywords) {
    const qsizetype at = rtl::FindSqlWords(code, keyword, from);
    if (at >= 0 && (first < 0 || at < first)) first = at;
  }
  return first;
}

// The last of `keywords` in `code`; -1 when none is there.
qsizetype FindLast(const QList<SqlToken>& code, const QStringList& keywords) {
  qsizetype last = -1;
  for (qsizetype at = FindFirst(code, keywords); at >= 0; at = FindFirst(code, keywords, at + 1))
    last = at;
  return last;
}

// The position in `sql` of the earliest of `keywords`; -1 when none is there.
int FindFirstIn(const QString& sql, const QStringList& keywords) {
  // Turns the token index into a character offset, which callers can use to cut the text.
  const QList<SqlToken> code = CodeOf(sql);
  const qsizetype at = FindFirst(code, keywords);
  return at < 0 ? -1 : int(code[at].start);
}

// Leading blanks stay, unlike with trimmed().
QString TrimmedRight(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  return text.left(end);
}

// `text` with a line end after it when it ends in a "--" comment, which would otherwise
// swallow whatever is put after it (the company scope, the search's conditions).
QString LineEnded(const QString& text) {
  const QList<SqlToken> tokens = rtl::SqlTokens(text, rtl::SqlEngine::Neutral);
  // Goes by the token's first characters and not its kind, so an Ambiguous token that starts with
  // "--" also gets its line end. A closing block comment needs none.
  const bool comment = !tokens.isEmpty() && tokens.last().kind != rtl::SqlTokenKind::Blank &&
                       tokens.last().text(text).startsWith(u"--");
  return comment ? text + u'\n' : text;
}

// `text` trimmed at its end and line-ended, ready for more to be put after it.
QString Open(const QString& text) { return LineEnded(TrimmedRight(text)); }

// `tail` with `orderBy` in place of its own ORDER BY, or before the LIMIT, OFFSET, FETCH or
// FOR of its last query, or after it.
QString WithOrderBy(const QString& tail, const QString& orderBy) {
  const QList<SqlToken> code = CodeOf(tail);
  const qsizetype own = FindFirst(code, {QStringLiteral("ORDER BY")});
  if (own >= 0) {
    // Only the old sort is cut out and what follows it stays: "ORDER BY A LIMIT 5" with "ORDER BY
    // B" becomes "ORDER BY B LIMIT 5".
    const qsizetype next = FindFirst(code, kAfterOrder, own + 1);
    const QString before = Open(tail.left(code[own].start));
    const QString rest = next < 0 ? QString() : tail.mid(code[next].start);
    return (before.isEmpty() ? QString() : before + u' ') + orderBy +
           (rest.isEmpty() ? QString() : u' ' + rest);
  }
  const qsizetype compound = FindLast(code, kCompound);
  const qsizetype limit = FindFirst(code, kAfterOrder, compound < 0 ? 0 : compound + 1);
  // With nothing that must stay behind the sort, it goes last: "GROUP BY A" becomes "GROUP BY A
  // ORDER BY B".
  if (limit < 0) return tail.isEmpty() ? orderBy : Open(tail) + u' ' + orderBy;
  const QString before = Open(tail.left(code[limit].start));
  return (before.isEmpty() ? QString() : before + u' ') + orderBy + u' ' + tail.mid(code[limit].start);
}

}  // namespace

int FindSqlKeyword(const QString& sql, const QString& keyword) {
  return FindFirstIn(sql, {keyword});
}

// Cuts "SELECT A FROM T WHERE B=1 ORDER BY A" into the head "SELECT A FROM T ", the conditions
// "B=1" without the word WHERE, and the tail "ORDER BY A". The head keeps its trailing blank.
SqlStatementParts SplitStatement(const QString& statement) {
  SqlStatementParts parts;
  const QList<SqlToken> code = CodeOf(statement);
  const qsizetype from = rtl::FindSqlWords(code, u"FROM");
  // The search starts after FROM so that words in the select list are not taken for clauses; a
  // statement without FROM is searched from its start.
  const qsizetype start = from < 0 ? 0 : from + 1;
  qsizetype tail = FindFirst(code, kClauses, start);
  const qsizetype where = rtl::FindSqlWords(code, u"WHERE", start);
  qsizetype headEnd = tail < 0 ? statement.size() : code[tail].start;
  // A WHERE behind the first clause belongs to a later query: in "SELECT A FROM T UNION SELECT A
  // FROM U WHERE B=1" the first query has none, and everything from UNION on is tail.
  if (where >= 0 && (tail < 0 || where < tail)) {
    parts.hasWhere = true;
    headEnd = code[where].start;
    tail = FindFirst(code, kClauses, where + 1);
    const qsizetype whereEnd = tail < 0 ? statement.size() : code[tail].start;
    parts.where = statement.mid(code[where].end(), whereEnd - code[where].end()).trimmed();
  }
  parts.head = statement.left(headEnd);
  if (tail >= 0) parts.tail = statement.mid(code[tail].start).trimmed();
  return parts;
}

// Conditions are put after a new WHERE, so `head` must not hold one when they are given. A
// non-empty `orderBy` replaces the sort order of the tail; an empty one leaves the tail alone.
QString JoinStatement(const QString& head, const QString& conditions, const QString& tail,
                      const QString& orderBy) {
  QString text = head;
  if (!conditions.trimmed().isEmpty()) text = Open(text) + QStringLiteral(" WHERE ") + conditions;
  const QString rest = orderBy.trimmed().isEmpty() ? tail.trimmed()
                                                   : WithOrderBy(tail.trimmed(), orderBy.trimmed());
  if (rest.isEmpty()) return text;
  return Open(text) + u' ' + rest;
}

bool HasTopLevelOr(const QString& conditions) {
  // An OR inside parentheses does not count, so "(A=1 OR B=2) AND C=3" needs no wrapping.
  for (const SqlToken& token : CodeOf(conditions))
    if (token.depth == 0 && token.IsWord(u"OR")) return true;
  return false;
}

// AND binds tighter than OR: without parentheses, "A=1 OR B=2" followed by "AND C=3" would let
// rows with A=1 through whatever C holds.
QString AsOneTerm(const QString& conditions) {
  if (!HasTopLevelOr(conditions)) return conditions;
  return u'(' + LineEnded(conditions.trimmed()) + u')';
}

bool HasWhereClause(const QString& sql) { return SplitStatement(sql).hasWhere; }

// Returns the alias in upper case, or an empty text when the table is not in the FROM list or has
// no alias there. The first occurrence of the table decides.
QString MainTableAlias(const QString& statement, const QString& mainTable) {
  const QString table = mainTable.trimmed().toUpper();
  const QList<SqlToken> code = CodeOf(statement);
  const qsizetype from = rtl::FindSqlWords(code, u"FROM");
  if (table.isEmpty() || from < 0) return {};
  // Scans the FROM list only, up to WHERE or the next clause.
  qsizetype end = FindFirst(code, QStringList(kClauses) << QStringLiteral("WHERE"), from + 1);
  if (end < 0) end = code.size();
  static const QStringList kNotAlias = {
      QStringLiteral("JOIN"),  QStringLiteral("INNER"), QStringLiteral("LEFT"),
      QStringLiteral("RIGHT"), QStringLiteral("FULL"),  QStringLiteral("CROSS"),
      QStringLiteral("OUTER"), QStringLiteral("ON"),    QStringLiteral("NATURAL"),
      QStringLiteral("USING")};
  auto topWord = [&](qsizetype i) {
    // The bound is tested before the token is read, so callers may pass a position past the end.
    return i < end && code[i].depth == 0 && code[i].kind == rtl::SqlTokenKind::Word;
  };
  for (qsizetype i = from + 1; i < end; ++i) {
    if (!topWord(i)) continue;
    // A name, qualified or not (SCHEMA.NM_DESDO).
    QString name = code[i].value.toUpper();
    qsizetype last = i;
    // Joins dotted parts two tokens at a time, leaving `last` on the final part: for "S.T X" the
    // name is S.T and the alias is looked for right after T.
    while (last + 2 < end && code[last + 1].kind == rtl::SqlTokenKind::Dot && topWord(last + 2)) {
      name += u'.' + code[last + 2].value.toUpper();
      last += 2;
    }
    // The "." in the test keeps a table whose name merely ends in the same letters from matching.
    if (name != table && !name.endsWith(u'.' + table)) {
      i = last;
      continue;
    }
    qsizetype next = last + 1;
    if (topWord(next) && code[next].IsWord(u"AS")) ++next;
    // A join word after the table means it has no alias, and so does a comma or the end of the
    // list.
    if (!topWord(next) || kNotAlias.contains(code[next].value.toUpper())) return {};
    return code[next].value.toUpper();
  }
  return {};
}

QString CompanyCondition(const QString& company, const QString& alias) {
  int code = 0;
  if (!rtl::TryStrToInt(company.trimmed(), code))
    throw rtl::EConvertError(
        QStringLiteral("El código de empresa '%1' no es un número.").arg(company));
  const QString prefix = alias.isEmpty() ? QString() : alias + u'.';
  // Written from the parsed number and not from the text, so surrounding blanks never reach the
  // SQL.
  return prefix + QStringLiteral("COD_EMPR = ") + QString::number(code);
}

bool ScopesCompany(const QString& company) {
  const QString text = company.trimmed();
  int code = 0;
  if (text.isEmpty()) return false;
  // A company that is not a number counts as a scope on purpose: CompanyCondition then throws,
  // where returning false would silently drop the filter and read all companies. Empty and 0 mean
  // no filter.
  return !rtl::TryStrToInt(text, code) || code != 0;
}

// `extra` is appended as it stands, so it must bring its own leading AND or WHERE, and AND
// whenever a company is scoped. With company 3, alias T, `hasWhere` true and extra " AND D=4 ORDER
// BY D", "SELECT A FROM T WHERE B=1 OR C=2 ORDER BY A" becomes "SELECT A FROM T WHERE (B=1 OR C=2)
// AND T.COD_EMPR = 3 AND D=4 ORDER BY D".
QString KqueryStatement(const QString& statement, const QString& company, const QString& alias,
                        bool hasWhere, const QString& extra) {
  const SqlStatementParts parts = SplitStatement(statement);
  // The statement up to its clauses, its own conditions one term when more is put after them.
  const bool more = ScopesCompany(company) || !extra.trimmed().isEmpty();
  QString text;
  if (parts.hasWhere && more && HasTopLevelOr(parts.where))
    text = Open(parts.head) + QStringLiteral(" WHERE ") + AsOneTerm(parts.where);
  else
    text = TrimmedRight(statement).chopped(parts.tail.size());
  // Ends a closing "--" comment before the company condition is added, which would otherwise
  // become part of it.
  text = Open(text);
  if (ScopesCompany(company))
    text += (hasWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) +
            CompanyCondition(company, alias);
  QString conditions = extra, order;
  // The sort order is taken out of `extra` because it has to go behind the statement's own GROUP
  // BY or similar clauses, while the conditions go in front of them.
  if (const int at = FindSqlKeyword(extra, QStringLiteral("ORDER BY")); at >= 0) {
    conditions = extra.left(at);
    order = extra.mid(at);
  }
  text += conditions;
  if (parts.tail.isEmpty() && order.isEmpty()) return text;
  // The conditions are already in `text`, so none are passed; only the tail and the sort order are
  // still to be merged.
  return JoinStatement(text, QString(), parts.tail, order);
}

}  // namespace kit
