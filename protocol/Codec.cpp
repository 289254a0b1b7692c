/*
 * Converts requests and responses to CBOR messages and back. Writer puts values out through
 * QCborStreamWriter, and Reader takes them in on top of CborReader, adding a depth limit and an
 * item budget. Each message is one array whose declared count must match the items written after
 * it, in the order the decoders read them, so an encoder and its decoder have to change together.
 * The Peek functions read only the leading items, for callers that need the kind, token or result
 * without the whole body. Open responses can also be built row by row with OpenResponseWriter:
 * AddRow() as often as needed, then Finish() once with the columns.
 */
#include "protocol/Codec.h"

#include <QCborStreamWriter>
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/rtl/DateTime.h"
#include "protocol/CborReader.h"
#include "protocol/OpenResponseReader.h"

namespace protocol {

// toStdString() gives UTF-8, so what() carries the accented letters of these messages as UTF-8
// bytes.
DecodeError::DecodeError(const QString& message) : std::runtime_error(message.toStdString()) {}
EncodeError::EncodeError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

// Message kinds on the wire.
enum Kind : int { kNone = 0, kLogin = 1, kOpen = 2, kApply = 3, kCall = 4 };

// The items of a response's body after its five of head, by kind.
constexpr int kResponseBodyFields[] = {0, 4, 3, 3, 2};

// Arrays nest at most this deep; deeper input is refused rather than recursed into.
constexpr int kMaxDepth = 32;

// Room kept ahead for the elements an array declares: never more than this many, so that a
// declared count costs memory only as its elements are really read. (A count is at most the
// bytes that remain, but an element of one byte becomes a value of dozens.)
constexpr qsizetype kMaxReserve = 1024;
template <typename List>
void ReserveFor(List& list, qsizetype declared) {
  // A declared count of 1,000,000 reserves 1024 places; the list then grows by itself as elements
  // arrive.
  list.reserve(std::min(declared, kMaxReserve));
}

// ---- writing ----

class Writer {
 public:
  explicit Writer(QByteArray* out) : w_(out) {}

  void Array(qsizetype n) { w_.startArray(quint64(n)); }
  void End() { w_.endArray(); }
  void Int(qint64 v) { w_.append(v); }
  void Bool(bool v) { w_.append(v); }
  void String(const QString& s) { w_.append(s); }

  void Value(const QVariant& v, int depth = 0) {
    // The outermost value is at depth 0, so depths 0 to 32 are written and 33 is refused, the same
    // bound Reader::Value() applies.
    if (depth > kMaxDepth) throw EncodeError(QStringLiteral("Arreglo demasiado anidado"));
    const int type = v.typeId();
    // An invalid QVariant travels as undefined and a nullptr one as null. Reader::Value() keeps
    // the two apart, so both survive a round trip.
    if (!v.isValid()) {
      w_.append(QCborSimpleType::Undefined);
      return;
    }
    switch (type) {
      case QMetaType::Nullptr:
        w_.append(nullptr);
        return;
      case QMetaType::Bool:
        w_.append(v.toBool());
        return;
      case QMetaType::Int:
      case QMetaType::Short:
      case QMetaType::Char:
      case QMetaType::SChar:
      case QMetaType::Long:
      case QMetaType::LongLong:
        w_.append(v.toLongLong());
        return;
      case QMetaType::UInt:
      case QMetaType::UShort:
      case QMetaType::UChar:
      case QMetaType::ULong:
      case QMetaType::ULongLong:
        // Readers take signed 64-bit integers only.
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
          throw EncodeError(
              QStringLiteral("Entero sin signo fuera de rango: %1").arg(v.toULongLong()));
        w_.append(v.toULongLong());
        return;
      case QMetaType::Double:
      case QMetaType::Float:
        w_.append(v.toDouble());
        return;
      case QMetaType::QString:
        w_.append(v.toString());
        return;
      case QMetaType::QByteArray:
        w_.append(v.toByteArray());
        return;
      case QMetaType::QVariantList: {
        const QVariantList list = v.toList();
        w_.startArray(quint64(list.size()));
        // Recursion with the depth raised by one is what lets the check at the top stop deeply
        // nested lists.
        for (const QVariant& item : list) Value(item, depth + 1);
        w_.endArray();
        return;
      }
      default:
        break;
    }
    // The id of a custom type is obtained at run time, so it cannot be a case label and is
    // compared after the switch.
    if (type == QMetaType::fromType<rtl::TDateTime>().id()) {
      // CborReader::Date() applies the same test, so a date out of range fails here, at the
      // sender, instead of being refused by the receiver.
      if (!IsWireDate(v.value<rtl::TDateTime>().Days()))
        throw EncodeError(QStringLiteral("Fecha fuera del rango admitido (años 1 a 9999)"));
      w_.append(QCborTag(kDateTimeTag));
      w_.append(v.value<rtl::TDateTime>().Days());
      return;
    }
    throw EncodeError(QStringLiteral("Tipo de valor no admitido en un mensaje: %1")
                          .arg(QString::fromLatin1(v.typeName())));
  }

