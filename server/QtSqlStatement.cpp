/*
 * Runs one SQL statement through a QSqlQuery and lets the dialect convert values and columns. The
 * public constructor prepares the text, Bind fills its markers by position, Execute runs it and
 * Next then hands over one row per call. Failures in preparing, running and fetching all leave
 * through Fail as rtl::EDatabaseError.
 */
#include "server/QtSqlStatement.h"

#include "platform/rtl/Exceptions.h"
#include "server/SqlDialect.h"
#include "server/SqlText.h"
#include "server/StatementLimits.h"

namespace server {

QtSqlStatement::QtSqlStatement(QSqlDatabase& db, const SqlDialect& dialect)
    : query_(db), dialect_(dialect) {
  // QSqlQuery wants this set before the statement is prepared or run; rows can then only be read
  // onwards, as Next does.
  query_.setForwardOnly(true);
}

QtSqlStatement::QtSqlStatement(QSqlDatabase& db, const SqlDialect& dialect, const QString& text)
    : QtSqlStatement(db, dialect) {
  if (!query_.prepare(text)) Fail(query_.lastError());
  parameters_ = int(MarkerPositions(text, dialect.Lexing()).size());
}

void QtSqlStatement::Fail(const QSqlError& error) {
  // 57014: cancelled by the time limit or by the server stopping.
  if (error.nativeErrorCode() == QLatin1String("57014")) {
    // An empty message falls through to the throw below, which carries the engine's text.
    const QString why = CancelledStatementMessage();
    if (!why.isEmpty()) throw rtl::EDatabaseError(why);
  }
  throw rtl::EDatabaseError(
      QStringLiteral("Error de la base de datos: %1").arg(EngineError(error)));
}

void QtSqlStatement::Bind(int index, const QVariant& value, protocol::FieldType type) {
  query_.bindValue(index, dialect_.BindValue(value, type));
}

void QtSqlStatement::Execute() {
  if (!query_.exec()) Fail(query_.lastError());
}

int QtSqlStatement::Affected() const { return query_.numRowsAffected(); }

bool QtSqlStatement::ReadOnly() const { return dialect_.IsReadOnly(query_); }

QList<protocol::Column> QtSqlStatement::Columns() const { return dialect_.Columns(query_); }

bool QtSqlStatement::Next(QVariantList& row, const QList<protocol::FieldType>& kinds) {
  // A statement that wrote (or has not run) has no rows to read.
  if (!query_.isActive() || !query_.isSelect() || !query_.next()) {
    // next() gives false both after the last row and on a failed fetch; only the error tells them
    // apart.
    if (query_.lastError().isValid()) Fail(query_.lastError());
    return false;
  }
  row.clear();
  row.reserve(kinds.size());
  for (int i = 0; i < kinds.size(); ++i) row.append(dialect_.ReadValue(query_.value(i), kinds[i]));
  return true;
}

}  // namespace server
