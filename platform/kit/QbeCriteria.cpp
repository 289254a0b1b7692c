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

const QString kDefaultMask = QStringLiteral("yyyy/mm/dd");

bool IsDateField(TFieldType type) { return type == data::ftDate || type == data::ftDateTime; }

bool IsFloatField(TFieldType type) {
  return type == data::ftFloat || type == data::ftCurrency || type == data::ftSingle;
}

bool Contains(const QString& text, QLatin1StringView word) {
  return text.contains(word, Qt::CaseInsensitive);
}

QString Quoted(QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; }

// The text of a quoted SQL literal ('O''Brien' is O'Brien); the text itself when it is not
// one, so that whatever the user typed ends up inside one literal.
QString Unquoted(const QString& text) {
  if (text.size() < 2 || !text.startsWith(u'\'') || !text.endsWith(u'\'')) return text;
  QString inner = text.mid(1, text.size() - 2);
  if (QString(inner).remove(QStringLiteral("''")).contains(u'\'')) return text;
  return inner.replace(QStringLiteral("''"), QStringLiteral("'"));
}

[[noreturn]] void Refuse(const QString& message) { throw rtl::EConvertError(message); }

// The number in `text` as SQL writes it; refuses anything else.
QString Number(const QbeField& field, const QString& text) {
  static const QRegularExpression kInteger(QStringLiteral("^[+-]?\\d+$"));
  static const QRegularExpression kFloat(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
  const bool ok =
      IsFloatField(field.type) ? kFloat.match(text).hasMatch() : kInteger.match(text).hasMatch();
  if (!ok)
    Refuse(QStringLiteral("El valor '%1' no es un número válido para el campo %2.")
               .arg(text, field.label));
  QString number = text;
  if (number.startsWith(u'+')) number.remove(0, 1);
  return number.replace(u',', u'.');
}

// The date in `text` (typed in `dateFormat`'s order, or ISO) as an ISO text; refuses anything
// else.
QString IsoDate(const QbeField& field, const QString& text, const QString& dateFormat) {
  static const QRegularExpression kIso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
  static const QRegularExpression kThree(QStringLiteral("^\\d{1,4}[/.-]\\d{1,2}[/.-]\\d{1,4}$"));
  rtl::TDateTime date;
  bool ok = false;
  if (const auto m = kIso.match(text); m.hasMatch()) {
    ok = rtl::TryEncodeDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                            date);
  } else if (kThree.match(text).hasMatch()) {
    rtl::TFormatSettings settings;
    settings.ShortDateFormat = dateFormat.trimmed().isEmpty() ? kDefaultMask : dateFormat;
    settings.DateSeparator = u'/';
    QString typed = text;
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
  const QString word = text.toUpper();
  if (kTrue.contains(word)) return QStringLiteral("TRUE");
  if (kFalse.contains(word)) return QStringLiteral("FALSE");
  Refuse(QStringLiteral("El valor '%1' no es válido para el campo %2: escriba S o N.")
             .arg(text, field.label));
}

// A literal of `field`'s type as SQL writes it.
QString Literal(const QbeField& field, const QString& text, const QbeOptions& options) {
  if (IsDateField(field.type)) return Quoted(IsoDate(field, Unquoted(text), options.dateFormat));
  if (data::IsTextType(field.type))
    return Quoted(options.upperCase ? Unquoted(text).toUpper() : Unquoted(text));
  if (field.type == data::ftBoolean) return Boolean(field, text);
  return Number(field, text);
}

// "<x", ">=x" ...: the operator and the operand as a literal of the field's type.
QString Comparison(const QbeField& field, const QString& typed, const QbeOptions& options) {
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
  const auto m = kBetween.match(typed);
  if (!m.hasMatch()) return typed;
  try {
    return QStringLiteral("BETWEEN %1 AND %2")
        .arg(Literal(field, m.captured(1), options), Literal(field, m.captured(2), options));
  } catch (const rtl::EConvertError&) {
    return typed;
  }
}

}  // namespace

QString QbeDateMask(const QString& dateFormat) {
  const QString format = dateFormat.trimmed();
  return format.isEmpty() ? kDefaultMask : format.toLower();
}

bool IsDateMask(const QString& value) {
  return value == kDefaultMask || value.contains(QLatin1String("yyyy")) ||
         value.contains(QLatin1String("/yy")) || value.contains(QLatin1String("yy/"));
}

QString QbeValue(const QbeField& field, const QString& typed, const QbeOptions& options) {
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
    return text;
  }
  if (Contains(text, QLatin1StringView("BETWEEN"))) return text;
  if (data::IsTextType(field.type)) return options.upperCase ? text.toUpper() : text;
  if (field.type == data::ftBoolean) return Boolean(field, text);
  return Number(field, text);
}

QString KqbCondition(const QString& column, data::TFieldType type, const QString& value) {
  if (value.isEmpty() || IsDateMask(value)) return {};
  if (value.startsWith(u'<') || value.startsWith(u'>')) return column + value;
  const bool between = Contains(value, QLatin1StringView("BETWEEN"));
  if (IsDateField(type)) return between ? column + u' ' + value : column + u'=' + Quoted(value);
  if (Contains(value, QLatin1StringView("EXPR"))) return value.mid(4);
  if (between) return column + u' ' + value;
  if (data::IsTextType(type)) {
    if (value.contains(u'%')) return column + QStringLiteral(" like ") + Quoted(value);
    return column.mid(column.lastIndexOf(u'.') + 1).toUpper() + u'=' + Quoted(value);
  }
  return column + u'=' + value;
}

