/*
 * Prepares, binds and runs SQL on one connection, leaving everything engine-specific to the
 * dialect. A statement goes through Prepare, then one of the binding methods, then its own
 * Execute, and last Read, which streams rows to a sink and settles the column types the engine did
 * not give. Select and Exec wrap that path for the server's own statements and skip the client
 * checks. The transaction and guard classes at the end tie dialect state to an object's lifetime,
 * so leaving a scope by an exception still undoes it.
 */
#include "server/Executor.h"

#include <limits>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "server/StatementLimits.h"

namespace server {

namespace {

using protocol::FieldType;

// The type of an untyped column, settled by the values it holds as they go by.
class ColumnGuess {
 public:
  // The type flags start true and a value can only clear them, so each one says whether all values
  // so far fit that type. Nulls return early and neither settle nor spoil a type.
  void See(const QVariant& v) {
    if (!v.isValid() || v.typeId() == QMetaType::Nullptr) return;
    any_ = true;
    const int id = v.typeId();
    const bool isInt = id == QMetaType::LongLong || id == QMetaType::Int;
    integers_ = integers_ && isInt;
    if (isInt) {
      const qint64 n = v.toLongLong();
      // Sticky: a single value outside 32 bits, such as 2147483648, makes the whole column
      // LargeInt.
      wide_ =
          wide_ || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max();
    }
    // Integers keep floats_ true, so a column holding 1 and 2.5 settles as Float, while 1 and a
    // text falls through to String.
    floats_ = floats_ && (isInt || id == QMetaType::Double);
    blobs_ = blobs_ && id == QMetaType::QByteArray;
    dates_ = dates_ && id == QMetaType::fromType<rtl::TDateTime>().id();
    if (id == QMetaType::QString) longest_ = std::max(longest_, int(v.toString().size()));
  }

  protocol::Column Settle(protocol::Column column) const {
    column.size = 0;
    // With no rows or only nulls every type flag is still true, so this test has to come first.
    // Integers are tested before floats for the same reason: an all-integer column satisfies both.
    if (!any_) {
      column.type = FieldType::String;
    } else if (integers_) {
      column.type = wide_ ? FieldType::LargeInt : FieldType::Integer;
    } else if (floats_) {
      column.type = FieldType::Float;
    } else if (dates_) {
      column.type = FieldType::DateTime;
    } else if (blobs_) {
      column.type = FieldType::Blob;
    } else {
      column.type = FieldType::String;
      column.size = longest_;
    }
    return column;
  }

