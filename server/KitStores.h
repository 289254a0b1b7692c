#pragma once
// The stores of the control kit: notes per window and record (GN_NOTAS), attachments per
// record (GN_ADJUN) and the datasets' change log (GN_LOGDS). Clients reach them only through
// the remote methods below, never through a provider's apply or a free statement, so that
// every row is stamped by the server (the session's user and program, the server's clock)
// and stays within the session's companies and rights. A user who may browse the program's
// data may read and write notes even without any write right on the program's tables.
//
// Every method takes (input array, output, error) and answers 0 with `output` filled, or 1
// with the reason in `error`, changing nothing:
//   NotasConsultar([form, fields, values])   rows [number, user, date-time, text], by number
//   NotasContar([form, fields, values])      the number of notes of the record
//   NotasGuardar([form, fields, values, number, text])
//       number 0 adds a note of the session's user; another number rewrites that note, only
//       for its author; output: the note's number
//   NotasEliminar([form, fields, values, number])   removes the author's own note; output 1
//   AdjuntosConsultar([company, table, values])  rows [number, name, type, size, user, date-time]
//   AdjuntosLeer([company, table, values, number])  [name, type, bytes]
//   AdjuntosAgregar([company, table, values, name, type, bytes])  output: the new number
//   AdjuntosEliminar([company, table, values, number])  output 1
//   LogDatasetsRegistrar([[dataset, table, operation, key, old values, new values], ...])
//       operation "I" insert, "M" modify, "B" delete; output: the rows written
// `fields` are the field names that identify the record and `values` their values, in the
// same order; a COD_EMPR among them must be one of the session's companies, as must a
// COD_EMPR of a logged change's key (a JSON object of field names). Notes need the browse
// right; attachments need the browse right to list and read, the insert or edit right to
// add and the delete right to remove, for a company of the session's. Every row keeps its
// record's company in COD_EMPR (0 for a record without one), so that on PostgreSQL the row
// policies keep each company's notes, files and changes from sessions of other companies,
// free statements included.

#include <QString>

#include "protocol/Messages.h"
#include "server/Sessions.h"

namespace server {

class Executor;

// The largest attachment the server keeps, in bytes.
inline constexpr qint64 kMaxAttachmentBytes = 32 * 1024 * 1024;
// The most change-log entries one call may carry.
inline constexpr int kMaxLogEntries = 1000;

// Whether `method` is one of the stores' methods (letter case ignored).
bool IsKitStoreMethod(const QString& method);

// Runs one of the stores' methods for `session`. rtl::EDatabaseError for arguments of the
// wrong shape.
protocol::CallResponse CallKitStore(Executor& executor, const Session& session,
                                    const protocol::CallRequest& request);

// Whether `table` is a store table that only the server writes (the three stores and the
// language texts, GN_IDIOM, which clients only read).
bool IsKitStoreTable(const QString& table);

// The attachment group of a record: a name-based identifier of the program, company, table
// and values, in braces (38 characters).
QString AttachmentGroup(const QString& program, int company, const QString& table,
                        const QString& values);

}  // namespace server