  // The list itself counts as depth 0, so its elements start at 1. Reader::List() counts the same
  // way; both sides must agree or one would refuse what the other wrote.
  void List(const QVariantList& list) {
    Array(list.size());
    for (const QVariant& v : list) Value(v, 1);
    End();
  }

 private:
  QCborStreamWriter w_;
};

// ---- reading ----

// The codec's values over the one reader of the wire: nested arrays bounded in depth, and
// in a request every item counted against kMaxRequestItems.
class Reader : public CborReader {
 public:
  using CborReader::CborReader;

  // Counts one item of a request (a value, a parameter, a column, a row) against its limit.
  void CountItem() {
    // Decrements before testing: with a budget of 3, three items pass and the fourth throws.
    if (--itemsLeft_ < 0) {
      throw DecodeError(
          QStringLiteral("la solicitud lleva más de %1 valores; envíe los cambios en partes "
                         "más pequeñas")
              .arg(kMaxRequestItems));
    }
  }
  // Without this call the budget stays at the largest qint64, which in practice sets no limit;
  // DecodeRequest() sets it before reading anything.
  void LimitItems(qint64 items) { itemsLeft_ = items; }

  QVariant Value(int depth = 0) {
    if (depth > kMaxDepth) Malformed("arreglo demasiado anidado");
    // An array counts as one item besides its elements: [1, [2]] costs four, two arrays and two
    // integers.
    CountItem();
    switch (Next()) {
      case WireItem::Int:
        return QVariant(Int());
      case WireItem::Bytes:
        return QVariant(Bytes().toByteArray());
      case WireItem::Text:
        return QVariant(String());
      case WireItem::Array: {
        const qsizetype n = Array();
        QVariantList list;
        ReserveFor(list, n);
        // Each element is read in full, nested arrays included, before the next one, and each call
        // spends from the same item budget.
        for (qsizetype i = 0; i < n; ++i) list.append(Value(depth + 1));
        return QVariant(list);
      }
      case WireItem::Date:
        return QVariant::fromValue(rtl::TDateTime(Date()));
      case WireItem::Null:
        Null();
        return QVariant::fromValue(nullptr);
      case WireItem::Undefined:
        // CborReader::Null() consumes either null or undefined; the kind seen by Next() decides
        // which QVariant is returned, here an invalid one.
        Null();
        return QVariant();
      case WireItem::Bool:
        return QVariant(Bool());
      case WireItem::Double:
        return QVariant(Double());
    }
    // Next() throws for any kind outside WireItem, and each WireItem case above returns.
    Q_UNREACHABLE();
  }

  QVariantList List() {
    // Checked first because toList() on another kind of value, an integer for instance, would give
    // an empty list instead of an error.
    if (Next() != WireItem::Array) Malformed("se esperaba un arreglo");
    return Value().toList();
  }

  // An int the message keeps (a count, a row, a result); `what` names it in the refusal.
  int Int32(const char* what, qint64 min = std::numeric_limits<int>::min()) {
    // The upper bound is the largest int, so with a min within int the cast cannot lose digits.
    return int(IntIn(min, std::numeric_limits<int>::max(), what));
  }

