#pragma once
// SQuery: a dataset over a statement run on an SDatabase. Open runs a SELECT and keeps its
// rows; ExecSQL runs any other statement. ":NAME" markers become Params. Changed rows are
// written back to UpdateTable (by default the one table after the statement's own FROM, as
// the SQL lexer reads it for the connection's engine; none for a join) with generated
// INSERT, UPDATE and DELETE statements, each row found by its key fields and the original
// values of the other pfInWhere fields; all of a batch in one transaction, or none.
// Without CachedUpdates each post and delete is written at once.

#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/data/DataSet.h"
#include "platform/data/Params.h"
#include "platform/data/SDatabase.h"

namespace data {

class SQuery : public TDataSet {
  Q_OBJECT

 public:
  explicit SQuery(QObject* parent = nullptr);

  SDatabase* Connection() const { return connection_; }
  void SetConnection(SDatabase* connection) { connection_ = connection; }
  // The statement, as lines and as one text; its markers become Params.
  QStringList SQL() const;
  void SetSQL(const QStringList& lines);
  const QString& SQLText() const { return sql_; }
  void SetSQLText(const QString& text);
  TParams& Params() { return params_; }
  const TParams& Params() const { return params_; }
  // Runs the statement (not a SELECT); returns and keeps the rows it changed.
  int ExecSQL();
  int RowsAffected() const { return rowsAffected_; }
  // The table changes are written to ("" : the single table after FROM).
  const QString& UpdateTable() const { return updateTable_; }
  void SetUpdateTable(const QString& table) { updateTable_ = table; }
  bool CachedUpdates() const { return cachedUpdates_; }
  void SetCachedUpdates(bool on) { cachedUpdates_ = on; }

 protected:
  void InternalOpen() override;
  int InternalApply(const protocol::ApplyRequest& delta, QString* error, int* errorRow) override;
  bool ApplyEachChange() const override { return !cachedUpdates_; }

 private:
  SDatabase& Db() const;
  QString TargetTable() const;

  QPointer<SDatabase> connection_;
  QString sql_, updateTable_;
  TParams params_{this};
  int rowsAffected_ = -1;
  bool cachedUpdates_ = false;
};

}  // namespace data
