/*
 * Runs the server's SQL on one SQLite file: connections are opened through QtSql, but the
 * statements handed out by Prepare go straight to sqlite3 on that connection's handle. Open must
 * come first, because it registers the functions that client SQL and the company views' triggers
 * call. A value travels in through Bind, which has the dialect reduce it to an integer, double,
 * text, blob or NULL, and comes out through Next, which turns each cell into the field type the
 * caller asks for. SQLite lets a cell hold another storage class than its column declares, so
 * reading looks at both.
 */
#include "server/SqliteDialect.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSysInfo>
#include <cmath>
#include <limits>

#include "platform/rtl/DateConversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/IsoDateTime.h"
#include "platform/rtl/Variants.h"
#include "server/BindValues.h"
#include "server/StatementLimits.h"
#include "server/SqliteAuthorizer.h"
#include "server/SqliteCompanyScope.h"

namespace server {

namespace {

using protocol::FieldType;

// QtSql hands out the native handle inside a QVariant. The type name is compared before the cast,
// so a closed connection or another driver gives nullptr instead of a pointer read as the wrong
// type.
sqlite3* ConnectionHandle(const QSqlDatabase& db) {
  const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.data());
}

// CHR(n): the character of code n, as the other engines offer it.
void Chr(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const sqlite3_int64 code = sqlite3_value_int64(argv[0]);
  // 0x10FFFF is the last Unicode code point. A code outside the range gives NULL, as a NULL
  // argument does, and the statement goes on.
  if (code < 0 || code > 0x10FFFF) {
    sqlite3_result_null(context);
    return;
  }
  const char32_t character = char32_t(code);
  const QByteArray utf8 = QString::fromUcs4(&character, 1).toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 dies when the
  // function returns. The length is passed explicitly: CHR(241) is the two bytes C3 B1, and CHR(0)
  // is one zero byte rather than an empty text.
  sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A value that DateTimeOf does not accept becomes an invalid QVariant, which Bind sends as NULL.
QVariant DateValue(const QVariant& value) {
  rtl::TDateTime date;
  return DateTimeOf(value, date) ? QVariant(rtl::EncodeIsoDateTime(date)) : QVariant();
}

// Reads a date stored as ISO text (or, by hand, as the server's short date, or a day count).
QVariant ReadDate(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_TEXT: {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      const int bytes = sqlite3_column_bytes(stmt, i);
      rtl::TDateTime date;
      // The ISO form is tried first because it is the one BindValue writes; only text that fails
      // it pays for the conversion to QString and the parse with the format settings. Text in
      // neither form reads as null, not as an error.
      if (rtl::DecodeIsoDateTime(QLatin1StringView(text, bytes), date))
        return QVariant::fromValue(date);
      if (rtl::TryStrToDateTime(QString::fromUtf8(text, bytes), date, rtl::TFormatSettings())) {
        return QVariant::fromValue(date);
      }
      return rtl::Null();
    }
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      // A number is taken as the TDateTime day count itself, so the fraction is the time of day:
      // 2.5 is noon of day 2.
      return QVariant::fromValue(rtl::TDateTime(sqlite3_column_double(stmt, i)));
    default:
      return rtl::Null();
  }
}

QString Text(sqlite3_stmt* stmt, int i) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                           sqlite3_column_bytes(stmt, i));
}