 private:
  qint64 itemsLeft_ = std::numeric_limits<qint64>::max();
};

// The head of a CBOR array of known length (major type 4).
QByteArray ArrayHead(quint64 length) {
  // Takes the shortest form that holds the length: 6 gives 86, and 300 gives 99 01 2c, the major
  // type and size in the first byte and then the number, high byte first.
  QByteArray head;
  auto bytes = [&](int count) {
    for (int i = count - 1; i >= 0; --i) head.append(char((length >> (8 * i)) & 0xff));
  };
  if (length < 24) {
    head.append(char(0x80 | length));
  } else if (length <= 0xff) {
    head.append(char(0x98)), bytes(1);
  } else if (length <= 0xffff) {
    head.append(char(0x99)), bytes(2);
  } else if (length <= 0xffffffffULL) {
    head.append(char(0x9a)), bytes(4);
  } else {
    head.append(char(0x9b)), bytes(8);
  }
  return head;
}

// Each column is an array of three: name, type and size. EncodeResponse() and
// OpenResponseWriter::Finish() share this, so both produce the same column layout.
void WriteColumns(Writer& w, const QList<Column>& columns) {
  w.Array(columns.size());
  for (const Column& c : columns) {
    w.Array(3);
    w.String(c.name), w.Int(int(c.type)), w.Int(c.size);
    w.End();
  }
  w.End();
}

}  // namespace

// The rows are written after room kept for the message head, so that finishing puts the
// head in front of them without copying them.
constexpr qsizetype kHeadRoom = 4096;

// The writer keeps a pointer to body, so body must be declared first, and the State must stay at
// one address; it lives behind a unique_ptr. A width of -1 means no row has been added yet.
struct OpenResponseWriter::State {
  QByteArray body;  // head room, then the row values
  Writer writer{&body};
  qint64 rows = 0;
  qsizetype width = -1;
};

OpenResponseWriter::OpenResponseWriter() : state_(std::make_unique<State>()) {
  // The head room is a byte string of exactly kHeadRoom bytes (a 3-byte head and its
  // bytes), written through the writer so that the rows follow it.
  state_->writer.Value(QByteArray(kHeadRoom - 3, '\0'));
  // 4093 is 0x0ffd, which needs two length bytes: 1 + 2 + 4093 = 4096. Finish() counts on the rows
  // starting exactly at this offset.
  Q_ASSERT(state_->body.size() == kHeadRoom);
}
OpenResponseWriter::~OpenResponseWriter() = default;

void OpenResponseWriter::AddRow(const QVariantList& row) {
  // The first row sets the width for all later ones, since the columns are not known until
  // Finish().
  if (state_->width < 0) state_->width = row.size();
  if (row.size() != state_->width)
    throw EncodeError(QStringLiteral("Fila con un número de valores distinto de columnas"));
  // Values go out one after another with no array around each row; the reader finds the row
  // boundaries from the column count.
  for (const QVariant& v : row) state_->writer.Value(v, 1);
  ++state_->rows;
}

qint64 OpenResponseWriter::RowCount() const { return state_->rows; }

QByteArray OpenResponseWriter::Finish(const QList<Column>& columns) {
  // With no rows there is no width to compare, so any column list is accepted.
  if (state_->rows > 0 && state_->width != columns.size())
    throw EncodeError(QStringLiteral("Fila con un número de valores distinto de columnas"));
  QByteArray items;
  {
    // The items of the message head go to a buffer of their own, because the row count and columns
    // are only known now, after the values were written. This writer opens no outer array:
    // ArrayHead() supplies that below.
    Writer w(&items);
    w.Int(kVersion), w.Bool(true), w.String(QString()), w.String(QString()), w.Int(kOpen);
    WriteColumns(w, columns);
    w.Int(state_->rows);
  }
  // The 8 is the five items of head plus columns, row count and values. The last ArrayHead() opens
  // the flat array of values already in body: 2 rows of 3 columns declare 6.
  const QByteArray head =
      ArrayHead(8) + items + ArrayHead(quint64(state_->rows) * quint64(columns.size()));
  QByteArray& body = state_->body;
  if (head.size() <= kHeadRoom) {
    // The head is placed to end exactly where the rows begin: one of 100 bytes is copied to offset
    // 3996, and the 3996 filler bytes before it are then removed.
    std::memcpy(body.data() + kHeadRoom - head.size(), head.constData(), size_t(head.size()));
    body.remove(0, kHeadRoom - head.size());
    // Hands the buffer over and leaves body empty, without head room, so the writer cannot be used
    // for another response.
    return std::exchange(body, QByteArray());
  }
  // A long column list can make the head outgrow its room; then the filler is dropped and the rows
  // are copied behind the head.
  return head + body.sliced(kHeadRoom);
}

