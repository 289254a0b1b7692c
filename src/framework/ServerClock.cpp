/*
 * Asks the server for its time and accepts the answer as a TDateTime, a QDateTime or a plain
 * number, tried in that order.
 */
#include "src/framework/ServerClock.h"

#include <QDateTime>
#include <QVariant>

#include "platform/rtl/Exceptions.h"

namespace framework {

rtl::TDateTime BuscarFechaServidor(data::SDCOMConnection& conexion) {
  const QVariant respuesta = conexion.Call(QStringLiteral("BuscarFechaServidor"));
  if (respuesta.typeId() == qMetaTypeId<rtl::TDateTime>()) return respuesta.value<rtl::TDateTime>();
  if (respuesta.typeId() == QMetaType::QDateTime) return rtl::FromQDateTime(respuesta.toDateTime());
  bool ok = false;
  const double dias = respuesta.toDouble(&ok);
  // A null variant of a numeric type converts to 0 with ok true, so null is tested separately.
  if (!ok || respuesta.isNull())
    throw rtl::EDatabaseError(
        QStringLiteral("El servidor no devolvió su fecha y hora (BuscarFechaServidor)."));
  return dias;
}

}  // namespace framework
