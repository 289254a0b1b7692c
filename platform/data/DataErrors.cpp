/*
 * Builds and throws the data components' errors; a null component or an empty object name leaves
 * the message without a prefix.
 */
#include "platform/data/DataErrors.h"

#include "platform/rtl/Exceptions.h"

namespace data {

QString ComponentMessage(const QObject* component, const QString& message) {
  if (!component || component->objectName().isEmpty()) return message;
  return component->objectName() + QStringLiteral(": ") + message;
}

void DatabaseError(const QString& message, const QObject* component) {
  throw rtl::EDatabaseError(ComponentMessage(component, message));
}

}  // namespace data
