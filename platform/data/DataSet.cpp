#include "platform/data/DataSet.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>

#include "platform/data/DataErrors.h"
#include "platform/data/DataSource.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/RowSink.h"
#include "platform/rtl/DateConversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/IsoDateTime.h"
#include "platform/rtl/NumberConversions.h"
#include "platform/rtl/SpanishOrder.h"
#include "platform/rtl/Variants.h"

namespace data {
namespace {

constexpr uint32_t kNone = RecordTable::kNone;

void Call(const TDataSet::Event& e, TDataSet& ds) {
  if (e) e(ds);
}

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
  if (IsTextType(t)) return 1;
  if (IsNumericType(t) || t == ftBoolean) return 2;
  if (IsDateType(t)) return 3;
  if (IsBinaryType(t)) return 4;
  return 0;
}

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

  void Begin(const QList<protocol::Column>& columns, qint64 rows) override {
    ds_.BindFields(columns);
    if (rows > 0) {
      ds_.table_.Reserve(uint32_t(std::min<qint64>(rows, kNone - 1)));
      ds_.rows_.reserve(size_t(rows));
      ds_.order_.reserve(size_t(rows));
    }
  }
  void BeginRow() override { rec_ = ds_.table_.NewRecord(); }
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
    const TFieldType type = ds_.loadMap_[size_t(col)].type;
    double d = 0;
    if (IsDateType(type)) {
      if (IsoToDays(text, d)) return t.SetDouble(rec_, slot, d);
    } else if (type == ftBoolean) {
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

  int Slot(int col) const {
    return col >= 0 && size_t(col) < ds_.loadMap_.size() ? ds_.loadMap_[size_t(col)].slot : -1;
  }
  TDataSet& ds_;
  uint32_t rec_ = kNone;
};

TDataSet::TDataSet(QObject* parent) : QObject(parent) {}

TDataSet::~TDataSet() {
  for (TDataSource* s : sources_) s->dataset_ = nullptr;
}

// ---------------------------------------------------------------- fields

void TDataSet::Error(const QString& message) const { DatabaseError(message, this); }

void TDataSet::CheckInactive() const {
  if (Active()) Error(Msg(msg::kDataSetOpen));
}

void TDataSet::CheckActive() const {
  if (!Active()) Error(Msg(msg::kDataSetClosed));
}

void TDataSet::CheckCanModify() const {
  if (readOnly_) Error(Msg(msg::kDataSetReadOnly));
}

TField* TDataSet::MakeField(const QString& name, TFieldType type, int size, TFieldKind kind,
                            bool persistent) {
  if (FindField(name)) Error(Msg(msg::kDuplicateField).arg(name));
  std::unique_ptr<TField> f(new TField(this, name, type, size, kind));
  f->persistent_ = persistent;
  fields_.push_back(std::move(f));
  return fields_.back().get();
}

TField* TDataSet::AddField(const QString& name, TFieldType type, int size, TFieldKind kind) {
  CheckInactive();
  // Fields made from an earlier result give way to declared ones.
  std::erase_if(fields_, [](const std::unique_ptr<TField>& f) { return !f->persistent_; });
  TField* f = MakeField(name, type, size, kind, true);
  DataEvent(deLayoutChange);
  return f;
}

TField* TDataSet::AddLookupField(const QString& name, TFieldType type, int size,
                                 const QString& keyFields, TDataSet* lookupDataSet,
                                 const QString& lookupKeyFields, const QString& resultField) {
  TField* f = AddField(name, type, size, fkLookup);
  f->SetKeyFields(keyFields);
  f->SetLookupDataSet(lookupDataSet);
  f->SetLookupKeyFields(lookupKeyFields);
  f->SetLookupResultField(resultField);
  return f;
}

void TDataSet::ClearFields() {
  CheckInactive();
  fields_.clear();
  DataEvent(deLayoutChange);
}

TField* TDataSet::FindField(const QString& name) const {
  for (const auto& f : fields_)
    if (f->name_.compare(name, Qt::CaseInsensitive) == 0) return f.get();
  return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const {
  if (TField* f = FindField(name)) return f;
  Error(Msg(msg::kFieldNotFound).arg(name));
}

QStringList TDataSet::FieldNames() const {
  QStringList names;
  for (const auto& f : fields_) names.append(f->name_);
  return names;
}

void TDataSet::BindFields(const QList<protocol::Column>& columns, const TFieldDefs* defs) {
  QList<ColumnInfo> infos;
  for (const protocol::Column& c : columns) {
    TFieldType t = FromWireType(c.type);
    if (t == ftUnknown) t = ftString;
    infos.append(ColumnInfo{c.name, t, c.size});
  }
  table_.Clear();
  loadMap_.assign(size_t(infos.size()), Binding{});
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
    if (col < 0) Error(Msg(msg::kFieldNotFound).arg(f->name_));
    if (!Compatible(f->type_, infos[col].type))
      Error(Msg(msg::kFieldTypeMismatch)
                .arg(f->name_, FieldTypeName(f->type_), FieldTypeName(infos[col].type)));
    f->slot_ = table_.AddColumn(KindOf(f->type_));
    loadMap_[size_t(col)] = Binding{f->slot_, f->type_};
  }
  for (auto& f : fields_)
    if (f->kind_ != fkData) f->slot_ = table_.AddColumn(KindOf(f->type_));
}

void TDataSet::BindToDefinitions(const TFieldDefs& defs) {
  QList<protocol::Column> columns;
  for (const TFieldDef& d : defs)
    columns.append(protocol::Column{d.Name, ToWireType(d.DataType), d.Size});
  BindFields(columns, &defs);
}

// ---------------------------------------------------------------- values

QVariant TDataSet::ReadCell(uint32_t rec, const TField& f) const {
  if (rec == kNone || f.slot_ < 0 || table_.IsNull(rec, f.slot_)) return rtl::Null();
  switch (f.type_) {
    case ftSmallint:
    case ftShortint:
    case ftByte:
    case ftInteger:
    case ftWord:
      return int(table_.Int(rec, f.slot_));
    case ftLargeint:
    case ftLongWord:
      return table_.Int(rec, f.slot_);
    case ftFloat:
    case ftCurrency:
    case ftSingle:
      return table_.Double(rec, f.slot_);
    case ftDate:
    case ftTime:
    case ftDateTime:
      return QVariant::fromValue(rtl::TDateTime(table_.Double(rec, f.slot_)));
    case ftBoolean:
      return table_.Bool(rec, f.slot_);
    case ftBlob:
    case ftGraphic:
      return table_.Bytes(rec, f.slot_).toByteArray();
    default:
      return table_.Text(rec, f.slot_).toString();
  }
}

void TDataSet::StoreCell(uint32_t rec, const TField& f, const QVariant& v) {
  if (rec == kNone || f.slot_ < 0) return;
  if (rtl::VarIsEmptyOrNull(v)) return table_.SetNull(rec, f.slot_);
  switch (table_.Kind(f.slot_)) {
    case CellKind::Text:
      return table_.SetText(rec, f.slot_, v.toString());
    case CellKind::Bytes:
      return table_.SetBytes(rec, f.slot_, v.toByteArray());
    case CellKind::Double:
      return table_.SetDouble(rec, f.slot_,
                              v.typeId() == qMetaTypeId<rtl::TDateTime>()
                                  ? v.value<rtl::TDateTime>().Days()
                                  : v.toDouble());
    case CellKind::Bool:
      return table_.SetBool(rec, f.slot_, v.toBool());
    default:
      return table_.SetInt(rec, f.slot_, v.toLongLong());
  }
}

uint32_t TDataSet::ActiveRecord() const {
  if (override_ != kNone) return override_;
  if (state_ == dsEdit || state_ == dsInsert) return editRec_;
  return HasCurrent() ? rows_[CurrentRowId()].cur : kNone;
}

const QVariant* TDataSet::ValidatingValue(const TField* field) const {
  return validatingField_ == field ? &validatingValue_ : nullptr;
}

void TDataSet::WriteField(TField& field, const QVariant& value) {
  if (state_ == dsCalcFields) {
    if (field.kind_ == fkData) Error(Msg(msg::kNotEditing));
    StoreCell(override_, field, field.Convert(value));
    return;
  }
  if (state_ != dsEdit && state_ != dsInsert) Error(Msg(msg::kNotEditing));
  // Calculated and lookup fields take values only while they are computed.
  if (field.readOnly_ || field.kind_ != fkData)
    throw rtl::EDatabaseError(Msg(msg::kFieldReadOnly).arg(field.DisplayLabel()));
  const QVariant typed = field.Convert(value);
  if (field.OnValidate && validatingField_ != &field) {
    const TField* savedField = validatingField_;
    const QVariant savedValue = validatingValue_;
    validatingField_ = &field;
    validatingValue_ = typed;
    try {
      field.OnValidate(field);
    } catch (...) {
      // The refused value never reached the record; what the handler itself wrote to the
      // field (clearing it, say) stays.
      validatingField_ = savedField;
      validatingValue_ = savedValue;
      throw;
    }
    validatingField_ = savedField;
    validatingValue_ = savedValue;
  }
  StoreCell(editRec_, field, typed);
  if (field.kind_ == fkData) {
    modified_ = true;
    if (autoCalcFields_ && HasCalcFields()) CalculateRecord(editRec_, kNone);
  }
  if (field.OnChange) field.OnChange(field);
  DataEvent(deFieldChange, &field);
}

// ---------------------------------------------------------------- calculated fields

bool TDataSet::HasCalcFields() const {
  return std::any_of(fields_.begin(), fields_.end(),
                     [](const auto& f) { return f->kind_ != fkData; });
}

void TDataSet::CalculateRecord(uint32_t rec, uint32_t rowId) {
  if (rec == kNone || !HasCalcFields()) return;
  const TDataSetState savedState = state_;
  const uint32_t savedOverride = override_, savedRow = overrideRow_;
  auto restore = qScopeGuard([&] {
    state_ = savedState;
    override_ = savedOverride;
    overrideRow_ = savedRow;
  });
  state_ = dsCalcFields;
  override_ = rec;
  overrideRow_ = rowId;
  for (auto& f : fields_)
    if (f->kind_ != fkData) table_.SetNull(rec, f->slot_);
  if (rowId != kNone) rows_[rowId].calcDone = true;
  try {
    for (auto& f : fields_) {
      if (f->kind_ != fkLookup || !f->lookupDataSet_ || f->keyFields_.isEmpty()) continue;
      auto* lookup = qobject_cast<TDataSet*>(f->lookupDataSet_.data());
      if (!lookup || !lookup->Active()) continue;
      QVariantList keys;
      for (const QString& k : f->keyFields_.split(u';', Qt::SkipEmptyParts))
        keys.append(FieldByName(k.trimmed())->Value());
      const QVariant v = lookup->Lookup(
          f->lookupKeyFields_, keys.size() == 1 ? keys[0] : QVariant(keys), f->lookupResultField_);
      StoreCell(rec, *f, rtl::VarIsEmptyOrNull(v) ? v : f->Convert(v));
    }
    if (OnCalcFields) OnCalcFields(*this);
  } catch (...) {
    if (rowId != kNone) rows_[rowId].calcDone = false;
    throw;
  }
}

void TDataSet::EnsureCalc(uint32_t rowId) {
  if (rowId == kNone || rowId >= rows_.size() || rows_[rowId].calcDone) return;
  if (!HasCalcFields()) return;
  CalculateRecord(rows_[rowId].cur, rowId);
}

void TDataSet::EnsureActiveCalc() {
  if (state_ == dsCalcFields) return;
  if (override_ != kNone) return EnsureCalc(overrideRow_);
  if (state_ == dsBrowse && HasCurrent()) EnsureCalc(CurrentRowId());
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

void TDataSet::InternalOpen() { Error(Msg(msg::kMissingProvider)); }

int TDataSet::InternalApply(const protocol::ApplyRequest&, QString*, int*) {
  Error(Msg(msg::kMissingProvider));
}

RowSink& TDataSet::Loader() {
  if (!loader_) loader_ = std::make_unique<DataSetLoader>(*this);
  return *loader_;
}

void TDataSet::OpenWith(const std::function<void()>& load) {
  Call(BeforeOpen, *this);
  try {
    DropRows();
    ++generation_;
    load();
    if (table_.ColumnCount() == 0 && !fields_.empty()) BindFields({});
    if (filtered_) CompileFilter();
    RebuildView();
    cursor_ = view_.empty() ? -1 : 0;
    EnsureCalc(CurrentRowId());
  } catch (...) {
    DropRows();
    std::erase_if(fields_, [](const std::unique_ptr<TField>& f) { return !f->persistent_; });
    for (auto& f : fields_) f->slot_ = -1;
    table_.Clear();
    filterExpr_.reset();
    throw;
  }
  bof_ = true;
  eof_ = view_.empty();
  SetState(dsBrowse);
  DataEvent(deLayoutChange);
  DataEvent(deDataSetChange);
  Call(AfterOpen, *this);
  if (!IsEmpty()) Call(AfterScroll, *this);
}

void TDataSet::OpenInMemory() {
  const bool declared =
      std::any_of(fields_.begin(), fields_.end(), [](const auto& f) { return f->persistent_; });
  if (!declared && fieldDefs_.Count() == 0) Error(Msg(msg::kNoFields));
  OpenWith([&] {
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

void TDataSet::LoadPacket(const DataPacket& packet) {
  BindToDefinitions(packet.fields);
  std::vector<TField*> dataFields;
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
        row.orig = fill(pr.original);
        break;
      case usDeleted:
        row.status = kDeleted;
        row.orig = row.cur;
        break;
    }
    if (row.status != kUnmodified) row.seq = nextSeq_++;
    order_.push_back(uint32_t(rows_.size()));
    rows_.push_back(row);
  }
}

void TDataSet::Close() {
  if (!Active()) return;
  Call(BeforeClose, *this);
  editRec_ = kNone;
  modified_ = false;
  DropRows();
  std::erase_if(fields_, [](const std::unique_ptr<TField>& f) { return !f->persistent_; });
  for (auto& f : fields_) f->slot_ = -1;
  table_.Clear();
  filterExpr_.reset();
  filterFields_.clear();
  SetState(dsInactive);
  DataEvent(deLayoutChange);
  DataEvent(deDataSetChange);
  Call(AfterClose, *this);
}

void TDataSet::DropRows() {
  rows_.clear();
  order_.clear();
  view_.clear();
  table_.ClearRecords();
  editRec_ = kNone;
  cursor_ = -1;
  bof_ = eof_ = true;
}

// ---------------------------------------------------------------- cursor

void TDataSet::MoveTo(int position) {
  if (view_.empty()) {
    cursor_ = -1;
    return;
  }
  cursor_ = std::clamp(position, 0, int(view_.size()) - 1);
  EnsureCalc(CurrentRowId());
}

void TDataSet::Scrolled() { DataEvent(deDataSetScroll); }

void TDataSet::First() {
  CheckBrowseMode();
  Call(BeforeScroll, *this);
  MoveTo(0);
  bof_ = true;
  eof_ = view_.empty();
  Scrolled();
  Call(AfterScroll, *this);
}

void TDataSet::Last() {
  CheckBrowseMode();
  Call(BeforeScroll, *this);
  MoveTo(int(view_.size()) - 1);
  eof_ = true;
  bof_ = view_.empty();
  Scrolled();
  Call(AfterScroll, *this);
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  if (distance == 0) return 0;
  Call(BeforeScroll, *this);
  const int size = int(view_.size());
  if (size == 0) {
    bof_ = eof_ = true;
    return 0;
  }
  const int target = cursor_ + distance;
  int moved;
  if (target >= size) {
    moved = size - 1 - cursor_;
    eof_ = true;
    bof_ = false;
  } else if (target < 0) {
    moved = -cursor_;
    bof_ = true;
    eof_ = false;
  } else {
    moved = distance;
    bof_ = eof_ = false;
  }
  if (moved != 0) {
    MoveTo(cursor_ + moved);
    Scrolled();
    Call(AfterScroll, *this);
  }
  return moved;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::RecNo() const {
  if (state_ == dsInsert || !HasCurrent()) return -1;
  return cursor_ + 1;
}

void TDataSet::SetRecNo(int recNo) {
  CheckBrowseMode();
  if (view_.empty()) return;
  const int target = std::clamp(recNo, 1, int(view_.size())) - 1;
  if (target == cursor_) return;
  Call(BeforeScroll, *this);
  MoveTo(target);
  bof_ = eof_ = false;
  Scrolled();
  Call(AfterScroll, *this);
}

int TDataSet::RecordCount() const { return Active() ? int(view_.size()) : 0; }
bool TDataSet::IsEmpty() const { return view_.empty() && state_ != dsInsert; }

int TDataSet::PositionInOrder(uint32_t rowId) const {
  const auto it = std::find(order_.begin(), order_.end(), rowId);
  return it == order_.end() ? -1 : int(it - order_.begin());
}

TBookmark TDataSet::GetBookmark() const {
  if (!HasCurrent()) return {};
  return TBookmark{CurrentRowId(), generation_};
}

bool TDataSet::BookmarkValid(const TBookmark& b) const {
  if (b.IsNull() || b.generation != generation_ || b.row >= rows_.size()) return false;
  const RowStatus s = rows_[b.row].status;
  if (s == kDeleted || s == kDead) return false;
  return std::find(view_.begin(), view_.end(), b.row) != view_.end();
}

void TDataSet::GotoBookmark(const TBookmark& b) {
  CheckBrowseMode();
  if (!BookmarkValid(b)) Error(Msg(msg::kRecordNotFound));
  Call(BeforeScroll, *this);
  MoveTo(int(std::find(view_.begin(), view_.end(), b.row) - view_.begin()));
  bof_ = eof_ = false;
  Scrolled();
  Call(AfterScroll, *this);
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
  const int pa = PositionInOrder(a.row), pb = PositionInOrder(b.row);
  return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

// ---------------------------------------------------------------- locate

bool TDataSet::RowMatches(uint32_t rowId, const std::vector<TField*>& keys,
                          const QVariantList& values, TLocateOptions options) {
  const Qt::CaseSensitivity cs =
      (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  const uint32_t savedOverride = override_, savedRow = overrideRow_;
  auto restore = qScopeGuard([&] {
    override_ = savedOverride;
    overrideRow_ = savedRow;
  });
  override_ = rows_[rowId].cur;
  overrideRow_ = rowId;
  for (size_t i = 0; i < keys.size(); ++i) {
    const QVariant want = values[qsizetype(i)];
    const QVariant have = keys[i]->Value();
    const bool wantNull = rtl::VarIsEmptyOrNull(want), haveNull = rtl::VarIsEmptyOrNull(have);
    if (wantNull || haveNull) {
      if (wantNull != haveNull) return false;
      continue;
    }
    if (IsTextType(keys[i]->type_)) {
      const QString a = have.toString(), b = want.toString();
      if ((options & loPartialKey) ? !a.startsWith(b, cs) : a.compare(b, cs) != 0) return false;
      continue;
    }
    if (keys[i]->type_ == ftBoolean) {
      if (have.toBool() != want.toBool()) return false;
    } else if (IsBinaryType(keys[i]->type_)) {
      if (have.toByteArray() != want.toByteArray()) return false;
    } else {
      const double a = have.typeId() == qMetaTypeId<rtl::TDateTime>()
                           ? have.value<rtl::TDateTime>().Days()
                           : have.toDouble();
      const double b = want.typeId() == qMetaTypeId<rtl::TDateTime>()
                           ? want.value<rtl::TDateTime>().Days()
                           : want.toDouble();
      if (a != b) return false;
    }
  }
  return true;
}

int TDataSet::FindRow(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) {
  CheckActive();
  std::vector<TField*> keys;
  for (const QString& name : keyFields.split(u';', Qt::SkipEmptyParts))
    keys.push_back(FieldByName(name.trimmed()));
  if (keys.empty()) return -1;
  QVariantList values;
  if (keys.size() == 1)
    values = {keyValues.typeId() == QMetaType::QVariantList && keyValues.toList().size() == 1
                  ? keyValues.toList().first()
                  : keyValues};
  else
    values = keyValues.toList();
  if (size_t(values.size()) != keys.size()) return -1;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (rtl::VarIsEmptyOrNull(values[qsizetype(i)]) || IsTextType(keys[i]->type_)) continue;
    try {
      values[qsizetype(i)] = keys[i]->Convert(values[qsizetype(i)]);
    } catch (const rtl::Exception&) {
      return -1;  // a value that cannot be of the field's type matches nothing
    }
  }
  for (size_t i = 0; i < view_.size(); ++i)
    if (RowMatches(view_[i], keys, values, options)) return int(i);
  return -1;
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  const int found = FindRow(keyFields, keyValues, options);
  if (found < 0) return false;
  Call(BeforeScroll, *this);
  MoveTo(found);
  bof_ = eof_ = false;
  Scrolled();
  Call(AfterScroll, *this);
  return true;
}

QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues,
                          const QString& resultFields) {
  const int found = FindRow(keyFields, keyValues, 0);
  if (found < 0) return rtl::Null();
  const uint32_t rowId = view_[size_t(found)];
  const uint32_t savedOverride = override_, savedRow = overrideRow_;
  auto restore = qScopeGuard([&] {
    override_ = savedOverride;
    overrideRow_ = savedRow;
  });
  override_ = rows_[rowId].cur;
  overrideRow_ = rowId;
  const QStringList names = resultFields.split(u';', Qt::SkipEmptyParts);
  if (names.size() == 1) return FieldByName(names[0].trimmed())->Value();
  QVariantList out;
  for (const QString& n : names) out.append(FieldByName(n.trimmed())->Value());
  return out;
}

// ---------------------------------------------------------------- editing

void TDataSet::SetState(TDataSetState state) {
  if (state_ == state) return;
  state_ = state;
  DataEvent(deUpdateState);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  UpdateRecord();
  if (modified_)
    Post();
  else
    Cancel();
}

void TDataSet::UpdateRecord() {
  if (state_ != dsEdit && state_ != dsInsert) Error(Msg(msg::kNotEditing));
  DataEvent(deUpdateRecord);
}

void TDataSet::BeginInsertAppend(bool append) {
  CheckBrowseMode();
  CheckCanModify();
  Call(BeforeInsert, *this);
  Call(BeforeScroll, *this);
  editRec_ = table_.NewRecord();
  editRow_ = kNone;
  insertPos_ = append || view_.empty() ? int(view_.size()) : std::max(cursor_, 0);
  modified_ = false;
  SetState(dsInsert);
  try {
    Call(OnNewRecord, *this);
    CalculateRecord(editRec_, kNone);
  } catch (...) {
    table_.FreeRecord(editRec_);
    editRec_ = kNone;
    modified_ = false;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    throw;
  }
  modified_ = false;
  DataEvent(deDataSetChange);
  Call(AfterInsert, *this);
  Call(AfterScroll, *this);
}

void TDataSet::Append() { BeginInsertAppend(true); }
void TDataSet::Insert() { BeginInsertAppend(false); }

void TDataSet::Edit() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (view_.empty()) return Insert();
  CheckCanModify();
  Call(BeforeEdit, *this);
  editRow_ = CurrentRowId();
  editRec_ = table_.CopyRecord(rows_[editRow_].cur);
  modified_ = false;
  SetState(dsEdit);
  Call(AfterEdit, *this);
}

void TDataSet::CheckRequiredFields() {
  for (const auto& f : fields_) {
    if (f->kind_ != fkData || !f->required_ || !table_.IsNull(editRec_, f->slot_)) continue;
    throw rtl::EDatabaseError(Msg(msg::kFieldRequired).arg(f->DisplayLabel()));
  }
}

void TDataSet::Post() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  UpdateRecord();
  Call(BeforePost, *this);
  InternalBeforePost();
  CheckRequiredFields();
  uint32_t rowId;
  bool changed = true;
  if (state_ == dsInsert) {
    rowId = uint32_t(rows_.size());
    Row row;
    row.cur = editRec_;
    row.status = kInserted;
    row.seq = nextSeq_++;
    rows_.push_back(row);
    insertPos_ = std::clamp(insertPos_, 0, int(view_.size()));
    const int at = insertPos_ < int(view_.size()) ? PositionInOrder(view_[size_t(insertPos_)]) : -1;
    if (at < 0)
      order_.push_back(rowId);
    else
      order_.insert(order_.begin() + at, rowId);
    view_.insert(view_.begin() + insertPos_, rowId);
    cursor_ = insertPos_;
  } else {
    rowId = editRow_;
    Row& row = rows_[rowId];
    bool same = true;
    for (const auto& f : fields_)
      if (f->kind_ == fkData && !table_.Equal(editRec_, row.cur, f->slot_)) same = false;
    if (same) {
      table_.FreeRecord(editRec_);
      changed = false;
    } else {
      if (row.status == kUnmodified) {
        row.orig = row.cur;
        row.status = kModified;
      } else {
        table_.FreeRecord(row.cur);
      }
      row.cur = editRec_;
      row.seq = nextSeq_++;
    }
  }
  editRec_ = kNone;
  editRow_ = kNone;
  modified_ = false;
  bof_ = eof_ = false;
  SetState(dsBrowse);
  rows_[rowId].calcDone = false;
  if (filtered_ && !PassesFilter(rowId)) {
    view_.erase(view_.begin() + cursor_);
    if (cursor_ >= int(view_.size())) cursor_ = int(view_.size()) - 1;
    eof_ = view_.empty();
    bof_ = view_.empty();
  }
  EnsureCalc(CurrentRowId());
  DataEvent(deDataSetChange);
  if (changed && ApplyEachChange()) ApplyRows({rowId});
  Call(AfterPost, *this);
}

void TDataSet::Cancel() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  Call(BeforeCancel, *this);
  const bool wasInsert = state_ == dsInsert;
  table_.FreeRecord(editRec_);
  editRec_ = kNone;
  editRow_ = kNone;
  modified_ = false;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
  Call(AfterCancel, *this);
  if (wasInsert && !IsEmpty()) Call(AfterScroll, *this);
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == dsInsert) return Cancel();
  if (view_.empty()) Error(Msg(msg::kDataSetEmpty));
  CheckCanModify();
  Call(BeforeDelete, *this);
  Call(BeforeScroll, *this);
  if (state_ == dsEdit) {
    table_.FreeRecord(editRec_);
    editRec_ = kNone;
    editRow_ = kNone;
    modified_ = false;
    SetState(dsBrowse);
  }
  const uint32_t rowId = CurrentRowId();
  Row& row = rows_[rowId];
  const bool wasInserted = row.status == kInserted;
  if (wasInserted) {
    table_.FreeRecord(row.cur);
    row.cur = kNone;
    row.status = kDead;
    order_.erase(order_.begin() + PositionInOrder(rowId));
  } else {
    if (row.orig == kNone) row.orig = row.cur;
    row.status = kDeleted;
    row.seq = nextSeq_++;
  }
  view_.erase(view_.begin() + cursor_);
  if (cursor_ >= int(view_.size())) {
    cursor_ = int(view_.size()) - 1;
    eof_ = true;
  } else {
    eof_ = false;
  }
  bof_ = view_.empty();
  EnsureCalc(CurrentRowId());
  DataEvent(deDataSetChange);
  if (!wasInserted && ApplyEachChange()) ApplyRows({rowId});
  Call(AfterDelete, *this);
  Call(AfterScroll, *this);
}