QbeCriterion QbeCriterionFor(const QbeField& field, const QString& column, const QString& typed,
                             const QbeOptions& options) {
  QbeCriterion criterion{column, QbeValue(field, typed, options), {}};
  criterion.condition = KqbCondition(column, field.type, criterion.value);
  return criterion;
}

QString QbeOrderBy(const QList<QbeSortKey>& keys) {
  QStringList parts;
  for (const QbeSortKey& key : keys)
    parts << key.field + (key.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
  return parts.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + parts.join(u',');
}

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

using rtl::SqlToken;

// The statement's code tokens. The kit does not know the server's engine: it reads the text
// engine-neutrally, where whatever the engines read differently is one Ambiguous token that
// hides nothing it holds.
QList<SqlToken> CodeOf(QStringView sql) { return rtl::SqlCodeTokens(sql, rtl::SqlEngine::Neutral); }

// The earliest of `keywords` in `code` at or after `from` (rtl::FindSqlWords); -1 when none
// is there.
qsizetype FindFirst(const QList<SqlToken>& code, const QStringList& keywords, qsizetype from = 0) {
  qsizetype first = -1;
  for (const QString& keyword : keywords) {
    const qsizetype at = rtl::FindSqlWords(code, keyword, from);
    if (at >= 0 && (first < 0 || at < first)) first = at;
  }
  return first;
}

// The position in `sql` of the earliest of `keywords`; -1 when none is there.
int FindFirstIn(const QString& sql, const QStringList& keywords) {
  const QList<SqlToken> code = CodeOf(sql);
  const qsizetype at = FindFirst(code, keywords);
  return at < 0 ? -1 : int(code[at].start);
}

QString TrimmedRight(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  return text.left(end);
}

// `text` with a line end after it when it ends in a "--" comment, which would otherwise
// swallow whatever is put after it (the company scope, the search's conditions).
QString LineEnded(const QString& text) {
  const QList<SqlToken> tokens = rtl::SqlTokens(text, rtl::SqlEngine::Neutral);
  const bool comment = !tokens.isEmpty() && tokens.last().kind != rtl::SqlTokenKind::Blank &&
                       tokens.last().text(text).startsWith(u"--");
  return comment ? text + u'\n' : text;
}

}  // namespace

int FindSqlKeyword(const QString& sql, const QString& keyword) {
  return FindFirstIn(sql, {keyword});
}

bool HasWhereClause(const QString& sql) {
  return FindSqlKeyword(sql, QStringLiteral("WHERE")) >= 0;
}

QString MainTableAlias(const QString& statement, const QString& mainTable) {
  const QString table = mainTable.trimmed().toUpper();
  const QList<SqlToken> code = CodeOf(statement);
  const qsizetype from = rtl::FindSqlWords(code, u"FROM");
  if (table.isEmpty() || from < 0) return {};
  qsizetype end = FindFirst(code,
                            {QStringLiteral("WHERE"), QStringLiteral("GROUP BY"),
                             QStringLiteral("ORDER BY"), QStringLiteral("HAVING")},
                            from + 1);
  if (end < 0) end = code.size();
  static const QStringList kNotAlias = {
      QStringLiteral("JOIN"),  QStringLiteral("INNER"), QStringLiteral("LEFT"),
      QStringLiteral("RIGHT"), QStringLiteral("FULL"),  QStringLiteral("CROSS"),
      QStringLiteral("OUTER"), QStringLiteral("ON"),    QStringLiteral("NATURAL")};
  auto topWord = [&](qsizetype i) {
    return i < end && code[i].depth == 0 && code[i].kind == rtl::SqlTokenKind::Word;
  };
  for (qsizetype i = from + 1; i < end; ++i) {
    if (!topWord(i)) continue;
    // A name, qualified or not (SCHEMA.NM_DESDO).
    QString name = code[i].value.toUpper();
    qsizetype last = i;
    while (last + 2 < end && code[last + 1].kind == rtl::SqlTokenKind::Dot && topWord(last + 2)) {
      name += u'.' + code[last + 2].value.toUpper();
      last += 2;
    }
    if (name != table && !name.endsWith(u'.' + table)) {
      i = last;
      continue;
    }
    qsizetype next = last + 1;
    if (topWord(next) && code[next].IsWord(u"AS")) ++next;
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
  return prefix + QStringLiteral("COD_EMPR = ") + QString::number(code);
}

bool ScopesCompany(const QString& company) {
  const QString text = company.trimmed();
  int code = 0;
  if (text.isEmpty()) return false;
  return !rtl::TryStrToInt(text, code) || code != 0;
}

QString KqueryStatement(const QString& statement, const QString& company, const QString& alias,
                        bool hasWhere, const QString& extra) {
  QString head = statement, tail;
  if (const int cut =
          FindFirstIn(statement, {QStringLiteral("GROUP BY"), QStringLiteral("ORDER BY")});
      cut >= 0) {
    head = TrimmedRight(statement.left(cut));
    tail = statement.mid(cut).trimmed();
  }
  head = LineEnded(head);
  QString scope;
  if (ScopesCompany(company))
    scope = (hasWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) +
            CompanyCondition(company, alias);
  QString conditions = extra, order;
  if (const int at = FindSqlKeyword(extra, QStringLiteral("ORDER BY")); at >= 0) {
    conditions = extra.left(at);
    order = extra.mid(at);
  }
  if (tail.isEmpty()) return head + scope + conditions + order;
  if (!order.isEmpty())
    if (const int own = FindSqlKeyword(tail, QStringLiteral("ORDER BY")); own >= 0)
      tail = TrimmedRight(tail.left(own));
  QString text = LineEnded(TrimmedRight(head + scope + conditions));
  if (!tail.isEmpty()) text += u' ' + tail;
  if (!order.isEmpty()) text += u' ' + order.trimmed();
  return text;
}

}  // namespace kit
