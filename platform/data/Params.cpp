/*
 * Holds the named values of a statement and converts them to the form the wire carries. A value
 * enters through SetValue, which infers a missing type, or through a typed setter, which
 * overwrites the type; WireValue later converts by that type. TParams::ParseSQL rebuilds the list
 * from the command text. Parameters are held by shared pointers, so a reference to one survives a
 * rebuild that keeps it.
 */
#include "platform/data/Params.h"

#include "platform/data/DataErrors.h"
#include "platform/rtl/SqlLexer.h"
#include "platform/rtl/Variants.h"

namespace data {

TParam::TParam(QString name, TFieldType type, TParamType paramType)
    : name_(std::move(name)), type_(type), paramType_(paramType), value_(rtl::Null()) {}

// An invalid QVariant is stored as Null. A null value leaves an unknown type unknown, so the next
// real value can still decide it; a type already set is not changed here.
void TParam::SetValue(const QVariant& value) {
  value_ = value.isValid() ? value : rtl::Null();
  if (type_ != ftUnknown || rtl::VarIsEmptyOrNull(value)) return;
  switch (value.typeId()) {
    case QMetaType::Bool:
      type_ = ftBoolean;
      break;
    case QMetaType::Short:
      type_ = ftSmallint;
      break;
    case QMetaType::Int:
      type_ = ftInteger;
      break;
    case QMetaType::LongLong:
      type_ = ftLargeint;
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      type_ = ftFloat;
      break;
    case QMetaType::QString:
      type_ = ftString;
      break;
    case QMetaType::QByteArray:
      type_ = ftBlob;
      break;
    default:
      // The type id of rtl::TDateTime is assigned at run time, so it cannot be a case label. Other
      // kinds leave the type unknown, and WireValue then goes by the value itself.
      if (value.typeId() == qMetaTypeId<rtl::TDateTime>()) type_ = ftDateTime;
      break;
  }
}

bool TParam::IsNull() const { return rtl::VarIsEmptyOrNull(value_); }
void TParam::Clear() { value_ = rtl::Null(); }

void TParam::SetAsString(const QString& v) { type_ = ftString, value_ = v; }
void TParam::SetAsSmallInt(int v) { type_ = ftSmallint, value_ = v; }
void TParam::SetAsInteger(int v) { type_ = ftInteger, value_ = v; }
void TParam::SetAsLargeInt(qint64 v) { type_ = ftLargeint, value_ = v; }
void TParam::SetAsFloat(double v) { type_ = ftFloat, value_ = v; }
void TParam::SetAsCurrency(double v) { type_ = ftCurrency, value_ = v; }
void TParam::SetAsDate(rtl::TDateTime v) {
  type_ = ftDate, value_ = QVariant::fromValue(rtl::DateOf(v));
}
void TParam::SetAsDateTime(rtl::TDateTime v) {
  type_ = ftDateTime, value_ = QVariant::fromValue(v);
}
void TParam::SetAsBoolean(bool v) { type_ = ftBoolean, value_ = v; }
void TParam::SetAsBytes(const QByteArray& v) { type_ = ftBlob, value_ = v; }

QString TParam::AsString() const { return IsNull() ? QString() : rtl::VarToStr(value_); }
int TParam::AsInteger() const { return IsNull() ? 0 : rtl::VarToInt(value_); }
qint64 TParam::AsLargeInt() const {
  if (IsNull()) return 0;
  // Read directly because a double holds integers exactly only up to 2^53: 9007199254740993 would
  // come back as 9007199254740992.
  if (value_.typeId() == QMetaType::LongLong) return value_.toLongLong();
  return qint64(rtl::VarToDouble(value_));
}
double TParam::AsFloat() const { return IsNull() ? 0.0 : rtl::VarToDouble(value_); }
rtl::TDateTime TParam::AsDateTime() const {
  return IsNull() ? rtl::TDateTime() : rtl::VarToDateTime(value_);
}
bool TParam::AsBoolean() const { return IsNull() ? false : rtl::VarToBool(value_); }

// The parameter's type decides, not the kind of the stored value: an int 7 in an ftFloat parameter
// goes out as a double. Null goes out as Null whatever the type.
QVariant TParam::WireValue() const {
  if (IsNull()) return rtl::Null();
  switch (type_) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
      return AsString();
    case ftSmallint:
    case ftInteger:
    case ftShortint:
    case ftByte:
    case ftWord:
    case ftLongWord:
    case ftLargeint:
      return AsLargeInt();
    case ftFloat:
    case ftCurrency:
    case ftSingle:
      return AsFloat();
    case ftDate:
    case ftTime:
    case ftDateTime:
      return QVariant::fromValue(AsDateTime());
    case ftBoolean:
      return AsBoolean();
    case ftBlob:
    case ftGraphic:
      return value_.toByteArray();
    case ftUnknown:
      break;
  }
  // Untyped: the value's own kind.
  switch (value_.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::LongLong:
      return value_.toLongLong();
    case QMetaType::Float:
      return value_.toDouble();
    default:
      return value_;
  }
}

TParams::TParams(const TParams& other) : owner_(other.owner_) { Assign(other); }

// owner_ stays the target's own, unlike in the copy constructor, so errors keep naming the
// component that holds this list.
TParams& TParams::operator=(const TParams& other) {
  if (this != &other) Assign(other);
  return *this;
}

TParam& TParams::CreateParam(TFieldType type, const QString& name, TParamType paramType) {
  items_.append(std::make_shared<TParam>(name, type, paramType));
  return *items_.last();
}

TParam* TParams::FindParam(const QString& name) {
  for (auto& p : items_)
    if (p->name_.compare(name, Qt::CaseInsensitive) == 0) return p.get();
  return nullptr;
}

const TParam* TParams::FindParam(const QString& name) const {
  return const_cast<TParams*>(this)->FindParam(name);
}

TParam& TParams::ParamByName(const QString& name) {
  if (TParam* p = FindParam(name)) return *p;
  DatabaseError(Msg(msg::kParamNotFound).arg(name), owner_);
}

const TParam& TParams::ParamByName(const QString& name) const {
  return const_cast<TParams*>(this)->ParamByName(name);
}

void TParams::Clear() { items_.clear(); }

// Each parameter is cloned, so later changes to one list do not reach the other. The copy is
// complete before items_ is replaced.
void TParams::Assign(const TParams& other) {
  QList<std::shared_ptr<TParam>> copy;
  for (const auto& p : other.items_) copy.append(std::make_shared<TParam>(*p));
  items_ = std::move(copy);
}

// With A declared and B read from an earlier text, ":C :A" gives C, A: C is new, A keeps its value
// and B is dropped.
void TParams::ParseSQL(const QString& sql) {
  QList<std::shared_ptr<TParam>> next;
  for (const QString& name : rtl::SqlParameterNames(sql, rtl::SqlEngine::Neutral)) {
    std::shared_ptr<TParam> found;
    for (const auto& p : items_)
      if (p->name_.compare(name, Qt::CaseInsensitive) == 0) found = p;
    if (!found) {
      found = std::make_shared<TParam>(name);
      // The constructor leaves a parameter marked as declared; clearing the mark lets a later text
      // without this name drop it.
      found->declared_ = false;
    }
    next.append(found);
  }
  // Declared parameters the text does not name go after the named ones, in their old order. The
  // contains call compares pointers, not names.
  for (const auto& p : items_)
    if (p->declared_ && !next.contains(p)) next.append(p);
  items_ = std::move(next);
}

}  // namespace data
