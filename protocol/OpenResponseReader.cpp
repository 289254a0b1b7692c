#include "protocol/OpenResponseReader.h"

#include <limits>

#include "protocol/CborReader.h"
#include "protocol/Codec.h"

namespace protocol {
namespace {

constexpr qint64 kOpenKind = 2;

// One value of a row, fed to `sink` as column `col`. Texts and bytes are handed over as
// views of the message's own bytes, copied by nothing on the way.
void ReadValue(CborReader& r, ValueSink& sink, int col) {
  switch (r.Next()) {
    case WireItem::Int:
      return sink.Int(col, r.Int());
    case WireItem::Bytes:
      return sink.Bytes(col, r.Bytes());
    case WireItem::Text: {
      const QByteArrayView text = r.Text();
      return sink.Text(col, text.data(), text.size());
    }
    case WireItem::Date:
      return sink.DateTime(col, r.Date());
    case WireItem::Null:
    case WireItem::Undefined:
      r.Null();
      return sink.Null(col);
    case WireItem::Bool:
      return sink.Bool(col, r.Bool());
    case WireItem::Double:
      return sink.Double(col, r.Double());
    case WireItem::Array:
      break;
  }
  Malformed("valor no admitido en una fila");
}

}  // namespace

ResponseStatus ReadOpenResponse(const QByteArray& bytes, ValueSink& sink) {
  CborReader r(bytes);
  const qsizetype n = r.Array();
  if (n < 5) Malformed("cabecera incompleta");
  ReadVersion(r);
  ResponseStatus status;
  status.ok = r.Bool();
  status.errorClass = r.String();
  status.error = r.String();
  const qint64 kind = r.Int();
  if (!status.ok) return status;
  if (kind != kOpenKind || n != 8) Malformed("se esperaba una respuesta de apertura");
  QList<Column> columns;
  const qsizetype count = r.Array();
  for (qsizetype i = 0; i < count; ++i) {
    if (r.Array() != 3) Malformed("columna");
    Column c;
    c.name = r.String();
    c.type = ReadFieldType(r);
    c.size = int(r.IntIn(0, std::numeric_limits<int>::max(), "tamaño de columna"));
    columns.append(std::move(c));
  }
  // The row count is bounded by the bytes before anything is built for it, and must agree
  // with the values without a product that could wrap: rows of no column carry nothing,
  // so there are none; otherwise every row holds `count` values. A sink may thus reserve
  // the rows it is told: at most the values, at most the bytes.
  const qint64 rows = r.IntIn(0, r.Remaining(), "filas incompletas");
  const qsizetype values = r.Array();
  if (count == 0 ? rows != 0 || values != 0 : values % count != 0 || values / count != rows)
    Malformed("filas incompletas");
  sink.Begin(columns, rows);
  for (qint64 row = 0; row < rows; ++row) {
    sink.BeginRow();
    for (qsizetype c = 0; c < count; ++c) ReadValue(r, sink, int(c));
    sink.EndRow();
  }
  r.Finish();
  sink.End();
  return status;
}

}  // namespace protocol
