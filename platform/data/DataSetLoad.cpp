// TDataSet: binding fields to a result's columns, the loader that stores the rows read,
// opening (from a result, a packet or in memory) and closing.
#include "platform/data/DataSet.h"

#include <algorithm>
#include <cmath>

#include "platform/data/DataErrors.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/RowSink.h"
#include "platform/rtl/DateConversions.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/IsoDateTime.h"
#include "platform/rtl/Variants.h"

namespace data {

namespace {

// Picks a cell wide enough for the type's whole range: ftWord reaches 65535, too much for Int16,
// and ftLongWord needs Int64 for the same reason. Types not named here are kept as text.
CellKind KindOf(TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftShortint:
    case ftByte:
      return CellKind::Int16;
    case ftInteger:
    case ftWord:
      return CellKind::Int32;
    case ftLargeint:
    case ftLongWord:
      return CellKind::Int64;
    case ftBoolean:
      return CellKind::Bool;
    case ftBlob:
    case ftGraphic:
      return CellKind::Bytes;
    case ftFloat:
    case ftCurrency:
    case ftSingle:
    case ftDate:
    case ftTime:
    case ftDateTime:
      return CellKind::Double;
    default:
      return CellKind::Text;
  }
}

// Type groups a persistent field may bind across.
int GroupOf(TFieldType t) {
  // The numbers serve only for comparison in Compatible. Types outside the four groups share 0 and
  // so match each other.
  if (IsTextType(t)) return 1;
  if (IsNumericType(t) || t == ftBoolean) return 2;
  if (IsDateType(t)) return 3;
  if (IsBinaryType(t)) return 4;
  return 0;
}

// The test is one-sided: a date field may bind to a text column, since StoreText can read the
// date, but a numeric field over a text column is refused.
bool Compatible(TFieldType field, TFieldType column) {
  if (column == ftUnknown || field == ftUnknown) return true;
  const int f = GroupOf(field), c = GroupOf(column);
  if (f == c) return true;
  if (f == 3 && (c == 1 || c == 2)) return true;  // dates held as text or day counts
  if (f == 2 && c == 3) return true;
  if (field == ftMemo && c == 4) return true;
  return false;
}

// Reads a date text: ISO (rtl/IsoDateTime.h), else in the short date format.
bool IsoToDays(QStringView text, double& days) {
  // On failure `days` is left untouched, so the result must be tested before it is used.
  rtl::TDateTime d;
  if (!rtl::DecodeIsoDateTime(text, d) && !rtl::TryStrToDateTime(text.toString(), d))
    return false;
  days = d.Days();
  return true;
}

struct ColumnInfo {
  QString name;
  TFieldType type = ftUnknown;
  int size = 0;
};

}  // namespace

// Stores a result as it is read: binds fields to the columns, then fills the record table.
class DataSetLoader final : public RowSink {
 public:
  explicit DataSetLoader(TDataSet& ds) : ds_(ds) {}

  // The fields must be bound before space is reserved, because BindFields clears the table. The
  // row count only sizes the buffers: zero or less reserves nothing. The table's share stays below
  // kNone, the value that marks no record.
  void Begin(const QList<protocol::Column>& columns, qint64 rows) override {
    ds_.BindFields(columns);
    if (rows > 0) {
      ds_.table_.Reserve(uint32_t(std::min<qint64>(rows, RecordTable::kNone - 1)));
      ds_.rows_.reserve(size_t(rows));
      ds_.order_.reserve(size_t(rows));
    }
  }
  // Values arriving until EndRow go into this record, so each row must be opened here before its
  // first value.
  void BeginRow() override { rec_ = ds_.table_.NewRecord(); }
  // The id is taken before the push, so it equals the row's index in rows_. The row is not put in
  // view_; OpenWith builds that from the loaded rows.
  void EndRow() override {
    const uint32_t id = uint32_t(ds_.rows_.size());
    TDataSet::Row row;
    row.cur = rec_;
    ds_.rows_.push_back(row);
    ds_.order_.push_back(id);
  }
  void End() override {}

  void Null(int col) override {
    if (const int slot = Slot(col); slot >= 0) ds_.table_.SetNull(rec_, slot);
  }
  void Int(int col, qint64 v) override { Store(col, {Wire::Int, v}); }
  void Double(int col, double v) override { Store(col, {Wire::Double, 0, v}); }
  void Bool(int col, bool v) override { Store(col, {Wire::Bool, v ? 1 : 0}); }
  void DateTime(int col, double days) override { Store(col, {Wire::DateTime, 0, days}); }
  void Text(int col, const char* utf8, qsizetype size) override {
    Store(col, {Wire::Text, 0, 0, utf8, size});
  }
  void Bytes(int col, QByteArrayView v) override {
    Store(col, {Wire::Bytes, 0, 0, v.data(), v.size()});
  }

