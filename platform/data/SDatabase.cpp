/*
 * Keeps one named Qt SQL connection per object and runs statements and transactions over it. Open
 * translates the driver name and the KEY=value lines into Qt's settings. Database() opens on
 * demand, so ExecSQL and StartTransaction also work on a closed object. Values pass through
 * ToSqlValue before binding, and failed statements are raised through Fail with the driver's text.
 * inTransaction_ allows one transaction at a time, and Close rolls back one still pending.
 */
#include "platform/data/SDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "platform/data/DataErrors.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IsoDateTime.h"
#include "platform/rtl/Variants.h"

namespace data {

SDatabase::SDatabase(QObject* parent) : QObject(parent) {
  static std::atomic<int> counter{0};
  // Qt registers connections by name for the whole process, so each object takes its own number,
  // starting at 1; the atomic counter keeps names distinct across threads.
  connectionName_ = QStringLiteral("zentia-sdatabase-%1").arg(++counter);
}

SDatabase::~SDatabase() {
  {
    // The inner scope destroys this handle before removeDatabase, which expects no handle to the
    // connection to be in use.
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (db.isOpen()) db.close();
  }
  if (QSqlDatabase::contains(connectionName_)) QSqlDatabase::removeDatabase(connectionName_);
}

void SDatabase::Fail(const QString& message) const { DatabaseError(message, this); }

QString SDatabase::QtDriverName(const QString& driverName) {
  const QString d = driverName.trimmed().toUpper();
  if (d == u"MSSQL") return QStringLiteral("QODBC");
  if (d == u"ORA") return QStringLiteral("QOCI");
  if (d == u"PG") return QStringLiteral("QPSQL");
  if (d == u"SQLITE") return QStringLiteral("QSQLITE");
  // An empty name means an unknown driver, and Open refuses it before touching any connection.
  return QString();
}

bool SDatabase::IsSqlite() const { return QtDriverName(driverName_) == u"QSQLITE"; }

rtl::SqlEngine SDatabase::Engine() const {
  const QString driver = QtDriverName(driverName_);
  if (driver == u"QSQLITE") return rtl::SqlEngine::Sqlite;
  if (driver == u"QPSQL") return rtl::SqlEngine::Postgres;
  return rtl::SqlEngine::Neutral;
}

bool SDatabase::Connected() const {
  // Passing false keeps the check from opening the connection as a side effect.
  return QSqlDatabase::contains(connectionName_) &&
         QSqlDatabase::database(connectionName_, false).isOpen();
}

void SDatabase::SetConnected(bool connected) {
  if (connected)
    Open();
  else
    Close();
}

void SDatabase::Open() {
  if (Connected()) return;
  const QString driver = QtDriverName(driverName_);
  if (driver.isEmpty()) Fail(Msg(msg::kUnknownDriver).arg(driverName_));
  if (BeforeConnect) BeforeConnect(*this);
  // Close leaves the name registered, so a reopen removes it first; the driver or the parameters
  // may have changed since.
  if (QSqlDatabase::contains(connectionName_)) QSqlDatabase::removeDatabase(connectionName_);
  QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName_);
  QString database, server, user, password, odbcDriver = QStringLiteral("FreeTDS");
  int port = -1;
  QStringList options;
  for (const QString& line : params_) {
    const qsizetype eq = line.indexOf(u'=');
    // Only the first "=" separates, so "PASSWORD=a=b" gives the value "a=b". Lines without a key
    // or without "=" are ignored.
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1);
    const QString k = key.toUpper();
    if (k == u"DATABASE")
      database = value;
    else if (k == u"SERVER" || k == u"HOSTNAME")
      server = value;
    else if (k == u"PORT")
      port = value.toInt();
    else if (k == u"USER_NAME" || k == u"USERNAME" || k == u"USER")
      user = value;
    else if (k == u"PASSWORD")
      password = value;
    else if (k == u"ODBCDRIVER")
      odbcDriver = value;
    else if (k != u"DRIVERID")
      options.append(key + u'=' + value);
  }
  // A DATABASE value containing "=" is taken as a complete connection string and passed on as it
  // is. Otherwise server db1, port 1433 and database shop become
  // "DRIVER={FreeTDS};SERVER=db1;PORT=1433;DATABASE=shop;".
  if (driver == u"QODBC" && !database.contains(u'=') && !server.isEmpty()) {
    // SQL Server through an ODBC driver: a DSN-less connection string.
    QString cs = QStringLiteral("DRIVER={%1};SERVER=%2;").arg(odbcDriver, server);
    if (port > 0) cs += QStringLiteral("PORT=%1;").arg(port);
    if (!database.isEmpty()) cs += QStringLiteral("DATABASE=%1;").arg(database);
    database = cs;
  } else {
    db.setHostName(server);
    if (port > 0) db.setPort(port);
  }
  db.setDatabaseName(database);
  db.setUserName(user);
  db.setPassword(password);
  // Unless the parameters set their own timeout, SQLite waits up to 5000 ms for a lock before
  // reporting the database busy.
  if (driver == u"QSQLITE" && !options.join(u';').contains(QLatin1String("BUSY_TIMEOUT")))
    options.append(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
  db.setConnectOptions(options.join(u';'));
  if (!db.open()) {
    // The text is copied first, because the handle must be dropped before the connection can be
    // removed.
    const QString text = db.lastError().text();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
    Fail(text);
  }
  inTransaction_ = false;
  if (AfterConnect) {
    try {
      AfterConnect(*this);
    } catch (...) {
      // A handler that throws leaves the object closed, and the caller gets the handler's own
      // exception.
      Close();
      throw;
    }
  }
}

