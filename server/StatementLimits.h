#pragma once
// The bounds every request's statements run under, so that no client holds the server:
// - each statement has a time limit (SQLite: a progress handler that checks the clock while
//   the engine works; PostgreSQL: the session's statement_timeout, which SqlDialect::BeginRequest sets at every
//   request with the session's other settings);
// - an answer carries at most so many rows and bytes;
// - when the server stops, the statements still running are cancelled and no new request
//   starts one.
// A statement the engine cancels fails with a Spanish message that says why (the hooks
// below are called where the engines' errors are raised and where rows are read).

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "server/ServerOptions.h"

namespace server {

class RequestLimits;

// The limits of one server and the requests that run under them now.
class StatementLimits {
 public:
  explicit StatementLimits(const ServerOptions& options);
  StatementLimits(const StatementLimits&) = delete;
  StatementLimits& operator=(const StatementLimits&) = delete;

  // Cancels the statements running on every connection; from now on every request is
  // refused before it runs a statement. Safe from any thread, more than once.
  void InterruptAll();
  bool Stopping() const { return stopping_.load(); }

  int TimeoutSeconds() const { return timeoutSeconds_; }
  qint64 MaxRows() const { return maxRows_; }
  qint64 MaxBytes() const { return maxBytes_; }

 private:
  friend class RequestLimits;
  void Register(RequestLimits* request);
  void Unregister(RequestLimits* request);

  const int timeoutSeconds_;
  const qint64 maxRows_;
  const qint64 maxBytes_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::unordered_set<RequestLimits*> running_;
};

// The limits of one request on the calling thread's connection `db`, from construction to
// destruction. A request whose statements run on more than one connection keeps one of these
// for each (they nest; the innermost counts the rows). rtl::EDatabaseError when the server is
// stopping.
class RequestLimits {
 public:
  RequestLimits(StatementLimits& limits, QSqlDatabase& db);
  ~RequestLimits();
  RequestLimits(const RequestLimits&) = delete;
  RequestLimits& operator=(const RequestLimits&) = delete;

  // Counts one row read for the answer; rtl::EDatabaseError past the rows or bytes allowed.
  void CountRow(const QVariantList& row);
  // Why the engine cancelled the statement running now.
  QString CancelMessage() const;
  // True once the stop interrupted this request.
  bool Interrupted() const { return interrupted_.load(); }
  // The refusal of an answer past the bytes allowed.
  QString TooLargeMessage() const;

  struct Engine;  // the engine's side (handle, cancel key)

 private:
  friend class StatementLimits;
  // Cancels the statement running now (any thread, with the registry locked).
  void Interrupt();

  StatementLimits& limits_;
  std::unique_ptr<Engine> engine_;
  std::atomic<bool> interrupted_{false};
  qint64 rows_ = 0;
  qint64 bytes_ = 0;
  RequestLimits* outer_ = nullptr;
};

// Hooks for the engines' statements on the calling thread, no-ops outside a request.
// The message for a statement the engine reports cancelled (SQLite's interrupt, PostgreSQL's
// SQLSTATE 57014); empty outside a request.
QString CancelledStatementMessage();
// Raises the stop's message when the request running on this thread was interrupted: a
// cancel reaches only the statement running at that moment, so every statement asks first.
void RefuseStatementAfterStop();
// The refusal of a value longer than the answer may be (SQLite refuses to make it, SQLITE_TOOBIG,
// under the request's length limit); empty outside a request.
QString AnswerTooLargeMessage();
// Counts a row read for the answer of the request running on this thread.
void CountAnswerRow(const QVariantList& row);

}  // namespace server
