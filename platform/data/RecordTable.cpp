/*
 * Stores records column by column: a record is a number that indexes each column's fixed array and
 * null flags. Numeric values sit in the fixed array; a text or bytes cell holds a Span there, the
 * offset and length of its content in the column's arena. Setting such a cell appends to the
 * arena, and the earlier content stays until ClearRecords or Clear. FreeRecord puts a number on a
 * free list that NewRecord draws from first. The typed getters do not look at the null flag, so
 * the caller must.
 */
#include "platform/data/RecordTable.h"

#include <QString>
#include <cstring>
#include <stdexcept>

namespace data {
namespace {

uint8_t WidthOf(CellKind kind) {
  switch (kind) {
    case CellKind::Int16:
      return 2;
    case CellKind::Int32:
      return 4;
    case CellKind::Int64:
    case CellKind::Double:
      return 8;
    case CellKind::Bool:
      return 1;
    case CellKind::Text:
    case CellKind::Bytes:
      return 8;
  }
  return 8;
}

[[noreturn]] void ArenaFull() { throw std::length_error("record table arena full"); }

}  // namespace

// memcpy is used because a byte vector promises no alignment for T. sizeof(T) must equal c.width,
// or the read crosses into the next record's cell.
template <typename T>
T RecordTable::Fixed(uint32_t rec, const Column& c) const {
  T v;
  std::memcpy(&v, c.fixed.data() + size_t(rec) * c.width, sizeof(T));
  return v;
}

template <typename T>
void RecordTable::PutFixed(uint32_t rec, Column& c, T value) {
  std::memcpy(c.fixed.data() + size_t(rec) * c.width, &value, sizeof(T));
}

void RecordTable::Clear() {
  columns_.clear();
  free_.clear();
  count_ = 0;
}

void RecordTable::ClearRecords() {
  for (Column& c : columns_) {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // The columns stay, but earlier record numbers become invalid.
    std::vector<uint8_t>().swap(c.fixed);
    std::vector<uint8_t>().swap(c.nulls);
    std::vector<char16_t>().swap(c.text);
    std::vector<char>().swap(c.bytes);
  }
  free_.clear();
  count_ = 0;
}

int RecordTable::AddColumn(CellKind kind) {
  Column c;
  c.kind = kind;
  c.width = WidthOf(kind);
  // Existing records get a cell too, marked null, so every column covers count_ records.
  c.fixed.resize(size_t(count_) * c.width);
  c.nulls.assign(count_, 1);
  columns_.push_back(std::move(c));
  return int(columns_.size()) - 1;
}

void RecordTable::Reserve(uint32_t records) {
  for (Column& c : columns_) {
    c.fixed.reserve(size_t(records) * c.width);
    c.nulls.reserve(records);
  }
}

uint32_t RecordTable::NewRecord() {
  if (!free_.empty()) {
    const uint32_t rec = free_.back();
    free_.pop_back();
    // The cells keep the freed record's old bytes; the null flag is what marks them as having no
    // value.
    for (Column& c : columns_) c.nulls[rec] = 1;
    return rec;
  }
  // The highest number handed out is kNone - 2, so no record can be mistaken for kNone.
  if (count_ == kNone - 1) throw std::length_error("record table full");
  for (Column& c : columns_) {
    c.fixed.resize(c.fixed.size() + c.width);
    c.nulls.push_back(1);
  }
  return count_++;
}

uint32_t RecordTable::CopyRecord(uint32_t from) {
  const uint32_t rec = NewRecord();
  CopyValues(from, rec);
  return rec;
}

void RecordTable::CopyValues(uint32_t from, uint32_t to) {
  if (from == to) return;
  for (Column& c : columns_) {
    c.nulls[to] = c.nulls[from];
    // Text and bytes spans may share the arena: values are never written in place.
    std::memcpy(c.fixed.data() + size_t(to) * c.width, c.fixed.data() + size_t(from) * c.width,
                c.width);
  }
}

// The cells are left as they are and count_ does not shrink. Each number must be freed once, or
// NewRecord would hand it to two users.
void RecordTable::FreeRecord(uint32_t rec) {
  if (rec != kNone) free_.push_back(rec);
}

void RecordTable::SetNull(uint32_t rec, int col) { columns_[size_t(col)].nulls[rec] = 1; }

qint64 RecordTable::Int(uint32_t rec, int col) const {
  const Column& c = columns_[size_t(col)];
  switch (c.kind) {
    case CellKind::Int16:
      return Fixed<qint16>(rec, c);
    case CellKind::Int32:
      return Fixed<qint32>(rec, c);
    case CellKind::Int64:
      return Fixed<qint64>(rec, c);
    case CellKind::Bool:
      return Fixed<uint8_t>(rec, c);
    case CellKind::Double:
      return qint64(Fixed<double>(rec, c));
    default:
      return 0;
  }
}

double RecordTable::Double(uint32_t rec, int col) const {
  const Column& c = columns_[size_t(col)];
  if (c.kind == CellKind::Double) return Fixed<double>(rec, c);
  return double(Int(rec, col));
}

bool RecordTable::Bool(uint32_t rec, int col) const { return Int(rec, col) != 0; }

QStringView RecordTable::Text(uint32_t rec, int col) const {
  const Column& c = columns_[size_t(col)];
  if (c.kind != CellKind::Text) return {};
  const Span s = Fixed<Span>(rec, c);
  // The view points into the arena, so a later SetText on this column may move the storage and
  // leave it dangling.
  return QStringView(c.text.data() + s.offset, qsizetype(s.length));
}

QByteArrayView RecordTable::Bytes(uint32_t rec, int col) const {
  const Column& c = columns_[size_t(col)];
  if (c.kind != CellKind::Bytes) return {};
  const Span s = Fixed<Span>(rec, c);
  return QByteArrayView(c.bytes.data() + s.offset, qsizetype(s.length));
}

void RecordTable::SetInt(uint32_t rec, int col, qint64 value) {
  Column& c = columns_[size_t(col)];
  c.nulls[rec] = 0;
  switch (c.kind) {
    case CellKind::Int16:
      PutFixed<qint16>(rec, c, qint16(value));
      break;
    case CellKind::Int32:
      PutFixed<qint32>(rec, c, qint32(value));
      break;
    case CellKind::Int64:
      PutFixed<qint64>(rec, c, value);
      break;
    case CellKind::Bool:
      PutFixed<uint8_t>(rec, c, value != 0);
      break;
    case CellKind::Double:
      PutFixed<double>(rec, c, double(value));
      break;
    default:
      // A text or bytes column takes no integer: the cell ends up null, not converted.
      c.nulls[rec] = 1;
      break;
  }
}

void RecordTable::SetDouble(uint32_t rec, int col, double value) {
  Column& c = columns_[size_t(col)];
  // Other numeric columns take the whole part: 2.9 is stored as 2 in an Int32 column.
  if (c.kind != CellKind::Double) return SetInt(rec, col, qint64(value));
  c.nulls[rec] = 0;
  PutFixed<double>(rec, c, value);
}

void RecordTable::SetBool(uint32_t rec, int col, bool value) { SetInt(rec, col, value ? 1 : 0); }

void RecordTable::SetText(uint32_t rec, int col, QStringView value) {
  Column& c = columns_[size_t(col)];
  if (c.kind != CellKind::Text) return;
  // The new text goes at the end of the arena. value must not be a view into that same arena,
  // since the insert may move it.
  const size_t at = c.text.size();
  // Offset and length are 32-bit, so the arena must stay below kNone units. Checking before any
  // change means a throw here leaves the old value in place.
  if (at + size_t(value.size()) >= kNone) ArenaFull();
  c.text.insert(c.text.end(), reinterpret_cast<const char16_t*>(value.utf16()),
                reinterpret_cast<const char16_t*>(value.utf16()) + value.size());
  PutFixed<Span>(rec, c, Span{uint32_t(at), uint32_t(value.size())});
  c.nulls[rec] = 0;
}

void RecordTable::SetTextUtf8(uint32_t rec, int col, const char* utf8, qsizetype size) {
  Column& c = columns_[size_t(col)];
  if (c.kind != CellKind::Text) return;
  const size_t at = c.text.size();
  bool ascii = true;
  for (qsizetype i = 0; i < size; ++i) {
    if (uchar(utf8[i]) >= 0x80) {
      ascii = false;
      break;
    }
  }
  // In pure ASCII each byte is one UTF-16 unit, so the text goes straight into the arena without a
  // temporary QString. Otherwise the lengths differ: "ñ" is two bytes but one unit.
  if (ascii) {
    if (at + size_t(size) >= kNone) ArenaFull();
    c.text.resize(at + size_t(size));
    for (qsizetype i = 0; i < size; ++i) c.text[at + size_t(i)] = char16_t(uchar(utf8[i]));
    PutFixed<Span>(rec, c, Span{uint32_t(at), uint32_t(size)});
    c.nulls[rec] = 0;
    return;
  }
  const QString s = QString::fromUtf8(utf8, size);
  SetText(rec, col, s);
}

void RecordTable::SetBytes(uint32_t rec, int col, QByteArrayView value) {
  Column& c = columns_[size_t(col)];
  if (c.kind != CellKind::Bytes) return;
  const size_t at = c.bytes.size();
  if (at + size_t(value.size()) >= kNone) ArenaFull();
  c.bytes.insert(c.bytes.end(), value.data(), value.data() + value.size());
  PutFixed<Span>(rec, c, Span{uint32_t(at), uint32_t(value.size())});
  c.nulls[rec] = 0;
}

// Two nulls count as equal here, unlike in SQL, and a null never equals a value. Text and bytes
// compare by content, because equal values may lie at different offsets.
bool RecordTable::Equal(uint32_t a, uint32_t b, int col) const {
  const Column& c = columns_[size_t(col)];
  const bool na = c.nulls[a] != 0, nb = c.nulls[b] != 0;
  if (na || nb) return na == nb;
  switch (c.kind) {
    case CellKind::Text:
      return Text(a, col) == Text(b, col);
    case CellKind::Bytes:
      return Bytes(a, col) == Bytes(b, col);
    case CellKind::Double:
      return Fixed<double>(a, c) == Fixed<double>(b, c);
    default:
      return Int(a, col) == Int(b, col);
  }
}

bool RecordTable::EqualRecords(uint32_t a, uint32_t b) const {
  for (int col = 0; col < ColumnCount(); ++col)
    if (!Equal(a, b, col)) return false;
  return true;
}

size_t RecordTable::MemoryUsed() const {
  // Capacity is counted, not size, because that is what is allocated; a text unit takes two bytes.
  size_t total = free_.capacity() * sizeof(uint32_t);
  for (const Column& c : columns_)
    total += c.fixed.capacity() + c.nulls.capacity() + c.text.capacity() * 2 + c.bytes.capacity();
  return total;
}

}  // namespace data
