/*
 * Builds the datasets of a report on one shared server connection, which the component refers to
 * but does not own.
 */
#include "platform/kit/NvFrxDBComponents.h"

#include "platform/rtl/Exceptions.h"

namespace kit {

TNvFrxDBComponents::TNvFrxDBComponents(QObject* parent) : QObject(parent) {}

data::SClientDataSet* TNvFrxDBComponents::CrearDataSet(const QString& name,
                                                       const QString& statement,
                                                       QObject* owner) const {
  // A QPointer turns null when its object is destroyed, so this also catches a connection that
  // went away after SetServidor.
  if (!servidor_) {
    throw rtl::EDatabaseError(
        QStringLiteral("El componente de reportes no tiene conexión con el servidor de "
                       "aplicaciones."));
  }
  auto* dataset = new data::SClientDataSet(owner);
  dataset->setObjectName(name);
  dataset->SetRemoteServer(servidor_);
  dataset->SetProviderName(QStringLiteral("DtsPTemporal"));
  dataset->SetCommandText(statement);
  return dataset;
}

}  // namespace kit
