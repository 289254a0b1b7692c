/*
 * Matches refusals by exact error class and runs the login handler under a flag that a scope guard
 * clears on return or throw.
 */
#include "platform/data/SessionRecovery.h"

#include <QScopeGuard>

#include "protocol/Messages.h"

namespace data {

bool IsSessionRefusal(const QString& errorClass) {
  return errorClass == QLatin1String(protocol::kSessionExpiredClass);
}

bool TSessionRecovery::Recover(const QString& message) {
  if (!Available()) return false;
  running_ = true;
  const auto done = qScopeGuard([this] { running_ = false; });
  return handler_(message);
}

}  // namespace data
