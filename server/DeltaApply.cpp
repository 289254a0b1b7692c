/*
 * Writes a batch of row changes to one table and stops at the first row that fails. Applier
 * matches the request's columns with the catalogue once; Apply() then decides for each row which
 * columns are set and which compared, and encodes that shape as a signature. Statement() returns
 * the prepared statement for the signature, building it the first time. Values are bound as
 * parameters, and the affected count tells whether the row was found. ApplyDelta() turns a row's
 * exception into an error response and commits only after the last row.
 */
#include "server/DeltaApply.h"

#include <QHash>
#include <optional>

#include "platform/rtl/Exceptions.h"
#include "server/BindValues.h"
#include "server/Executor.h"

namespace server {

const char* const kRowChangedMessage = "Registro no encontrado o modificado por otro usuario.";

namespace {

using protocol::ChangeKind;
using protocol::FieldType;

// A request column matched with its catalogue column.
struct Target {
  int index;  // position in the request's rows
  const ColumnDef* column;
  bool inUpdate, inWhere, inKey;
  bool company;  // COD_EMPR: always in the row condition, with its original value
};

bool IsText(FieldType type) { return type == FieldType::String || type == FieldType::FixedChar; }

class Applier {
 public:
  Applier(Executor& executor, const TableDef& table, const protocol::ApplyRequest& request)
      : executor_(executor), table_(table), request_(request) {
    for (int i = 0; i < request.columns.size(); ++i) {
      const protocol::UpdateColumn& c = request.columns[i];
      const bool company = c.name.trimmed().compare(QLatin1String("COD_EMPR"), Qt::CaseInsensitive) ==
                               0 &&
                           table.FindColumn(c.name);
      // A column without a role is skipped before the lookup, so the request may carry one the
      // table does not have.
      if (!c.inUpdate && !c.inWhere && !c.inKey && !company) continue;
      const ColumnDef* column = table.FindColumn(c.name);
      if (!column) {
        throw rtl::EDatabaseError(QStringLiteral("La columna '%1' no existe en la tabla %2.")
                                      .arg(c.name.trimmed(), table.name));
      }
      targets_.append(Target{i, column, c.inUpdate, c.inWhere, c.inKey, company});
      hasKey_ = hasKey_ || c.inKey;
    }
  }

  // Applies row `r`; throws rtl::Exception with the row's failure.
  void Apply(int r) {
    const protocol::DeltaRow& row = request_.rows[r];
    const int n = int(request_.columns.size());
    const bool needsCurrent = row.kind != ChangeKind::Delete;
    const bool needsOriginal = row.kind != ChangeKind::Insert;
    // Guards the indexing below. An insert needs only current values, a delete only original ones,
    // a modify both.
    if ((needsCurrent && row.current.size() != n) || (needsOriginal && row.original.size() != n)) {
      throw rtl::EDatabaseError(
          QStringLiteral("El registro %1 no trae un valor por cada columna.").arg(r + 1));
    }
    // The statement's shape: which columns are set, which compared, which compared with
    // NULL. Rows of one shape share one prepared statement.
    set_.clear();
    where_.clear();
    bound_.clear();
    QByteArray signature;
    // The kind leads the signature, so statements of different kinds over the same columns stay
    // apart.
    signature.append(char('0' + int(row.kind)));
    for (const Target& t : targets_) {
      // An invalid variant means no value was sent, and the column is left out of the statement.
      // An explicit NULL is a valid variant and is written.
      if (row.kind == ChangeKind::Delete || !t.inUpdate || !row.current[t.index].isValid())
        continue;
      // The row's own change flags count when there is one per column; otherwise current and
      // original values are compared.
      if (row.kind == ChangeKind::Modify &&
          !(row.changed.size() == n ? row.changed[t.index]
                                    : row.current[t.index] != row.original[t.index])) {
        continue;
      }
      set_.append(&t);
      bound_.append({&row.current[t.index], &t});
      Append(signature, t.index, 's');
    }
    // Such a row counts as applied without checking that it still exists.
    if (row.kind == ChangeKind::Modify && set_.isEmpty()) return;  // nothing to write
    if (row.kind != ChangeKind::Insert) {
      for (const Target& t : targets_) {
        if (!t.company && (hasKey_ ? !(t.inKey || t.inWhere) : !t.inWhere)) continue;
        const QVariant& original = row.original[t.index];
        if (!original.isValid()) {
          // A row is found within its own company only.
          if (t.company) {
            throw rtl::EDatabaseError(
                QStringLiteral("El registro %1 no trae su empresa (COD_EMPR).").arg(r + 1));
          }
          continue;  // never read: nothing to compare
        }
        where_.append(&t);
        const bool null = IsNullValue(original);
        // NULL needs its own letter because IS NULL takes no marker, so the statement text
        // differs.
        Append(signature, t.index, null ? 'n' : 'w');
        // Appended after the set values, which matches the marker order of UPDATE ... SET ? WHERE
        // ?.
        if (!null) bound_.append({&original, &t});
      }
      // Without a condition the statement would reach the whole table.
      if (where_.isEmpty()) {
        throw rtl::EDatabaseError(
            QStringLiteral("No hay columnas para identificar el registro en la tabla %1.")
                .arg(table_.name));
      }
    }
    SqlStatement& statement = Statement(signature, row);
    for (int i = 0; i < bound_.size(); ++i) {
      const auto& [value, target] = bound_[i];
      // bound_ also holds the compared originals, so their length is checked too.
      Check(*target, *value);
      statement.Bind(i, *value, target->column->type);
    }
    statement.Execute();
    const int affected = statement.Affected();
    if (row.kind != ChangeKind::Insert && affected == 0) {
      throw rtl::EDatabaseError(QString::fromUtf8(kRowChangedMessage));
    }
    // The rows are already written at this point; throwing makes ApplyDelta() leave without
    // committing, which undoes them.
    if (affected > 1) {
      throw rtl::EDatabaseError(
          QStringLiteral("La condición del registro identifica %1 registros de la tabla %2; no se "
                         "aplicó ningún cambio.")
              .arg(affected)
              .arg(table_.name));
    }
  }

