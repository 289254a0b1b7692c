#pragma once
// The rows of a dataset held column by column: one typed array per column, text in one
// UTF-16 arena per column, a null flag per cell. A record is an index into these arrays;
// a dataset keeps each row's current record and, once it changes, its original record.
// No QVariant is stored: 100,000 rows cost their values and little more.

#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>
#include <cstdint>
#include <vector>

namespace data {

// How a column stores its values (dates are stored as their day count).
enum class CellKind : uint8_t { Int16, Int32, Int64, Double, Bool, Text, Bytes };

class RecordTable {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  // Drops every column and record.
  void Clear();
  // Drops every record, keeping the columns.
  void ClearRecords();
  // Adds a column (only while there are no records) and returns its index.
  int AddColumn(CellKind kind);
  int ColumnCount() const { return int(columns_.size()); }
  CellKind Kind(int col) const { return columns_[size_t(col)].kind; }
  // Makes room for `records` records without reallocating.
  void Reserve(uint32_t records);

  // A new record with every value null.
  uint32_t NewRecord();
  // A new record holding the values of `from`.
  uint32_t CopyRecord(uint32_t from);
  // Copies every value of `from` into `to`.
  void CopyValues(uint32_t from, uint32_t to);
  // Gives a record back for reuse.
  void FreeRecord(uint32_t rec);
  // Records in use (allocated and not freed).
  uint32_t LiveRecords() const { return count_ - uint32_t(free_.size()); }

  bool IsNull(uint32_t rec, int col) const { return columns_[size_t(col)].nulls[rec] != 0; }
  void SetNull(uint32_t rec, int col);

  qint64 Int(uint32_t rec, int col) const;
  double Double(uint32_t rec, int col) const;
  bool Bool(uint32_t rec, int col) const;
  QStringView Text(uint32_t rec, int col) const;
  QByteArrayView Bytes(uint32_t rec, int col) const;

  void SetInt(uint32_t rec, int col, qint64 value);
  void SetDouble(uint32_t rec, int col, double value);
  void SetBool(uint32_t rec, int col, bool value);
  void SetText(uint32_t rec, int col, QStringView value);
  void SetBytes(uint32_t rec, int col, QByteArrayView value);
  // Appends UTF-8 text converted to UTF-16 (the wire's text) without a temporary string.
  void SetTextUtf8(uint32_t rec, int col, const char* utf8, qsizetype size);

  // True when both records hold the same value (or both null) in `col`.
  bool Equal(uint32_t a, uint32_t b, int col) const;
  // True when every column holds the same value in both records.
  bool EqualRecords(uint32_t a, uint32_t b) const;

  // Bytes held by the arrays, for the benchmarks.
  size_t MemoryUsed() const;

 private:
  struct Span {
    uint32_t offset;
    uint32_t length;
  };
  struct Column {
    CellKind kind;
    uint8_t width;
    std::vector<uint8_t> fixed;  // width bytes per record
    std::vector<uint8_t> nulls;  // one flag per record
    std::vector<char16_t> text;  // Text arena
    std::vector<char> bytes;     // Bytes arena
  };
  template <typename T>
  T Fixed(uint32_t rec, const Column& c) const;
  template <typename T>
  void PutFixed(uint32_t rec, Column& c, T value);

  std::vector<Column> columns_;
  std::vector<uint32_t> free_;
  uint32_t count_ = 0;
};

}  // namespace data