// The kind asked for decides first. When the stored class does not fit it, as with the text 'abc'
// in an Integer column, the case breaks out to the second switch and the cell is returned as it is
// stored, so no content is lost to a failed conversion.
QVariant ReadCell(sqlite3_stmt* stmt, int i, FieldType kind, const QVariant& null) {
  const int storage = sqlite3_column_type(stmt, i);
  if (storage == SQLITE_NULL) return null;
  switch (kind) {
    case FieldType::DateTime:
      return ReadDate(stmt, i);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
      if (storage == SQLITE_INTEGER) return qint64(sqlite3_column_int64(stmt, i));
      if (storage == SQLITE_FLOAT) {
        const double d = sqlite3_column_double(stmt, i);
        // A whole real is given back as an integer, so 3.0 reads as 3 while 2.5 stays a double.
        // The 9e18 bound keeps the cast below 2^63 (about 9.22e18), past which converting a double
        // to qint64 is undefined.
        if (d == std::trunc(d) && std::fabs(d) < 9e18) return qint64(d);
        return d;
      }
      break;
    case FieldType::Float:
      if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
        return sqlite3_column_double(stmt, i);
      break;
    case FieldType::Boolean:
      // Anything but zero is true, and reading as double keeps a stored 0.5 from being truncated
      // to false.
      if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
        return sqlite3_column_double(stmt, i) != 0;
      break;
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
      return Text(stmt, i);
    case FieldType::Blob:
    case FieldType::Graphic:
      return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                        sqlite3_column_bytes(stmt, i));
    case FieldType::Unknown:
      break;
  }
  // Reached for Unknown kinds, such as computed columns, and for cells whose storage does not
  // match their kind.
  switch (storage) {
    case SQLITE_INTEGER:
      return qint64(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, i);
    case SQLITE_BLOB:
      return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                        sqlite3_column_bytes(stmt, i));
    default:
      return Text(stmt, i);
  }
}

