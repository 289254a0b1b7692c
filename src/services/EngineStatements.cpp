/*
 * Turns a driver name into an engine value and, from that value, builds the SQL text in which the
 * engines differ: session settings, error log writes and counter locking. Nothing here runs SQL or
 * keeps state; each function returns fresh text with named parameters that the caller binds. Log
 * statements come back as ordered pieces of one statement, while session and lock lists hold
 * separate statements.
 */
#include "src/services/EngineStatements.h"

namespace services {

namespace {

// The counter read as the suite writes it; engines with a locking read add to it.
const char* const kCounterRead =
    " SELECT RMT_MAXI  FROM GN_CORMT  WHERE (COD_EMPR = :P_COD_EMPR) AND  (UPPER (NOM_TABL) = "
    "UPPER (:P_NOM_TABL)) ";

}  // namespace

// Blanks around the name and its letter case are dropped before comparing, so " mssql " gives
// MSSQL; an empty or unknown name gives Other.
Engine EngineOf(const QString& driverName) {
  const QString name = driverName.trimmed().toUpper();
  if (name == u"MSSQL") return Engine::MSSQL;
  if (name == u"ORA") return Engine::ORA;
  if (name == u"PG") return Engine::PG;
  if (name == u"SQLITE") return Engine::SQLITE;
  return Engine::Other;
}

QString EngineName(Engine engine) {
  switch (engine) {
    case Engine::MSSQL:
      return QStringLiteral("MSSQL");
    case Engine::ORA:
      return QStringLiteral("ORA");
    case Engine::PG:
      return QStringLiteral("PG");
    case Engine::SQLITE:
      return QStringLiteral("SQLITE");
    case Engine::Other:
      break;
  }
  return QString();
}

// These settings belong to the session, so a new connection needs them again. With day first,
// '03/04/2024' is read as 3 April.
QStringList SessionStatements(Engine engine) {
  switch (engine) {
    case Engine::MSSQL:
      return {QStringLiteral("SET NOCOUNT OFF"), QStringLiteral("SET DATEFORMAT dmy")};
    case Engine::ORA:
      return {QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'")};
    case Engine::PG:
      return {QStringLiteral("SET DateStyle = 'ISO, DMY'")};
    case Engine::SQLITE:
    case Engine::Other:
      break;
  }
  return {};
}

QStringList LogAppendStatement(Engine engine) {
  QString set;
  switch (engine) {
    case Engine::MSSQL:
      // SQL Server joins text with +, and the cast to NVARCHAR(MAX) keeps a long log from being
      // cut at the length limit of ordinary strings.
      set = QStringLiteral(
          " TXT_ERRO = CAST(TXT_ERRO AS NVARCHAR(MAX)) + CHAR(13) + CHAR(10) + :PST_TXT_ERRO ");
      break;
    case Engine::SQLITE:
      // SQLite's character function is CHAR.
      set = QStringLiteral(" TXT_ERRO = TXT_ERRO || CHAR(13)||CHAR(10) || :PST_TXT_ERRO ");
      break;
    case Engine::ORA:
    case Engine::PG:
    case Engine::Other:
      set = QStringLiteral(" TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO ");
      break;
  }
  // Only the columns are trimmed, which removes the padding of fixed-width values; the bound user
  // and program are just upper-cased.
  return {QStringLiteral(" UPDATE GN_DLOGE SET "),
          set,
          QStringLiteral(" WHERE COD_EMPR = :PSM_COD_EMPR "),
          QStringLiteral("   AND RMT_LOGP = :PIN_RMT_LOGP "),
          QStringLiteral("   AND UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA) "),
          QStringLiteral("   AND UPPER(RTRIM(COD_PROG)) = UPPER(:PST_COD_PROG) "),
          QStringLiteral("   AND RMT_THRD = :PIN_RMT_THRD ")};
}

// The row number's column and its value depend on the same flag, so both lists keep equal length;
// :PIN_RMT_ERRO exists in the text only when WritesLogRowNumber is true.
QStringList LogInsertStatement(Engine engine) {
  const bool number = WritesLogRowNumber(engine);
  QStringList lines = {QStringLiteral(" INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, "),
                       QStringLiteral("                       COD_EMPR, RMT_LOGP, COD_USUA, "),
                       QStringLiteral("                       COD_PROG, FEC_PROC, "),
                       QStringLiteral("                       RMT_THRD, TXT_ERRO  ")};
  if (number) lines << QStringLiteral(", RMT_ERRO ");
  lines << QStringLiteral(") ")
        << QStringLiteral(" VALUES (:PST_ACT_USUA, :PDT_ACT_HORA, :PST_ACT_ESTA, ")
        << QStringLiteral("         :PSM_COD_EMPR, :PIN_RMT_LOGP, :PST_COD_USUA, ")
        << QStringLiteral("         :PST_COD_PROG, :PDT_FEC_PROC, ")
        << QStringLiteral("         :PIN_RMT_THRD, :PST_TXT_ERRO  ");
  if (number) lines << QStringLiteral(", :PIN_RMT_ERRO ");
  lines << QStringLiteral(") ");
  return lines;
}

bool WritesLogRowNumber(Engine engine) { return engine == Engine::ORA; }

CounterStatements CounterStatementsFor(Engine engine) {
  CounterStatements s;
  s.read = QString::fromLatin1(kCounterRead);
  switch (engine) {
    // The lock has the transaction as its owner, so it must be requested inside an open one and
    // goes away at commit or rollback.
    case Engine::MSSQL:
      // An application lock owned by the transaction serialises every counter request.
      s.lock = {
          QStringLiteral("EXEC sp_getapplock @Resource = 'GN_CORMT', @LockMode = "
                         "'Exclusive', @LockOwner = 'Transaction'")};
      break;
    case Engine::ORA:
      s.lock = {QStringLiteral("LOCK TABLE GN_CORMT IN EXCLUSIVE MODE")};
      break;
    case Engine::PG:
      // The counter row stays locked until the transaction ends; a counter created at the
      // same moment by someone else makes the insert fail, and the request runs again.
      s.read += QStringLiteral("FOR UPDATE");
      // FOR UPDATE locks only rows that exist, so two callers can both find a new counter missing
      // and both try to insert it.
      s.retryInsert = true;
      break;
    case Engine::SQLITE:
      // The write lock is taken at the start, so nobody reads the counter in between.
      s.begin = QStringLiteral("BEGIN IMMEDIATE");
      break;
    // Other gets the plain read, with no lock and the usual transaction start.
    case Engine::Other:
      break;
  }
  return s;
}

}  // namespace services