void SDatabase::Close() {
  if (!Connected()) return;
  if (BeforeDisconnect) BeforeDisconnect(*this);
  {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    // The rollback has to come before close, while the connection can still carry it.
    if (inTransaction_) db.rollback();
    db.close();
  }
  inTransaction_ = false;
  if (AfterDisconnect) AfterDisconnect(*this);
}

QSqlDatabase SDatabase::Database() {
  if (!Connected()) Open();
  return QSqlDatabase::database(connectionName_, false);
}

QVariant SDatabase::ToSqlValue(const QVariant& value) const {
  // Empty and null variants both become an invalid QVariant, which binds as SQL NULL.
  if (rtl::VarIsEmptyOrNull(value)) return QVariant();
  if (value.typeId() == qMetaTypeId<rtl::TDateTime>()) {
    const rtl::TDateTime d = value.value<rtl::TDateTime>();
    // SQLite has no date type, so dates go in as ISO text; other drivers receive a QDateTime.
    if (IsSqlite()) return rtl::EncodeIsoDateTime(d);
    return rtl::ToQDateTime(d);
  }
  return value;
}

int SDatabase::ExecSQL(const QString& sql) { return ExecSQL(sql, QVariantList{}); }

int SDatabase::ExecSQL(const QString& sql, const TParams& params) {
  QSqlQuery q(Database());
  if (!q.prepare(sql)) Fail(q.lastError().text());
  for (int i = 0; i < params.Count(); ++i)
    q.bindValue(u':' + params[i].Name(), ToSqlValue(params[i].WireValue()));
  if (!q.exec()) Fail(q.lastError().text());
  return q.numRowsAffected();
}

int SDatabase::ExecSQL(const QString& sql, const QVariantList& values) {
  QSqlQuery q(Database());
  if (!q.prepare(sql)) Fail(q.lastError().text());
  // Binds by position: values[0] fills the first placeholder.
  for (qsizetype i = 0; i < values.size(); ++i) q.bindValue(int(i), ToSqlValue(values[i]));
  if (!q.exec()) Fail(q.lastError().text());
  return q.numRowsAffected();
}

void SDatabase::StartTransaction() {
  if (inTransaction_) Fail(QStringLiteral("Ya hay una transacción en curso"));
  QSqlDatabase db = Database();
  if (!db.transaction()) Fail(db.lastError().text());
  // Set last, because Database() may have to open the connection and Open clears the flag.
  inTransaction_ = true;
}

void SDatabase::Commit() {
  if (!inTransaction_) return;
  QSqlDatabase db = Database();
  // The transaction counts as ended whether or not the commit succeeds, so a later
  // StartTransaction is accepted.
  inTransaction_ = false;
  if (!db.commit()) Fail(db.lastError().text());
}

void SDatabase::Rollback() {
  // Without a transaction this does nothing, so cleanup code may call it after a Commit.
  if (!inTransaction_) return;
  QSqlDatabase db = Database();
  inTransaction_ = false;
  if (!db.rollback()) Fail(db.lastError().text());
}

}  // namespace data