// A statement of SQLite's own interface, on the handle of a QtSql connection.
class SqliteStatement : public SqlStatement {
 public:
  SqliteStatement(QSqlDatabase& db, const SqliteDialect& dialect, const QString& text)
      : dialect_(dialect), handle_(ConnectionHandle(db)) {
    if (!handle_) throw rtl::EDatabaseError(QStringLiteral("Conexión SQLite sin manejador."));
    const QByteArray utf8 = text.toUtf8();
    // Called for its effect alone: a refusal left by an earlier statement must not be reported by
    // Fail as the reason for this one.
    TakeSqliteGuardRefusal();
    if (sqlite3_prepare_v2(handle_, utf8.constData(), int(utf8.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
      Fail();
    }
    // SQLite reports success with no statement when the text is blank or holds only comments. When
    // preparation fails, stmt_ is null as well, so throwing from the constructor, where the
    // destructor does not run, leaks nothing.
    if (!stmt_) throw rtl::EDatabaseError(QStringLiteral("La sentencia está vacía."));
  }
  ~SqliteStatement() override {
    // The statement is finalized first, since it is the one that fires the triggers; then the
    // statements their writes kept are released, without which the connection could not close.
    sqlite3_finalize(stmt_);
    ReleaseScopeStatements(handle_);
  }

  // SQLite returns the highest parameter number, not the number of marks: a text with only ?1 and
  // ?3 gives 3, and a named parameter used twice counts once.
  int ParameterCount() const override { return sqlite3_bind_parameter_count(stmt_); }

  void Bind(int index, const QVariant& value, FieldType type) override {
    // SQLite refuses to bind on a statement that has been stepped and not reset, so a finished run
    // is rewound before the first new value.
    Rewind();
    const QVariant v = dialect_.BindValue(value, type);
    // Callers count parameters from 0 and SQLite from 1; the error below reports the SQLite
    // number, so index 2 is shown as 3.
    const int at = index + 1;
    int rc;
    switch (v.typeId()) {
      case QMetaType::LongLong:
      case QMetaType::Int:
      case QMetaType::Short:
      case QMetaType::UInt:
        rc = sqlite3_bind_int64(stmt_, at, v.toLongLong());
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        rc = sqlite3_bind_double(stmt_, at, v.toDouble());
        break;
      case QMetaType::QString: {
        const QByteArray text = v.toString().toUtf8();
        rc = sqlite3_bind_text(stmt_, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
      }
      case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        rc = sqlite3_bind_blob(stmt_, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
      }
      default:
        // Only an invalid or null value may become NULL. A value of a type with no case above is
        // refused, so that it is not stored silently as NULL.
        if (v.isValid() && !v.isNull()) {
          throw rtl::EConvertError(QStringLiteral("Valor de parámetro no admitido: %1")
                                       .arg(QString::fromLatin1(v.typeName())));
        }
        rc = sqlite3_bind_null(stmt_, at);
    }
    if (rc == SQLITE_RANGE) {
      throw rtl::EDatabaseError(
          QStringLiteral("La sentencia no tiene el parámetro número %1.").arg(at));
    }
    if (rc != SQLITE_OK) Fail();
  }

  void Execute() override {
    Rewind();
    // Set before the step, so a run that fails is also reset by the next Bind or Execute.
    executed_ = true;
    // Counted over the whole connection, so the rows a company view's triggers changed count
    // as the statement's own.
    const sqlite3_int64 before = sqlite3_total_changes64(handle_);
    // This first step carries out a whole INSERT, UPDATE or DELETE, so the change count is final
    // right after it. For a query it only fetches the first row, which waits for Next.
    pending_ = Step();
    affected_ = int(sqlite3_total_changes64(handle_) - before);
  }

  int Affected() const override { return affected_; }
  // The engine's own verdict on the compiled statement, not a reading of its text.
  bool ReadOnly() const override { return sqlite3_stmt_readonly(stmt_) != 0; }

  QList<protocol::Column> Columns() const override {
    const int count = sqlite3_column_count(stmt_);
    QList<protocol::Column> columns;
    columns.reserve(count);
    for (int i = 0; i < count; ++i) {
      // Names are raised to upper case before they are compared, so ID and id count as duplicates.
      // Each candidate is checked against the names already given: for ID, ID_1, ID the third
      // column tries ID, then ID_1, and settles on ID_2.
      const QString name = QString::fromUtf8(sqlite3_column_name(stmt_, i)).toUpper();
      QString unique = name;
      for (int n = 1; std::any_of(columns.cbegin(), columns.cend(),
                                  [&](const protocol::Column& c) { return c.name == unique; });
           ++n) {
        unique = QStringLiteral("%1_%2").arg(name).arg(n);
      }
      protocol::Column column;
      column.name = unique;
      // SQLite has a declared type only for a result that comes straight from a table column. An
      // expression such as COUNT(*) gives null here and so Unknown, and its cells are read by
      // their storage class.
      const char* declared = sqlite3_column_decltype(stmt_, i);
      int size = 0;
      column.type = declared ? SqliteDialect::DeclaredType(QString::fromUtf8(declared), &size)
                             : FieldType::Unknown;
      column.size = size;
      columns.append(column);
    }
    return columns;
  }

  // Works one row ahead: it copies out the row that the last step reached, then steps again. The
  // cells must be copied before that step, because it invalidates SQLite's column pointers. An
  // error while computing row 2 is therefore thrown by the call that was reading row 1.
  bool Next(QVariantList& row, const QList<FieldType>& kinds) override {
    if (!pending_) return false;
    const QVariant null = rtl::Null();
    row.clear();
    row.reserve(kinds.size());
    for (int i = 0; i < kinds.size(); ++i) row.append(ReadCell(stmt_, i, kinds[i], null));
    pending_ = Step();
    return true;
  }

 private:
  // Makes a statement that ran ready to take values and run again (its values stay bound).
  void Rewind() {
    // Rewinding also clears pending_, so after a new Bind no row of the old run can be read; Next
    // returns false until Execute is called again.
    if (!executed_) return;
    sqlite3_reset(stmt_);
    executed_ = false;
    pending_ = false;
  }
  // Steps once: true with a row, false when done.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail();
  }
  [[noreturn]] void Fail() const {
    // An interrupted statement carries a generic engine message, so the server's own reason is
    // preferred. When there is none, control falls through to the engine's text.
    if (sqlite3_errcode(handle_) == SQLITE_INTERRUPT) {
      const QString why = CancelledStatementMessage();
      if (!why.isEmpty()) throw rtl::EDatabaseError(why);
    }
    if (sqlite3_errcode(handle_) == SQLITE_TOOBIG) {
      const QString why = AnswerTooLargeMessage();
      if (!why.isEmpty()) throw rtl::EDatabaseError(why);
    }
    const QString refused = TakeSqliteGuardRefusal();
    // The guard's refusal replaces the engine's text only when the error is an authorization one;
    // for other errors it is left out.
    const QString why = sqlite3_errcode(handle_) == SQLITE_AUTH && !refused.isEmpty()
                            ? refused
                            : QString::fromUtf8(sqlite3_errmsg(handle_));
    throw rtl::EDatabaseError(QStringLiteral("Error de la base de datos: %1").arg(why));
  }

  // The dialect is held by reference and must outlive the statement. The handle belongs to the
  // QtSql connection, which must stay open until the statement is destroyed; only stmt_ is owned
  // here.
  const SqliteDialect& dialect_;
  sqlite3* handle_;
  sqlite3_stmt* stmt_ = nullptr;
  bool executed_ = false;
  // True while the statement stands on a row that Next has not delivered yet.
  bool pending_ = false;
  int affected_ = 0;
};

}  // namespace

// Only keeps the path; the disk is not touched until Open.
SqliteDialect::SqliteDialect(QString path) : path_(std::move(path)) {}

QString SqliteDialect::EngineCode() const { return QStringLiteral("SQLITE"); }
QString SqliteDialect::DatabaseName() const { return QFileInfo(path_).fileName(); }
// SQLite runs inside this process, so the server is the machine itself.
QString SqliteDialect::ServerName() const { return QSysInfo::machineHostName(); }

QSqlDatabase SqliteDialect::Open(const QString& connectionName) const {
  const QFileInfo info(path_);
  // SQLite creates a missing database file but not the folders above it.
  if (!QDir().mkpath(info.absolutePath())) {
    throw rtl::EDatabaseError(
        QStringLiteral("No fue posible crear la carpeta de la base de datos: %1")
            .arg(info.absolutePath()));
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
  db.setDatabaseName(path_);
  // In milliseconds: a connection that finds the file locked retries for up to 10 seconds before
  // it fails.
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
  OpenOrRaise(db, connectionName, path_);
  sqlite3* handle = ConnectionHandle(db);
  if (!handle) throw rtl::EDatabaseError(QStringLiteral("Conexión SQLite sin manejador."));
  // SQLITE_DETERMINISTIC promises the same result for the same argument, which lets SQLite
  // evaluate a constant call once per statement. Chr must keep to that.
  sqlite3_create_function_v2(handle, "CHR", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Chr,
                             nullptr, nullptr, nullptr);
  RegisterScopeWriter(handle);
  // WAL lets readers go on while one connection writes. The mode is stored in the file, but
  // synchronous belongs to the connection and has to be set at each opening. With NORMAL under
  // WAL, a power cut may lose the latest commits but does not corrupt the file.
  ExecOrFail(db, QStringLiteral("PRAGMA journal_mode=WAL"));
  ExecOrFail(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
  return db;
}

// DeclaredType reads these names back into the same field types, except that Graphic and Unknown
// are written as BLOB and return as Blob. A name changed here must stay known there.
QString SqliteDialect::TypeName(const ColumnDef& column) {
  switch (column.type) {
    case FieldType::SmallInt:
      return QStringLiteral("SMALLINT");
    case FieldType::Integer:
      return QStringLiteral("INTEGER");
    case FieldType::LargeInt:
      return QStringLiteral("BIGINT");
    case FieldType::Float:
      return QStringLiteral("FLOAT");
    case FieldType::FixedChar:
      return QStringLiteral("CHAR(%1)").arg(column.size);
    case FieldType::String:
      return QStringLiteral("VARCHAR(%1)").arg(column.size);
    case FieldType::Memo:
      return QStringLiteral("TEXT");
    case FieldType::DateTime:
      return QStringLiteral("DATETIME");
    case FieldType::Boolean:
      return QStringLiteral("BOOLEAN");
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::Unknown:
      return QStringLiteral("BLOB");
  }
  return QStringLiteral("BLOB");
}

// Splits the declaration at the parenthesis and matches the bare name: "varchar(30)" becomes
// VARCHAR with length 30, so String of 30. Apart from the VARCHAR family the match is exact, so an
// unlisted name such as UNSIGNED BIG INT gives Unknown.
FieldType SqliteDialect::DeclaredType(const QString& declared, int* size) {
  QString type = declared.trimmed().toUpper();
  int length = 0;
  const qsizetype open = type.indexOf(u'(');
  if (open >= 0) {
    const qsizetype close = type.indexOf(u')', open);
    length = type.mid(open + 1, close - open - 1).section(u',', 0, 0).trimmed().toInt();
    type = type.left(open).trimmed();
  }
  // Zeroed up front, so only the character types, through sized, report a length: NUMERIC(10,2)
  // parses a length of 10 but returns Float with size 0.
  if (size) *size = 0;
  if (type.isEmpty()) return FieldType::Unknown;
  auto sized = [&](FieldType t) {
    if (size) *size = length;
    return t;
  };
  if (type == QLatin1String("CHAR") || type == QLatin1String("NCHAR") ||
      type == QLatin1String("CHARACTER")) {
    return sized(FieldType::FixedChar);
  }
  if (type.contains(QLatin1String("VARCHAR")) || type == QLatin1String("CHARACTER VARYING") ||
      type == QLatin1String("VARCHAR2")) {
    return sized(FieldType::String);
  }
  if (type == QLatin1String("TEXT") || type == QLatin1String("CLOB") ||
      type == QLatin1String("NTEXT") || type == QLatin1String("MEMO")) {
    return FieldType::Memo;
  }
  if (type == QLatin1String("SMALLINT") || type == QLatin1String("TINYINT")) {
    return FieldType::SmallInt;
  }
  if (type == QLatin1String("INTEGER") || type == QLatin1String("INT") ||
      type == QLatin1String("MEDIUMINT")) {
    return FieldType::Integer;
  }
  if (type == QLatin1String("BIGINT")) return FieldType::LargeInt;
  if (type == QLatin1String("FLOAT") || type == QLatin1String("DOUBLE") ||
      type == QLatin1String("DOUBLE PRECISION") || type == QLatin1String("REAL") ||
      type == QLatin1String("NUMERIC") || type == QLatin1String("DECIMAL") ||
      type == QLatin1String("MONEY")) {
    return FieldType::Float;
  }
  if (type == QLatin1String("DATETIME") || type == QLatin1String("DATE") ||
      type == QLatin1String("TIMESTAMP") || type == QLatin1String("TIME")) {
    return FieldType::DateTime;
  }
  if (type == QLatin1String("BOOLEAN") || type == QLatin1String("BOOL") ||
      type == QLatin1String("BIT")) {
    return FieldType::Boolean;
  }
  if (type == QLatin1String("BLOB") || type == QLatin1String("BYTEA") ||
      type == QLatin1String("VARBINARY") || type == QLatin1String("BINARY")) {
    return FieldType::Blob;
  }
  if (type == QLatin1String("IMAGE") || type == QLatin1String("GRAPHIC")) return FieldType::Graphic;
  return FieldType::Unknown;
}

QStringList SqliteDialect::CreateTable(const TableDef& table) const {
  QStringList parts;
  bool serialKey = false;
  for (const ColumnDef& column : table.columns) {
    QString part = Quote(column.name) + u' ';
    // Only a generated column that is the whole key qualifies. SQLite makes a column the rowid
    // alias only when its type is exactly INTEGER, so TypeName is bypassed here.
    if (column.generated && table.key == QStringList{column.name}) {
      // The rowid alias: numbered by the engine when left out or NULL.
      part += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
      serialKey = true;
    } else {
      part += TypeName(column);
      if (column.notNull) part += QStringLiteral(" NOT NULL");
    }
    parts.append(part);
  }
  // The serial column already declares the primary key, and SQLite refuses a table with two.
  if (!serialKey && !table.key.isEmpty()) {
    QStringList key;
    for (const QString& column : table.key) key.append(Quote(column));
    parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", "))));
  }
  QString comment = table.comment;
  comment.replace(QLatin1String("*/"), QLatin1String("* /"));
  // The three texts go in through a single arg call, so a "%3" inside the comment is not taken for
  // a placeholder.
  return {QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ( /* %2 */\n  %3\n)")
              .arg(Quote(table.name), comment, parts.join(QStringLiteral(",\n  ")))};
}