void TDataSet::AppendRecord(const QVariantList& values) {
  Append();
  try {
    for (qsizetype i = 0; i < values.size() && i < FieldCount(); ++i)
      if (values[i].isValid() && fields_[size_t(i)]->kind_ == fkData)
        fields_[size_t(i)]->SetValue(values[i]);
    Post();
  } catch (...) {
    if (state_ == dsInsert) Cancel();
    throw;
  }
}

// ---------------------------------------------------------------- views

void TDataSet::DisableControls() { ++disableCount_; }

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ > 0) return;
  const bool state = pendingState_, change = pendingChange_;
  pendingState_ = pendingChange_ = false;
  if (state) DataEvent(deUpdateState);
  if (change) DataEvent(deDataSetChange);
}

int TDataSet::ViewCount() const { return int(view_.size()) + (state_ == dsInsert ? 1 : 0); }

int TDataSet::ViewRow() const {
  if (state_ == dsInsert) return insertPos_;
  return HasCurrent() ? cursor_ : -1;
}

void TDataSet::WithRow(int row, const std::function<void()>& read) {
  uint32_t rec = kNone, rowId = kNone;
  if (state_ == dsInsert && row == insertPos_) {
    rec = editRec_;
  } else {
    const int index = state_ == dsInsert && row > insertPos_ ? row - 1 : row;
    if (index < 0 || index >= int(view_.size())) return;  // no such row: nothing to read
    rowId = view_[size_t(index)];
    rec = state_ == dsEdit && rowId == editRow_ ? editRec_ : rows_[rowId].cur;
    if (rec == editRec_) rowId = kNone;
  }
  const uint32_t savedOverride = override_, savedRow = overrideRow_;
  auto restore = qScopeGuard([&] {
    override_ = savedOverride;
    overrideRow_ = savedRow;
  });
  override_ = rec;
  overrideRow_ = rowId;
  read();
}

