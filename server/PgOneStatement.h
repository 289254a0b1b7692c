#pragma once
// PostgreSQL's own answer to "is this one statement?": the text is prepared through the
// extended protocol (PQprepare, unnamed), which the engine refuses for more than one command
// and which runs nothing. QtSql's driver prepares with an SQL PREPARE sent as a simple query,
// where a second statement after ";" would run; every client statement passes this check
// first.

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace server {

// A result column as the engine describes a prepared statement's result.
struct PgResultColumn {
  QString name;
  unsigned type;  // the engine's type code
};

// Raises rtl::EDatabaseError with the engine's reason unless `text`, with each "?" at
// `markers` taken as a parameter ($1, $2 ...), is exactly one statement the engine can
// prepare (a parameter whose type only its value tells is no refusal). `inTransaction`: the
// connection is inside a transaction, which a refusal must not spoil. When the engine could
// prepare it, `columns` (if given) receives its result columns and the function answers true;
// false when they are known only once the statement runs.
bool CheckPgOneStatement(QSqlDatabase& db, const QString& text, const QList<qsizetype>& markers,
                         bool inTransaction, QList<PgResultColumn>* columns = nullptr);

}  // namespace server