// Runs the real Writer into a scratch buffer, so the types and ranges accepted here cannot drift
// from those the encoders accept. The cost grows with the size of the value.
bool IsWireValue(const QVariant& value) {
  try {
    QByteArray scratch;
    Writer(&scratch).Value(value);
    return true;
  } catch (const EncodeError&) {
    return false;
  }
}

namespace {

// Builds the rows of an open response as values.
class RowSetBuilder : public ValueSink {
 public:
  explicit RowSetBuilder(RowSet& rows) : rows_(rows) {}
  // Must come before any row: BeginRow() takes the row's size from the columns stored here.
  void Begin(const QList<Column>& columns, qint64 rows) override {
    rows_.columns = columns;
    ReserveFor(rows_.rows, qsizetype(rows));
  }
  // The sink methods ignore the column index and simply append, so a row is right only if its
  // values arrive in column order.
  void BeginRow() override {
    row_.clear();
    row_.reserve(rows_.columns.size());
  }
  void Null(int) override { row_.append(QVariant::fromValue(nullptr)); }
  void Int(int, qint64 value) override { row_.append(QVariant(value)); }
  void Double(int, double value) override { row_.append(QVariant(value)); }
  void Bool(int, bool value) override { row_.append(QVariant(value)); }
  void DateTime(int, double days) override {
    row_.append(QVariant::fromValue(rtl::TDateTime(days)));
  }
  void Text(int, const char* utf8, qsizetype size) override {
    row_.append(QVariant(QString::fromUtf8(utf8, size)));
  }
  void Bytes(int, QByteArrayView value) override { row_.append(QVariant(value.toByteArray())); }
  // The row is moved out, not copied; BeginRow() clears row_ again before it is reused.
  void EndRow() override { rows_.rows.append(std::move(row_)); }
  void End() override {}

 private:
  RowSet& rows_;
  QVariantList row_;
};

Response DecodeOpenResponse(const QByteArray& bytes) {
  OpenResponse body;
  // The builder fills body.data through a reference, so body may be moved into the response only
  // after the reading has ended.
  RowSetBuilder builder(body.data);
  const ResponseStatus status = ReadOpenResponse(bytes, builder);
  Response response;
  response.ok = status.ok;
  response.errorClass = status.errorClass;
  response.error = status.error;
  response.body = std::move(body);
  return response;
}

}  // namespace

