/*
 * Runs a SELECT into the dataset's row sink and turns a delta of changed rows back into SQL
 * statements. Opening prepares, binds and runs the text, describes the columns from SQLite's
 * declared types or the driver's metadata, then pushes rows between the sink's Begin and End.
 * Applying picks the target table from the statement's tokens, checks table and column names
 * because they are spliced into the text, and binds the values by position. A batch joins a
 * transaction already open on the connection, or runs in its own.
 */
#include "platform/data/SQuery.h"

#include <sqlite3.h>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include "platform/data/DataErrors.h"
#include "platform/data/RowSink.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

namespace data {
namespace {

// The type of an SQLite column from its declared type.
protocol::Column FromDeclaredType(const QString& name, const QString& declared) {
  using W = protocol::FieldType;
  const QString t = declared.trimmed().toUpper();
  int size = 0;
  static const QRegularExpression kSize(QStringLiteral("\\(\\s*(\\d+)"));
  // Takes the first number in brackets: VARCHAR(40) gives 40.
  if (const auto m = kSize.match(t); m.hasMatch()) size = m.captured(1).toInt();
  W type = W::Unknown;
  // The first match wins, so narrow tests stand before wide ones: BIGINT and SMALLINT also contain
  // INT and would otherwise end as Integer.
  if (t.startsWith(u"CHAR") || t.startsWith(u"NCHAR") || t.startsWith(u"CHARACTER("))
    type = W::FixedChar;
  else if (t.contains(u"CHAR"))
    type = W::String;
  else if (t.contains(u"TEXT") || t.contains(u"CLOB"))
    type = W::Memo;
  else if (t.startsWith(u"SMALLINT") || t.startsWith(u"TINYINT"))
    type = W::SmallInt;
  else if (t.startsWith(u"BIGINT"))
    type = W::LargeInt;
  else if (t.contains(u"INT"))
    type = W::Integer;
  else if (t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"DOUB") ||
           t.contains(u"NUMERIC") || t.contains(u"DECIMAL"))
    type = W::Float;
  else if (t.contains(u"DATE") || t.contains(u"TIME"))
    type = W::DateTime;
  else if (t.contains(u"BOOL"))
    type = W::Boolean;
  else if (t.contains(u"BLOB"))
    type = W::Blob;
  // Only character types keep a length: NUMERIC(10,2) reads 10 above and leaves here with 0.
  if (type != W::String && type != W::FixedChar) size = 0;
  return protocol::Column{name, type, size};
}

// The wire type of a column or value of Qt type `id` (a QSqlField's, or for an untyped
// expression column its first value's).
protocol::FieldType FromMetaType(int id) {
  using W = protocol::FieldType;
  switch (id) {
    case QMetaType::Short:
      return W::SmallInt;
    case QMetaType::Int:
    case QMetaType::UInt:
      return W::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return W::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
      return W::Float;
    case QMetaType::Bool:
      return W::Boolean;
    case QMetaType::QByteArray:
      return W::Blob;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
      return W::DateTime;
    default:
      return W::String;
  }
}

// Chooses the sink call by the value's own type, not the column's, since SQLite may store
// different types in one column. Nulls go first because a null QVariant can still carry a type and
// would convert to 0 or an empty text.
void Feed(RowSink& sink, int col, const QVariant& v) {
  if (v.isNull() || !v.isValid()) return sink.Null(col);
  switch (v.typeId()) {
    case QMetaType::Bool:
      return sink.Bool(col, v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return sink.Int(col, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return sink.Double(col, v.toDouble());
    case QMetaType::QByteArray:
      return sink.Bytes(col, v.toByteArray());
    case QMetaType::QDate:
      return sink.DateTime(col, rtl::FromQDate(v.toDate()).Days());
    case QMetaType::QDateTime:
      return sink.DateTime(col, rtl::FromQDateTime(v.toDateTime()).Days());
    default: {
      const QByteArray utf8 = v.toString().toUtf8();
      return sink.Text(col, utf8.constData(), utf8.size());
    }
  }
}

// Accepts an unquoted name with at most one qualifier: VENTAS.CLIENTE passes, while A.B.C, a
// quoted name or one with a space fails. Names cannot be bound as parameters, so this check
// decides what may enter a statement's text.
bool IsIdentifier(const QString& name) {
  static const QRegularExpression kIdent(
      QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
  return kIdent.match(name).hasMatch();
}

}  // namespace

SQuery::SQuery(QObject* parent) : TDataSet(parent) {}

QStringList SQuery::SQL() const {
  // Splitting an empty text would give one empty line instead of none.
  if (sql_.isEmpty()) return {};
  QString text = sql_;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.split(u'\n');
}

void SQuery::SetSQL(const QStringList& lines) { SetSQLText(lines.join(u'\n')); }

// Both setters end here, so the parameter list is parsed again with each new text.
void SQuery::SetSQLText(const QString& text) {
  sql_ = text;
  params_.ParseSQL(text);
}

// The connection is held by a QPointer, which turns null when the database object is destroyed, so
// a query that outlives it raises here instead of using a dead pointer.
SDatabase& SQuery::Db() const {
  if (!connection_) DatabaseError(Msg(msg::kNoConnection), this);
  return *connection_;
}

int SQuery::ExecSQL() {
  if (sql_.trimmed().isEmpty()) DatabaseError(Msg(msg::kNoStatement), this);
  // When the call raises, the count of the last successful run stays; it is -1 before the first.
  rowsAffected_ = Db().ExecSQL(sql_, params_);
  return rowsAffected_;
}

void SQuery::InternalOpen() {
  SDatabase& db = Db();
  if (sql_.trimmed().isEmpty()) DatabaseError(Msg(msg::kNoStatement), this);
  QSqlQuery q(db.Database());
  // Must be set before the query runs. It lets the driver skip caching rows, which are read once,
  // in order.
  q.setForwardOnly(true);
  if (!q.prepare(sql_)) DatabaseError(q.lastError().text(), this);
  for (int i = 0; i < params_.Count(); ++i)
    q.bindValue(u':' + params_[i].Name(), db.ToSqlValue(params_[i].WireValue()));
  if (!q.exec()) DatabaseError(q.lastError().text(), this);
  // The first row is fetched before the columns are described, because an untyped SQLite
  // expression shows its type only through a value. The loop below therefore starts on this row
  // and calls next() afterwards.
  const bool any = q.next();
  const QSqlRecord record = q.record();
  sqlite3_stmt* stmt = nullptr;
  if (db.IsSqlite()) {
    // The type name is checked before the cast. If it differs, stmt stays null and the columns
    // come from the driver's metadata. The handle still belongs to the query and must not be
    // finalized here.
    const QVariant handle = q.result()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0)
      stmt = *static_cast<sqlite3_stmt* const*>(handle.constData());
  }
  QList<protocol::Column> columns;
  for (int i = 0; i < record.count(); ++i) {
    const QString name = record.fieldName(i).toUpper();
    protocol::Column c{name, FromMetaType(record.field(i).metaType().id()), 0};
    if (stmt) {
      // SQLite gives no declared type for an expression such as COUNT(*). Its type then comes from
      // the first row's value, or is String when there are no rows.
      const char* declared = sqlite3_column_decltype(stmt, i);
      c = declared ? FromDeclaredType(name, QString::fromUtf8(declared))
                   : protocol::Column{name,
                                      any ? FromMetaType(q.value(i).typeId()) : protocol::FieldType::String, 0};
      if (c.type == protocol::FieldType::Unknown) c.type = protocol::FieldType::String;
    } else if (c.type == protocol::FieldType::String && record.field(i).length() > 0) {
      c.size = record.field(i).length();
    }
    columns.append(c);
  }
  RowSink& sink = Loader();
  sink.Begin(columns, -1);
  // An empty result skips the rows but still passes Begin and End, so the dataset gets its
  // columns.
  if (any) {
    do {
      sink.BeginRow();
      for (int i = 0; i < columns.size(); ++i) Feed(sink, i, q.value(i));
      sink.EndRow();
    } while (q.next());
  }
  sink.End();
}

QString SQuery::TargetTable() const {
  if (!updateTable_.isEmpty()) return updateTable_;
  // The one table after FROM, with or without an alias, before the WHERE, ORDER BY, GROUP BY
  // or the end; none for a join, a list of tables or a sub-query.
  using rtl::SqlTokenKind;
  const QList<rtl::SqlToken> code = rtl::SqlCodeTokens(sql_, Db().Engine());
  const qsizetype from = rtl::FindSqlWords(code, u"FROM");
  if (from < 0 || rtl::FindSqlWords(code, u"JOIN") >= 0) return {};
  auto word = [&](qsizetype i) { return i < code.size() && code[i].kind == SqlTokenKind::Word; };
  qsizetype i = from + 1;
  if (!word(i)) return {};
  while (i + 2 < code.size() && code[i + 1].kind == SqlTokenKind::Dot && word(i + 2)) i += 2;
  // The span is fixed before the alias is skipped, so the alias stays out. For "FROM
  // VENTAS.CLIENTE C WHERE", i has moved from VENTAS to CLIENTE, and the result is
  // "VENTAS.CLIENTE" as written.
  const qsizetype start = code[from + 1].start, end = code[i].end();
  auto clause = [&](qsizetype k) {
    return k >= code.size() || code[k].IsWord(u"WHERE") || code[k].IsWord(u"ORDER") ||
           code[k].IsWord(u"GROUP");
  };
  auto alias = [&](qsizetype k) {
    return word(k) || (k < code.size() && code[k].kind == SqlTokenKind::QuotedName);
  };
  ++i;
  if (!clause(i) && alias(i)) {
    // AS is itself a word and passes the alias test, so it is stepped over first and the real
    // alias after it.
    if (code[i].IsWord(u"AS")) ++i;
    if (alias(i)) ++i;
  }
  // Whatever else follows gives no table: "FROM A, B" stops at the comma. InternalApply then
  // refuses the update.
  return clause(i) ? sql_.mid(start, end - start) : QString();
}

// Returns 0 when all rows were written. A failing row gives 1, with its message and position in
// the out parameters; the checks before the try block raise to the caller instead.
int SQuery::InternalApply(const protocol::ApplyRequest& delta, QString* error, int* errorRow) {
  SDatabase& db = Db();
  const QString table = TargetTable();
  if (table.isEmpty() || !IsIdentifier(table)) DatabaseError(Msg(msg::kNoUpdateTable), this);
  for (const protocol::UpdateColumn& c : delta.columns)
    if (!IsIdentifier(c.name)) DatabaseError(Msg(msg::kFieldNotFound).arg(c.name), this);
  // A transaction begun elsewhere is neither committed nor rolled back here; its owner decides
  // what becomes of the rows already written.
  const bool own = !db.InTransaction();
  if (own) db.StartTransaction();
  QSqlDatabase sql = db.Database();
  int index = 0;
  try {
    for (const protocol::DeltaRow& row : delta.rows) {
      QStringList names, sets, where;
      QVariantList values;
      // Builds the WHERE list for UPDATE and DELETE and appends its values. Markers are bound by
      // position, so an UPDATE must add its SET values before calling this.
      auto condition = [&] {
        for (qsizetype i = 0; i < delta.columns.size(); ++i) {
          const protocol::UpdateColumn& c = delta.columns[i];
          if (!(c.inKey || c.inWhere) || c.type == protocol::FieldType::Blob ||
              c.type == protocol::FieldType::Graphic || c.type == protocol::FieldType::Memo)
            continue;
          // A comparison with NULL is never true in SQL, so a null original becomes IS NULL and
          // binds nothing: ID 7 with a null NOTE gives "ID = ? AND NOTE IS NULL" and one value.
          if (rtl::VarIsEmptyOrNull(row.original[i])) {
            where << c.name + QStringLiteral(" IS NULL");
          } else {
            where << c.name + QStringLiteral(" = ?");
            values << row.original[i];
          }
        }
        // Without a condition the statement would reach every row of the table.
        if (where.isEmpty()) DatabaseError(Msg(msg::kRecordChanged), this);
      };
      QString statement;
      switch (row.kind) {
        case protocol::ChangeKind::Insert:
          for (qsizetype i = 0; i < delta.columns.size(); ++i) {
            if (!delta.columns[i].inUpdate) continue;
            names << delta.columns[i].name;
            values << row.current[i];
          }
          statement =
              QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, names.join(QStringLiteral(", ")),
                       QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
          break;
        case protocol::ChangeKind::Modify:
          for (qsizetype i = 0; i < delta.columns.size(); ++i) {
            if (!delta.columns[i].inUpdate || !row.changed.value(i)) continue;
            sets << delta.columns[i].name + QStringLiteral(" = ?");
            values << row.current[i];
          }
          // Nothing writable changed, so no statement is sent. The index still advances to keep
          // error positions in step with delta.rows.
          if (sets.isEmpty()) {
            ++index;
            continue;
          }
          condition();
          statement =
              QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
          break;
        case protocol::ChangeKind::Delete:
          condition();
          statement = QStringLiteral("DELETE FROM %1 WHERE %2")
                          .arg(table, where.join(QStringLiteral(" AND ")));
          break;
      }
      QSqlQuery q(sql);
      if (!q.prepare(statement)) throw rtl::EDatabaseError(q.lastError().text());
      for (qsizetype i = 0; i < values.size(); ++i) q.bindValue(int(i), db.ToSqlValue(values[i]));
      if (!q.exec()) throw rtl::EDatabaseError(q.lastError().text());
      // No row matched: it was deleted, or one of the compared columns no longer holds its
      // original value.
      if (row.kind != protocol::ChangeKind::Insert && q.numRowsAffected() == 0)
        throw rtl::EDatabaseError(Msg(msg::kRecordChanged));
      ++index;
    }
  } catch (const rtl::Exception& e) {
    // The index moves on only after a row is done, so here it points at the row that failed.
    if (own) db.Rollback();
    if (error) *error = e.Message();
    if (errorRow) *errorRow = index;
    return 1;
  }
  if (own) db.Commit();
  return 0;
}

}  // namespace data
