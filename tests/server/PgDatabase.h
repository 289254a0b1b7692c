#pragma once
// Databases of the PostgreSQL cluster the tests run against: ZENTIA_TEST_PG reaches it as the
// server's service role, ZENTIA_TEST_PG_OWNER as the tables' owner. Each test gets a database
// of its own, dropped at its end. A demo database is a copy of a template holding the migrated
// schema and the demo data: filling the demo data takes far longer than copying it, so the
// first test of a build fills the template once and every later test process copies it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>

#include "server/AppServer.h"

namespace servertest {

// Whether this run is the PostgreSQL one (ZENTIA_TEST_ENGINE=pg).
inline bool PostgresRun() { return qEnvironmentVariable("ZENTIA_TEST_ENGINE") == "pg"; }

// `url` naming the database `name` instead of its own.
inline QString WithDatabase(const QString& url, const QString& name) {
  QUrl address(url);
  address.setPath(u'/' + name);
  return address.toString();
}

class PgDatabase {
 public:
  // An empty database, or with `demoPassword` a copy of the demo template whose users have
  // that password.
  explicit PgDatabase(const QString& demoPassword = QString()) {
    static std::atomic<int> next{0};
    name_ = QStringLiteral("zt_%1_%2").arg(QCoreApplication::applicationPid()).arg(next++);
    if (demoPassword.isEmpty()) {
      Admin({QStringLiteral("CREATE DATABASE %1").arg(name_)});
    } else {
      Admin({QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                 .arg(name_, DemoTemplate(demoPassword))});
    }
  }
  ~PgDatabase() { Admin({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_)}); }
  PgDatabase(const PgDatabase&) = delete;
  PgDatabase& operator=(const PgDatabase&) = delete;

  const QString& Name() const { return name_; }
  // The database's address as the service role and as the tables' owner.
  QString Service() const { return WithDatabase(ServiceUrl(), name_); }
  QString Owner() const { return WithDatabase(OwnerUrl(), name_); }

  // Points a QPSQL connection at the address `url`.
  static void Configure(QSqlDatabase& db, const QString& url) {
    const QUrl address(url);
    const QString host =
        QUrlQuery(address).queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    db.setHostName(host.isEmpty() ? address.host() : host);
    db.setUserName(address.userName());
    db.setDatabaseName(address.path().mid(1));
  }

  // Runs `statements` in order as the owner, over the cluster's own database; each must
  // succeed. Returns the first value the last one reads, if any.
  static QVariant Admin(const QStringList& statements) {
    static std::atomic<int> next{0};
    const QString connection = QStringLiteral("pg-admin-%1").arg(next++);
    QVariant value;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
      Configure(db, OwnerUrl());
      EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
      QSqlQuery q(db);
      for (const QString& statement : statements) {
        EXPECT_TRUE(q.exec(statement))
            << statement.toStdString() << ": " << q.lastError().text().toStdString();
      }
      if (q.isSelect() && q.next()) value = q.value(0);
      q.finish();
      db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return value;
  }

 private:
  static QString ServiceUrl() { return qEnvironmentVariable("ZENTIA_TEST_PG"); }
  static QString OwnerUrl() {
    const QString owner = qEnvironmentVariable("ZENTIA_TEST_PG_OWNER");
    return owner.isEmpty() ? ServiceUrl() : owner;
  }

  // The template of this test program's build with demo users of `password`, filled by the
  // first process that asks for it; the others wait for it under an advisory lock.
  static QString DemoTemplate(const QString& password) {
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QByteArray key = QCryptographicHash::hash(
        (program.absoluteFilePath() + u'|' +
         QString::number(program.lastModified().toMSecsSinceEpoch()) + u'|' +
         QString::number(program.size()) + u'|' + password)
            .toUtf8(),
        QCryptographicHash::Sha1);
    const QString name = QStringLiteral("zt_demo_") + QString::fromLatin1(key.toHex().left(16));
    const QString building = name + QStringLiteral("_b");
    const QString connection = QStringLiteral("pg-template-lock");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
      Configure(db, OwnerUrl());
      EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(QStringLiteral("SELECT pg_advisory_lock(hashtext('%1'))").arg(name)));
      EXPECT_TRUE(
          q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = '%1'").arg(name)));
      if (q.next() && q.value(0).toInt() == 0) {
        // Left over by a process that died while filling it.
        Admin({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building),
               QStringLiteral("CREATE DATABASE %1").arg(building)});
        {
          server::ServerOptions options;
          options.database = WithDatabase(ServiceUrl(), building);
          options.ownerDatabase = WithDatabase(OwnerUrl(), building);
          options.demoData = true;
          options.demoPassword = password;
          server::AppServer filler(options);
        }
        Admin({QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name)});
      }
      EXPECT_TRUE(q.exec(QStringLiteral("SELECT pg_advisory_unlock(hashtext('%1'))").arg(name)));
      q.finish();
      db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return name;
  }

  QString name_;
};

}  // namespace servertest
