#pragma once
// The messages of Messages.h as CBOR (RFC 8949). Every message starts with the protocol
// version; a message of another version, a malformed one, or one carrying a value kind
// outside the allowed set is refused with DecodeError and nothing else happens.
//
// Layout: a request is [version, kind, token, body...], a response [version, ok, error
// class, error, kind, body...]; result rows travel flattened, one array of values.
//
// Values: Unassigned is CBOR undefined, Null is CBOR null, a rtl::TDateTime is tagged
// kDateTimeTag around its day count, arrays are CBOR arrays.
//
// Every decoder below reads through CborReader.h, which holds the rules against hostile
// bytes (counts bounded by the bytes that remain, integers within 64-bit signed, texts of
// valid UTF-8); the decoders add what a message keeps (an int, a kind, nesting depth, the
// items of a request).

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

#include "protocol/Messages.h"

namespace protocol {

inline constexpr quint64 kDateTimeTag = 39001;

// The day counts a date may carry: 1 January of year 1 up to the end of 31 December 9999,
// the dates the date functions read and write. NaN, infinities and counts outside are
// refused by both readers, on the way in and on the way out.
inline constexpr double kFirstDateDays = -693593.0;
inline constexpr double kEndDateDays = 2958466.0;  // 1 January 10000, not included
constexpr bool IsWireDate(double days) { return days >= kFirstDateDays && days < kEndDateDays; }

// Bytes that are not a message of this version.
class DecodeError : public std::runtime_error {
 public:
  explicit DecodeError(const QString& message);
  QString message() const { return QString::fromUtf8(what()); }
};

// A message holding a value the wire cannot carry.
class EncodeError : public std::runtime_error {
 public:
  explicit EncodeError(const QString& message);
  QString message() const { return QString::fromUtf8(what()); }
};

// The values (each a QVariant of 32 bytes however short on the wire, null and small
// integers take one byte), parameters, columns and rows a request may carry in all: past
// them DecodeRequest refuses it, so that a request's decoded form stays within a bounded
// multiple of this count rather than of its bytes.
inline constexpr qint64 kMaxRequestItems = qint64{1} << 20;

QByteArray EncodeRequest(const Request& request);
Request DecodeRequest(const QByteArray& bytes);
QByteArray EncodeResponse(const Response& response);
Response DecodeResponse(const QByteArray& bytes);

// What a message is about, read from its first items only (for logs: a large message is not
// decoded to say what it was). DecodeError when the head is not of this version.
enum class MessageKind { None, Login, Open, Apply, Call };
struct RequestHead {
  MessageKind kind = MessageKind::None;
  QString name;   // the provider (open, apply) or the method (call)
  QString table;  // apply: the table the delta goes to
};
RequestHead PeekRequest(const QByteArray& bytes);

// The kind and session token of a request of which only the first bytes may have arrived,
// so that a server can tell who sends a body before receiving or decoding the rest of it.
// std::nullopt while `prefix` is too short to hold them; DecodeError when those bytes are
// not the start of a request of this version (a token longer than kMaxTokenBytes included).
inline constexpr qsizetype kMaxTokenBytes = 256;
struct RequestStart {
  MessageKind kind = MessageKind::None;
  QString token;
};
std::optional<RequestStart> PeekRequestStart(QByteArrayView prefix);
struct ResponseHead {
  bool ok = false;
  QString errorClass;
  MessageKind kind = MessageKind::None;
  int loginResult = 0;  // login responses
  int applied = 0;      // apply responses
  int errorRow = -1;    // apply responses: the refused row, -1 when none
};
ResponseHead PeekResponse(const QByteArray& bytes);

// Writes an open response row by row, so that a large result is never held as values:
// only its encoded bytes. Finish gives exactly the bytes EncodeResponse writes for the
// same OpenResponse. Columns are given at the end, when reading the rows has settled
// their types.
class OpenResponseWriter {
 public:
  OpenResponseWriter();
  ~OpenResponseWriter();
  OpenResponseWriter(const OpenResponseWriter&) = delete;
  OpenResponseWriter& operator=(const OpenResponseWriter&) = delete;

  // Appends one row; every row has the same number of values. EncodeError for a value the
  // wire cannot carry.
  void AddRow(const QVariantList& row);
  qint64 RowCount() const;
  // The response; EncodeError when the rows do not have one value per column.
  QByteArray Finish(const QList<Column>& columns);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether `value` is one of the kinds a message may carry (nested arrays included).
bool IsWireValue(const QVariant& value);

}  // namespace protocol
