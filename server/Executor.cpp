#include "server/Executor.h"

#include <limits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

namespace server {

namespace {

using protocol::FieldType;

// The type of an untyped column from the values it holds.
protocol::Column Infer(protocol::Column column, const QList<QVariantList>& rows, int index) {
  bool any = false, integers = true, wide = false, floats = true, texts = true, blobs = true;
  bool dates = true;
  int longest = 0;
  const int dateId = QMetaType::fromType<rtl::TDateTime>().id();
  for (const QVariantList& row : rows) {
    const QVariant& v = row[index];
    if (!v.isValid() || v.typeId() == QMetaType::Nullptr) continue;
    any = true;
    const int id = v.typeId();
    const bool isInt = id == QMetaType::LongLong || id == QMetaType::Int;
    integers = integers && isInt;
    if (isInt) {
      const qint64 n = v.toLongLong();
      wide =
          wide || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max();
    }
    floats = floats && (isInt || id == QMetaType::Double);
    texts = texts && id == QMetaType::QString;
    blobs = blobs && id == QMetaType::QByteArray;
    dates = dates && id == dateId;
    if (id == QMetaType::QString) longest = std::max(longest, int(v.toString().size()));
  }
  column.size = 0;
  if (!any) {
    column.type = FieldType::String;
  } else if (integers) {
    column.type = wide ? FieldType::LargeInt : FieldType::Integer;
  } else if (floats) {
    column.type = FieldType::Float;
  } else if (dates) {
    column.type = FieldType::DateTime;
  } else if (blobs) {
    column.type = FieldType::Blob;
  } else {
    column.type = FieldType::String;
    column.size = longest;
  }
  return column;
}

}  // namespace

Executor::Executor(QSqlDatabase db, const SqlDialect& dialect)
    : db_(std::move(db)), dialect_(dialect) {}

std::unique_ptr<SqlStatement> Executor::Prepare(const QString& statement, bool client,
                                                QStringList* names) {
  if (client) {
    if (statement.trimmed().isEmpty()) {
      throw rtl::EDatabaseError(QStringLiteral("La sentencia está vacía."));
    }
    if (HasSecondStatement(statement)) {
      throw rtl::EDatabaseError(
          QStringLiteral("Solo se admite una sentencia por solicitud; la segunda sentencia "
                         "después de \";\" no se ejecuta."));
    }
  }
  const PositionalStatement translated = dialect_.Translate(statement);
  std::unique_ptr<SqlStatement> prepared = dialect_.Prepare(db_, translated.text);
  if (names) *names = translated.names;
  return prepared;
}

void Executor::Bind(SqlStatement& statement, const QVariantList& values,
                    const QList<protocol::FieldType>& types) {
  for (int i = 0; i < values.size(); ++i) {
    statement.Bind(i, values[i], i < types.size() ? types[i] : FieldType::Unknown);
  }
}

void Executor::BindNamed(SqlStatement& statement, const QStringList& names,
                         const QList<protocol::Param>& params) {
  QHash<QString, const protocol::Param*> byName;
  for (const protocol::Param& param : params) {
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
  rows.columns = statement.Columns();
  const int count = int(rows.columns.size());
  QList<FieldType> kinds(count);
  QList<int> untyped;
  for (int i = 0; i < count; ++i) {
    protocol::Column& column = rows.columns[i];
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
  QVariantList row;
  while (statement.Next(row, kinds)) rows.rows.append(std::move(row));
  for (int i : untyped) rows.columns[i] = Infer(rows.columns[i], rows.rows, i);
  return rows;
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
  executor_.Dialect().Begin(executor_.Database());
}

Transaction::~Transaction() {
  if (open_) executor_.Dialect().Rollback(executor_.Database());
}

void Transaction::Commit() {
  executor_.Dialect().Commit(executor_.Database());
  open_ = false;
}

ClientGuard::ClientGuard(Executor& executor) : executor_(executor) {
  executor_.Dialect().SetClientGuard(executor_.Database(), true);
}

ClientGuard::~ClientGuard() { executor_.Dialect().SetClientGuard(executor_.Database(), false); }

}  // namespace server
