#pragma once
// The one reader of the bytes a peer sends: CBOR (RFC 8949) as the codec writes it. Requests
// and responses (Codec.h) and the value-by-value reading of open responses
// (OpenResponseReader.h) all read through it, so that every rule below holds for every
// message, whatever its kind:
//
// - A count from the wire (an array's elements, a string's or a chunk's bytes) is refused
//   when it exceeds the bytes that remain — every element takes one byte at least — before
//   anything is reserved or looped for it. A caller may reserve or loop up to a count read
//   here: never more than the message's own size.
// - Integers are signed 64-bit: a head beyond either end (2^63, -2^63 - 1, -2^64) is refused,
//   never wrapped; IntIn refuses, with the same error, what lies outside the range the
//   caller keeps (an int, a kind).
// - Arrays have a definite length; byte and text strings may come in chunks of their own
//   kind; texts are valid UTF-8.
// - A date is the tag kDateTimeTag around a float day count within IsWireDate.
// - Nothing else is read: maps, other tags and other simple values are refused.
//
// Every refusal is a DecodeError "Mensaje mal formado: ..."; the reader never reads past
// its bytes, and its cost follows the bytes it read.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "protocol/FieldType.h"

namespace protocol {

// Refuses a message: DecodeError "Mensaje mal formado: <what>".
[[noreturn]] void Malformed(const char* what);

// The head of a CBOR item: its major type, the argument of its first byte (the low five
// bits), the value that argument gives (a length, an integer, a tag; 0 for an indefinite
// length, argument 31) and the bytes the head takes.
struct CborHead {
  int major = 0;
  int info = 0;
  quint64 value = 0;
  int size = 0;
};
// The head at the start of `bytes`, or std::nullopt when they end inside it (none at all
// included). Arguments 28 to 30 are refused: no CBOR item has them.
std::optional<CborHead> ReadCborHead(QByteArrayView bytes);

// The kinds of value a message may carry, as the next item shows them.
enum class WireItem { Int, Bytes, Text, Array, Date, Null, Undefined, Bool, Double };

class CborReader {
 public:
  // Reads `bytes`, which must outlive the reader (views it answers point into them).
  explicit CborReader(QByteArrayView bytes);

  qsizetype Remaining() const { return end_ - p_; }
  bool AtEnd() const { return p_ == end_; }
  // Refuses what is left unread ("bytes de más").
  void Finish() const;

  // The kind of the next item, without reading it; refused when there is none or it is of
  // no kind a message carries.
  WireItem Next() const;

  // Enters an array: the count of its elements, at most the bytes that remain.
  qsizetype Array();
  qint64 Int();
  // An integer from `min` to `max`; `what` names it in the refusal.
  qint64 IntIn(qint64 min, qint64 max, const char* what);
  bool Bool();
  // A null or an undefined value (Next tells which).
  void Null();
  // A float of any width.
  double Double();
  // A date's day count.
  double Date();
  // A text's UTF-8 bytes, valid until the next read.
  QByteArrayView Text();
  QString String();
  // A byte string's bytes, valid until the next read.
  QByteArrayView Bytes();

 private:
  CborHead Head();
  quint64 Argument(int major, const char* what);
  QByteArrayView Chunks(int major);
  double FloatAfter(const CborHead& head);

  const uchar* p_;
  const uchar* end_;
  QByteArray joined_;  // the chunks of a string that came in chunks
};

// What every message shares: the protocol version it starts with (another version is refused
// with "Versión de protocolo no soportada: N"), and the types of its columns and parameters.
void ReadVersion(CborReader& r);
FieldType ReadFieldType(CborReader& r);

}  // namespace protocol
