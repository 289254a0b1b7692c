#include "server/PostgresDialect.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/rtl/DateConversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variants.h"
#include "server/BindValues.h"
#include "server/PgCompanyScope.h"
#include "server/PgOneStatement.h"
#include "server/ProtectedTables.h"
#include "server/QtSqlStatement.h"
#include "server/SqlText.h"

namespace server {

namespace {

using protocol::FieldType;

// The engine's type codes QtSql reports for result columns.
enum PgType {
  kBool = 16,
  kBytea = 17,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kText = 25,
  kFloat4 = 700,
  kFloat8 = 701,
  kBpchar = 1042,
  kVarchar = 1043,
  kDate = 1082,
  kTime = 1083,
  kTimestamp = 1114,
  kTimestampTz = 1184,
  kNumeric = 1700,
};

// Connections whose client guard is on, by connection name.
QMutex guardMutex;
QSet<QString> guarded;

bool Guarded(const QSqlDatabase& db) {
  QMutexLocker lock(&guardMutex);
  return guarded.contains(db.connectionName());
}

QVariant Timestamp(rtl::TDateTime date) {
  QDateTime time = rtl::ToQDateTime(date);
  time.setTimeZone(QTimeZone::utc());
  return time;
}

QVariant DateValue(const QVariant& value) {
  rtl::TDateTime date;
  return DateTimeOf(value, date) ? Timestamp(date) : QVariant(QMetaType::fromType<QDateTime>());
}

// A value bound by its own kind.
QVariant Untyped(const QVariant& value) {
  if (IsDate(value)) return Timestamp(value.value<rtl::TDateTime>());
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
      return value.toLongLong();
    case QMetaType::Float:
      return value.toDouble();
    default:
      return value;
  }
}

// Words that name things a client statement may not reach: the stored password hashes,
// the migration record, other files or connections. A second line only: the service role's
// grants refuse them too, and no setting governs the company scope.
const QRegularExpression& ForbiddenWords() {
  static const QRegularExpression re(
      QStringLiteral(
          "\\b(CLA_USUA|SCHEMA_VERSION|PG_[A-Z_]*|LO_[A-Z_]*|DBLINK[A-Z_]*|COPY|"
          "INFORMATION_SCHEMA|PG_CATALOG)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// `statement` as one line of words for the word check: quoted texts and comments left out,
// quoted names as the names they stand for.
QString Bare(const QString& statement) {
  QStringList words;
  for (const rtl::SqlToken& token : rtl::SqlCodeTokens(statement, rtl::SqlEngine::Postgres)) {
    switch (token.kind) {
      case rtl::SqlTokenKind::Text:
        words << QStringLiteral("''");
        break;
      case rtl::SqlTokenKind::QuotedName:
      case rtl::SqlTokenKind::Word:
        words << token.value;
        break;
      default:
        words << token.text(statement).toString();
    }
  }
  return words.join(u' ');
}

// The engine's type for a marker whose type the statement leaves open: the declared type of
// its value, else the kind of the value as bound (text for a NULL of no type).
QString CastType(FieldType declared, const QVariant& bound) {
  switch (declared) {
    case FieldType::SmallInt:
      return QStringLiteral("smallint");
    case FieldType::Integer:
      return QStringLiteral("integer");
    case FieldType::LargeInt:
      return QStringLiteral("bigint");
    case FieldType::Float:
      return QStringLiteral("double precision");
    case FieldType::FixedChar:
      return QStringLiteral("bpchar");
    case FieldType::String:
      return QStringLiteral("varchar");
    case FieldType::Memo:
      return QStringLiteral("text");
    case FieldType::DateTime:
      return QStringLiteral("timestamp");
    case FieldType::Boolean:
      return QStringLiteral("boolean");
    case FieldType::Blob:
    case FieldType::Graphic:
      return QStringLiteral("bytea");
    case FieldType::Unknown:
      break;
  }
  switch (bound.typeId()) {
    case QMetaType::LongLong:
      return QStringLiteral("bigint");
    case QMetaType::Double:
      return QStringLiteral("double precision");
    case QMetaType::QDateTime:
      return QStringLiteral("timestamp");
    case QMetaType::Bool:
      return QStringLiteral("boolean");
    case QMetaType::QByteArray:
      return QStringLiteral("bytea");
    default:
      return QStringLiteral("text");
  }
}

// The marker (from 0) whose type the engine could not determine, or -1 for another error.
int UndeterminedMarker(const QSqlError& error) {
  if (error.nativeErrorCode() != QLatin1String("42P18")) return -1;
  static const QRegularExpression number(QStringLiteral("\\$(\\d+)"));
  const QRegularExpressionMatch match = number.match(error.databaseText());
  return match.hasMatch() ? match.captured(1).toInt() - 1 : -1;
}

// Connections inside a transaction, by connection name.
QMutex transactionMutex;
QSet<QString> inTransaction;

bool InTransaction(const QSqlDatabase& db) {
  QMutexLocker lock(&transactionMutex);
  return inTransaction.contains(db.connectionName());
}

// Records whether `db` is inside a transaction.
void MarkTransaction(const QSqlDatabase& db, bool open) {
  QMutexLocker lock(&transactionMutex);
  if (open) {
    inTransaction.insert(db.connectionName());
  } else {
    inTransaction.remove(db.connectionName());
  }
}

// How many values the engine takes for `text`: its parameters are numbered, QtSql numbering
// the "?" markers $1, $2 ... in order, so the count is the highest of those and of the
// statement's own $N. A number past the engine's own limit is refused here, before a slot
// is made for every number below it.
int PgParameterCount(const QString& text, qsizetype markers) {
  constexpr qsizetype kMostParameters = 65535;  // the wire protocol's count is 16 bits
  qsizetype count = markers;
  for (const rtl::SqlToken& token : rtl::SqlCodeTokens(text, rtl::SqlEngine::Postgres)) {
    if (token.kind != rtl::SqlTokenKind::Placeholder) continue;
    const QStringView digits = QStringView(token.text(text)).mid(1);
    bool ok = false;
    const qsizetype number = digits.toLongLong(&ok);
    if (!ok && digits.size() > 0 && std::all_of(digits.begin(), digits.end(),
                                                [](QChar c) { return c.isDigit(); })) {
      count = kMostParameters + 1;  // more digits than a 64-bit number holds
    } else if (ok) {
      count = std::max(count, number);
    }
  }
  if (count > kMostParameters) {
    throw rtl::EDatabaseError(
        QStringLiteral("La sentencia tiene más de %1 parámetros.").arg(kMostParameters));
  }
  return int(count);
}

// The markers each statement text needs typed, learnt from the engine once per text.
QMutex castsMutex;
QHash<QString, QList<int>> knownCasts;

// A statement through QtSql. One that takes values is prepared on the engine when it first
// runs, its values known: a marker whose type the statement leaves open (":P IS NULL",
// "SELECT :P") takes the type of its value, as the other engines give it. One without
// values runs as it is, since the engine prepares only statements that read or write rows.
// Its text is kept as PgTextForQtSql writes it, so QtSql's own search for markers finds the
// code's "?" markers only.
class PgStatement : public QtSqlStatement {
 public:
  PgStatement(QSqlDatabase& db, const PostgresDialect& dialect, const QString& text, bool guarded)
      : QtSqlStatement(db, dialect),
        db_(db),
        text_(PgTextForQtSql(text)),
        markers_(MarkerPositions(text_, rtl::SqlEngine::Postgres)),
        guarded_(guarded) {
    const int count = PgParameterCount(text_, markers_.size());
    values_.resize(count);
    types_.resize(count);
  }
  int ParameterCount() const override { return int(values_.size()); }
  void Bind(int index, const QVariant& value, FieldType type) override {
    if (index < 0 || index >= values_.size()) {
      throw rtl::EDatabaseError(
          QStringLiteral("La sentencia no tiene el parámetro número %1.").arg(index + 1));
    }
    values_[index] = dialect_.BindValue(value, type);
    types_[index] = type;
    if (prepared_) query_.bindValue(index, values_[index]);
  }
  void Execute() override {
    if (guarded_ && !checked_) {
      // The result's columns are checked before anything runs when the engine describes them.
      QList<PgResultColumn> columns;
      if (CheckPgOneStatement(db_, text_, markers_, InTransaction(db_), &columns)) {
        for (const PgResultColumn& column : columns) CheckClientColumn(column.name, int(column.type));
        described_ = true;
      }
      checked_ = true;
    }
    if (values_.isEmpty() && guarded_) {
      // A client's statement is always prepared: the engine takes one statement only.
      if (!prepared_) {
        if (!query_.prepare(text_)) FailRun(query_.lastError());
        prepared_ = true;
      }
      if (!query_.exec()) FailRun(query_.lastError());
    } else if (values_.isEmpty()) {
      if (!query_.exec(text_)) FailRun(query_.lastError());
    } else {
      if (!prepared_) PrepareTyped();
      if (!query_.exec()) FailRun(query_.lastError());
    }
    if (guarded_ && !described_) CheckClientColumns();
  }
  // Raises the failure of a run; a row the company policies refuse gets the same words on
  // every engine.
  [[noreturn]] static void FailRun(const QSqlError& error) {
    static const QRegularExpression policy(
        QStringLiteral("row-level security policy for table \"([^\"]+)\""));
    const QRegularExpressionMatch match = policy.match(error.databaseText());
    if (match.hasMatch()) {
      throw rtl::EDatabaseError(
          QStringLiteral("Error de la base de datos: El registro de %1 es de una empresa a la que "
                         "el usuario no tiene acceso.")
              .arg(match.captured(1).toUpper()));
    }
    Fail(error);
  }
  // A query by its head; a read provider's statement also runs in a read-only transaction,
  // so the engine refuses a write hidden in it.
  bool ReadOnly() const override {
    const QString keyword = FirstKeyword(text_, rtl::SqlEngine::Postgres);
    return keyword == QLatin1String("SELECT") || keyword == QLatin1String("WITH");
  }

 private:
  // `text_` with the markers `casts` written as casts to their values' types.
  QString WithCasts(const QList<int>& casts) const {
    QList<int> order = casts;
    std::sort(order.begin(), order.end(), std::greater<>());
    QString text = text_;
    for (int marker : order) {
      text.replace(markers_[marker], 1,
                   QStringLiteral("CAST(? AS %1)").arg(CastType(types_[marker], values_[marker])));
    }
    return text;
  }
  // Prepares the statement; each marker the engine cannot type is cast and the statement
  // prepared again. Inside a transaction a refused attempt is undone to a savepoint, since
  // the engine would refuse every later statement of the transaction.
  void PrepareTyped() {
    {
      QMutexLocker lock(&castsMutex);
      const auto known = knownCasts.constFind(text_);
      if (known != knownCasts.constEnd()) {
        const QList<int> casts = *known;
        lock.unlock();
        if (!query_.prepare(WithCasts(casts))) Fail(query_.lastError());
        BindAll();
        return;
      }
    }
    const bool savepoint = InTransaction(db_);
    QList<int> casts;
    for (;;) {
      if (savepoint) Run(QStringLiteral("SAVEPOINT zentia_prepara"));
      if (query_.prepare(WithCasts(casts))) break;
      const QSqlError error = query_.lastError();
      if (savepoint) Run(QStringLiteral("ROLLBACK TO SAVEPOINT zentia_prepara"));
      const int marker = UndeterminedMarker(error);
      if (marker < 0 || marker >= markers_.size() || casts.contains(marker)) Fail(error);
      casts.append(marker);
    }
    if (savepoint) Run(QStringLiteral("RELEASE SAVEPOINT zentia_prepara"));
    {
      QMutexLocker lock(&castsMutex);
      if (knownCasts.size() >= 1000) knownCasts.clear();
      knownCasts.insert(text_, casts);
    }
    BindAll();
  }
  void BindAll() {
    prepared_ = true;
    for (int i = 0; i < values_.size(); ++i) query_.bindValue(i, values_[i]);
  }
  void Run(const QString& statement) {
    QSqlQuery q(db_);
    if (!q.exec(statement)) Fail(q.lastError());
  }
  // A client's result may not carry the password hashes ("SELECT *") nor whole rows
  // (records, json), which would carry them too.
  void CheckClientColumns() {
    const QSqlRecord record = query_.record();
    for (int i = 0; i < record.count(); ++i) {
      const QSqlField field = record.field(i);
      try {
        CheckClientColumn(field.name(), field.typeID());
      } catch (...) {
        query_.finish();
        throw;
      }
    }
  }
  static void CheckClientColumn(const QString& name, int type) {
    const bool plain = type == kBool || type == kBytea || type == kInt8 || type == kInt2 ||
                       type == kInt4 || type == kText || type == kFloat4 || type == kFloat8 ||
                       type == kBpchar || type == kVarchar || type == kDate || type == kTime ||
                       type == kTimestamp || type == kTimestampTz || type == kNumeric;
    if (name.compare(QLatin1String("CLA_USUA"), Qt::CaseInsensitive) == 0 || !plain) {
      throw rtl::EDatabaseError(
          QStringLiteral("Error de la base de datos: No se permite leer la columna %1.").arg(name));
    }
  }

  QSqlDatabase db_;
  QString text_;
  QList<qsizetype> markers_;
  QVariantList values_;
  QList<FieldType> types_;
  bool guarded_ = false;
  bool prepared_ = false;
  bool checked_ = false;    // the engine took the client's text as one statement
  bool described_ = false;  // and described its result, whose columns were checked
};

}  // namespace

PostgresDialect::PostgresDialect(const QString& url) {
  const QUrl address(url, QUrl::StrictMode);
  const QString scheme = address.scheme().toLower();
  if (!address.isValid() ||
      (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres"))) {
    throw rtl::EDatabaseError(
        QStringLiteral("Dirección de PostgreSQL no válida: %1").arg(address.scheme()));
  }
  host_ = address.host();
  port_ = address.port(-1);
  user_ = address.userName();
  password_ = address.password();
  database_ = address.path().mid(1);
  QStringList options;
  const QUrlQuery query(address);
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
    const QString name = key.toLower();
    if (name == QLatin1String("host")) {
      host_ = value;
    } else if (name == QLatin1String("port")) {
      port_ = value.toInt();
    } else if (name == QLatin1String("user")) {
      user_ = value;
    } else if (name == QLatin1String("password")) {
      password_ = value;
    } else if (name == QLatin1String("dbname")) {
      database_ = value;
    } else if (name == QLatin1String("sslmode") || name == QLatin1String("connect_timeout") ||
               name == QLatin1String("application_name")) {
      static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
      if (!plain.match(value).hasMatch()) {
        throw rtl::EDatabaseError(
            QStringLiteral("Valor no válido en la dirección de PostgreSQL: %1").arg(key));
      }
      options.append(name + u'=' + value);
    } else {
      throw rtl::EDatabaseError(
          QStringLiteral("Parámetro desconocido en la dirección de PostgreSQL: %1").arg(key));
    }
  }
  options_ = options.join(u';');
  if (password_.isEmpty()) password_ = qEnvironmentVariable("PGPASSWORD");
  if (database_.isEmpty()) {
    throw rtl::EDatabaseError(QStringLiteral("Falta el nombre de la base de datos PostgreSQL."));
  }
}

QString PostgresDialect::EngineCode() const { return QStringLiteral("PG"); }
QString PostgresDialect::DatabaseName() const { return database_; }
QString PostgresDialect::ServerName() const {
  return host_.isEmpty() || host_.startsWith(u'/') ? QStringLiteral("localhost") : host_;
}

QString PostgresDialect::DateStyleFor(const QString& shortDateFormat) {
  const QString f = shortDateFormat.toLower();
  const qsizetype d = f.indexOf(u'd'), m = f.indexOf(u'm'), y = f.indexOf(u'y');
  if (y >= 0 && y < m && m < d) return QStringLiteral("ISO, YMD");
  if (m >= 0 && m < d) return QStringLiteral("ISO, MDY");
  return QStringLiteral("ISO, DMY");
}

void PostgresDialect::SetShortDateFormat(const QString& shortDateFormat) {
  dateStyle_ = DateStyleFor(shortDateFormat);
}

QString PostgresDialect::Role() const {
  return user_.isEmpty() ? qEnvironmentVariable("PGUSER", qEnvironmentVariable("USER")) : user_;
}

QStringList PostgresDialect::GrantRows(const QString& role) const {
  if (role.isEmpty() || role == Role()) return {};
  const QString who = Quote(role);
  QStringList readable;
  if (const TableDef* users = Catalog::Current().FindTable(QStringLiteral("GN_USUAR"))) {
    for (const ColumnDef& column : users->columns)
      if (column.name.compare(QLatin1String("CLA_USUA"), Qt::CaseInsensitive) != 0)
        readable << Quote(column.name);
  }
  QStringList grants = {
      QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(who),
      QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1")
          .arg(who),
      QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1")
          .arg(who),
      // The migration record stays the owner's to write.
      QStringLiteral("REVOKE INSERT, UPDATE, DELETE ON %1 FROM %2")
          .arg(Quote(QStringLiteral("SCHEMA_VERSION")), who),
      // The password hashes are not the server role's to read: every other column of the
      // users is, and the login reads a hash through the owner's connection.
      QStringLiteral("REVOKE SELECT ON %1 FROM %2").arg(Quote(QStringLiteral("GN_USUAR")), who),
      QStringLiteral("GRANT SELECT (%1) ON %2 TO %3")
          .arg(readable.join(QStringLiteral(", ")), Quote(QStringLiteral("GN_USUAR")), who),
  };
  // Security and catalogue tables are written by no client request, and the audit log takes
  // new rows only: the role may not do more, whatever statement reaches the engine.
  for (const QString& table : SecurityTables())
    grants << QStringLiteral("REVOKE INSERT, UPDATE, DELETE ON %1 FROM %2").arg(Quote(table), who);
  for (const QString& table : AuditLogTables())
    grants << QStringLiteral("REVOKE UPDATE, DELETE ON %1 FROM %2").arg(Quote(table), who);
  grants << PgScopeGrants(who);
  // No temporary tables either: the role changes no schema at all.
  QString literal = role;
  literal.replace(u'\'', QStringLiteral("''"));
  grants << QStringLiteral(
                "DO $$ BEGIN EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC, %I', "
                "current_database(), '%1'); END $$")
                .arg(literal);
  return grants;
}

QStringList PostgresDialect::ServerObjects() const {
  // The scope table comes first: the policies, made again at every start so that a database
  // migrated by an older server gets them too, read it.
  QStringList statements = PgScopeObjects();
  for (const TableDef& table : Catalog::Current().Tables()) {
    if (CompanyTable(table)) statements << CompanyPolicies(table.name);
  }
  // The login reads the hashes through the owner's connection; no function hands them out.
  statements << QStringLiteral("DROP FUNCTION IF EXISTS zentia_clave_usuario(text)");
  return statements;
}

QSqlDatabase PostgresDialect::Open(const QString& connectionName) const {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
  if (!db.isValid()) {
    QSqlDatabase::removeDatabase(connectionName);
    throw rtl::EDatabaseError(QStringLiteral("El controlador de PostgreSQL no está instalado."));
  }
  if (!host_.isEmpty()) db.setHostName(host_);
  if (port_ > 0) db.setPort(port_);
  if (!user_.isEmpty()) db.setUserName(user_);
  if (!password_.isEmpty()) db.setPassword(password_);
  db.setDatabaseName(database_);
  if (!options_.isEmpty()) db.setConnectOptions(options_);
  db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
  OpenOrRaise(db, connectionName, database_);
  BeginRequest(db, 0);
  RememberPgBackend(db);
  return db;
}

void PostgresDialect::BeginRequest(QSqlDatabase& db, int statementTimeoutSeconds) const {
  ExecOrFail(db, QStringLiteral("RESET ALL; SET DateStyle TO '%1'; SET TimeZone TO 'UTC'; "
                                "SET client_min_messages TO warning; SET statement_timeout = %2")
                     .arg(dateStyle_)
                     .arg(qint64(statementTimeoutSeconds) * 1000));
}

QString PostgresDialect::TypeName(const ColumnDef& column) {
  switch (column.type) {
    case FieldType::SmallInt:
      return QStringLiteral("smallint");
    case FieldType::Integer:
      return column.generated ? QStringLiteral("serial") : QStringLiteral("integer");
    case FieldType::LargeInt:
      return column.generated ? QStringLiteral("bigserial") : QStringLiteral("bigint");
    case FieldType::Float:
      return QStringLiteral("double precision");
    case FieldType::FixedChar:
      return QStringLiteral("char(%1)").arg(std::max(1, column.size));
    case FieldType::String:
      return column.size > 0 ? QStringLiteral("varchar(%1)").arg(column.size)
                             : QStringLiteral("varchar");
    case FieldType::Memo:
      return QStringLiteral("text");
    case FieldType::DateTime:
      return QStringLiteral("timestamp");
    case FieldType::Boolean:
      return QStringLiteral("boolean");
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::Unknown:
      return QStringLiteral("bytea");
  }
  return QStringLiteral("bytea");
}

QString PostgresDialect::Quote(const QString& name) const {
  return SqlDialect::Quote(name.toLower());
}

QStringList PostgresDialect::CreateTable(const TableDef& table) const {
  QStringList parts;
  for (const ColumnDef& column : table.columns) {
    QString part = Quote(column.name) + u' ' + TypeName(column);
    if (column.notNull) part += QStringLiteral(" NOT NULL");
    parts.append(part);
  }
  if (!table.key.isEmpty()) {
    QStringList key;
    for (const QString& column : table.key) key.append(Quote(column));
    parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", "))));
  }
  QStringList statements = {QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                                .arg(Quote(table.name), parts.join(QStringLiteral(", ")))};
  if (CompanyTable(table)) statements << CompanyPolicies(table.name);
  return statements;
}

