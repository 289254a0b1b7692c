/*
 * Turns the bytes of a message into checked C++ values, moving one cursor, p_, from the first byte
 * toward end_. Most reads take an item's head through Head(), check its major type and range, and
 * then take any payload that follows; Next() looks at the coming item without moving the cursor.
 * Every refusal ends in Malformed(), which throws, so the code after a check can rely on it. A
 * refused read may already have moved p_.
 */
#include "protocol/CborReader.h"

#include <QFloat16>
#include <cstring>
#include <limits>

#include "protocol/Codec.h"

namespace protocol {

void Malformed(const char* what) {
  throw DecodeError(QStringLiteral("Mensaje mal formado: %1").arg(QString::fromUtf8(what)));
}

namespace {

// The head at `p` (before `end`); false when the bytes end inside it.
inline bool ParseHead(const uchar* p, const uchar* end, CborHead& head) {
  if (p == end) return false;
  head.major = *p >> 5;
  head.info = *p & 31;
  head.size = 1;
  head.value = 0;
  if (head.info < 24) {
    head.value = quint64(head.info);
  } else if (head.info <= 27) {
    // Info 24 to 27 announces 1, 2, 4 or 8 bytes of value, high byte first: in 19 01 2c the info
    // is 25, so size is 1 << 1 = 2 and the value becomes 0x012c = 300.
    const int size = 1 << (head.info - 24);
    if (end - p < 1 + size) return false;
    for (int i = 1; i <= size; ++i) head.value = (head.value << 8) | p[i];
    head.size = 1 + size;
  } else if (head.info < 31) {
    Malformed("cabecera no válida");
  } else if (head.major == 0 || head.major == 1 || head.major == 6) {
    Malformed("longitud indefinida no admitida");  // integers and tags have none
  }
  return true;
}

}  // namespace

std::optional<CborHead> ReadCborHead(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const uchar*>(bytes.data());
  CborHead head;
  if (!ParseHead(p, p + bytes.size(), head)) return std::nullopt;
  return head;
}

CborReader::CborReader(QByteArrayView bytes)
    : p_(reinterpret_cast<const uchar*>(bytes.data())), end_(p_ + bytes.size()) {}

void CborReader::Finish() const {
  if (!AtEnd()) Malformed("bytes de más");
}

CborHead CborReader::Head() {
  CborHead head;
  if (!ParseHead(p_, end_, head)) Malformed("mensaje truncado");
  p_ += head.size;
  return head;
}

quint64 CborReader::Argument(int major, const char* what) {
  const CborHead head = Head();
  if (head.major != major) Malformed(what);
  // An indefinite head carries the value 0, so letting it through would make it look like an empty
  // item.
  if (head.info == 31) Malformed("longitud indefinida no admitida");
  return head.value;
}

WireItem CborReader::Next() const {
  // The first byte tells the kind; the read that follows checks the rest of the head.
  if (AtEnd()) Malformed("mensaje truncado");
  switch (*p_ >> 5) {
    case 0:
    case 1:
      return WireItem::Int;
    case 2:
      return WireItem::Bytes;
    case 3:
      return WireItem::Text;
    case 4:
      return WireItem::Array;
    case 6: {
      CborHead tag;
      // The tag number may take several bytes, so the whole head is parsed into a local and p_
      // stays put for Date() to read it again.
      if (!ParseHead(p_, end_, tag)) Malformed("mensaje truncado");
      if (tag.value != kDateTimeTag) Malformed("etiqueta desconocida");
      return WireItem::Date;
    }
    case 7:
      switch (*p_ & 31) {
        case 20:
        case 21:
          return WireItem::Bool;
        case 22:
          return WireItem::Null;
        case 23:
          return WireItem::Undefined;
        case 25:
        case 26:
        case 27:
          return WireItem::Double;
        default:
          Malformed("valor simple desconocido");
      }
    default:
      Malformed("valor desconocido");  // a map
  }
}

qsizetype CborReader::Array() {
  const quint64 n = Argument(4, "se esperaba un arreglo");
  // Every element takes at least one byte: a larger count cannot be honest.
  if (n > quint64(Remaining())) Malformed("longitud imposible");
  return qsizetype(n);
}

qint64 CborReader::Int() {
  const CborHead head = Head();
  if (head.major != 0 && head.major != 1) Malformed("se esperaba un entero");
  // CBOR carries -1 - n for a negative integer; n up to 2^63 - 1 fits.
  if (head.value > quint64(std::numeric_limits<qint64>::max())) Malformed("entero fuera de rango");
  // The subtraction cannot overflow: the largest n, 2^63 - 1, gives -2^63, the lowest qint64. A
  // wire value of 4 under major type 1 gives -5.
  return head.major == 0 ? qint64(head.value) : -1 - qint64(head.value);
}

qint64 CborReader::IntIn(qint64 min, qint64 max, const char* what) {
  const qint64 v = Int();
  if (v < min || v > max) Malformed(what);
  return v;
}

bool CborReader::Bool() {
  // Compared as a whole byte, since false and true are single bytes, f4 and f5; a refusal consumes
  // nothing.
  if (AtEnd() || (*p_ != 0xf4 && *p_ != 0xf5)) Malformed("se esperaba un booleano");
  return *p_++ == 0xf5;
}

void CborReader::Null() {
  if (AtEnd() || (*p_ != 0xf6 && *p_ != 0xf7)) Malformed("se esperaba un nulo");
  ++p_;
}

double CborReader::FloatAfter(const CborHead& head) {
  if (head.major != 7 || head.info < 25 || head.info > 27) Malformed("se esperaba un número");
  if (head.info == 25) {
    const auto bits = quint16(head.value);
    qfloat16 half;
    std::memcpy(static_cast<void*>(&half), &bits, sizeof bits);  // IEEE half precision
    return double(half);
  }
  if (head.info == 26) {
    // The bits are copied, not converted: 0x3f800000 must become 1.0, while a numeric conversion
    // would give 1065353216.0.
    const auto bits = quint32(head.value);
    float single;
    std::memcpy(&single, &bits, sizeof bits);
    return double(single);
  }
  double value;
  std::memcpy(&value, &head.value, sizeof value);
  return value;
}

double CborReader::Double() { return FloatAfter(Head()); }

double CborReader::Date() {
  if (Argument(6, "se esperaba una fecha") != kDateTimeTag) Malformed("etiqueta desconocida");
  // Looks at the tagged item before Double() reads it; Double() then still refuses major type 7
  // items that are not floats.
  if (AtEnd() || (*p_ >> 5) != 7) Malformed("etiqueta desconocida");
  const double days = Double();
  if (!IsWireDate(days)) Malformed("fecha fuera del rango admitido");
  return days;
}

QByteArrayView CborReader::Chunks(int major) {
  const char* what = major == 3 ? "se esperaba un texto" : "se esperaba una cadena de bytes";
  const CborHead head = Head();
  if (head.major != major) Malformed(what);
  if (head.info != 31) {
    // Compared as unsigned before the cast to qsizetype, so a huge length cannot turn negative and
    // move p_ backwards.
    if (head.value > quint64(Remaining())) Malformed("texto truncado");
    const QByteArrayView bytes(p_, qsizetype(head.value));
    p_ += head.value;
    return bytes;
  }
  // In chunks of the same kind and definite length, up to a break.
  joined_.clear();
  for (;;) {
    if (AtEnd()) Malformed("mensaje truncado");
    if (*p_ == 0xff) {
      ++p_;
      // This view points into joined_, which the next chunked string clears, hence the rule that a
      // view lasts only until the next read.
      return joined_;
    }
    // Argument() demands the same major type and a definite length, so a chunk cannot itself be
    // chunked.
    const quint64 n = Argument(major, what);
    if (n > quint64(Remaining())) Malformed("texto truncado");
    joined_.append(reinterpret_cast<const char*>(p_), qsizetype(n));
    p_ += n;
  }
}

QByteArrayView CborReader::Text() {
  const QByteArrayView text = Chunks(3);
  if (!text.isValidUtf8()) Malformed("texto ilegible");
  return text;
}

QString CborReader::String() { return QString::fromUtf8(Text()); }

QByteArrayView CborReader::Bytes() { return Chunks(2); }

void ReadVersion(CborReader& r) {
  const qint64 version = r.Int();
  if (version != kVersion)
    throw DecodeError(QStringLiteral("Versión de protocolo no soportada: %1").arg(version));
}

FieldType ReadFieldType(CborReader& r) {
  // The range check comes before the cast, so the enum never receives a number outside Unknown to
  // Graphic.
  return FieldType(r.IntIn(int(FieldType::Unknown), int(FieldType::Graphic), "tipo de campo"));
}

}  // namespace protocol
