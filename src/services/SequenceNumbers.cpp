#include "src/services/SequenceNumbers.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <limits>
#include <optional>

#include "platform/data/SQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "src/services/EngineStatements.h"
#include "src/services/SessionSettings.h"

namespace services {

namespace {

// Attempts of a request whose new counter another caller created at the same moment.
constexpr int kAttempts = 3;

struct Request {
  qint16 company = 0;
  QString table, column;
};

Request ReadRequest(const QVariant& pDataIn) {
  if (!rtl::VarIsArray(pDataIn) || rtl::VarArrayHighBound(pDataIn) < 2) {
    throw rtl::EDatabaseError(QStringLiteral(
        "GenerarRMT: se esperaba una matriz con la empresa, la tabla y la columna."));
  }
  const QVariantList items = pDataIn.toList();
  static const QRegularExpression kTable(
      QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
  static const QRegularExpression kColumn(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
  Request r;
  r.company = qint16(rtl::VarToInt(items[0]));
  r.table = rtl::VarToStr(items[1]).trimmed();
  r.column = rtl::VarToStr(items[2]).trimmed();
  if (!kTable.match(r.table).hasMatch() || !kColumn.match(r.column).hasMatch()) {
    throw rtl::EDatabaseError(
        QStringLiteral("GenerarRMT: nombre de tabla o de columna no válido: %1.%2")
            .arg(r.table, r.column));
  }
  return r;
}

// Ends a transaction begun by this request.
class OwnTransaction {
 public:
  OwnTransaction(data::SDatabase& db, const CounterStatements& s)
      : db_(db), raw_(!s.begin.isEmpty()) {
    if (raw_)
      EjecutarDirecto(db_, s.begin);
    else
      db_.StartTransaction();
  }
  ~OwnTransaction() {
    if (!open_) return;
    try {
      if (raw_)
        EjecutarDirecto(db_, QStringLiteral("ROLLBACK"));
      else
        db_.Rollback();
    } catch (const rtl::Exception&) {
      // The connection is gone; the engine has undone the transaction.
    }
  }
  OwnTransaction(const OwnTransaction&) = delete;
  OwnTransaction& operator=(const OwnTransaction&) = delete;
  // A commit that fails leaves the transaction to the destructor, which undoes it.
  void Commit() {
    if (raw_)
      EjecutarDirecto(db_, QStringLiteral("COMMIT"));
    else
      db_.Commit();
    open_ = false;
  }
  bool Open() const { return open_; }
  void Rollback() {
    open_ = false;
    if (raw_)
      EjecutarDirecto(db_, QStringLiteral("ROLLBACK"));
    else
      db_.Rollback();
  }

 private:
  data::SDatabase& db_;
  bool raw_;
  bool open_ = true;
};

void SetKey(data::SQuery& query, const Request& r) {
  query.Params().ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(r.company);
  if (data::TParam* table = query.Params().FindParam(QStringLiteral("P_NOM_TABL")))
    table->SetAsString(r.table);
}

// The highest number the table holds for the company (0 when none).
qint64 HighestInTable(data::SDatabase& db, const Request& r) {
  data::SQuery query;
  query.SetConnection(&db);
  query.SetSQLText(QStringLiteral(" SELECT MAX (") + r.column + QStringLiteral(") AS SECUENCIAL ") +
                   QStringLiteral(" FROM ") + r.table +
                   QStringLiteral(" WHERE (COD_EMPR = :P_COD_EMPR) "));
  SetKey(query, r);
  query.Open();
  return query.Eof() ? 0 : query.FieldByName(QStringLiteral("SECUENCIAL"))->AsLargeInt();
}

// Creates the counter; "" when done, else the engine's text. A refused insert ends the
// request's own transaction before its statement is released: a statement cannot be freed
// inside a failed PostgreSQL transaction.
QString InsertCounter(data::SDatabase& db, const Request& r, qint32 n,
                      std::optional<OwnTransaction>& transaction) {
  QSqlQuery query(db.Database());
  if (!query.prepare(QStringLiteral(
          " INSERT INTO GN_CORMT  VALUES (:P_COD_EMPR, UPPER (:P_NOM_TABL), :P_RMT_MAXI) ")))
    return query.lastError().text();
  query.bindValue(QStringLiteral(":P_COD_EMPR"), int(r.company));
  query.bindValue(QStringLiteral(":P_NOM_TABL"), r.table);
  query.bindValue(QStringLiteral(":P_RMT_MAXI"), n);
  if (query.exec()) return QString();
  const QString refusal = query.lastError().text();
  if (transaction) transaction->Rollback();
  return refusal;
}

}  // namespace

qint32 GenerarRMT(data::SDatabase& connection, const QVariant& pDataIn) {
  const Request r = ReadRequest(pDataIn);
  const CounterStatements s = CounterStatementsFor(EngineOf(connection.DriverName()));
  for (int attempt = 1;; ++attempt) {
    const bool own = !connection.InTransaction();
    std::optional<OwnTransaction> transaction;
    if (own) transaction.emplace(connection, s);
    for (const QString& lock : s.lock) EjecutarDirecto(connection, lock);

    data::SQuery counter;
    counter.SetConnection(&connection);
    counter.SetSQLText(s.read);
    SetKey(counter, r);
    counter.Open();
    const bool exists = !counter.Eof();
    const QVariant stored =
        exists ? counter.FieldByName(QStringLiteral("RMT_MAXI"))->Value() : QVariant();
    counter.Close();

    // A counter row with no number is repaired from the data like a lagging one.
    qint64 n = rtl::VarIsEmptyOrNull(stored) ? 0 : stored.toLongLong();
    n = std::max(n, HighestInTable(connection, r)) + 1;
    if (n > std::numeric_limits<qint32>::max()) {
      throw rtl::EDatabaseError(
          QStringLiteral("GenerarRMT: el consecutivo de %1.%2 llegó a su máximo.")
              .arg(r.table, r.column));
    }

    if (exists) {
      data::SQuery update;
      update.SetConnection(&connection);
      update.SetSQLText(QStringLiteral(
          " UPDATE GN_CORMT SET RMT_MAXI = :P_RMT_MAXI  WHERE (COD_EMPR = :P_COD_EMPR) AND  "
          "(UPPER (NOM_TABL) = UPPER (:P_NOM_TABL)) "));
      SetKey(update, r);
      update.Params().ParamByName(QStringLiteral("P_RMT_MAXI")).SetAsInteger(qint32(n));
      update.ExecSQL();
    } else if (const QString refusal = InsertCounter(connection, r, qint32(n), transaction);
               !refusal.isEmpty()) {
      // Another request created the counter meanwhile: read it again, locked.
      if (transaction && !transaction->Open() && s.retryInsert && attempt < kAttempts) continue;
      throw rtl::EDatabaseError(refusal);
    }
    if (transaction) transaction->Commit();
    return qint32(n);
  }
}

}  // namespace services
