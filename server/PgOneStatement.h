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

// Raises rtl::EDatabaseError with the engine's reason unless `text`, with each "?" at
// `markers` taken as a parameter ($1, $2 ...), is exactly one statement the engine can
// prepare (a parameter whose type only its value tells is no refusal). `inTransaction`: the
// connection is inside a transaction, which a refusal must not spoil.
void CheckPgOneStatement(QSqlDatabase& db, const QString& text, const QList<qsizetype>& markers,
                         bool inTransaction);

}  // namespace server
