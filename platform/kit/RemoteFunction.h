#pragma once
// Named functions of the application server, called the way the suite's remote methods
// report: the server gets three arguments (input, output, error text), fills the last two
// and answers an integer, 0 for success. The kit's server-backed components use the same
// convention for the stores they keep on the server.

#include <QString>
#include <QVariant>

namespace data {
class SDCOMConnection;
}

namespace kit {

// The result of ExecRemoteFunction when the call itself failed (no connection, the server
// unreachable, an unknown function, no session); the reason is in `error`.
inline constexpr int kRemoteCallFailed = -1;

// Calls `functionName` on `connection` with (input, output, error). Returns the function's
// integer result (0 when it answers none) with `output` and `error` as the server left them;
// kRemoteCallFailed with the reason in `error` and `output` cleared when the call failed.
// Raises nothing.
int ExecRemoteFunction(data::SDCOMConnection* connection, const QString& functionName,
                       const QVariant& input, QVariant& output, QString& error);

// Calls a function that answers 0 on success and returns its output; rtl::EDatabaseError
// with its error text for any other result or a failed call.
QVariant RemoteFunctionOutput(data::SDCOMConnection* connection, const QString& functionName,
                              const QVariant& input);

}  // namespace kit