// NOT NULL is left out even when the column asks for it, because SQLite refuses to add such a
// column without a default to a table that has rows.
QStringList SqliteDialect::AddColumn(const QString& table, const ColumnDef& column) const {
  return {QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
              .arg(Quote(table), Quote(column.name), TypeName(column))};
}

// The result is limited to what Bind can pass on. An invalid QVariant stands for NULL, and
// booleans become the integers 0 and 1 because SQLite has no boolean storage.
QVariant SqliteDialect::BindValue(const QVariant& value, FieldType type) const {
  if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr) return QVariant();
  RefuseList(value);
  switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
      return IntegerValue(value, type);
    case FieldType::Float:
      return FloatValue(value);
    case FieldType::DateTime:
      return DateValue(value);
    case FieldType::Boolean: {
      const QVariant b = BooleanValue(value);
      return b.isValid() ? QVariant(qint64(b.toBool() ? 1 : 0)) : QVariant();
    }
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
      return TextValue(value);
    case FieldType::Blob:
    case FieldType::Graphic:
      if (value.typeId() == QMetaType::QByteArray) return value;
      if (value.typeId() == QMetaType::QString) return value.toString().toUtf8();
      NotA(value, "un valor binario válido");
    case FieldType::Unknown:
      break;
  }
  // Without a declared type the value's own type decides: dates still become ISO text, so they
  // match stored ones, and other values go on unchanged for Bind to accept or refuse.
  if (IsDate(value)) return rtl::EncodeIsoDateTime(value.value<rtl::TDateTime>());
  if (value.typeId() == QMetaType::Bool) return qint64(value.toBool() ? 1 : 0);
  return value;
}