QStringList PostgresDialect::CompanyPolicies(const QString& table) const {
  const QString name = Quote(table);
  const QString mine = PgScopeCondition();
  return PgScopeObjects() << QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(name)
                       << QStringLiteral("ALTER TABLE %1 FORCE ROW LEVEL SECURITY").arg(name)
                       << QStringLiteral("DROP POLICY IF EXISTS empresas ON %1").arg(name)
                       << QStringLiteral("CREATE POLICY empresas ON %1 USING (%2) WITH CHECK (%2)")
                              .arg(name, mine)
                       // The owner (migrations, demo data) works on every company.
                       << QStringLiteral("DROP POLICY IF EXISTS propietario ON %1").arg(name)
                       << QStringLiteral(
                              "CREATE POLICY propietario ON %1 TO CURRENT_USER USING (true) "
                              "WITH CHECK (true)")
                              .arg(name);
}

bool PostgresDialect::CompanyTable(const TableDef& table) { return IsCompanyTable(table); }

void PostgresDialect::ScopeCompanies(QSqlDatabase& db, QSqlDatabase& owner,
                                     const QList<int>& companies) const {
  ScopePgCompanies(db, owner, companies);
}

QStringList PostgresDialect::AddColumn(const QString& table, const ColumnDef& column) const {
  QString statement = QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2 %3")
                          .arg(Quote(table), Quote(column.name), TypeName(column));
  if (column.notNull) statement += QStringLiteral(" NOT NULL");
  QStringList statements{statement};
  TableDef scoped;
  scoped.name = table;
  scoped.columns = {column};
  if (CompanyTable(scoped)) statements << CompanyPolicies(table);
  return statements;
}

