#pragma once
// A client's group write of a company table on SQLite, run over the whole set of rows at once
// instead of through the company view's INSTEAD OF triggers one row at a time
// (server/SqliteCompanyScope.h), with the same rows changed, the same values and the same
// count. For `UPDATE T SET a = e1, b = e2 WHERE c` or `DELETE FROM T WHERE c`:
//   1. the client's statement is prepared as it stands under the client guard (EjecutarSQL
//      does this: the engine, not this reader, tells that it is one valid write), and not run;
//   2. the client's own expressions and condition, cut from its text by the SQL lexer's token
//      positions, run only inside `CREATE TEMP TABLE zentia_cambios AS SELECT <key>, +(e1) AS
//      a, ... FROM T WHERE (c)` under the client guard over the scope view, the guard letting
//      that statement create and fill that one temporary table and nothing more;
//   3. the server's own statement, without the guard, `UPDATE main.T ... FROM zentia_cambios`
//      (or DELETE by key), confined again to base rows whose company is in the scope, and
//      the temporary table dropped.
// Every statement runs in the caller's transaction. Anything this cannot express the way the
// triggers would (OR conflict clauses, aliases, INDEXED BY, a row-value SET, a SET of a key
// column or of COD_EMPR, whose refusal the triggers report row by row, a subquery in a SET
// value, which the triggers would see change row by row, FROM, RETURNING, ORDER BY, LIMIT,
// IS DISTINCT FROM, a table without a key or with triggers of its own) is left to the triggers: the plan is null.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "server/Executor.h"

namespace server {

struct SqliteSetWrite {
  QString table;        // as the catalogue names it
  QString collect;      // step 2, with the client's parameters in their order
  QString write;        // step 3's write
};

// The set form of the client's `statement` that may write `target`, or null when the
// triggers must run it. `executor` reads whether the base table has triggers.
std::optional<SqliteSetWrite> PlanSqliteSetWrite(Executor& executor, const QString& statement,
                                                 const QString& target);

// Runs `plan` with the client's values `bound` (as EjecutarSQL bound them to the statement,
// whose parameter names were `names`); the rows changed. No client guard may be in force.
// rtl::EDatabaseError as the triggers would refuse.
int RunSqliteSetWrite(Executor& executor, const SqliteSetWrite& plan, const QStringList& names,
                      const QVariantList& bound);

}  // namespace server