 private:
  // One value as the wire carried it.
  struct Wire {
    enum Kind { Int, Double, Bool, DateTime, Text, Bytes } kind;
    qint64 i = 0;                // Int; Bool as 1 or 0
    double d = 0;                // Double; DateTime as days
    const char* data = nullptr;  // Text (UTF-8) or Bytes
    qsizetype size = 0;
  };

  // Stores `v` into column `col` of the record being read, converted for its cell: a text
  // cell takes the value's text, a bytes cell only text or bytes (else NULL), a number
  // cell the number (rounded for an integer), or a text read by the field's type.
  void Store(int col, const Wire& v) {
    // A column without a field has no cell, and its value is dropped.
    const int slot = Slot(col);
    if (slot < 0) return;
    RecordTable& t = ds_.table_;
    const CellKind cell = t.Kind(slot);
    if (cell == CellKind::Text) {
      switch (v.kind) {
        case Wire::Int:
          return t.SetText(rec_, slot, QString::number(v.i));
        case Wire::Double:
          return t.SetText(rec_, slot, rtl::FloatToStr(v.d));
        case Wire::Bool:
          return t.SetText(rec_, slot, v.i ? u"True" : u"False");
        case Wire::DateTime:
          return t.SetText(rec_, slot, rtl::DateTimeToStr(v.d));
        case Wire::Text:
        // Bytes sent for a text cell are read as UTF-8, just like text.
        case Wire::Bytes:
          return t.SetTextUtf8(rec_, slot, v.data, v.size);
      }
    }
    if (cell == CellKind::Bytes) {
      if (v.kind == Wire::Text || v.kind == Wire::Bytes)
        return t.SetBytes(rec_, slot, QByteArrayView(v.data, v.size));
      return t.SetNull(rec_, slot);
    }
    switch (v.kind) {
      case Wire::Int:
      case Wire::Bool:
        return t.SetInt(rec_, slot, v.i);
      case Wire::Double:
      case Wire::DateTime:
        // std::llround rounds halves away from zero: 2.5 is stored as 3 and -2.5 as -3.
        return cell == CellKind::Double ? t.SetDouble(rec_, slot, v.d)
                                        : t.SetInt(rec_, slot, qint64(std::llround(v.d)));
      case Wire::Text:
        return StoreText(slot, cell, QString::fromUtf8(v.data, v.size), col);
      case Wire::Bytes:
        return t.SetNull(rec_, slot);
    }
  }

  // A typed field fed text (a loosely typed engine): read it by the field's type.
  void StoreText(int slot, CellKind cell, const QString& text, int col) {
    RecordTable& t = ds_.table_;
    // The index needs no check here: Store has already got a slot for this column, which proves it
    // lies within loadMap_.
    const TFieldType type = ds_.loadMap_[size_t(col)].type;
    double d = 0;
    // A date text that cannot be read falls through to the SetNull at the end.
    if (IsDateType(type)) {
      if (IsoToDays(text, d)) return t.SetDouble(rec_, slot, d);
    } else if (type == ftBoolean) {
      // Text outside the accepted words is stored as false, not NULL. Only "true" is matched in
      // any case.
      return t.SetBool(rec_, slot,
                       text.compare(u"true", Qt::CaseInsensitive) == 0 || text == u"1" ||
                           text == u"T" || text == u"S");
    } else {
      bool ok = false;
      d = text.trimmed().toDouble(&ok);
      if (ok)
        return cell == CellKind::Double ? t.SetDouble(rec_, slot, d)
                                        : t.SetInt(rec_, slot, qint64(std::llround(d)));
    }
    t.SetNull(rec_, slot);
  }

  // Gives -1 for a column outside the map, which Store and Null take as a value to skip.
  int Slot(int col) const {
    return col >= 0 && size_t(col) < ds_.loadMap_.size() ? ds_.loadMap_[size_t(col)].slot : -1;
  }
  TDataSet& ds_;
  uint32_t rec_ = RecordTable::kNone;
};