 private:
  bool any_ = false, integers_ = true, wide_ = false, floats_ = true, blobs_ = true, dates_ = true;
  int longest_ = 0;
};

QString ParameterCountRefusal(qsizetype parameters, qsizetype values) {
  return QStringLiteral("La sentencia tiene %1 parámetro(s) y se recibieron %2 valor(es).")
      .arg(parameters)
      .arg(values);
}

}  // namespace

Executor::Executor(QSqlDatabase db, const SqlDialect& dialect)
    : db_(std::move(db)), dialect_(dialect) {}

std::unique_ptr<SqlStatement> Executor::Prepare(const QString& statement, bool client,
                                                QStringList* names) {
  RefuseStatementAfterStop();
  if (client) {
    if (statement.trimmed().isEmpty()) {
      throw rtl::EDatabaseError(QStringLiteral("La sentencia está vacía."));
    }
    // Both engines read a statement only up to a null character: what follows it would be
    // checked here but never run.
    if (statement.contains(QChar(0))) {
      throw rtl::EDatabaseError(QStringLiteral("La sentencia contiene un carácter nulo."));
    }
    if (HasSecondStatement(statement, dialect_.Lexing())) {
      throw rtl::EDatabaseError(
          QStringLiteral("Solo se admite una sentencia por solicitud; la segunda sentencia "
                         "después de \";\" no se ejecuta."));
    }
  }
  const PositionalStatement translated = dialect_.Translate(statement);
  std::unique_ptr<SqlStatement> prepared = dialect_.Prepare(db_, translated.text);
  // Filled only once the engine has accepted the statement; if preparing throws, the caller's list
  // is unchanged.
  if (names) *names = translated.names;
  return prepared;
}

void Executor::Bind(SqlStatement& statement, const QVariantList& values,
                    const QList<protocol::FieldType>& types) {
  for (int i = 0; i < values.size(); ++i) {
    statement.Bind(i, values[i], i < types.size() ? types[i] : FieldType::Unknown);
  }
}

QVariantList Executor::BindClientValues(SqlStatement& statement, const QStringList& names,
                                        const QVariantList& values) {
  const int engineCount = statement.ParameterCount();
  QVariantList bound;
  // Equal counts mean the engine's slots line up one to one with the :NAME markers. For names A,
  // B, A the distinct list is A, B: values 1, 2 are bound as 1, 2, 1, while three values are bound
  // in their own order.
  if (engineCount == names.size()) {
    QStringList distinct;
    for (const QString& name : names) {
      if (!distinct.contains(name)) distinct.append(name);
    }
    // True only when some name repeats. Without repeats both readings give the same binding, and
    // the distinct branch handles it.
    const bool perOccurrence = values.size() == names.size() && names.size() != distinct.size();
    if (!perOccurrence && values.size() != distinct.size()) {
      throw rtl::EDatabaseError(ParameterCountRefusal(distinct.size(), values.size()));
    }
    for (int i = 0; i < names.size(); ++i) {
      bound.append(perOccurrence ? values[i] : values[distinct.indexOf(names[i])]);
    }
  } else {
    // The counts differ, so names cannot be matched to slots and the values are taken purely by
    // position.
    if (values.size() != engineCount) {
      throw rtl::EDatabaseError(ParameterCountRefusal(engineCount, values.size()));
    }
    bound = values;
  }
  Bind(statement, bound);
  return bound;
}

void Executor::BindNamed(SqlStatement& statement, const QStringList& names,
                         const QList<protocol::Param>& params) {
  // Checked before any binding, because index i below serves both as the position in names and as
  // the engine's slot.
  if (statement.ParameterCount() != names.size()) {
    throw rtl::EDatabaseError(
        QStringLiteral("La sentencia tiene marcadores de parámetro que no son :NOMBRE; sus "
                       "parámetros se escriben con nombre (:NOMBRE)."));
  }
  // Holds pointers into params, which must stay unchanged until the loop below ends.
  QHash<QString, const protocol::Param*> byName;
  for (const protocol::Param& param : params) {
    // Given names are reduced to upper case without the colon, so " :code" is stored as CODE. The
    // lookup below uses names[i] as it is, so names must already have that form. If two parameters
    // reduce to the same name, the later one wins; one that matches no marker is ignored.
    QString name = param.name.trimmed().toUpper();
    if (name.startsWith(u':')) name.remove(0, 1);
    byName.insert(name, &param);
  }
  for (int i = 0; i < names.size(); ++i) {
    const protocol::Param* param = byName.value(names[i]);
    try {
      if (param) {
        statement.Bind(i, param->value, param->type);
      } else {
        statement.Bind(i, QVariant(), FieldType::Unknown);
      }
    } catch (const rtl::EConvertError& e) {
      throw rtl::EConvertError(QStringLiteral("Parámetro %1: %2").arg(names[i], e.Message()));
    }
  }
}

protocol::RowSet Executor::Read(SqlStatement& statement, const QHash<QString, FieldType>& types) {
  protocol::RowSet rows;
  RowCollector collector(rows.rows);
  rows.columns = Read(statement, types, collector);
  return rows;
}

QList<protocol::Column> Executor::Read(SqlStatement& statement,
                                       const QHash<QString, FieldType>& types, RowSink& sink) {
  // A type reported by the engine wins over the caller's map, which is consulted only for Unknown
  // columns. What remains Unknown is listed in untyped and also passed to Next as Unknown.
  QList<protocol::Column> columns = statement.Columns();
  const int count = int(columns.size());
  QList<FieldType> kinds(count);
  QList<int> untyped;
  for (int i = 0; i < count; ++i) {
    protocol::Column& column = columns[i];
    if (column.type == FieldType::Unknown) {
      const auto it = types.constFind(column.name);
      if (it != types.constEnd()) {
        column.type = *it;
      } else {
        untyped.append(i);
      }
    }
    kinds[i] = column.type;
  }
  std::vector<ColumnGuess> guesses(untyped.size());
  QVariantList row;
  while (statement.Next(row, kinds)) {
    for (qsizetype k = 0; k < untyped.size(); ++k) guesses[k].See(row[untyped[k]]);
    // Counted before the sink sees it, so a row whose counting throws is never handed on.
    CountAnswerRow(row);
    sink.Row(row);
  }
  // Guessed types exist only after the last row, so a sink receives its rows before those columns
  // have a final type.
  for (qsizetype k = 0; k < untyped.size(); ++k)
    columns[untyped[k]] = guesses[k].Settle(columns[untyped[k]]);
  return columns;
}

protocol::RowSet Executor::Select(const QString& statement, const QVariantList& values) {
  std::unique_ptr<SqlStatement> prepared = Prepare(statement, false);
  Bind(*prepared, values);
  prepared->Execute();
  return Read(*prepared);
}

int Executor::Exec(const QString& statement, const QVariantList& values) {
  std::unique_ptr<SqlStatement> prepared = Prepare(statement, false);
  Bind(*prepared, values);
  prepared->Execute();
  return prepared->Affected();
}

Transaction::Transaction(Executor& executor) : executor_(executor) {
  // If Begin throws, the object was never constructed and its destructor does not run, so no
  // rollback is tried.
  executor_.Dialect().Begin(executor_.Database());
}

Transaction::~Transaction() {
  if (open_) executor_.Dialect().Rollback(executor_.Database());
}

void Transaction::Commit() {
  executor_.Dialect().Commit(executor_.Database());
  // Cleared only after the dialect's Commit returns; if that throws, open_ stays true and the
  // destructor rolls back.
  open_ = false;
}

ReadOnlyTransaction::ReadOnlyTransaction(Executor& executor) : executor_(executor) {
  executor_.Dialect().BeginReadOnly(executor_.Database());
}

ReadOnlyTransaction::~ReadOnlyTransaction() {
  executor_.Dialect().EndReadOnly(executor_.Database());
}

ClientGuard::ClientGuard(Executor& executor, ClientAccess access)
    : executor_(executor), access_(std::move(access)) {
  // The dialect gets the address of this object's own copy, which is why the guard cannot be
  // copied and must outlive the statements run under it.
  executor_.Dialect().SetClientGuard(executor_.Database(), &access_);
}

// Sets no guard rather than restoring an earlier one, so guards on the same connection should not
// be nested.
ClientGuard::~ClientGuard() { executor_.Dialect().SetClientGuard(executor_.Database(), nullptr); }

}  // namespace server
