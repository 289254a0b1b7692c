#pragma once
// A statement run through QtSql, its values converted by the dialect's hooks: the statement
// of engines without one of their own, and the base of the engines whose driver is QtSql's.

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "protocol/FieldType.h"
#include "protocol/Messages.h"
#include "server/SqlStatement.h"

namespace server {

class SqlDialect;

class QtSqlStatement : public SqlStatement {
 public:
  // Prepares `text` on `db`; rtl::EDatabaseError with the engine's text when it is refused.
  QtSqlStatement(QSqlDatabase& db, const SqlDialect& dialect, const QString& text);

  void Bind(int index, const QVariant& value, protocol::FieldType type) override;
  void Execute() override;
  int Affected() const override;
  // The "?" markers of the text, which QtSql binds by position.
  int ParameterCount() const override { return parameters_; }
  bool ReadOnly() const override;
  QList<protocol::Column> Columns() const override;
  bool Next(QVariantList& row, const QList<protocol::FieldType>& kinds) override;

 protected:
  // A statement on `db` not prepared yet: the derived one prepares or runs it its own way.
  QtSqlStatement(QSqlDatabase& db, const SqlDialect& dialect);
  // Raises rtl::EDatabaseError with the engine's text of `error`.
  [[noreturn]] static void Fail(const QSqlError& error);

  QSqlQuery query_;
  const SqlDialect& dialect_;

 private:
  int parameters_ = 0;
};

}  // namespace server
