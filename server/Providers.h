#pragma once
// The named providers: each either runs the client's statement (read-only, exactly one)
// or a fixed statement of its own over the client's parameters, and names the table an
// apply through it may change.

#include <QHash>
#include <QList>
#include <QString>

#include "protocol/Messages.h"
#include "server/Schema.h"
#include "server/Sessions.h"

namespace server {

class Executor;
class RowSink;

struct ProviderDef {
  QString name;
  // Runs the client's command text; otherwise `statement`.
  bool clientStatement = false;
  QString statement;
  // The table an apply may change: one table, "*" for any table of the catalogue, empty
  // when the provider only reads.
  QString mainTable;
  // Types of columns the engine leaves untyped (expressions).
  QHash<QString, protocol::FieldType> columnTypes;
  // A parameter that takes the session's user code when the client does not send it.
  QString sessionUserParam;
};

// Every provider.
const QList<ProviderDef>& Providers();
// The provider named `name` (letter case ignored), or null.
const ProviderDef* FindProvider(const QString& name);

// Runs the provider's statement and returns its rows. rtl::EDatabaseError when the
// statement is refused (a second statement, one that writes, one the engine refuses);
// rtl::EConvertError for a parameter value that does not fit its type.
protocol::OpenResponse OpenProvider(Executor& executor, const ProviderDef& provider,
                                    const protocol::OpenRequest& request, const Session& session);
// As OpenProvider, handing each row to `sink` as it is read; returns the result columns.
QList<protocol::Column> OpenProvider(Executor& executor, const ProviderDef& provider,
                                     const protocol::OpenRequest& request, const Session& session,
                                     RowSink& sink);

// The catalogue table an apply through `provider` to `table` changes; rtl::EDatabaseError
// when the provider only reads, the table is not its own, or no such table exists.
const TableDef& ApplyTable(const ProviderDef& provider, const QString& table);

}  // namespace server