// Writes version, kind and token first in every request, which is what lets PeekRequest() and
// PeekRequestStart() work without knowing the body. The count given to each outer array must equal
// the one DecodeRequest() demands for that kind.
QByteArray EncodeRequest(const Request& request) {
  QByteArray out;
  Writer w(&out);
  std::visit(
      [&](const auto& body) {
        using T = std::decay_t<decltype(body)>;
        if constexpr (std::is_same_v<T, LoginRequest>) {
          w.Array(4);
          w.Int(kVersion), w.Int(kLogin), w.String(request.token);
          w.List(body.values);
        } else if constexpr (std::is_same_v<T, OpenRequest>) {
          w.Array(6);
          w.Int(kVersion), w.Int(kOpen), w.String(request.token);
          w.String(body.provider);
          w.String(body.commandText);
          w.Array(body.params.size());
          for (const Param& p : body.params) {
            w.Array(3);
            // The value starts at depth 1, as in DecodeRequest(), so the nesting limit is the same
            // on both sides.
            w.String(p.name), w.Int(int(p.type)), w.Value(p.value, 1);
            w.End();
          }
          w.End();
        } else if constexpr (std::is_same_v<T, ApplyRequest>) {
          // Seven items: version, kind, token, provider, table, columns and rows.
          w.Array(7);
          w.Int(kVersion), w.Int(kApply), w.String(request.token);
          w.String(body.provider);
          w.String(body.table);
          w.Array(body.columns.size());
          for (const UpdateColumn& c : body.columns) {
            w.Array(5);
            w.String(c.name), w.Int(int(c.type)), w.Bool(c.inUpdate), w.Bool(c.inWhere),
                w.Bool(c.inKey);
            w.End();
          }
          w.End();
          w.Array(body.rows.size());
          for (const DeltaRow& row : body.rows) {
            w.Array(4);
            w.Int(int(row.kind));
            w.List(row.original);
            w.List(row.current);
            // The changed flags are an array of their own after the original and current values,
            // the fourth item of the row.
            w.Array(row.changed.size());
            for (bool c : row.changed) w.Bool(c);
            w.End();
            w.End();
          }
          w.End();
        } else {
          w.Array(5);
          w.Int(kVersion), w.Int(kCall), w.String(request.token);
          w.String(body.method);
          w.List(body.args);
        }
        w.End();
      },
      request.body);
  return out;
}

Request DecodeRequest(const QByteArray& bytes) {
  Reader r(bytes);
  // Set before the first read, so that every item counted below draws on this limit.
  r.LimitItems(kMaxRequestItems);
  Request request;
  const qsizetype n = r.Array();
  // Guarantees that version, kind and token belong to the array before they are read; the exact
  // count is checked per kind further down.
  if (n < 3) Malformed("cabecera incompleta");
  ReadVersion(r);
  const qint64 kind = r.Int();
  request.token = r.String();
  switch (kind) {
    case kLogin: {
      if (n != 4) Malformed("inicio de sesión");
      request.body = LoginRequest{r.List()};
      break;
    }
    case kOpen: {
      if (n != 6) Malformed("apertura");
      OpenRequest body;
      body.provider = r.String();
      body.commandText = r.String();
      const qsizetype count = r.Array();
      ReserveFor(body.params, count);
      for (qsizetype i = 0; i < count; ++i) {
        if (r.Array() != 3) Malformed("parámetro");
        // A parameter costs one item for itself and at least one more for its value, which Value()
        // counts.
        r.CountItem();
        Param p;
        p.name = r.String();
        p.type = ReadFieldType(r);
        p.value = r.Value(1);
        body.params.append(std::move(p));
      }
      request.body = std::move(body);
      break;
    }
    case kApply: {
      if (n != 7) Malformed("aplicación de cambios");
      ApplyRequest body;
      body.provider = r.String();
      body.table = r.String();
      const qsizetype columns = r.Array();
      ReserveFor(body.columns, columns);
      for (qsizetype i = 0; i < columns; ++i) {
        if (r.Array() != 5) Malformed("columna");
        r.CountItem();
        UpdateColumn c;
        c.name = r.String();
        c.type = ReadFieldType(r);
        c.inUpdate = r.Bool();
        c.inWhere = r.Bool();
        c.inKey = r.Bool();
        body.columns.append(std::move(c));
      }
      const qsizetype rows = r.Array();
      ReserveFor(body.rows, rows);
      for (qsizetype i = 0; i < rows; ++i) {
        if (r.Array() != 4) Malformed("fila");
        r.CountItem();
        DeltaRow row;
        // Bounded before the cast, so ChangeKind never receives a number beyond Delete.
        row.kind = ChangeKind(r.IntIn(0, int(ChangeKind::Delete), "tipo de cambio"));
        row.original = r.List();
        row.current = r.List();
        const qsizetype flags = r.Array();
        ReserveFor(row.changed, flags);
        // A boolean takes one byte on the wire, so the count Array() accepted, at most the bytes
        // that remain, already bounds this list.
        for (qsizetype k = 0; k < flags; ++k) row.changed.append(r.Bool());
        body.rows.append(std::move(row));
      }
      request.body = std::move(body);
      break;
    }
    case kCall: {
      if (n != 5) Malformed("llamada");
      CallRequest body;
      body.method = r.String();
      body.args = r.List();
      request.body = std::move(body);
      break;
    }
    default:
      Malformed("tipo de solicitud");
  }
  // Reached by every kind: bytes after the outer array refuse the request even when the body
  // itself was read without error.
  r.Finish();
  return request;
}

