/*
 * Builds exceptions with a UTF-8 copy of their text ready for what().
 */
#include "platform/rtl/Exceptions.h"

namespace rtl {

// message_ is declared before utf8_, so it is already filled when the UTF-8 copy is made from it.
Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

void Exception::SetMessage(const QString& message) {
  message_ = message;
  utf8_ = message_.toUtf8();
}

EOutOfMemory::EOutOfMemory() : Exception(QStringLiteral("Memoria insuficiente")) {}

QString MessageOf(const std::exception& error) {
  if (const auto* e = dynamic_cast<const Exception*>(&error)) return e->Message();
  return QString::fromUtf8(error.what());
}

void Abort() { throw EAbort(QStringLiteral("Operación cancelada")); }

}  // namespace rtl
