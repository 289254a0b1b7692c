/*
 * Gives each thread its own connection per pool, found through a thread-local map from pool id to
 * connection name. A pool's destructor can reach only its own thread's map, so it also takes its
 * id off the shared live set. Other threads then drop their leftovers in Sweep() when they next
 * open a connection, or when they end.
 */
#include "server/ConnectionPool.h"

#include <QMutex>
#include <QSet>
#include <atomic>
#include <unordered_map>

#include "server/SqlDialect.h"

namespace server {

namespace {

// Ids only count up, so a new pool is not mistaken for a destroyed one.
std::atomic<quint64> nextPoolId{1};
std::atomic<quint64> nextThreadId{1};

QMutex& LiveMutex() {
  static QMutex mutex;
  return mutex;
}
QSet<quint64>& LivePools() {
  static QSet<quint64> pools;
  return pools;
}
bool IsLive(quint64 pool) {
  QMutexLocker lock(&LiveMutex());
  return LivePools().contains(pool);
}

void Drop(const QString& name) {
  {
    // The inner scope destroys this handle before removeDatabase(), which expects no copy of the
    // connection to be in use.
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isValid()) db.close();
  }
  QSqlDatabase::removeDatabase(name);
}

// This thread's connections, by pool.
struct ThreadConnections {
  quint64 thread = nextThreadId++;
  std::unordered_map<quint64, QString> names;

  ~ThreadConnections() {
    for (const auto& [pool, name] : names) Drop(name);
  }
  // Closes the connections of pools that no longer exist.
  void Sweep() {
    for (auto it = names.begin(); it != names.end();) {
      if (!IsLive(it->first)) {
        Drop(it->second);
        it = names.erase(it);
      } else {
        ++it;
      }
    }
  }
};

ThreadConnections& Mine() {
  thread_local ThreadConnections connections;
  return connections;
}

}  // namespace

ConnectionPool::ConnectionPool(const SqlDialect& dialect) : dialect_(dialect), id_(nextPoolId++) {
  QMutexLocker lock(&LiveMutex());
  LivePools().insert(id_);
}

ConnectionPool::~ConnectionPool() {
  {
    QMutexLocker lock(&LiveMutex());
    LivePools().remove(id_);
  }
  ThreadConnections& mine = Mine();
  const auto it = mine.names.find(id_);
  if (it != mine.names.end()) {
    Drop(it->second);
    mine.names.erase(it);
  }
}

QSqlDatabase ConnectionPool::Connection() {
  ThreadConnections& mine = Mine();
  const auto it = mine.names.find(id_);
  if (it != mine.names.end()) {
    QSqlDatabase db = QSqlDatabase::database(it->second, false);
    if (db.isOpen()) return db;
    Drop(it->second);
    mine.names.erase(it);
  }
  // Runs only when a connection must be opened, so reusing one takes no lock.
  mine.Sweep();
  const QString name = QStringLiteral("zentia-server-%1-%2").arg(id_).arg(mine.thread);
  QSqlDatabase db = dialect_.Open(name);
  mine.names.emplace(id_, name);
  return db;
}

}  // namespace server