QVariant TDataSet::RowValue(int row, const TField* field) {
  QVariant v = rtl::Null();
  if (field) WithRow(row, [&] { v = field->Value(); });
  return v;
}

QString TDataSet::RowDisplayText(int row, const TField* field) {
  QString s;
  if (field) WithRow(row, [&] { s = field->DisplayText(); });
  return s;
}

void TDataSet::DataEvent(TDataEvent event, TField* field) {
  if (disableCount_ > 0) {
    if (event == deUpdateState)
      pendingState_ = true;
    else if (event != deUpdateRecord)
      pendingChange_ = true;
    return;
  }
  const std::vector<TDataSource*> sources = sources_;
  for (TDataSource* s : sources)
    if (std::find(sources_.begin(), sources_.end(), s) != sources_.end())
      s->DataEvent(event, field);
}

void TDataSet::AddDataSource(TDataSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
    sources_.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) { std::erase(sources_, source); }

// ---------------------------------------------------------------- filters

void TDataSet::CompileFilter() {
  filterExpr_.reset();
  filterFields_.clear();
  if (filter_.trimmed().isEmpty()) return;
  std::unique_ptr<FilterExpression> expr;
  try {
    expr = FilterExpression::Parse(filter_);
  } catch (const FilterSyntaxError& e) {
    Error(Msg(msg::kFilterError).arg(e.Message()));
  }
  std::vector<TField*> fields;
  for (const QString& name : expr->FieldNames()) fields.push_back(FieldByName(name));
  filterExpr_ = std::move(expr);
  filterFields_ = std::move(fields);
}

