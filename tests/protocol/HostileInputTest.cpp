/*
 * Feeds malformed CBOR messages to five decoding functions and requires each call to end in a
 * normal return or a DecodeError. Both tests go through Decode, which turns a Decoder value into
 * the matching call. The first runs a table of handwritten messages, each paired with one exact
 * refusal text, so it pins which check answers for which lie. The second overwrites the bytes of
 * seven valid messages one at a time and asks only that nothing but DecodeError is thrown. Decoded
 * values are dropped in both, so neither test says whether a value was read correctly.
 */
#include <gtest/gtest.h>

#include <string>

#include "protocol/Codec.h"
#include "protocol/OpenResponseReader.h"

namespace {

using namespace protocol;

// Every reader a peer's bytes reach.
enum class Decoder { Request, Response, PeekRequest, PeekResponse, RequestStart };

// Gives the five readers one signature, so a table row or a loop can choose among them by value.
// The outcome shows only in whether the call returns or throws; exceptions pass through untouched
// for the caller to sort. There is no default label, so a compiler that checks switches over enums
// can point out an enumerator added without a call here; until it gets one, Decode would do
// nothing for it and count as a successful decode.
void Decode(Decoder decoder, const QByteArray& bytes) {
  switch (decoder) {
    case Decoder::Request:
      DecodeRequest(bytes);
      return;
    case Decoder::Response:
      DecodeResponse(bytes);
      return;
    // The peeking readers need cases of their own even where the full decoders already refuse the
    // same lie: an error row too large for an int, for example, is tried once through
    // DecodeResponse and once through PeekResponse.
    case Decoder::PeekRequest:
      PeekRequest(bytes);
      return;
    case Decoder::PeekResponse:
      PeekResponse(bytes);
      return;
    // A start that is too short is no error for this reader: it returns an empty optional, which
    // counts as decoded here. A table case for it must therefore carry enough bytes to reach the
    // check it is about.
    case Decoder::RequestStart:
      PeekRequestStart(bytes);
      return;
  }
}

// One row of the table. The cases fill it by position, so a new or reordered field means changing
// every case. The pointers refer to string literals, which outlive the tests.
struct HostileCase {
  const char* name;
  Decoder decoder;
  const char* hex;      // the bytes a peer sends; blanks only to show the parts
  const char* refusal;  // the whole message of the DecodeError
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HostileCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Holds no state; it exists to bind HostileCase as the parameter type and to give TEST_P and the
// instantiation a common suite name.
class HostileInput : public ::testing::TestWithParam<HostileCase> {};

// A request is [1, kind, token, ...], a response [1, ok, error class, error, kind, ...]; an
// open response goes on with [columns], row count, [values]. Each case lies in one part:
// it is refused with the codec's own error, having built nothing the size of its lie.
TEST_P(HostileInput, IsRefusedWithTheCodecsError) {
  const HostileCase& c = GetParam();
  // The blanks go first, then each pair of digits becomes one byte: "83 02 04 6174" turns into the
  // five bytes 83 02 04 61 74.
  const QByteArray bytes = QByteArray::fromHex(QByteArray(c.hex).replace(' ', ""));
  try {
    Decode(c.decoder, bytes);
    // Reached only when the reader returned. ADD_FAILURE records the failure without throwing, so
    // the handler below does not run as well.
    ADD_FAILURE() << "decoded";
  } catch (const DecodeError& e) {
    // The whole text is compared, not just the exception type: a message refused by an earlier or
    // different check than the one its case is about fails here. A reworded codec message
    // therefore has to be changed in the table too.
    EXPECT_EQ(e.message().toStdString(), c.refusal);
  }
}

// A call carrying one argument, then the argument: [1, 4, "t", "X", [...]].
#define CALL "85 01 04 6174 6158 81 "
// An open response's head up to its columns: [1, true, "", "", 2, ...].
#define OPEN "88 01 f5 60 60 02 "
// One column "A" of type String, size 10.
#define COLUMN "81 83 6141 01 0a "

// clang-format off: one case a line
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileInput,
    ::testing::Values(
        // Counts past the bytes there are, before anything is reserved or looped for them.
        HostileCase{"call_args", Decoder::Request, "85 01 04 6174 6158 9b00000000ffffffff", "Mensaje mal formado: longitud imposible"},
        HostileCase{"open_params", Decoder::Request, "86 01 02 6174 6150 6153 9affffffff", "Mensaje mal formado: longitud imposible"},
        HostileCase{"apply_columns", Decoder::Request, "87 01 03 6174 6150 6154 9affffffff", "Mensaje mal formado: longitud imposible"},
        HostileCase{"apply_rows", Decoder::Request, "87 01 03 6174 6150 6154 80 9affffffff", "Mensaje mal formado: longitud imposible"},
        HostileCase{"apply_flags", Decoder::Request, "87 01 03 6174 6150 6154 80 81 84 01 80 80 9affffffff", "Mensaje mal formado: longitud imposible"},
        HostileCase{"text_of_2_63_bytes", Decoder::Request, CALL "7b7fffffffffffffff 00", "Mensaje mal formado: texto truncado"},
        HostileCase{"bytes_of_2_64_bytes", Decoder::Request, CALL "5bffffffffffffffff 00", "Mensaje mal formado: texto truncado"},
        HostileCase{"chunk_past_the_end", Decoder::Request, CALL "5f 5affffffff 00", "Mensaje mal formado: texto truncado"},
        HostileCase{"token_past_the_end", Decoder::Request, "83 01 04 7bffffffffffffffff", "Mensaje mal formado: texto truncado"},
        HostileCase{"token_of_a_million", Decoder::RequestStart, "83 01 02 7a000f4240", "Mensaje mal formado: sesión demasiado larga"},
        HostileCase{"peeked_name_past_the_end", Decoder::PeekRequest, "84 01 02 6174 7a7fffffff", "Mensaje mal formado: texto truncado"},
        HostileCase{"zero_columns_64M_rows", Decoder::Response, OPEN "80 1a04000000 80", "Mensaje mal formado: filas incompletas"},
        HostileCase{"rows_past_the_bytes", Decoder::Response, OPEN COLUMN "1a04000000 81 f6", "Mensaje mal formado: filas incompletas"},
        HostileCase{"rows_times_columns_wraps", Decoder::Response, OPEN "84 83614101 00 83614101 00 83614101 00 83614101 00 1b4000000000000001 84 01020304", "Mensaje mal formado: filas incompletas"},
        // Integers outside 64-bit signed, and outside what the message keeps.
        HostileCase{"two_to_the_64_minus_1", Decoder::Request, CALL "1bffffffffffffffff", "Mensaje mal formado: entero fuera de rango"},
        HostileCase{"minus_two_to_the_64", Decoder::Request, CALL "3bffffffffffffffff", "Mensaje mal formado: entero fuera de rango"},
        HostileCase{"minus_two_to_the_63_minus_1", Decoder::Response, OPEN "81 83 6141 04 00 01 81 3b8000000000000000", "Mensaje mal formado: entero fuera de rango"},
        HostileCase{"column_size_past_int", Decoder::Response, OPEN "81 83 6141 01 1a80000000 00 80", "Mensaje mal formado: tamaño de columna"},
        HostileCase{"column_size_negative", Decoder::Response, OPEN "81 83 6141 01 20 00 80", "Mensaje mal formado: tamaño de columna"},
        HostileCase{"column_type_unknown", Decoder::Response, OPEN "81 83 6141 1863 00 00 80", "Mensaje mal formado: tipo de campo"},
        HostileCase{"login_result_past_int", Decoder::Response, "89 01 f5 60 60 01 1b0000000100000000 80 60 616b", "Mensaje mal formado: resultado"},
        HostileCase{"applied_negative", Decoder::Response, "88 01 f5 60 60 03 20 02 60", "Mensaje mal formado: filas aplicadas"},
        HostileCase{"error_row_past_int", Decoder::Response, "88 01 f5 60 60 03 01 1a80000000 60", "Mensaje mal formado: fila rechazada"},
        HostileCase{"peeked_error_row_past_int", Decoder::PeekResponse, "88 01 f5 60 60 03 01 1b0000000100000000 60", "Mensaje mal formado: fila rechazada"},
        HostileCase{"response_kind_unknown", Decoder::Response, "85 01 f5 60 60 05", "Mensaje mal formado: tipo de respuesta"},
        HostileCase{"change_kind_unknown", Decoder::Request, "87 01 03 6174 6150 6154 80 81 84 03 80 80 80", "Mensaje mal formado: tipo de cambio"},
        // Texts are UTF-8 in every reader, rows of a result included.
        HostileCase{"text_not_utf8", Decoder::Request, CALL "61ff", "Mensaje mal formado: texto ilegible"},
        HostileCase{"row_text_not_utf8", Decoder::Response, OPEN COLUMN "01 81 61ff", "Mensaje mal formado: texto ilegible"},
        HostileCase{"column_name_not_utf8", Decoder::Response, OPEN "81 83 61ff 01 00 00 80", "Mensaje mal formado: texto ilegible"},
        HostileCase{"chunk_of_another_kind", Decoder::Request, CALL "7f 41ff ff", "Mensaje mal formado: se esperaba un texto"},
        // Items no message carries.
        HostileCase{"nested_past_the_depth", Decoder::Request, CALL "8181818181818181818181818181818181818181818181818181818181818181 f6", "Mensaje mal formado: arreglo demasiado anidado"},
        HostileCase{"array_of_indefinite_length", Decoder::Request, CALL "9f ff", "Mensaje mal formado: longitud indefinida no admitida"},
        HostileCase{"map", Decoder::Request, CALL "a1 01 02", "Mensaje mal formado: valor desconocido"},
        HostileCase{"other_tag", Decoder::Request, CALL "c0 60", "Mensaje mal formado: etiqueta desconocida"},
        HostileCase{"date_of_a_text", Decoder::Request, CALL "d99859 60", "Mensaje mal formado: etiqueta desconocida"},
        HostileCase{"lone_break", Decoder::Request, CALL "ff", "Mensaje mal formado: valor simple desconocido"},
        HostileCase{"reserved_head", Decoder::Request, CALL "1c", "Mensaje mal formado: cabecera no válida"},
        HostileCase{"array_in_a_row", Decoder::Response, OPEN COLUMN "01 81 80", "Mensaje mal formado: valor no admitido en una fila"},
        HostileCase{"param_of_two_items", Decoder::Request, "86 01 02 6174 6150 6153 81 82 6141 01", "Mensaje mal formado: parámetro"},
        HostileCase{"version_past_64_bits", Decoder::Response, "85 1bffffffffffffffff f5 60 60 00", "Mensaje mal formado: entero fuera de rango"},
        HostileCase{"version_two", Decoder::Request, "83 02 04 6174", "Versión de protocolo no soportada: 2"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

#undef CALL
#undef OPEN
#undef COLUMN

// Any byte of a valid message changed to any head byte ends, in every reader, in a value
// or the codec's error: never another exception, a crash or a read past the bytes (which the
// sanitizer run of the suite would tell).
TEST(HostileInput, EveryChangedByteEndsInAValueOrTheCodecsError) {
  // Mixes scalars, text, bytes and nested lists, so that the overwritten position falls on the
  // head of many kinds of item and also inside their contents.
  const QVariantList values = {QVariant(),
                               QVariant::fromValue(nullptr),
                               true,
                               qint64(-5),
                               qint64(1) << 40,
                               2.5,
                               QString("Nómina"),
                               QByteArray("\x00\x01", 2),
                               QVariantList{QString("A"), QVariantList{qint64(3)}}};
  Response open, call, login, apply;
  // The second row puts a null under the Integer column and a double under the String one; cells
  // carry their own kind on the wire, whatever their column declares.
  open.body = OpenResponse{{{{"A", FieldType::Integer, 0}, {"B", FieldType::String, 10}},
                            {{qint64(1), QString("x")}, {QVariant::fromValue(nullptr), 2.5}}}};
  // The list travels as call arguments, call results and login values, but not as a row, because a
  // row refuses an array as a cell.
  call.body = CallResponse{qint64(4), values};
  login.body = LoginResponse{0, values, "", "tok"};
  apply.body = ApplyResponse{1, 2, "e"};
  // Three requests and four responses. Each also goes to the readers meant for the other
  // direction, so being handed the wrong sort of message is part of the sweep.
  const QByteArray messages[] = {
      EncodeRequest({"t", CallRequest{"X", values}}),
      EncodeRequest({"t", OpenRequest{"P", "SELECT", {{"A", FieldType::String, "x"}}}}),
      EncodeRequest({"t", ApplyRequest{"P",
                                       "T",
                                       {{"A", FieldType::SmallInt, true, true, true}},
                                       {{ChangeKind::Modify, {qint64(1)}, {qint64(2)}, {true}}}}}),
      EncodeResponse(open),
      EncodeResponse(call),
      EncodeResponse(login),
      EncodeResponse(apply)};
  // Bytes that can start a CBOR item. Put over another byte, such a head makes the bytes after it
  // read as something else: 0x9b, as in the call_args case, takes the next eight as an array's
  // count.
  const uchar heads[] = {0x00, 0x17, 0x18, 0x1b, 0x1f, 0x3b, 0x5b, 0x5f, 0x7b, 0x7f,
                         0x9b, 0x9f, 0xbf, 0xc0, 0xd9, 0xf6, 0xf9, 0xfb, 0xff};
  // With 19 heads and five readers, each byte position adds 95 to the sum of these two counters.
  qint64 decoded = 0, refused = 0;
  for (const QByteArray& message : messages) {
    for (qsizetype at = 0; at < message.size(); ++at) {
      for (const uchar head : heads) {
        // A fresh copy for each head keeps the damage to one byte; changes made in place would
        // pile up. Where the head equals the byte already there, the message stays valid.
        QByteArray bytes = message;
        bytes[at] = char(head);
        for (const Decoder d : {Decoder::Request, Decoder::Response, Decoder::PeekRequest,
                                Decoder::PeekResponse, Decoder::RequestStart}) {
          try {
            // Only DecodeError is caught below, so any other exception leaves the loops and fails
            // the test.
            Decode(d, bytes);
            ++decoded;
          } catch (const DecodeError&) {
            ++refused;
          }
        }
      }
    }
  }
  // Individual outcomes are not predicted, since many changed bytes still form a valid message.
  // These two checks only make sure that the sweep met both outcomes, and so was neither empty nor
  // refused throughout.
  EXPECT_GT(decoded, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
