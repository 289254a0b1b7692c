#pragma once
// One database connection per calling thread: QtSql connections belong to the thread that
// opened them, so each thread that enters the server gets its own, opened on first use and
// closed when the thread ends or the pool goes away.

#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

namespace server {

class SqlDialect;

class ConnectionPool {
 public:
  explicit ConnectionPool(const SqlDialect& dialect);
  // Closes the calling thread's connection; other threads close theirs when they end or
  // next enter any pool.
  ~ConnectionPool();
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // The calling thread's connection, opened on first use; rtl::EDatabaseError when it
  // cannot be opened.
  QSqlDatabase Connection();

 private:
  const SqlDialect& dialect_;
  quint64 id_;
};

}  // namespace server
