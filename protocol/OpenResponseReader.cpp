#include "protocol/OpenResponseReader.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "protocol/Codec.h"

namespace protocol {
namespace {

constexpr qint64 kOpenKind = 2;

[[noreturn]] void Malformed(const char* what) {
  throw DecodeError(QStringLiteral("Mensaje mal formado: %1").arg(QLatin1String(what)));
}

// A small CBOR (RFC 8949) reader over the bytes themselves: a result of a million values
// is read without a stream object per value.
class Reader {
 public:
  explicit Reader(const QByteArray& bytes)
      : p_(reinterpret_cast<const uchar*>(bytes.constData())), end_(p_ + bytes.size()) {}

  bool AtEnd() const { return p_ == end_; }

  qint64 EnterArray() {
    const uint64_t n = Head(4);
    if (n > uint64_t(end_ - p_)) Malformed("longitud imposible");  // one byte at least each
    return qint64(n);
  }
  qint64 Int() {
    Need(1);
    const int major = *p_ >> 5;
    if (major != 0 && major != 1) Malformed("se esperaba un entero");
    const uint64_t v = Head(major);
    if (v > uint64_t(std::numeric_limits<qint64>::max())) Malformed("entero fuera de rango");
    return major == 0 ? qint64(v) : -1 - qint64(v);
  }
  bool Bool() {
    Need(1);
    if (*p_ != 0xf4 && *p_ != 0xf5) Malformed("se esperaba un booleano");
    return *p_++ == 0xf5;
  }
  // A text (major type 3) into buf_, chunks joined.
  void Text() { Bytes(3); }
  QString String() {
    Text();
    return QString::fromUtf8(buf_.data(), qsizetype(buf_.size()));
  }

  void Value(ValueSink& sink, int col) {
    Need(1);
    const uchar b = *p_;
    switch (b >> 5) {
      case 0:
      case 1:
        return sink.Int(col, Int());
      case 2:
        Bytes(2);
        return sink.Bytes(col, QByteArrayView(buf_.data(), qsizetype(buf_.size())));
      case 3:
        Text();
        return sink.Text(col, buf_.data(), qsizetype(buf_.size()));
      case 6: {
        if (Head(6) != kDateTimeTag) Malformed("etiqueta desconocida");
        Need(1);
        if ((*p_ >> 5) != 7 || (*p_ & 31) < 25 || (*p_ & 31) > 27)
          Malformed("etiqueta desconocida");
        const double days = Float();
        if (!IsWireDate(days)) Malformed("fecha fuera del rango admitido");
        return sink.DateTime(col, days);
      }
      case 7:
        switch (b & 31) {
          case 20:
          case 21:
            return sink.Bool(col, Bool());
          case 22:
          case 23:
            ++p_;
            return sink.Null(col);
          case 25:
          case 26:
          case 27:
            return sink.Double(col, Float());
          default:
            Malformed("valor simple desconocido");
        }
      default:
        Malformed("valor no admitido en una fila");
    }
  }

 private:
  void Need(size_t n) const {
    if (size_t(end_ - p_) < n) Malformed("mensaje truncado");
  }
  // The argument of a head of major type `major` (definite lengths only).
  uint64_t Head(int major) {
    Need(1);
    const uchar b = *p_++;
    if ((b >> 5) != major) Malformed("tipo inesperado");
    const int info = b & 31;
    if (info < 24) return uint64_t(info);
    switch (info) {
      case 24:
        Need(1);
        return *p_++;
      case 25: {
        Need(2);
        const uint64_t v = qFromBigEndian<quint16>(p_);
        p_ += 2;
        return v;
      }
      case 26: {
        Need(4);
        const uint64_t v = qFromBigEndian<quint32>(p_);
        p_ += 4;
        return v;
      }
      case 27: {
        Need(8);
        const uint64_t v = qFromBigEndian<quint64>(p_);
        p_ += 8;
        return v;
      }
      default:
        Malformed("longitud indefinida no admitida");
    }
  }
  double Float() {
    const uchar b = *p_++;
    switch (b & 31) {
      case 25: {
        Need(2);
        const quint16 h = qFromBigEndian<quint16>(p_);
        p_ += 2;
        const int e = (h >> 10) & 0x1f, m = h & 0x3ff;
        double v = e == 0    ? std::ldexp(m, -24)
                   : e != 31 ? std::ldexp(m + 1024, e - 25)
                             : (m == 0 ? INFINITY : NAN);
        return (h & 0x8000) ? -v : v;
      }
      case 26: {
        Need(4);
        const quint32 bits = qFromBigEndian<quint32>(p_);
        p_ += 4;
        float f;
        std::memcpy(&f, &bits, 4);
        return double(f);
      }
      default: {
        Need(8);
        const quint64 bits = qFromBigEndian<quint64>(p_);
        p_ += 8;
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
      }
    }
  }
  // A byte or text string of major type `major` into buf_; indefinite ones by chunks.
  void Bytes(int major) {
    Need(1);
    buf_.clear();
    if ((*p_ & 31) == 31 && (*p_ >> 5) == major) {
      ++p_;
      for (;;) {
        Need(1);
        if (*p_ == 0xff) {
          ++p_;
          return;
        }
        Append(major);
      }
    }
    Append(major);
  }
  void Append(int major) {
    const uint64_t n = Head(major);
    if (n > uint64_t(end_ - p_)) Malformed("texto truncado");
    buf_.append(reinterpret_cast<const char*>(p_), size_t(n));
    p_ += n;
  }

  const uchar* p_;
  const uchar* end_;
  std::string buf_;
};

}  // namespace

ResponseStatus ReadOpenResponse(const QByteArray& bytes, ValueSink& sink) {
  Reader r(bytes);
  const qint64 n = r.EnterArray();
  if (n < 5) Malformed("cabecera incompleta");
  const qint64 version = r.Int();
  if (version != kVersion)
    throw DecodeError(QStringLiteral("Versión de protocolo no soportada: %1").arg(version));
  ResponseStatus status;
  status.ok = r.Bool();
  status.errorClass = r.String();
  status.error = r.String();
  const qint64 kind = r.Int();
  if (!status.ok) return status;
  if (kind != kOpenKind || n != 8) Malformed("se esperaba una respuesta de apertura");
  QList<Column> columns;
  const qint64 count = r.EnterArray();
  for (qint64 i = 0; i < count; ++i) {
    if (r.EnterArray() != 3) Malformed("columna");
    Column c;
    c.name = r.String();
    const qint64 type = r.Int();
    if (type < 0 || type > int(FieldType::Graphic)) Malformed("tipo de campo");
    c.type = FieldType(type);
    c.size = int(r.Int());
    columns.append(std::move(c));
  }
  const qint64 rows = r.Int();
  const qint64 values = r.EnterArray();
  // Without overflow: rows of no column carry nothing, so there are none; otherwise every
  // row holds `count` values, so the rows are at most the values (and the bytes).
  if (rows < 0 ||
      (count == 0 ? values != 0 || rows != 0 : values % count != 0 || values / count != rows))
    Malformed("filas incompletas");
  sink.Begin(columns, rows);
  for (qint64 row = 0; row < rows; ++row) {
    sink.BeginRow();
    for (qint64 c = 0; c < count; ++c) r.Value(sink, int(c));
    sink.EndRow();
  }
  if (!r.AtEnd()) Malformed("bytes de más");
  sink.End();
  return status;
}

}  // namespace protocol