// Rebuilds the record table's columns and ties each field to its cell. Without persistent fields
// it makes fields from `defs` if given, else from the columns. With them it keeps the fields as
// they are and looks for each data field's column by name, ignoring case. Field slots and loadMap_
// are valid only until the next call, or until the dataset closes.
void TDataSet::BindFields(const QList<protocol::Column>& columns, const TFieldDefs* defs) {
  QList<ColumnInfo> infos;
  for (const protocol::Column& c : columns) {
    TFieldType t = FromWireType(c.type);
    // A wire type with no counterpart is still loaded, as text.
    if (t == ftUnknown) t = ftString;
    infos.append(ColumnInfo{c.name, t, c.size});
  }
  table_.Clear();
  loadMap_.assign(size_t(infos.size()), Binding{});
  // One persistent field is enough to stop fields being made automatically; columns without a
  // field are then not stored.
  const bool declared =
      std::any_of(fields_.begin(), fields_.end(), [](const auto& f) { return f->persistent_; });
  if (!declared) {
    fields_.clear();
    if (defs) {
      // Made from the definitions with their exact types (the wire types are coarser).
      for (const TFieldDef& d : *defs) {
        TField* f =
            MakeField(d.Name, d.DataType, IsTextType(d.DataType) ? d.Size : 0, fkData, false);
        f->required_ = d.Required;
        f->readOnly_ = d.ReadOnly;
      }
    } else {
      for (const ColumnInfo& s : infos)
        MakeField(s.name, s.type, IsTextType(s.type) ? s.size : 0, fkData, false);
    }
  }
  for (auto& f : fields_) {
    f->slot_ = -1;
    if (f->kind_ != fkData) continue;
    qsizetype col = -1;
    for (qsizetype j = 0; j < infos.size(); ++j)
      if (infos[j].name.compare(f->name_, Qt::CaseInsensitive) == 0) col = j;
    // A persistent data field must have its column in the result. Opening fails here instead of
    // showing an empty field.
    if (col < 0) Error(Msg(msg::kFieldNotFound).arg(f->name_));
    if (!Compatible(f->type_, infos[col].type))
      Error(Msg(msg::kFieldTypeMismatch)
                .arg(f->name_, FieldTypeName(f->type_), FieldTypeName(infos[col].type)));
    f->slot_ = table_.AddColumn(KindOf(f->type_));
    // Keeps the field's type beside its slot, because StoreText needs it to tell how to read a
    // text: a date and a float share the same kind of cell.
    loadMap_[size_t(col)] = Binding{f->slot_, f->type_};
  }
  // Calculated and lookup fields get cells too, after the data columns. They are not entered in
  // loadMap_, so the loader never writes to them.
  for (auto& f : fields_)
    if (f->kind_ != fkData) f->slot_ = table_.AddColumn(KindOf(f->type_));
}

// Turns the definitions into columns so that binding takes the usual path, and passes them on as
// well because the wire types alone would lose the exact field types.
void TDataSet::BindToDefinitions(const TFieldDefs& defs) {
  QList<protocol::Column> columns;
  for (const TFieldDef& d : defs)
    columns.append(protocol::Column{d.Name, ToWireType(d.DataType), d.Size});
  BindFields(columns, &defs);
}

// ---------------------------------------------------------------- open and close

void TDataSet::SetActive(bool active) {
  if (active)
    Open();
  else
    Close();
}

void TDataSet::Open() {
  if (Active()) return;
  OpenWith([this] { InternalOpen(); });
}

// The base class has no source of rows, so opening it this way is an error; OpenInMemory does not
// come through here.
void TDataSet::InternalOpen() { Error(Msg(msg::kMissingProvider)); }

RowSink& TDataSet::Loader() {
  // Made on first use and kept. One loader serves later openings, since Begin binds the fields
  // anew and BeginRow replaces the record.
  if (!loader_) loader_ = std::make_unique<DataSetLoader>(*this);
  return *loader_;
}

// The common path of opening: `load` binds the fields and stores the rows, then the filter, view,
// cursor and calculated fields follow, each needing the one before. State and events wait until
// all of it has succeeded.
void TDataSet::OpenWith(const std::function<void()>& load) {
  ActionScope action(*this);
  // A handler that opened the dataset itself left nothing to load.
  if (!action.Run(BeforeOpen)) return;
  try {
    DropRows();
    load();
    // The load bound no columns. Binding to none still gives calculated fields their cells, but
    // raises kFieldNotFound if there is a data field.
    if (table_.ColumnCount() == 0 && !fields_.empty()) BindFields({});
    if (filtered_) CompileFilter();
    RebuildView();
    cursor_ = view_.empty() ? -1 : 0;
    EnsureCalc(CurrentRowId());
  } catch (...) {
    // Takes back whatever the load managed to do: rows, automatically made fields, slots, columns
    // and filter. Persistent fields survive, unbound, so opening can be tried again.
    DropRows();
    std::erase_if(fields_, [](const std::unique_ptr<TField>& f) { return !f->persistent_; });
    for (auto& f : fields_) f->slot_ = -1;
    table_.Clear();
    filterExpr_.reset();
    throw;
  }
  // The cursor starts on the first row, so bof_ holds even when there are rows, while eof_ holds
  // only without them.
  bof_ = true;
  eof_ = view_.empty();
  SetState(dsBrowse);
  DataEvent(deLayoutChange);
  DataEvent(deDataSetChange);
  if (action.Run(AfterOpen) && !IsEmpty()) action.Run(AfterScroll);
}