 private:
  // Three bytes per column: the role, then the index low byte first. Setting column 300 appends
  // 's', 0x2C, 0x01. The fixed width keeps two different shapes from giving the same bytes.
  static void Append(QByteArray& signature, int index, char what) {
    signature.append(what);
    signature.append(char(index & 0xff));
    signature.append(char(index >> 8));
  }

  // Refuses a text longer than its column.
  static void Check(const Target& t, const QVariant& value) {
    // A size of 0 means no limit. With size 10, a text of 10 UTF-16 units passes and one of 11 is
    // refused.
    if (IsText(t.column->type) && t.column->size > 0 && value.typeId() == QMetaType::QString &&
        value.toString().size() > t.column->size) {
      throw rtl::EDatabaseError(
          QStringLiteral("El valor de la columna %1 excede su tamaño de %2 caracteres.")
              .arg(t.column->name)
              .arg(t.column->size));
    }
  }

  SqlStatement& Statement(const QByteArray& signature, const protocol::DeltaRow& row) {
    const auto cached = statements_.find(signature);
    // The cached text came from an earlier row, yet fits this one: the signature fixes the kind,
    // the columns and which originals are NULL.
    if (cached != statements_.end()) return **cached;
    const SqlDialect& d = executor_.Dialect();
    QString text;
    if (row.kind == ChangeKind::Insert) {
      QStringList names, markers;
      for (const Target* t : set_) {
        names.append(d.Quote(t->column->name));
        markers.append(QStringLiteral("?"));
      }
      // A row with no values sent would otherwise give empty column and value lists.
      text = names.isEmpty()
                 ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(d.Quote(table_.name))
                 : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(d.Quote(table_.name), names.join(QStringLiteral(", ")),
                            markers.join(QStringLiteral(", ")));
    } else {
      QStringList conditions;
      for (const Target* t : where_) {
        const QString name = d.Quote(t->column->name);
        if (IsNullValue(row.original[t->index])) {
          conditions.append(name + QStringLiteral(" IS NULL"));
        } else if (t->column->type == FieldType::FixedChar) {
          // Fixed texts may come back blank-padded.
          conditions.append(QStringLiteral("RTRIM(%1) = RTRIM(?)").arg(name));
        } else {
          conditions.append(name + QStringLiteral(" = ?"));
        }
      }
      const QString condition = conditions.join(QStringLiteral(" AND "));
      if (row.kind == ChangeKind::Modify) {
        QStringList assignments;
        for (const Target* t : set_)
          assignments.append(d.Quote(t->column->name) + QStringLiteral(" = ?"));
        text = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                   .arg(d.Quote(table_.name), assignments.join(QStringLiteral(", ")), condition);
      } else {
        text = QStringLiteral("DELETE FROM %1 WHERE %2").arg(d.Quote(table_.name), condition);
      }
    }
    std::shared_ptr<SqlStatement> prepared = executor_.Prepare(text, false);
    statements_.insert(signature, prepared);
    return *prepared;
  }

  Executor& executor_;
  const TableDef& table_;
  const protocol::ApplyRequest& request_;
  // Filled by the constructor only. set_, where_ and bound_ keep pointers to its elements, which a
  // later append could invalidate.
  QList<Target> targets_;
  bool hasKey_ = false;
  QHash<QByteArray, std::shared_ptr<SqlStatement>> statements_;
  // The row being applied: columns set, columns compared, values in marker order.
  QList<const Target*> set_, where_;
  QList<std::pair<const QVariant*, const Target*>> bound_;
};

}  // namespace

protocol::ApplyResponse ApplyDelta(Executor& executor, const TableDef& table,
                                   const protocol::ApplyRequest& request) {
  protocol::ApplyResponse response;
  if (request.rows.isEmpty()) return response;
  // Declared outside the block below, so the guard and the prepared statements are gone before the
  // commit or the rollback.
  Transaction transaction(executor);
  {
    // Table and columns chosen by the client: written under the client guard.
    ClientGuard guard(executor, ClientAccess{false, table.name});
    // Built outside the try, so an unknown column throws to the caller instead of becoming a row
    // error.
    Applier applier(executor, table, request);
    for (int r = 0; r < request.rows.size(); ++r) {
      try {
        applier.Apply(r);
      } catch (const rtl::Exception& e) {
        // Rows that went through earlier are undone as well, hence zero. errorRow counts from 0: a
        // failing third row gives 2, although the row messages would call it 3.
        response.applied = 0;
        response.errorRow = r;
        response.error = e.Message();
        return response;  // the transaction rolls back
      }
    }
  }
  transaction.Commit();
  response.applied = int(request.rows.size());
  return response;
}

}  // namespace server
