#pragma once
// The company scope on PostgreSQL. The row policies of the company tables compare each row's
// COD_EMPR with the companies of the connection's row in zentia_alcance, found by the
// connection's backend process (pg_backend_pid()). Only the tables' owner writes that table:
// the server writes it through its owner connection before each request, and the service
// role, which runs every statement of the clients, may only read it. So no statement of the
// service role, whatever functions it calls (set_config included), can widen its scope.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace server {

// The statements, run by the owner, that create the scope table.
QStringList PgScopeObjects();
// The condition of a company table's row policy.
QString PgScopeCondition();
// The statements, run by the owner, that let `role` read the scope table and nothing more.
QStringList PgScopeGrants(const QString& role);

// Records the backend process of `db`, a connection just opened.
void RememberPgBackend(QSqlDatabase& db);
// Makes the statements on `db` reach the rows of `companies` only, writing the scope through
// `owner` (the tables' owner, or `db` itself when the server works as the owner); nothing is
// written when the scope of `db` is already that one. rtl::EDatabaseError when it fails.
void ScopePgCompanies(QSqlDatabase& db, QSqlDatabase& owner, const QList<int>& companies);

}  // namespace server