// Reads just the leading items and never calls Finish(), so a request accepted here may still be
// refused by DecodeRequest().
RequestHead PeekRequest(const QByteArray& bytes) {
  Reader r(bytes);
  const qsizetype n = r.Array();
  if (n < 3) Malformed("cabecera incompleta");
  ReadVersion(r);
  const qint64 kind = r.IntIn(kLogin, kCall, "tipo de solicitud");
  r.String();  // the token
  RequestHead head;
  head.kind = MessageKind(kind);
  // The fourth item is a provider or method name except in a login, where it is the list of values
  // and String() would refuse it.
  if (kind != kLogin && n >= 4) head.name = r.String();
  if (kind == kApply && n >= 5) head.table = r.String();
  return head;
}

// Works on the first bytes of a request while the rest is still arriving: std::nullopt means more
// bytes are needed, and a wrong head throws as soon as it can be seen.
std::optional<RequestStart> PeekRequestStart(QByteArrayView prefix) {
  // The next head, which must be of `major` type with a definite length; std::nullopt
  // while the prefix ends inside it. Read reads past it.
  auto head = [&](int major) {
    const std::optional<CborHead> h = ReadCborHead(prefix);
    if (h && (h->major != major || h->info == 31)) Malformed("cabecera de solicitud");
    return h;
  };
  auto read = [&](const CborHead& h) {
    // Moves the captured prefix forward, so the next call of head() sees the following item. It
    // must be called only once for each head.
    prefix = prefix.sliced(h.size);
    return h.value;
  };
  const std::optional<CborHead> items = head(4);
  if (!items) return std::nullopt;
  if (read(*items) < 3) Malformed("cabecera incompleta");
  const std::optional<CborHead> version = head(0);
  if (!version) return std::nullopt;
  if (read(*version) != quint64(kVersion))
    throw DecodeError(QStringLiteral("Versión de protocolo no soportada: %1").arg(version->value));
  const std::optional<CborHead> kind = head(0);
  if (!kind) return std::nullopt;
  if (read(*kind) < quint64(kLogin) || kind->value > quint64(kCall)) Malformed("tipo de solicitud");
  const std::optional<CborHead> token = head(3);
  if (!token) return std::nullopt;
  // Judged from the declared length alone, before waiting for the text, so an oversized token is
  // refused without its bytes being collected.
  if (token->value > quint64(kMaxTokenBytes)) Malformed("sesión demasiado larga");
  // The token's head was not passed to read(), so prefix still includes it: a 5-byte token with a
  // 1-byte head needs 6 bytes here.
  if (quint64(prefix.size() - token->size) < token->value) return std::nullopt;
  RequestStart start;
  start.kind = MessageKind(kind->value);
  // Starts from the token's head, which is still in prefix, and brings the UTF-8 check of Text()
  // with it.
  start.token = CborReader(prefix).String();
  return start;
}

ResponseHead PeekResponse(const QByteArray& bytes) {
  Reader r(bytes);
  const qsizetype n = r.Array();
  if (n < 5) Malformed("cabecera incompleta");
  ReadVersion(r);
  ResponseHead head;
  head.ok = r.Bool();
  head.errorClass = r.String();
  r.String();  // the error text
  head.kind = MessageKind(r.IntIn(kNone, kCall, "tipo de respuesta"));
  // The result is the sixth item, the first of a login body. If the array is shorter, the field
  // keeps its default.
  if (head.kind == MessageKind::Login && n >= 6) head.loginResult = r.Int32("resultado");
  // An apply body begins with two integers, items six and seven, so both must be present before
  // either is read. A rejected row of -1 is the lowest value allowed.
  if (head.kind == MessageKind::Apply && n >= 7) {
    head.applied = r.Int32("filas aplicadas", 0);
    head.errorRow = r.Int32("fila rechazada", -1);
  }
  return head;
}