std::unique_ptr<SqlStatement> SqliteDialect::Prepare(QSqlDatabase& db, const QString& text) const {
  return std::make_unique<SqliteStatement>(db, *this, text);
}

void SqliteDialect::Begin(QSqlDatabase& db) const {
  // IMMEDIATE takes the write lock at the start, so a wait for another writer happens here, within
  // the busy timeout. A plain BEGIN would take it at the first write and could fail there, after
  // the transaction had already read.
  ExecOrFail(db, QStringLiteral("BEGIN IMMEDIATE"));
}
void SqliteDialect::Commit(QSqlDatabase& db) const { ExecOrFail(db, QStringLiteral("COMMIT")); }

void SqliteDialect::Rollback(QSqlDatabase& db) const {
  QSqlQuery query(db);
  // The result is ignored on purpose: after some errors SQLite has already rolled back by itself,
  // and ROLLBACK then fails because no transaction is open.
  query.exec(QStringLiteral("ROLLBACK"));
}

void SqliteDialect::SetClientGuard(QSqlDatabase& db, const ClientAccess* access) const {
  SetSqliteGuard(ConnectionHandle(db), access);
}

// The second connection goes unused, since the views live in the temp schema of db itself.
void SqliteDialect::ScopeCompanies(QSqlDatabase& db, QSqlDatabase&,
                                   const QList<int>& companies) const {
  ScopeSqliteCompanies(db, ConnectionHandle(db), companies);
}

}  // namespace server