bool TDataSet::PassesFilter(uint32_t rowId) {
  if (!filtered_ || (!filterExpr_ && !onFilterRecord_)) return true;
  const TDataSetState savedState = state_;
  const uint32_t savedOverride = override_, savedRow = overrideRow_;
  auto restore = qScopeGuard([&] {
    state_ = savedState;
    override_ = savedOverride;
    overrideRow_ = savedRow;
  });
  state_ = dsFilter;
  override_ = rows_[rowId].cur;
  overrideRow_ = rowId;
  bool accept = true;
  if (filterExpr_) {
    FilterExpression::Options o;
    o.caseInsensitive = (filterOptions_ & foCaseInsensitive) != 0;
    o.partialCompare = (filterOptions_ & foNoPartialCompare) == 0;
    accept = filterExpr_->Matches([&](int i) { return filterFields_[size_t(i)]->Value(); }, o);
  }
  if (accept && onFilterRecord_) onFilterRecord_(*this, accept);
  return accept;
}

void TDataSet::SortRows(const QString& fieldName, bool descending) {
  TField* field = FieldByName(fieldName);
  CheckActive();
  CheckBrowseMode();
  const uint32_t current = CurrentRowId();
  std::vector<QVariant> values(rows_.size());
  for (uint32_t id : order_) {
    const Row& row = rows_[id];
    // A row deleted in the change log sorts by the values a cancel brings back; its
    // calculated fields are not computed.
    if (row.status == kDeleted) {
      if (field->kind_ == fkData) values[id] = ReadCell(row.orig, *field);
      continue;
    }
    if (field->kind_ != fkData) EnsureCalc(id);
    values[id] = ReadCell(rows_[id].cur, *field);
  }
  const QCollator collator = rtl::OrdenEspanol();
  const TFieldType type = field->DataType();
  const bool dates = type == ftDate || type == ftDateTime || type == ftTime;
  const bool numeric = dates || IsNumericType(type);
  const auto number = [dates](const QVariant& v) {
    return dates ? rtl::VarToDateTime(v).Days() : rtl::VarToDouble(v);
  };
  const auto compare = [&](uint32_t a, uint32_t b) {
    const QVariant &x = values[a], &y = values[b];
    const bool nx = rtl::VarIsEmptyOrNull(x), ny = rtl::VarIsEmptyOrNull(y);
    if (nx || ny) return nx == ny ? 0 : (nx ? -1 : 1);
    if (numeric) {
      const double dx = number(x), dy = number(y);
      return dx < dy ? -1 : (dx > dy ? 1 : 0);
    }
    return collator.compare(x.toString().trimmed(), y.toString().trimmed());
  };
  std::stable_sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
    return descending ? compare(b, a) < 0 : compare(a, b) < 0;
  });
  RebuildView();
  // The same row stays current: the cursor follows it before anyone hears of the new order,
  // and no scroll happens.
  const auto it = std::find(view_.begin(), view_.end(), current);
  const bool found = it != view_.end();
  MoveTo(found ? int(it - view_.begin()) : 0);
  bof_ = !found;
  eof_ = !found && view_.empty();
  DataEvent(deDataSetChange);
}

