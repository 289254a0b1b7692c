#pragma once
// Per-company running numbers (columns RMT_...) from the counter table GN_CORMT: the next
// number of a table's numbered column, the counter repaired from the table's data when it
// lags behind.
//
// The counter is read and advanced under a lock in one transaction, so two requests never
// get the same number, whatever the connections and processes: SQLite takes the database's
// write lock at the start (BEGIN IMMEDIATE; the connection's busy timeout bounds the wait),
// PostgreSQL reads the counter row FOR UPDATE, and a new counter created by two requests at
// once is settled by running the loser again; SQL Server and Oracle lock the counter table
// for the transaction. Called inside a transaction of the caller's, the statements run in it
// and the lock lasts until the caller ends it. Every call consumes a number: one not used
// leaves a gap.

#include <QVariant>
#include <QtGlobal>

#include "platform/data/SDatabase.h"

namespace services {

// The number to use for a new row. `pDataIn` is an array: the company (16-bit), the table
// name and the name of its numbered column; the table must have a COD_EMPR column. Table
// and column must be plain names (letters, digits, "_", "$", "#"; the table may carry a
// schema), else rtl::EDatabaseError. Database errors reach the caller unchanged and leave
// GN_CORMT as it was.
qint32 GenerarRMT(data::SDatabase& connection, const QVariant& pDataIn);

}  // namespace services