QByteArray EncodeResponse(const Response& response) {
  QByteArray out;
  Writer w(&out);
  // The kind is worked out in a first pass because the outer array's count, written before
  // anything else, depends on it: 5 + 4 = 9 for a login.
  const int kind = std::visit(
      [](const auto& body) -> int {
        using T = std::decay_t<decltype(body)>;
        if constexpr (std::is_same_v<T, LoginResponse>) return kLogin;
        if constexpr (std::is_same_v<T, OpenResponse>) return kOpen;
        if constexpr (std::is_same_v<T, ApplyResponse>) return kApply;
        if constexpr (std::is_same_v<T, CallResponse>) return kCall;
        return kNone;
      },
      response.body);
  w.Array(5 + kResponseBodyFields[kind]);
  w.Int(kVersion), w.Bool(response.ok), w.String(response.errorClass), w.String(response.error);
  w.Int(kind);
  std::visit(
      [&](const auto& body) {
        using T = std::decay_t<decltype(body)>;
        if constexpr (std::is_same_v<T, LoginResponse>) {
          w.Int(body.result), w.List(body.values), w.String(body.error), w.String(body.token);
        } else if constexpr (std::is_same_v<T, OpenResponse>) {
          const RowSet& data = body.data;
          WriteColumns(w, data.columns);
          w.Int(data.rows.size());
          const qsizetype width = data.columns.size();
          // Rows are flattened into one array, the layout OpenResponseWriter produces too: 2 rows
          // of 3 columns give 6 values, and the row count just before tells how to split them.
          w.Array(data.rows.size() * width);
          for (const QVariantList& row : data.rows) {
            // A short or long row would shift every later value into the wrong column, so it is
            // refused.
            if (row.size() != width)
              throw EncodeError(
                  QStringLiteral("Fila con un número de valores distinto de columnas"));
            for (const QVariant& v : row) w.Value(v, 1);
          }
          w.End();
        } else if constexpr (std::is_same_v<T, ApplyResponse>) {
          w.Int(body.applied), w.Int(body.errorRow), w.String(body.error);
        } else if constexpr (std::is_same_v<T, CallResponse>) {
          w.Value(body.result, 1);
          w.List(body.args);
        }
      },
      response.body);
  w.End();
  return out;
}

Response DecodeResponse(const QByteArray& bytes) {
  Reader r(bytes);
  Response response;
  const qsizetype n = r.Array();
  if (n < 5) Malformed("cabecera incompleta");
  ReadVersion(r);
  response.ok = r.Bool();
  response.errorClass = r.String();
  response.error = r.String();
  const qint64 kind = r.IntIn(kNone, kCall, "tipo de respuesta");
  // IntIn() has already kept kind between 0 and 4, so the index stays inside the table. The count
  // must match exactly, unlike in PeekResponse(), which accepts longer or shorter bodies.
  if (n != 5 + kResponseBodyFields[kind]) Malformed("tipo de respuesta");
  switch (kind) {
    case kNone:
      break;
    case kLogin: {
      LoginResponse body;
      body.result = r.Int32("resultado");
      body.values = r.List();
      body.error = r.String();
      body.token = r.String();
      response.body = std::move(body);
      break;
    }
    // The reading starts again from the first byte with a reader of its own; r is left in the
    // middle of the message, so its Finish() is not called.
    case kOpen:
      // Open responses have one reader, the value-by-value one.
      return DecodeOpenResponse(bytes);
    case kApply: {
      ApplyResponse body;
      // The bounds match those in PeekResponse(): a count from 0 and a row from -1, so both
      // functions accept the same numbers.
      body.applied = r.Int32("filas aplicadas", 0);
      body.errorRow = r.Int32("fila rechazada", -1);
      body.error = r.String();
      response.body = std::move(body);
      break;
    }
    case kCall: {
      CallResponse body;
      body.result = r.Value(1);
      body.args = r.List();
      response.body = std::move(body);
      break;
    }
  }
  r.Finish();
  return response;
}

}  // namespace protocol
