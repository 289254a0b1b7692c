#include "server/SqliteSetWrite.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SqlLexer.h"
#include "server/ClientAccess.h"
#include "server/Schema.h"
#include "server/SqliteCompanyScope.h"
#include "server/SqliteDialect.h"

namespace server {

namespace {

using rtl::SqlToken;
using rtl::SqlTokenKind;

const QString kChanges = QStringLiteral("zentia_cambios");

QString Quoted(const QString& name) {
  QString inner = name;
  inner.replace(u'"', QStringLiteral("\"\""));
  return u'"' + inner + u'"';
}

bool IsName(const SqlToken& token) {
  return token.kind == SqlTokenKind::Word || token.kind == SqlTokenKind::QuotedName;
}

// The client's text from code token `from` to code token `to` (excluded), comments between
// them kept, none after the last.
QString Piece(const QString& sql, const QList<SqlToken>& code, qsizetype from, qsizetype to) {
  return sql.mid(code[from].start, code[to - 1].end() - code[from].start);
}

// Whether tokens [from, to) hold a word the set form cannot keep to the triggers' meaning.
bool Unsupported(const QList<SqlToken>& code, qsizetype from, qsizetype to, bool inValue) {
  for (qsizetype i = from; i < to; ++i) {
    const SqlToken& t = code[i];
    if (t.kind == SqlTokenKind::Semicolon || t.kind == SqlTokenKind::Other ||
        t.kind == SqlTokenKind::Ambiguous) {
      return true;
    }
    // A value that reads the table, or the changes so far, would see the rows before it
    // change as the triggers run.
    if (inValue && (t.IsWord(u"SELECT") || t.IsWord(u"CHANGES") || t.IsWord(u"TOTAL_CHANGES") ||
                    t.IsWord(u"LAST_INSERT_ROWID"))) {
      return true;
    }
    if (t.depth <= 0 && (t.IsWord(u"FROM") || t.IsWord(u"RETURNING") || t.IsWord(u"ORDER") ||
                         t.IsWord(u"LIMIT") || t.IsWord(u"WHERE"))) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<SqliteSetWrite> PlanSqliteSetWrite(Executor& executor, const QString& statement,
                                                 const QString& target) {
  if (!dynamic_cast<const SqliteDialect*>(&executor.Dialect())) return std::nullopt;
  QList<SqlToken> code = rtl::SqlCodeTokens(statement, rtl::SqlEngine::Sqlite);
  while (!code.isEmpty() && code.last().kind == SqlTokenKind::Semicolon) code.removeLast();
  if (code.size() < 3) return std::nullopt;
  const bool update = code[0].IsWord(u"UPDATE");
  if (!update && !code[0].IsWord(u"DELETE")) return std::nullopt;
  qsizetype at = 1;
  if (!update && code[at].IsWord(u"FROM")) ++at;
  if (at >= code.size() || !IsName(code[at])) return std::nullopt;
  const TableDef* table = Catalog::Current().FindTable(code[at].value);
  if (!table || !IsCompanyTable(*table) || table->key.isEmpty() ||
      table->name.compare(target, Qt::CaseInsensitive) != 0) {
    return std::nullopt;
  }
  const QString tableText = code[at].text(statement).toString();
  ++at;
  const qsizetype where = rtl::FindSqlWords(code, u"WHERE", at);
  const qsizetype end = code.size();
  const qsizetype headEnd = where < 0 ? end : where;
  if (where >= 0 && (where + 1 >= end || Unsupported(code, where + 1, end, false))) {
    return std::nullopt;
  }
  const QString condition =
      where < 0 ? QString() : QStringLiteral(" WHERE (%1)").arg(Piece(statement, code, where + 1, end));
  QStringList keys;
  for (const QString& column : table->key) keys << Quoted(column);
  SqliteSetWrite plan;
  plan.table = table->name;
  const QString base = QStringLiteral("main.") + Quoted(table->name);
  const QString changes = QStringLiteral("temp.") + kChanges;
  if (update) {
    if (at >= headEnd || !code[at].IsWord(u"SET")) return std::nullopt;
    QStringList values, assignments;
    QStringList seen;
    qsizetype from = at + 1;
    while (from < headEnd) {
      qsizetype to = from;
      while (to < headEnd && !(code[to].kind == SqlTokenKind::Comma && code[to].depth == 0)) ++to;
      // column = value
      if (to - from < 3 || !IsName(code[from]) || code[from + 1].kind != SqlTokenKind::Operator ||
          code[from + 1].text(statement) != u"=" || Unsupported(code, from + 2, to, true)) {
        return std::nullopt;
      }
      const ColumnDef* column = table->FindColumn(code[from].value);
      // A row moved to another company: the triggers refuse one outside the scope as they
      // reach it, so which of two faulty rows is reported depends on their order.
      if (!column || table->key.contains(column->name, Qt::CaseInsensitive) ||
          seen.contains(column->name, Qt::CaseInsensitive) ||
          column->name.compare(QLatin1String("COD_EMPR"), Qt::CaseInsensitive) == 0) {
        return std::nullopt;
      }
      seen << column->name;
      const QString name = Quoted(column->name);
      // The unary plus takes the expression's affinity away, so the temporary table keeps
      // the value as the expression gave it and the base column converts it as an UPDATE
      // would.
      values << QStringLiteral("+(%1) AS %2").arg(Piece(statement, code, from + 2, to), name);
      assignments << QStringLiteral("%1 = z.%1").arg(name);
      from = to + 1;
    }
    if (values.isEmpty() || code[headEnd - 1].kind == SqlTokenKind::Comma) return std::nullopt;
    QStringList match;
    for (const QString& key : keys) match << QStringLiteral("zentia_base.%1 = z.%1").arg(key);
    plan.collect = QStringLiteral("CREATE TEMP TABLE %1 AS SELECT %2, %3 FROM %4%5")
                       .arg(kChanges, keys.join(QStringLiteral(", ")),
                            values.join(QStringLiteral(", ")), tableText, condition);
    plan.write = QStringLiteral("UPDATE %1 AS zentia_base SET %2 FROM %3 AS z WHERE %4 AND %5")
                     .arg(base, assignments.join(QStringLiteral(", ")), changes,
                          match.join(QStringLiteral(" AND ")),
                          InSqliteScope(QStringLiteral("zentia_base.\"COD_EMPR\"")));
  } else {
    if (at != headEnd) return std::nullopt;
    plan.collect = QStringLiteral("CREATE TEMP TABLE %1 AS SELECT %2 FROM %3%4")
                       .arg(kChanges, keys.join(QStringLiteral(", ")), tableText, condition);
    plan.write = QStringLiteral("DELETE FROM %1 WHERE (%2) IN (SELECT %2 FROM %3) AND %4")
                     .arg(base, keys.join(QStringLiteral(", ")), changes,
                          InSqliteScope(QStringLiteral("\"COD_EMPR\"")));
  }
  // Triggers of the base table would run for the rows of the set form only.
  QSqlQuery triggers(executor.Database());
  triggers.prepare(QStringLiteral(
      "SELECT 1 FROM main.sqlite_master WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE"));
  triggers.addBindValue(table->name);
  if (!triggers.exec() || triggers.next()) return std::nullopt;
  return plan;
}

int RunSqliteSetWrite(Executor& executor, const SqliteSetWrite& plan, const QStringList& names,
                      const QVariantList& bound) {
  const QString drop = QStringLiteral("DROP TABLE IF EXISTS temp.") + kChanges;
  executor.Exec(drop);
  const auto dropped = qScopeGuard([&] { QSqlQuery(executor.Database()).exec(drop); });
  {
    ClientGuard guard(executor, ClientAccess{false, plan.table, kChanges});
    QStringList collectNames;
    std::unique_ptr<SqlStatement> collect = executor.Prepare(plan.collect, true, &collectNames);
    if (collectNames != names) {
      throw rtl::EDatabaseError(QStringLiteral("Los parámetros de la sentencia no se pudieron leer."));
    }
    executor.Bind(*collect, bound);
    collect->Execute();
  }
  return executor.Exec(plan.write);
}

}  // namespace server
