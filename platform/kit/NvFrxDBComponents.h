#pragma once
// TNvFrxDBComponents: holds the application-server connection for the report engine. The
// database objects of a report design get their rows through it: a dataset on the server's
// read-only provider "DtsPTemporal", owned by whoever asked for it.

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"

namespace kit {

class TNvFrxDBComponents : public QObject {
  Q_OBJECT

 public:
  explicit TNvFrxDBComponents(QObject* parent = nullptr);

  // The connection; null before one is given and after it is destroyed.
  data::SDCOMConnection* Servidor() const { return servidor_.data(); }
  void SetServidor(data::SDCOMConnection* connection) { servidor_ = connection; }
  // Whether a connection is held.
  bool Conectado() const { return !servidor_.isNull(); }

  // A closed dataset named `name` that runs `statement` through the connection, owned by
  // `owner` (the caller frees it when `owner` is null). rtl::EDatabaseError without a
  // connection.
  data::SClientDataSet* CrearDataSet(const QString& name, const QString& statement,
                                     QObject* owner) const;

 private:
  QPointer<data::SDCOMConnection> servidor_;
};

}  // namespace kit