QString PostgresDialect::GuardRefusal(const QString& statement) {
  const QString keyword = FirstKeyword(statement, rtl::SqlEngine::Postgres);
  static const QStringList allowed = {QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                      QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                      QStringLiteral("WITH")};
  if (!allowed.contains(keyword)) {
    return QStringLiteral("No se permite la sentencia %1.").arg(keyword);
  }
  const QString bare = Bare(statement);
  const QRegularExpressionMatch match = ForbiddenWords().match(bare);
  if (match.hasMatch()) {
    return QStringLiteral("No se permite el uso de %1.").arg(match.captured(1).toUpper());
  }
  // SELECT ... INTO creates a table.
  if (keyword == QLatin1String("SELECT") || keyword == QLatin1String("WITH")) {
    static const QRegularExpression into(QStringLiteral("\\bINTO\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression write(QStringLiteral("\\b(INSERT|MERGE)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (into.match(bare).hasMatch() && !write.match(bare).hasMatch()) {
      return QStringLiteral("No se permite SELECT INTO.");
    }
  }
  // The users table may be read but never written, nor its hashes inserted.
  static const QRegularExpression users(
      QStringLiteral("^\\s*(INSERT\\s+INTO|UPDATE|DELETE(\\s+FROM)?)\\s+\"?GN_USUAR\\b"),
      QRegularExpression::CaseInsensitiveOption);
  if (users.match(bare).hasMatch() && keyword == QLatin1String("INSERT")) {
    return QStringLiteral("No se permite agregar usuarios.");
  }
  return {};
}

std::unique_ptr<SqlStatement> PostgresDialect::Prepare(QSqlDatabase& db,
                                                       const QString& text) const {
  const bool guarded = Guarded(db);
  if (guarded) {
    const QString refusal = GuardRefusal(text);
    if (!refusal.isEmpty()) {
      throw rtl::EDatabaseError(QStringLiteral("Error de la base de datos: %1").arg(refusal));
    }
  }
  return std::make_unique<PgStatement>(db, *this, text, guarded);
}

QVariant PostgresDialect::BindValue(const QVariant& value, FieldType type) const {
  if (!value.isValid() || value.isNull()) return QVariant();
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
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
      return TextValue(value);
    case FieldType::Boolean:
      return BooleanValue(value);
    case FieldType::Blob:
    case FieldType::Graphic:
      return value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
    case FieldType::Unknown:
      return Untyped(value);
  }
  return Untyped(value);
}

QList<protocol::Column> PostgresDialect::Columns(const QSqlQuery& query) const {
  QList<protocol::Column> columns = SqlDialect::Columns(query);
  const QSqlRecord record = query.record();
  for (int i = 0; i < record.count() && i < columns.size(); ++i) {
    const QSqlField field = record.field(i);
    protocol::Column& column = columns[i];
    QString unique = column.name;
    for (int n = 1; std::any_of(columns.cbegin(), columns.cbegin() + i,
                                [&](const protocol::Column& c) { return c.name == unique; });
         ++n) {
      unique = QStringLiteral("%1_%2").arg(column.name).arg(n);
    }
    column.name = unique;
    switch (field.typeID()) {
      case kInt2:
        column.type = FieldType::SmallInt;
        break;
      case kInt4:
        column.type = FieldType::Integer;
        break;
      case kInt8:
        column.type = FieldType::LargeInt;
        break;
      case kFloat4:
      case kFloat8:
      case kNumeric:
        column.type = FieldType::Float;
        break;
      case kBpchar:
        column.type = FieldType::FixedChar;
        column.size = std::max(0, field.length());
        break;
      case kVarchar:
        column.type = FieldType::String;
        column.size = std::max(0, field.length());
        break;
      case kText:
        // An expression's text (a literal, a concatenation) has no declared type.
        column.type = FieldType::Unknown;
        column.size = 0;
        break;
      case kDate:
      case kTime:
      case kTimestamp:
      case kTimestampTz:
        column.type = FieldType::DateTime;
        break;
      case kBool:
        column.type = FieldType::Boolean;
        break;
      case kBytea:
        column.type = FieldType::Blob;
        break;
      default:
        break;
    }
  }
  return columns;
}

QVariant PostgresDialect::ReadValue(const QVariant& raw, FieldType type) const {
  if (!raw.isValid() || raw.isNull()) return rtl::Null();
  if (raw.typeId() == QMetaType::QDateTime) {
    const QDateTime time = raw.toDateTime();
    // A timestamp without zone: its clock reading, whatever zone QtSql gave it.
    return QVariant::fromValue(rtl::FromQDateTime(QDateTime(time.date(), time.time())));
  }
  switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
      if (raw.typeId() == QMetaType::Double) {
        const double d = raw.toDouble();
        if (d == std::trunc(d) && std::fabs(d) < 9e18) return qint64(d);
        return d;
      }
      break;
    case FieldType::Float:
      if (raw.canConvert<double>() && raw.typeId() != QMetaType::QString) return raw.toDouble();
      break;
    default:
      break;
  }
  return SqlDialect::ReadValue(raw, type);
}

