#include "server/StatementLimits.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlError>
#include <chrono>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "platform/rtl/Exceptions.h"
#include "server/SqlDialect.h"

namespace server {

namespace {

using Clock = std::chrono::steady_clock;

// The request running on this thread.
thread_local RequestLimits* tCurrent = nullptr;

// SQLite runs this many virtual-machine steps between two looks at the clock.
constexpr int kProgressSteps = 1000;

// The engine's own handle of a QtSql connection, when its driver's handle has one of the
// type names `names` (the PostgreSQL driver names its handle by the struct, "pg_conn*").
template <typename Handle>
Handle* DriverHandle(const QSqlDatabase& db, std::initializer_list<const char*> names) {
  if (!db.driver()) return nullptr;
  const QVariant v = db.driver()->handle();
  if (!v.isValid() || !v.typeName()) return nullptr;
  for (const char* name : names) {
    if (std::strcmp(v.typeName(), name) == 0) return *static_cast<Handle* const*>(v.data());
  }
  return nullptr;
}

// The bytes a value takes in an answer, near enough to bound it.
qint64 ValueBytes(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::QString:
      return 2 + qint64(v.toString().size());
    case QMetaType::QByteArray:
      return 2 + qint64(v.toByteArray().size());
    case QMetaType::QVariantList: {
      qint64 bytes = 1;
      for (const QVariant& item : v.toList()) bytes += ValueBytes(item);
      return bytes;
    }
    default:
      return 9;
  }
}

}  // namespace

struct RequestLimits::Engine {
  sqlite3* sqlite = nullptr;
  PGcancel* pgCancel = nullptr;
  std::chrono::milliseconds timeout{0};
  // When the statement running now began (SQLite).
  Clock::time_point statementStart = Clock::now();
  const std::atomic<bool>* interrupted = nullptr;
  // The connection's longest text or blob before the request (SQLite), restored after it.
  int previousLength = -1;

  // SQLite calls it while it works: non-zero stops the statement with SQLITE_INTERRUPT.
  static int Progress(void* context) {
    auto* self = static_cast<Engine*>(context);
    if (self->interrupted->load()) return 1;
    if (self->timeout.count() > 0 && Clock::now() - self->statementStart > self->timeout) {
      return 1;
    }
    return 0;
  }
  // SQLite calls it as each statement starts running: its clock starts there.
  static int Trace(unsigned, void* context, void*, void*) {
    static_cast<Engine*>(context)->statementStart = Clock::now();
    return 0;
  }
};

StatementLimits::StatementLimits(const ServerOptions& options)
    : timeoutSeconds_(std::max(0, options.statementTimeoutSeconds)),
      maxRows_(std::max<qint64>(0, options.maxAnswerRows)),
      maxBytes_(std::max<qint64>(0, options.maxAnswerBytes)) {}

void StatementLimits::InterruptAll() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
  for (RequestLimits* request : running_) request->Interrupt();
}

void StatementLimits::Register(RequestLimits* request) {
  std::lock_guard lock(mutex_);
  running_.insert(request);
  // A request that began while the stop was interrupting the others is interrupted too.
  if (stopping_) request->Interrupt();
}

void StatementLimits::Unregister(RequestLimits* request) {
  std::lock_guard lock(mutex_);
  running_.erase(request);
}

RequestLimits::RequestLimits(StatementLimits& limits, QSqlDatabase& db)
    : limits_(limits), engine_(std::make_unique<Engine>()) {
  if (limits_.Stopping()) {
    throw rtl::EDatabaseError(
        QStringLiteral("El servidor de aplicaciones se está deteniendo: intente más tarde."));
  }
  engine_->timeout = std::chrono::seconds(limits_.TimeoutSeconds());
  engine_->interrupted = &interrupted_;
  if (sqlite3* handle = DriverHandle<sqlite3>(db, {"sqlite3*"})) {
    engine_->sqlite = handle;
    sqlite3_progress_handler(handle, kProgressSteps, &Engine::Progress, engine_.get());
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &Engine::Trace, engine_.get());
    // A single value longer than an answer may carry is never built: the engine refuses
    // it as it would be made (zeroblob, randomblob, replace, a stored value read), rather
    // than the server holding it, and its copies, before the answer's count sees it.
    if (limits_.MaxBytes() > 0) {
      engine_->previousLength = sqlite3_limit(
          handle, SQLITE_LIMIT_LENGTH, int(std::min<qint64>(limits_.MaxBytes(), INT_MAX)));
    }
  } else if (PGconn* connection = DriverHandle<PGconn>(db, {"PGconn*", "pg_conn*"})) {
    // The time limit itself is the session's statement_timeout (SqlDialect::BeginRequest).
    engine_->pgCancel = PQgetCancel(connection);
  }
  outer_ = tCurrent;
  tCurrent = this;
  limits_.Register(this);
}

RequestLimits::~RequestLimits() {
  limits_.Unregister(this);
  tCurrent = outer_;
  if (engine_->sqlite) {
    sqlite3_progress_handler(engine_->sqlite, 0, nullptr, nullptr);
    sqlite3_trace_v2(engine_->sqlite, 0, nullptr, nullptr);
    if (engine_->previousLength >= 0)
      sqlite3_limit(engine_->sqlite, SQLITE_LIMIT_LENGTH, engine_->previousLength);
  }
  if (engine_->pgCancel) PQfreeCancel(engine_->pgCancel);
}

void RequestLimits::Interrupt() {
  interrupted_ = true;

  // The progress handler sees the flag at its next look; a statement waiting on a lock
  // is woken by the interrupt.
  if (engine_->sqlite) sqlite3_interrupt(engine_->sqlite);
  if (engine_->pgCancel) {
    char error[256];
    PQcancel(engine_->pgCancel, error, int(sizeof error));
  }
}

void RequestLimits::CountRow(const QVariantList& row) {
  ++rows_;
  for (const QVariant& v : row) bytes_ += ValueBytes(v);
  if (limits_.MaxRows() > 0 && rows_ > limits_.MaxRows()) {
    throw rtl::EDatabaseError(
        QStringLiteral("La respuesta supera el máximo de %1 filas: acote la consulta con un "
                       "filtro.")
            .arg(limits_.MaxRows()));
  }
  if (limits_.MaxBytes() > 0 && bytes_ > limits_.MaxBytes()) {
    throw rtl::EDatabaseError(TooLargeMessage());
  }
}

QString RequestLimits::TooLargeMessage() const {
  return QStringLiteral("La respuesta supera el máximo de %1 KB: acote la consulta con un filtro "
                        "o pida menos columnas.")
      .arg(limits_.MaxBytes() / 1024);
}

QString RequestLimits::CancelMessage() const {
  if (interrupted_.load()) {
    return QStringLiteral(
        "La sentencia se canceló porque el servidor de aplicaciones se está deteniendo.");
  }
  return QStringLiteral("La sentencia superó el tiempo máximo de %1 segundos y se canceló.")
      .arg(limits_.TimeoutSeconds());
}

QString CancelledStatementMessage() { return tCurrent ? tCurrent->CancelMessage() : QString(); }

QString AnswerTooLargeMessage() { return tCurrent ? tCurrent->TooLargeMessage() : QString(); }

void RefuseStatementAfterStop() {
  if (tCurrent && tCurrent->Interrupted()) throw rtl::EDatabaseError(tCurrent->CancelMessage());
}

void CountAnswerRow(const QVariantList& row) {
  if (tCurrent) tCurrent->CountRow(row);
}

}  // namespace server
