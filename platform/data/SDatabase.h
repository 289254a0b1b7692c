#pragma once
// SDatabase: a direct database connection over QtSql for the shared services. DriverName
// names the engine: "MSSQL" (QODBC), "ORA" (QOCI), "PG" (QPSQL) or "SQLITE" (QSQLITE).
// Params are "Name=Value" lines: Database, Server, Port, User_Name, Password (ODBCDriver
// for MSSQL, FreeTDS by default); other lines become driver connect options.

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "platform/data/Params.h"
#include "platform/rtl/SqlLexer.h"

namespace data {

class SDatabase : public QObject {
  Q_OBJECT

 public:
  using Event = std::function<void(SDatabase&)>;

  explicit SDatabase(QObject* parent = nullptr);
  ~SDatabase() override;

  const QString& DriverName() const { return driverName_; }
  void SetDriverName(const QString& name) { driverName_ = name; }
  // The QtSql driver of an engine name ("" for an unknown one).
  static QString QtDriverName(const QString& driverName);
  QStringList& Params() { return params_; }
  const QStringList& Params() const { return params_; }
  void SetParams(const QStringList& params) { params_ = params; }

  bool Connected() const;
  void SetConnected(bool connected);
  // Connects: BeforeConnect, the connection, AfterConnect (a failure there disconnects and
  // reaches the caller). EDatabaseError with the driver's text when it cannot connect.
  void Open();
  void Close();
  Event BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

  // Runs a statement that returns no rows, with ":NAME" parameters from `params`; returns
  // the rows it changed.
  int ExecSQL(const QString& sql);
  int ExecSQL(const QString& sql, const TParams& params);
  // Runs a statement binding `values` to its markers in order.
  int ExecSQL(const QString& sql, const QVariantList& values);
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const { return inTransaction_; }

  // The QtSql connection (connected on demand).
  QSqlDatabase Database();
  // True for the SQLite engine, whose dates are ISO-8601 texts.
  bool IsSqlite() const;
  // How the SQL lexer reads this engine's statements (engine-neutrally for the engines it
  // does not know).
  rtl::SqlEngine Engine() const;
  // A value as this engine stores it (dates as ISO text on SQLite, as QDateTime elsewhere).
  QVariant ToSqlValue(const QVariant& value) const;

 private:
  [[noreturn]] void Fail(const QString& message) const;

  QString driverName_;
  QStringList params_;
  QString connectionName_;
  bool inTransaction_ = false;
};

}  // namespace data