void PostgresDialect::Begin(QSqlDatabase& db) const {
  if (!db.transaction()) {
    throw rtl::EDatabaseError(QStringLiteral("No fue posible iniciar la transacción: %1")
                                  .arg(EngineError(db.lastError())));
  }
  MarkTransaction(db, true);
}

void PostgresDialect::BeginReadOnly(QSqlDatabase& db) const {
  Begin(db);
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("SET TRANSACTION READ ONLY"))) {
    const QString why = EngineError(query.lastError());
    Rollback(db);
    throw rtl::EDatabaseError(QStringLiteral("No fue posible iniciar la transacción: %1").arg(why));
  }
}

void PostgresDialect::EndReadOnly(QSqlDatabase& db) const { Rollback(db); }

void PostgresDialect::Commit(QSqlDatabase& db) const {
  MarkTransaction(db, false);
  if (!db.commit()) {
    const QString why = EngineError(db.lastError());
    db.rollback();
    throw rtl::EDatabaseError(
        QStringLiteral("No fue posible confirmar la transacción: %1").arg(why));
  }
}

void PostgresDialect::Rollback(QSqlDatabase& db) const {
  MarkTransaction(db, false);
  db.rollback();
}

void PostgresDialect::SetClientGuard(QSqlDatabase& db, const ClientAccess* access) const {
  QMutexLocker lock(&guardMutex);
  if (access) {
    guarded.insert(db.connectionName());
  } else {
    guarded.remove(db.connectionName());
  }
}

}  // namespace server
