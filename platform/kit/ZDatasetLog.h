#pragma once
// The change log of datasets: every insert, edit and delete posted through a watched
// dataset is written to the server's log (GN_LOGDS) with the table, the record's key and its
// values before and after; the server stamps the session's user and program and its own
// clock. Key and values are JSON objects of field names (audit columns left out); the key is
// the dataset's key fields, with its COD_EMPR when it has one, which files the change under
// that company. An edit records only the fields it changed, and one that changed nothing is
// not recorded.
//
// The log chains the dataset's BeforePost, AfterPost, BeforeDelete and AfterDelete: the
// handlers bound before it keep running (a Before handler first, so a change it refuses is
// not recorded; an After handler after the log), and handlers chained later call it in turn.
// A dataset is watched by one log at a time.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>

#include "platform/data/DataSet.h"
#include "platform/data/SDCOMConnection.h"

namespace kit {

// `values` (field name and value) as one JSON object text: numbers, texts (trailing blanks
// dropped), true/false, null, date-times as ISO-8601 text, bytes as their size.
QString ValoresJson(const QList<QPair<QString, QVariant>>& values);

class TZDatasetLog : public QObject {
  Q_OBJECT

 public:
  explicit TZDatasetLog(QObject* parent = nullptr);
  // Sends what is still pending (once; what the server does not take then is lost).
  ~TZDatasetLog() override;

  // While disabled nothing is recorded; disabling sends what is pending.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // The longest time, in milliseconds, that recorded changes wait on the client when the
  // server could not take them at once; they are sent again then, with the next change,
  // and when the log goes.
  int CloseTime() const { return closeTime_; }
  void SetCloseTime(int milliseconds);
  // The dataset watched; false (and nothing changes) when another log watches it.
  data::TDataSet* DataSet() const { return dataset_.data(); }
  bool SetDataSet(data::TDataSet* dataset);
  // The user the changes are recorded under (the server records the session's user).
  const QString& CodUsua() const { return codUsua_; }
  void SetCodUsua(const QString& user) { codUsua_ = user.trimmed(); }
  // The connection the log is written through; unset, the watched dataset's own.
  data::SDCOMConnection* Servidor() const;
  void SetServidor(data::SDCOMConnection* connection) { servidor_ = connection; }

  // Changes recorded and not yet taken by the server.
  int Pendientes() const { return int(pending_.size()); }
  // Sends the pending changes; true when none is left.
  bool Enviar();

 private:
  friend struct DatasetLogHook;
  void BeforePost(data::TDataSet& dataset);
  void AfterPost(data::TDataSet& dataset);
  void BeforeDelete(data::TDataSet& dataset);
  void AfterDelete(data::TDataSet& dataset);
  void Queue(const QVariantList& entry);

  bool enabled_ = false;
  int closeTime_ = 60000;
  QPointer<data::TDataSet> dataset_;
  QPointer<data::SDCOMConnection> servidor_;
  QString codUsua_;
  // What BeforePost and BeforeDelete saw, for the After handler.
  QString operation_;
  QList<QPair<QString, QVariant>> key_, before_;
  QList<QVariant> pending_;
  QTimer retry_;
};

// The change logs of a window's datasets (`gDtsLogsDeta`), one per dataset, under one user.
class TZDatasetLogList : public QObject {
  Q_OBJECT

 public:
  TZDatasetLogList(QObject* owner, const QString& user);

  // Watches `dataset` with a log of its own (enabled); false when it is already watched.
  bool Add(data::TDataSet* dataset);
  // Gives every log the user `user`, and the logs added later.
  void SetUsua(const QString& user);
  const QString& CodUsua() const { return codUsua_; }
  int Count() const { return int(logs_.size()); }
  TZDatasetLog* Items(int index) const { return logs_.value(index); }

 private:
  QString codUsua_;
  QList<QPointer<TZDatasetLog>> logs_;
};

}  // namespace kit
