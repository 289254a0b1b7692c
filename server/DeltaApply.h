#pragma once
// Applies a client's changed rows to one table in one transaction: all of them or none.
// Table and column names come from the catalogue, never from the request's text.

#include "protocol/Messages.h"
#include "server/Schema.h"

namespace server {

class Executor;

// The message of a row that matches nothing any more (changed or deleted by someone else).
extern const char* const kRowChangedMessage;

// Inserts, modifies and deletes the rows of `request` in `table`. The row condition of a
// modify or delete is the key columns and the original values of the other inWhere
// columns (NULL compared with IS NULL), and always the original COD_EMPR of a table that
// has one, so a row is never found outside the company it claims. The first row that fails (no row matched, more
// than one matched, a value that does not fit, an engine refusal) undoes everything: the
// response then names that row and says why. rtl::EDatabaseError for a request whose
// columns are not the table's.
protocol::ApplyResponse ApplyDelta(Executor& executor, const TableDef& table,
                                   const protocol::ApplyRequest& request);

}  // namespace server
