#pragma once
// Runs statements on one connection through its dialect: the server's own statements and
// the clients' ones (exactly one statement, under the client guard), binding typed values
// and reading typed rows.

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>

#include "protocol/Messages.h"
#include "server/SqlDialect.h"
#include "server/SqlStatement.h"

namespace server {

// Receives the rows of a statement one by one, as they are read.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void Row(const QVariantList& row) = 0;
};

// Keeps every row it is handed.
class RowCollector : public RowSink {
 public:
  explicit RowCollector(QList<QVariantList>& rows) : rows_(rows) {}
  void Row(const QVariantList& row) override { rows_.append(row); }

 private:
  QList<QVariantList>& rows_;
};

class Executor {
 public:
  Executor(QSqlDatabase db, const SqlDialect& dialect);

  QSqlDatabase& Database() { return db_; }
  const SqlDialect& Dialect() const { return dialect_; }

  // Prepares one statement; `client` checks it is a single statement without a null
  // character (where both engines stop reading) and prepares it
  // under the client guard (the caller keeps a ClientGuard alive while it runs). `names`
  // receives its parameter names, one per marker. rtl::EDatabaseError with the engine's
  // text when the engine refuses it.
  std::unique_ptr<SqlStatement> Prepare(const QString& statement, bool client,
                                        QStringList* names = nullptr);
  // Binds `values` to the markers in order, each converted for `types[i]` (Unknown when
  // absent).
  void Bind(SqlStatement& statement, const QVariantList& values,
            const QList<protocol::FieldType>& types = {});
  // Binds a client's values, given in order, to `statement`, prepared from a text whose
  // `:NAME` markers were `names` (one per occurrence), and answers the value bound to each
  // of the engine's slots. When the engine counts exactly those markers, a name written
  // twice takes one value (or one per occurrence, when that many come); when the text holds
  // markers of the engine's own (SQLite's ?, ?N, @x, $x; PostgreSQL's $N), each slot the
  // engine counts takes the next value. rtl::EDatabaseError "La sentencia tiene N
  // parámetro(s) y se recibieron M valor(es)." when the values do not fill the slots
  // exactly: no statement runs with a slot left empty.
  QVariantList BindClientValues(SqlStatement& statement, const QStringList& names,
                                const QVariantList& values);
  // Binds the named parameters `params` to the statement's markers `names`; a parameter
  // not given is NULL. rtl::EConvertError naming the parameter for a value that does not
  // fit its type; rtl::EDatabaseError when the engine counts markers other than `names`
  // (markers of its own, which no name can fill).
  void BindNamed(SqlStatement& statement, const QStringList& names,
                 const QList<protocol::Param>& params);
  // Reads every row of a statement that ran. `types` names the type of columns the engine
  // leaves untyped (expressions); other untyped columns take their values' type.
  protocol::RowSet Read(SqlStatement& statement,
                        const QHash<QString, protocol::FieldType>& types = {});
  // As Read, handing each row to `sink` instead of keeping it; returns the columns, whose
  // untyped ones are settled by the values that went by.
  QList<protocol::Column> Read(SqlStatement& statement,
                               const QHash<QString, protocol::FieldType>& types, RowSink& sink);

  // Runs one of the server's statements with positional values and returns its rows.
  protocol::RowSet Select(const QString& statement, const QVariantList& values = {});
  // Runs one of the server's statements with positional values; the rows it changed.
  int Exec(const QString& statement, const QVariantList& values = {});

 private:
  QSqlDatabase db_;
  const SqlDialect& dialect_;
};

// A writing transaction: committed by Commit, rolled back when left without it.
class Transaction {
 public:
  explicit Transaction(Executor& executor);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Executor& executor_;
  bool open_ = true;
};

// A transaction in which the engine refuses every write (where the engine has one), for the
// lifetime of this object; it never commits.
class ReadOnlyTransaction {
 public:
  explicit ReadOnlyTransaction(Executor& executor);
  ~ReadOnlyTransaction();
  ReadOnlyTransaction(const ReadOnlyTransaction&) = delete;
  ReadOnlyTransaction& operator=(const ReadOnlyTransaction&) = delete;

 private:
  Executor& executor_;
};

// The client guard of the dialect, on for this object's lifetime with `access`.
class ClientGuard {
 public:
  ClientGuard(Executor& executor, ClientAccess access);
  ~ClientGuard();
  ClientGuard(const ClientGuard&) = delete;
  ClientGuard& operator=(const ClientGuard&) = delete;

 private:
  Executor& executor_;
  ClientAccess access_;
};

}  // namespace server