void TDataSet::OpenInMemory() {
  const bool declared =
      std::any_of(fields_.begin(), fields_.end(), [](const auto& f) { return f->persistent_; });
  // Raised before OpenWith, so no handler has run and nothing has been dropped.
  if (!declared && fieldDefs_.Count() == 0) Error(Msg(msg::kNoFields));
  OpenWith([&] {
    // Persistent fields describe the columns they are then bound to, so each data field finds its
    // own by name. Otherwise the fields are made from fieldDefs_.
    if (declared) {
      QList<protocol::Column> columns;
      for (const auto& f : fields_)
        if (f->kind_ == fkData)
          columns.append(protocol::Column{f->name_, ToWireType(f->type_), f->size_});
      BindFields(columns);
    } else {
      BindToDefinitions(fieldDefs_);
    }
  });
}

// Fills the dataset from a packet, keeping each row's pending change: its status, its original
// values and its place in the sequence of changes. It is to run with the old rows already dropped,
// since it adds to rows_ while BindFields clears the table.
void TDataSet::LoadPacket(const DataPacket& packet) {
  BindToDefinitions(packet.fields);
  std::vector<TField*> dataFields;
  // Kept in the packet's order, because a row's values are matched by position. A definition
  // without a field leaves a null entry, which `fill` skips.
  for (const TFieldDef& d : packet.fields) dataFields.push_back(FindField(d.Name));
  auto fill = [&](const QVariantList& values) {
    const uint32_t rec = table_.NewRecord();
    for (qsizetype i = 0; i < values.size() && size_t(i) < dataFields.size(); ++i) {
      TField* f = dataFields[size_t(i)];
      if (!f || f->slot_ < 0 || rtl::VarIsEmptyOrNull(values[i])) continue;
      StoreCell(rec, *f, f->Convert(values[i]));
    }
    return rec;
  };
  for (const DataPacketRow& pr : packet.rows) {
    Row row;
    row.cur = fill(pr.values);
    switch (pr.status) {
      case usUnmodified:
        break;
      case usInserted:
        row.status = kInserted;
        break;
      case usModified:
        row.status = kModified;
        // A modified row holds two records, the current values and those before the change.
        row.orig = fill(pr.original);
        break;
      case usDeleted:
        row.status = kDeleted;
        // A deleted row uses one record for both, as Delete does with an unmodified row.
        row.orig = row.cur;
        break;
    }
    // Only changed rows take a number, so the changes keep the packet's order.
    if (row.status != kUnmodified) row.seq = nextSeq_++;
    order_.push_back(uint32_t(rows_.size()));
    rows_.push_back(row);
  }
}

void TDataSet::Close() {
  const ActionScope action(*this);
  if (!Active()) return;
  // Closing ends whatever the handler began; only a close of its own leaves nothing to do.
  if (BeforeClose) BeforeClose(*this);
  if (!Active()) return;
  // Nothing here posts, so an edit still open is discarded with the rows.
  DropRows();
  // Fields that are not persistent are destroyed, and pointers to them end here. Persistent ones
  // stay, with no cell until the next binding.
  std::erase_if(fields_, [](const std::unique_ptr<TField>& f) { return !f->persistent_; });
  for (auto& f : fields_) f->slot_ = -1;
  table_.Clear();
  filterExpr_.reset();
  filterFields_.clear();
  SetState(dsInactive);
  DataEvent(deLayoutChange);
  DataEvent(deDataSetChange);
  if (AfterClose) AfterClose(*this);
}

// Empties rows, edit buffer and cursor but leaves the table's columns and the fields alone. Row
// ids start again from 0 afterwards, so the generation number is what tells an old bookmark from a
// new one.
void TDataSet::DropRows() {
  // Bookmarks of the rows dropped mark nothing from now on.
  ++generation_;
  Changed();
  DropEditBuffer();
  rows_.clear();
  order_.clear();
  view_.clear();
  table_.ClearRecords();
  cursor_ = -1;
  bof_ = eof_ = true;
}

}  // namespace data
