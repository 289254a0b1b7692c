/*
 * Holds what the database dialects share: describing result columns, converting values, quoting
 * names and preparing statement text. CreateDialect picks the dialect from the start of the
 * database address. On the way in, Translate rewrites a statement for positional parameters; on
 * the way out, Columns and ReadValue turn Qt's types into the protocol's and the rtl ones.
 */
#include "server/SqlDialect.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTime>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "server/PostgresDialect.h"
#include "server/QtSqlStatement.h"
#include "server/SqliteDialect.h"

namespace server {

std::unique_ptr<SqlStatement> SqlDialect::Prepare(QSqlDatabase& db, const QString& text) const {
  return std::make_unique<QtSqlStatement>(db, *this, text);
}

QList<protocol::Column> SqlDialect::Columns(const QSqlQuery& query) const {
  using protocol::FieldType;
  const QSqlRecord record = query.record();
  QList<protocol::Column> columns;
  for (int i = 0; i < record.count(); ++i) {
    const QSqlField field = record.field(i);
    protocol::Column column;
    // Engines differ in the case they report names in, so callers get upper case from all of them.
    column.name = field.name().toUpper();
    switch (field.metaType().id()) {
      case QMetaType::Short:
        column.type = FieldType::SmallInt;
        break;
      case QMetaType::Int:
      case QMetaType::UInt:
        column.type = FieldType::Integer;
        break;
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
        column.type = FieldType::LargeInt;
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        column.type = FieldType::Float;
        break;
      case QMetaType::QString:
        column.type = FieldType::String;
        // Qt reports a negative length when it doesn't know it; that becomes 0.
        column.size = std::max(0, field.length());
        break;
      case QMetaType::QDate:
      case QMetaType::QTime:
      case QMetaType::QDateTime:
        column.type = FieldType::DateTime;
        break;
      case QMetaType::Bool:
        column.type = FieldType::Boolean;
        break;
      case QMetaType::QByteArray:
        column.type = FieldType::Blob;
        break;
      default:
        column.type = FieldType::Unknown;
    }
    columns.append(column);
  }
  return columns;
}

QVariant SqlDialect::ReadValue(const QVariant& raw, protocol::FieldType) const {
  // Tested before the type, because a typed null would otherwise be converted into an ordinary
  // value.
  if (!raw.isValid() || raw.isNull()) return rtl::Null();
  switch (raw.typeId()) {
    case QMetaType::QDateTime:
      return QVariant::fromValue(rtl::FromQDateTime(raw.toDateTime()));
    case QMetaType::QDate:
      return QVariant::fromValue(rtl::FromQDate(raw.toDate()));
    case QMetaType::QTime:
      return QVariant::fromValue(
          rtl::TDateTime(raw.toTime().msecsSinceStartOfDay() / rtl::MSecsPerDay));
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
      // The smaller integers are widened to 64 bits, so readers meet one integer type.
      return raw.toLongLong();
    case QMetaType::Float:
      return raw.toDouble();
    default:
      return raw;
  }
}

bool SqlDialect::IsReadOnly(const QSqlQuery& query) const {
  // Goes by the first keyword alone, so a query that opens with WITH does not count as read-only.
  return FirstKeyword(query.lastQuery(), Lexing()) == QLatin1String("SELECT");
}

QString SqlDialect::CreateIndex(const IndexDef& index) const {
  QStringList columns;
  for (const QString& column : index.columns) columns.append(Quote(column));
  // NM_DESDO_FEC gives CREATE INDEX IF NOT EXISTS "NM_DESDO_FEC" ON "NM_DESDO" ("COD_EMPR",
  // "FEC_PROC"). UNIQUE brings its own trailing blank, as %1 touches INDEX.
  return QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
      .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), Quote(index.name),
           Quote(index.table), columns.join(QStringLiteral(", ")));
}

QString SqlDialect::Quote(const QString& name) const {
  QString inner = name;
  // A quote inside the name is doubled so that it can't end the identifier: a"b becomes "a""b".
  inner.replace(u'"', QStringLiteral("\"\""));
  return u'"' + inner + u'"';
}

PositionalStatement SqlDialect::Translate(const QString& statement) const {
  // Works from the inside out: the final semicolon goes first, then the DELETE form is adjusted,
  // and last the parameters become ? marks.
  return ToPositional(WithDeleteFrom(WithoutFinalSemicolon(statement, Lexing()), Lexing()),
                      QStringLiteral("?"), Lexing());
}

std::unique_ptr<SqlDialect> CreateDialect(const QString& database) {
  if (database.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
    // Skips the 7 characters of "sqlite:", so sqlite:/tmp/a.db opens /tmp/a.db.
    const QString path = database.mid(7);
    if (path.trimmed().isEmpty()) {
      throw rtl::EDatabaseError(QStringLiteral("Falta la ruta del archivo de la base de datos."));
    }
    return std::make_unique<SqliteDialect>(path);
  }
  if (database.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
      database.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
    return std::make_unique<PostgresDialect>(database);
  }
  // Only the text before the first colon is shown, which keeps a user and password later in the
  // address out of the message.
  throw rtl::EDatabaseError(
      QStringLiteral("Motor de base de datos no soportado: %1").arg(database.section(u':', 0, 0)));
}

QString EngineError(const QSqlError& error) {
  // Prefers the engine's own words, then the driver's, then Qt's combined text; the result is
  // empty if all three are.
  QString text = error.databaseText().trimmed();
  if (text.isEmpty()) text = error.driverText().trimmed();
  if (text.isEmpty()) text = error.text().trimmed();
  return text;
}

void OpenOrRaise(QSqlDatabase& db, const QString& connectionName, const QString& database) {
  if (db.open()) return;
  // Read before db is replaced, since the error goes with the connection.
  const QString why = EngineError(db.lastError());
  // Lets go of this handle first, because Qt expects no copy of a connection to be in use when it
  // is removed. After a failure the caller's db is therefore no longer valid.
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(connectionName);
  throw rtl::EDatabaseError(
      QStringLiteral("No fue posible abrir la base de datos %1: %2").arg(database, why));
}

}  // namespace server
