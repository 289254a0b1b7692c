/*
 * Has the engine parse a statement over the libpq connection that QtSql holds, without running it,
 * and collects its result columns. Inside a transaction the attempt is enclosed in a savepoint,
 * which is closed before the outcome is raised or returned.
 */
#include "server/PgOneStatement.h"

#include <libpq-fe.h>

#include <QSqlDriver>
#include <QVariant>
#include <memory>

#include "platform/rtl/Exceptions.h"

namespace server {

bool CheckPgOneStatement(QSqlDatabase& db, const QString& text, const QList<qsizetype>& markers,
                         bool inTransaction, QList<PgResultColumn>* columns) {
  const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
  // The handle is read as a raw pointer below, so its type is checked first; both names stand for
  // the same libpq type.
  if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 &&
                            qstrcmp(handle.typeName(), "pg_conn*") != 0)) {
    throw rtl::EDatabaseError(QStringLiteral("Conexión PostgreSQL sin manejador."));
  }
  // The variant holds the pointer itself, hence the extra dereference. The driver still owns the
  // connection, so it is not closed here.
  PGconn* connection = *static_cast<PGconn* const*>(handle.data());
  using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;
  const auto run = [&](const char* statement) { Result(PQexec(connection, statement), PQclear); };
  QString numbered = text;
  // From last to first, since "$1" is longer than "?" and would shift the markers after it: "a = ?
  // AND b = ?" gets $2 first, then $1.
  for (qsizetype i = markers.size() - 1; i >= 0; --i)
    numbered.replace(markers[i], 1, QStringLiteral("$%1").arg(i + 1));
  const QByteArray utf8 = numbered.toUtf8();
  // A refused attempt would spoil the transaction the statement runs in. The result is
  // described before the savepoint ends: any later query drops the unnamed statement.
  if (inTransaction) run("SAVEPOINT zentia_una_sentencia");
  const Result result(PQprepare(connection, "", utf8.constData(), 0, nullptr), PQclear);
  const bool ok = result && PQresultStatus(result.get()) == PGRES_COMMAND_OK;
  // Points into the result, which must outlive its use.
  const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
  // A parameter of no known type is typed from its value later; the text is one statement.
  const bool untyped = state && qstrcmp(state, "42P18") == 0;
  bool described = false;
  if (ok && columns) {
    const Result description(PQdescribePrepared(connection, ""), PQclear);
    described = description && PQresultStatus(description.get()) == PGRES_COMMAND_OK;
    // A statement that returns no rows has no fields: it counts as described and adds no columns.
    for (int i = 0; described && i < PQnfields(description.get()); ++i) {
      columns->append(PgResultColumn{QString::fromUtf8(PQfname(description.get(), i)),
                                     unsigned(PQftype(description.get(), i))});
    }
  }
  // A failed description spoils the transaction just as a failed prepare does, so it is rolled
  // back too.
  const bool clean = ok && (described || !columns);
  if (inTransaction) {
    run(clean ? "RELEASE SAVEPOINT zentia_una_sentencia"
              : "ROLLBACK TO SAVEPOINT zentia_una_sentencia");
  }
  // An untyped parameter gives false rather than an error, and so does a good statement when no
  // columns were asked for.
  if (ok || untyped) return described;
  // The result keeps its own message, which the rollback above does not replace.
  const QString why = QString::fromUtf8(result ? PQresultErrorMessage(result.get())
                                               : PQerrorMessage(connection))
                          .trimmed();
  throw rtl::EDatabaseError(QStringLiteral("Error de la base de datos: %1").arg(why));
}

}  // namespace server