void TDataSet::RebuildView() {
  view_.clear();
  view_.reserve(order_.size());
  for (uint32_t id : order_)
    if (rows_[id].status != kDeleted && PassesFilter(id)) view_.push_back(id);
}

void TDataSet::Refilter() {
  if (!Active()) return;
  CheckBrowseMode();
  CompileFilter();
  RebuildView();
  DataEvent(deDataSetChange);
  First();
}

void TDataSet::SetFilter(const QString& filter) {
  if (filter_ == filter) return;
  const QString old = filter_;
  filter_ = filter;
  if (Active() && filtered_) {
    try {
      Refilter();
    } catch (...) {
      filter_ = old;
      CompileFilter();
      throw;
    }
  }
}

void TDataSet::SetFiltered(bool filtered) {
  if (filtered_ == filtered) return;
  filtered_ = filtered;
  if (!Active()) return;
  try {
    Refilter();
  } catch (...) {
    filtered_ = !filtered;
    filterExpr_.reset();
    RebuildView();
    throw;
  }
}

void TDataSet::SetFilterOptions(TFilterOptions options) {
  filterOptions_ = options;
  if (Active() && filtered_) Refilter();
}

void TDataSet::SetOnFilterRecord(FilterRecordEvent handler) {
  onFilterRecord_ = std::move(handler);
  if (Active() && filtered_) Refilter();
}

