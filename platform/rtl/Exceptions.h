#pragma once
// The exception classes the algorithms raise and catch, with the runtime library's
// hierarchy: every one is an Exception carrying a message; the class name is what the
// error library reports as the error's kind.

#include <QByteArray>
#include <QString>
#include <exception>

namespace rtl {

class Exception : public std::exception {
 public:
  explicit Exception(QString message);
  // The message shown to the user.
  const QString& Message() const noexcept { return message_; }
  void SetMessage(const QString& message);
  // The runtime class name ("Exception", "EAbort", ...).
  virtual const char* ClassName() const noexcept { return "Exception"; }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QByteArray utf8_;
};

#define ZENTIA_RTL_EXCEPTION(Name, Base)                              \
  class Name : public Base {                                          \
   public:                                                            \
    using Base::Base;                                                 \
    const char* ClassName() const noexcept override { return #Name; } \
  };

// The message of any exception as the user is to read it: an Exception's Message, else the
// text of what() read as UTF-8.
QString MessageOf(const std::exception& error);

// Cancels an action silently: handlers let it pass and nobody shows it.
ZENTIA_RTL_EXCEPTION(EAbort, Exception)
// A text or variant that does not convert to the asked type.
ZENTIA_RTL_EXCEPTION(EConvertError, Exception)
ZENTIA_RTL_EXCEPTION(EVariantError, Exception)
ZENTIA_RTL_EXCEPTION(EVariantTypeCastError, EVariantError)
// Datasets, fields and connections.
ZENTIA_RTL_EXCEPTION(EDatabaseError, Exception)
// A value or a record refused by a data rule (a required field, an unknown code): a database
// error for every handler, which the error library presents as a validation for the user to
// mend what was typed.
ZENTIA_RTL_EXCEPTION(EValidationError, EDatabaseError)
// Floating-point and integer arithmetic.
ZENTIA_RTL_EXCEPTION(EMathError, Exception)
ZENTIA_RTL_EXCEPTION(EZeroDivide, EMathError)
ZENTIA_RTL_EXCEPTION(EInvalidOp, EMathError)
ZENTIA_RTL_EXCEPTION(EOverflow, EMathError)
// Out of system resources (windows, handles).
ZENTIA_RTL_EXCEPTION(EOutOfResources, Exception)

#undef ZENTIA_RTL_EXCEPTION

// File input and output; ErrorCode is the operating system's error number.
class EInOutError : public Exception {
 public:
  EInOutError(QString message, int errorCode = 0)
      : Exception(std::move(message)), ErrorCode(errorCode) {}
  const char* ClassName() const noexcept override { return "EInOutError"; }
  int ErrorCode;
};

// Memory could not be had.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory();
  const char* ClassName() const noexcept override { return "EOutOfMemory"; }
};

// Raises EAbort: ends the current action without a message.
[[noreturn]] void Abort();

}  // namespace rtl
