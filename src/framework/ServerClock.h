#pragma once
// The application server's clock: the date-time the audit columns are stamped with when a
// row is written through the server (pasted records, chained before-post stamping).

#include "platform/data/SDCOMConnection.h"
#include "platform/rtl/DateTime.h"

namespace framework {

// The server's current date-time, through the remote method BuscarFechaServidor. A failed
// call, or an answer that is not a date-time, raises rtl::EDatabaseError.
rtl::TDateTime BuscarFechaServidor(data::SDCOMConnection& conexion);

}  // namespace framework