// ---------------------------------------------------------------- change log

int TDataSet::ChangeCount() const {
  return int(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) {
    return r.status == kModified || r.status == kInserted || r.status == kDeleted;
  }));
}

TUpdateStatus TDataSet::UpdateStatus() const {
  if (state_ == dsInsert) return usInserted;
  if (!HasCurrent()) return usUnmodified;
  switch (rows_[CurrentRowId()].status) {
    case kModified:
      return usModified;
    case kInserted:
      return usInserted;
    case kDeleted:
      return usDeleted;
    default:
      return usUnmodified;
  }
}

void TDataSet::ResetRow(uint32_t rowId) {
  Row& row = rows_[rowId];
  switch (row.status) {
    case kModified:
      table_.FreeRecord(row.cur);
      row.cur = row.orig;
      break;
    case kDeleted:
      if (row.cur != row.orig) table_.FreeRecord(row.cur);
      row.cur = row.orig;
      break;
    case kInserted:
      table_.FreeRecord(row.cur);
      row.cur = kNone;
      row.status = kDead;
      order_.erase(order_.begin() + PositionInOrder(rowId));
      return;
    default:
      return;
  }
  row.orig = kNone;
  row.status = kUnmodified;
  row.calcDone = false;
}

void TDataSet::CancelUpdates() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) Cancel();
  const uint32_t current = CurrentRowId();
  for (uint32_t id = 0; id < rows_.size(); ++id) ResetRow(id);
  RebuildView();
  const auto it = std::find(view_.begin(), view_.end(), current);
  MoveTo(it == view_.end() ? std::min(cursor_, int(view_.size()) - 1) : int(it - view_.begin()));
  bof_ = cursor_ <= 0;
  eof_ = view_.empty();
  DataEvent(deDataSetChange);
}

