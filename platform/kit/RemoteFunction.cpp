/*
 * Calls application server functions and folds both kinds of failure, an exception or a nonzero
 * code, into an integer with an error text, or into one exception.
 */
#include "platform/kit/RemoteFunction.h"

#include "platform/data/SDCOMConnection.h"
#include "platform/rtl/Exceptions.h"

namespace kit {

int ExecRemoteFunction(data::SDCOMConnection* connection, const QString& functionName,
                       const QVariant& input, QVariant& output, QString& error) {
  output = QVariant();
  error.clear();
  if (!connection) {
    error = QStringLiteral("No hay conexión con el servidor de aplicaciones.");
    return kRemoteCallFailed;
  }
  QVariantList args{input, QVariant(), QString()};
  try {
    const QVariant result = connection->Call(functionName, args);
    // The output and error text are read back from the argument list, so this must follow the
    // call.
    output = args.value(1);
    error = args.value(2).toString();
    bool ok = false;
    const int code = result.toInt(&ok);
    // A result that is no integer counts as success: only a number can report failure here.
    return ok ? code : 0;
  } catch (const std::exception& e) {
    error = rtl::MessageOf(e);
  }
  return kRemoteCallFailed;
}

QVariant RemoteFunctionOutput(data::SDCOMConnection* connection, const QString& functionName,
                              const QVariant& input) {
  QVariant output;
  QString error;
  if (ExecRemoteFunction(connection, functionName, input, output, error) != 0) {
    throw rtl::EDatabaseError(error);
  }
  return output;
}

}  // namespace kit
