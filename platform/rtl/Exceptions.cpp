#include "platform/rtl/Exceptions.h"

namespace rtl {

Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

void Exception::SetMessage(const QString& message) {
  message_ = message;
  utf8_ = message_.toUtf8();
}

EOutOfMemory::EOutOfMemory() : Exception(QStringLiteral("Memoria insuficiente")) {}

void Abort() { throw EAbort(QStringLiteral("Operación cancelada")); }

}  // namespace rtl