void TDataSet::RevertRecord() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) return Cancel();
  if (!HasCurrent()) return;
  const uint32_t id = CurrentRowId();
  const bool inserted = rows_[id].status == kInserted;
  ResetRow(id);
  if (inserted) {
    view_.erase(view_.begin() + cursor_);
    MoveTo(std::min(cursor_, int(view_.size()) - 1));
    eof_ = view_.empty();
  }
  EnsureCalc(CurrentRowId());
  DataEvent(deDataSetChange);
}

void TDataSet::MergeRows(const std::vector<uint32_t>& rowIds) {
  for (uint32_t id : rowIds) {
    Row& row = rows_[id];
    switch (row.status) {
      case kModified:
        table_.FreeRecord(row.orig);
        row.orig = kNone;
        row.status = kUnmodified;
        break;
      case kInserted:
        row.status = kUnmodified;
        break;
      case kDeleted:
        if (row.cur != row.orig) table_.FreeRecord(row.orig);
        table_.FreeRecord(row.cur);
        row.cur = row.orig = kNone;
        row.status = kDead;
        order_.erase(order_.begin() + PositionInOrder(id));
        break;
      default:
        break;
    }
  }
}

void TDataSet::MergeChangeLog() {
  CheckActive();
  std::vector<uint32_t> ids(rows_.size());
  for (uint32_t i = 0; i < ids.size(); ++i) ids[i] = i;
  MergeRows(ids);
}

