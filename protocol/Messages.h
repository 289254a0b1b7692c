#pragma once
// The messages between the module's data components and the application server: log in,
// open a provider, apply a delta, call a remote method. The same messages travel in
// process (embedded mode) and over the network; Codec.h turns them into bytes.
//
// Values are QVariants of these kinds only: Unassigned (invalid QVariant), Null (a
// QVariant holding std::nullptr_t), bool, qint64, double, QString, QByteArray,
// rtl::TDateTime and QVariantList (arrays, nested). Anything else is refused by the codec.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <variant>

#include "protocol/FieldType.h"

namespace protocol {

// Bumped whenever the encoding changes; a peer with another version is refused.
inline constexpr int kVersion = 1;

// A result column: upper-case name, type, size in characters for texts (0 otherwise).
struct Column {
  QString name;
  FieldType type = FieldType::Unknown;
  int size = 0;
  bool operator==(const Column&) const = default;
};

// A statement parameter, bound by name (":NAME" in the text).
struct Param {
  QString name;
  FieldType type = FieldType::Unknown;
  QVariant value;
};

// Rows of a result, each one value per column in column order.
struct RowSet {
  QList<Column> columns;
  QList<QVariantList> rows;
};

// Log in: the login values of the window (context, user, password, user type, company,
// program, address, protocol, in this order).
struct LoginRequest {
  QVariantList values;
};
// The login's integer result (1 failure, 2 must come from the menu, else success), the
// result values, the error text on failure and the session token for every later call.
struct LoginResponse {
  int result = 0;
  QVariantList values;
  QString error;
  QString token;
};

// Open a provider. Providers that run the client's statement use `commandText`; the
// others run their own and only read `params`.
struct OpenRequest {
  QString provider;
  QString commandText;
  QList<Param> params;
};
struct OpenResponse {
  RowSet data;
};

// How a column takes part in an update: written, used in the row condition, part of the
// row key.
struct UpdateColumn {
  QString name;
  FieldType type = FieldType::Unknown;
  bool inUpdate = true;
  bool inWhere = true;
  bool inKey = false;
};

enum class ChangeKind { Insert = 0, Modify = 1, Delete = 2 };

// One changed row: its values as read (modify, delete) and as they are now (insert,
// modify), by position of `ApplyRequest::columns`. `changed` marks the columns a modify
// assigned.
struct DeltaRow {
  ChangeKind kind = ChangeKind::Insert;
  QVariantList original;
  QVariantList current;
  QList<bool> changed;
};

// Apply changed rows of one table in one transaction: all of them or none.
struct ApplyRequest {
  QString provider;
  QString table;
  QList<UpdateColumn> columns;
  QList<DeltaRow> rows;
};
// On failure `errorRow` is the index of the row that failed and `error` says why; no row
// was written.
struct ApplyResponse {
  int applied = 0;
  int errorRow = -1;
  QString error;
};

// Call a remote method; by-reference arguments come back, changed, in `args`.
struct CallRequest {
  QString method;
  QVariantList args;
};
struct CallResponse {
  QVariant result;
  QVariantList args;
};

using RequestBody = std::variant<LoginRequest, OpenRequest, ApplyRequest, CallRequest>;
using ResponseBody =
    std::variant<std::monostate, LoginResponse, OpenResponse, ApplyResponse, CallResponse>;

struct Request {
  QString token;  // empty only for a login
  RequestBody body;
};

// A request either succeeds with its body or fails with an error class (the runtime's
// exception class, such as "EDatabaseError") and a Spanish message.
// The error class of a request refused because the server does not know its session (it
// was restarted, or the session ended or expired): the client may log in anew and retry.
inline constexpr const char* kSessionExpiredClass = "ESessionExpired";

struct Response {
  bool ok = true;
  QString errorClass;
  QString error;
  ResponseBody body;

  static Response Failure(QString errorClass, QString message) {
    Response r;
    r.ok = false;
    r.errorClass = std::move(errorClass);
    r.error = std::move(message);
    return r;
  }
};

}  // namespace protocol
