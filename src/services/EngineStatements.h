#pragma once
// The one place that tells database engines apart for the shared services: which engine a
// connection's driver name stands for, and every statement the services write differently
// per engine. "MSSQL" (SQL Server) and "ORA" (Oracle) keep the suite's forms; PostgreSQL and
// SQLite, which run here, get forms of their own with the same effect. Driver names are
// compared without regard to letter case everywhere, so a connection configured as "mssql"
// gets SQL Server's forms in the log statements as well as in its session statements.

#include <QString>
#include <QStringList>

namespace services {

// The engines the services know; Other is any other driver name.
enum class Engine { MSSQL, ORA, PG, SQLITE, Other };

// The engine of a connection's driver name ("MSSQL", "ORA", "PG", "SQLITE", any case).
Engine EngineOf(const QString& driverName);
// The engine's driver name ("" for Other).
QString EngineName(Engine engine);

// Statements run on a connection each time it opens: SQL Server counts rows and reads
// day-month-year dates, Oracle's date format is DD/MM/YYYY, PostgreSQL reads day-month-year
// dates; SQLite and other engines need none.
QStringList SessionStatements(Engine engine);

// ---- error log (GN_DLOGE) ----

// The lines of the statement that appends ":PST_TXT_ERRO" after a carriage return and a line
// feed to the text of a log row, keyed by company, log, user, program and thread.
QStringList LogAppendStatement(Engine engine);
// The lines of the statement that inserts a log row; only Oracle writes RMT_ERRO (as 0),
// the other engines number the row themselves.
QStringList LogInsertStatement(Engine engine);
// Whether the program writes the log row number RMT_ERRO (Oracle) instead of the database.
bool WritesLogRowNumber(Engine engine);

// ---- sequence counters (GN_CORMT) ----

// How a counter is read and advanced under a lock, in one transaction.
struct CounterStatements {
  // Starts the transaction ("" : the connection's own transaction start).
  QString begin;
  // Statements run first inside the transaction that keep other callers off the counter
  // until it ends.
  QStringList lock;
  // Reads RMT_MAXI for :P_COD_EMPR and :P_NOM_TABL (a locking read where the engine has one).
  QString read;
  // A new counter lost a race with another caller's insert: the whole request is run again.
  bool retryInsert = false;
};
CounterStatements CounterStatementsFor(Engine engine);

}  // namespace services
