/*
 * Configures a fresh Spanish collator on each call.
 */
#include "platform/rtl/SpanishOrder.h"

#include <QLocale>

namespace rtl {

QCollator OrdenEspanol() {
  QCollator orden{QLocale(QLocale::Spanish, QLocale::Spain)};
  // "Ana" and "ana" compare equal, leaving their order to the caller.
  orden.setCaseSensitivity(Qt::CaseInsensitive);
  orden.setNumericMode(true);
  return orden;
}

}  // namespace rtl