protocol::ApplyRequest TDataSet::BuildDelta(const std::vector<uint32_t>& rowIds) const {
  protocol::ApplyRequest delta;
  delta.provider = DeltaProvider();
  delta.table = DeltaTable();
  std::vector<const TField*> cols;
  for (const auto& f : fields_) {
    if (f->kind_ != fkData) continue;
    cols.push_back(f.get());
    delta.columns.append(protocol::UpdateColumn{
        f->name_, ToWireType(f->type_), (f->providerFlags_ & pfInUpdate) != 0,
        (f->providerFlags_ & pfInWhere) != 0, (f->providerFlags_ & pfInKey) != 0});
  }
  auto values = [&](uint32_t rec) {
    QVariantList out;
    out.reserve(qsizetype(cols.size()));
    for (const TField* f : cols) out.append(ReadCell(rec, *f));
    return out;
  };
  for (uint32_t id : rowIds) {
    const Row& row = rows_[id];
    protocol::DeltaRow d;
    switch (row.status) {
      case kInserted:
        d.kind = protocol::ChangeKind::Insert;
        d.current = values(row.cur);
        break;
      case kModified:
        d.kind = protocol::ChangeKind::Modify;
        d.original = values(row.orig);
        d.current = values(row.cur);
        for (const TField* f : cols) d.changed.append(!table_.Equal(row.orig, row.cur, f->slot_));
        break;
      case kDeleted:
        d.kind = protocol::ChangeKind::Delete;
        d.original = values(row.orig);
        break;
      default:
        continue;
    }
    delta.rows.append(std::move(d));
  }
  return delta;
}

void TDataSet::ApplyRows(const std::vector<uint32_t>& rowIds) {
  const protocol::ApplyRequest delta = BuildDelta(rowIds);
  if (delta.rows.isEmpty()) return;
  QString error;
  int errorRow = -1;
  if (InternalApply(delta, &error, &errorRow) > 0) {
    lastApplyError_ = error;
    throw rtl::EDatabaseError(error);
  }
  lastApplyError_.clear();
  MergeRows(rowIds);
}

int TDataSet::ApplyUpdates(int maxErrors) {
  (void)maxErrors;  // the server applies all changes or none: any refusal keeps them all
  CheckBrowseMode();
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < rows_.size(); ++id) {
    const RowStatus s = rows_[id].status;
    if (s == kModified || s == kInserted || s == kDeleted) ids.push_back(id);
  }
  if (ids.empty()) return 0;
  std::stable_sort(ids.begin(), ids.end(),
                   [&](uint32_t a, uint32_t b) { return rows_[a].seq < rows_[b].seq; });
  const protocol::ApplyRequest delta = BuildDelta(ids);
  QString error;
  int errorRow = -1;
  const int errors = InternalApply(delta, &error, &errorRow);
  if (errors > 0) {
    lastApplyError_ = error;
    if (OnReconcileError) OnReconcileError(*this, error, errorRow);
    return errors;
  }
  lastApplyError_.clear();
  MergeRows(ids);
  DataEvent(deDataSetChange);
  return 0;
}

void TDataSet::EmptyDataSet() {
  CheckActive();
  CheckCanModify();
  if (state_ == dsEdit || state_ == dsInsert) {
    table_.FreeRecord(editRec_);
    editRec_ = kNone;
    modified_ = false;
    SetState(dsBrowse);
  }
  DropRows();
  DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------- packets

DataPacket TDataSet::ToPacket() const {
  DataPacket p;
  std::vector<const TField*> cols;
  for (const auto& f : fields_) {
    if (f->kind_ != fkData) continue;
    cols.push_back(f.get());
    TFieldDef& d = p.fields.Add(f->name_, f->type_, f->size_, f->required_);
    d.ReadOnly = f->readOnly_;
  }
  auto values = [&](uint32_t rec) {
    QVariantList out;
    for (const TField* f : cols) out.append(ReadCell(rec, *f));
    return out;
  };
  for (uint32_t id : order_) {
    const Row& row = rows_[id];
    DataPacketRow pr;
    switch (row.status) {
      case kUnmodified:
        pr.values = values(row.cur);
        break;
      case kInserted:
        pr.status = usInserted;
        pr.values = values(row.cur);
        break;
      case kModified:
        pr.status = usModified;
        pr.values = values(row.cur);
        pr.original = values(row.orig);
        break;
      case kDeleted:
        pr.status = usDeleted;
        pr.values = values(row.orig);
        break;
      case kDead:
        continue;
    }
    p.rows.append(std::move(pr));
  }
  return p;
}

}  // namespace data
