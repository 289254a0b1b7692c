/*
 * Gives typed access to one column of a dataset's active record. The field holds no value itself:
 * reads go through Value to the dataset's record, and the As... methods and the display texts
 * derive from that. Writes go through SetValue to the dataset's WriteField. Convert turns an
 * incoming value into the form the field's type stores, or throws if it does not fit.
 */
#include "platform/data/Field.h"

#include <cmath>
#include <limits>

#include "platform/data/DataErrors.h"
#include "platform/data/DataSet.h"
#include "platform/rtl/DateConversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/NumberConversions.h"
#include "platform/rtl/Variants.h"

namespace data {
namespace {

bool IsDateVariant(const QVariant& v) {
  return v.typeId() == qMetaTypeId<rtl::TDateTime>() || v.typeId() == QMetaType::QDate ||
         v.typeId() == QMetaType::QDateTime;
}

// The integer range of a type.
void RangeOf(TFieldType t, qint64& lo, qint64& hi) {
  switch (t) {
    case ftSmallint:
      lo = -32768, hi = 32767;
      return;
    case ftShortint:
      lo = -128, hi = 127;
      return;
    case ftByte:
      lo = 0, hi = 255;
      return;
    case ftWord:
      lo = 0, hi = 65535;
      return;
    case ftInteger:
      lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
      return;
    case ftLongWord:
      lo = 0, hi = std::numeric_limits<quint32>::max();
      return;
    default:
      lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
      return;
  }
}

// Money the runtime's default way: "$1,234.50", negative in parentheses.
QString CurrencyText(double v) {
  const QString digits = rtl::FloatToStrF(std::fabs(v), rtl::ffNumber, 15, 2);
  return v < 0 ? QStringLiteral("($%1)").arg(digits) : QStringLiteral("$%1").arg(digits);
}

}  // namespace

TField::TField(TDataSet* dataset, QString name, TFieldType type, int size, TFieldKind kind)
    : dataset_(dataset), name_(std::move(name)), type_(type), kind_(kind), size_(size) {
  // Only a missing size is filled in: 1 for ftFixedChar, 20 for other text. A memo keeps 0, which
  // Convert takes as no limit.
  if (type_ == ftFixedChar && size_ == 0) size_ = 1;
  if (IsTextType(type_) && type_ != ftMemo && size_ == 0) size_ = 20;
}

TDataSet* TField::LookupDataSet() const { return qobject_cast<TDataSet*>(lookupDataSet_.data()); }
void TField::SetLookupDataSet(TDataSet* dataset) { lookupDataSet_ = dataset; }

void TField::SetSize(int size) { size_ = size; }

int TField::Index() const {
  for (int i = 0; i < dataset_->FieldCount(); ++i)
    if (dataset_->Fields(i) == this) return i;
  return -1;
}

int TField::DisplayWidth() const {
  // A width set explicitly wins; the rest are defaults by type.
  if (displayWidth_ > 0) return displayWidth_;
  switch (type_) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
      return size_;
    case ftSmallint:
    case ftShortint:
    case ftByte:
    case ftWord:
      return 6;
    case ftInteger:
    case ftLongWord:
      return 11;
    case ftLargeint:
      return 15;
    case ftBoolean:
      return 5;
    case ftDate:
    case ftTime:
      return 10;
    case ftDateTime:
      return 18;
    default:
      return 10;
  }
}

QVariant TField::Value() const {
  // While a new value is being validated, a handler reading the field gets that value, not the one
  // still stored.
  if (const QVariant* v = dataset_->ValidatingValue(this)) return *v;
  // A field that is not plain data may be out of date, so it is calculated before its cell is
  // read.
  if (kind_ != fkData) dataset_->EnsureActiveCalc();
  return dataset_->ReadCell(dataset_->ActiveRecord(), *this);
}

bool TField::IsNull() const { return rtl::VarIsEmptyOrNull(Value()); }

// Finds the row behind the active record and reads its original values if it has them, else its
// current ones. While editing, the active record is a copy belonging to no row, so the row comes
// from edit_.row.
QVariant TField::OldValue() const {
  const uint32_t rec = dataset_->ActiveRecord();
  if (rec == RecordTable::kNone) return rtl::Null();
  // The row behind the active record: its values as read when it has a pending change.
  const uint32_t rowId = dataset_->state_ == dsEdit && rec == dataset_->edit_.rec
                             ? dataset_->edit_.row
                         : dataset_->overrideRow_ != RecordTable::kNone ? dataset_->overrideRow_
                                                                        : dataset_->CurrentRowId();
  if (rowId != RecordTable::kNone && rowId < dataset_->rows_.size()) {
    const auto& row = dataset_->rows_[rowId];
    return dataset_->ReadCell(row.orig != RecordTable::kNone ? row.orig : row.cur, *this);
  }
  return Value();
}

QString TField::AsString() const {
  const QVariant v = Value();
  if (rtl::VarIsEmptyOrNull(v)) return QString();
  switch (type_) {
    case ftDate:
      return rtl::DateToStr(v.value<rtl::TDateTime>());
    case ftTime:
      return rtl::TimeToStr(v.value<rtl::TDateTime>());
    case ftDateTime:
      return rtl::DateTimeToStr(v.value<rtl::TDateTime>());
    case ftFloat:
    case ftCurrency:
    case ftSingle:
      return rtl::FloatToStr(v.toDouble());
    case ftBoolean: {
      // displayValues_ holds the word for true, a semicolon and the word for false. A missing word
      // gives an empty string.
      const QStringList parts = displayValues_.split(u';');
      return v.toBool() ? parts.value(0) : parts.value(1);
    }
    case ftBlob:
    case ftGraphic:
      // Latin-1 turns each byte into one character, so no byte is lost or merged.
      return QString::fromLatin1(v.toByteArray());
    default:
      // Whole numbers are written straight, without the variant's generic conversion.
      switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::Short:
          return QString::number(v.toInt());
        case QMetaType::LongLong:
          return QString::number(v.toLongLong());
        default:
          return v.toString();
      }
  }
}

int TField::AsInteger() const { return int(AsLargeInt()); }

qint64 TField::AsLargeInt() const {
  const QVariant v = Value();
  if (rtl::VarIsEmptyOrNull(v)) return 0;
  if (IsIntegerType(type_) || type_ == ftBoolean) return v.toLongLong();
  // Text is parsed as a 64-bit integer directly; going through a double would lose digits beyond
  // 2^53.
  if (IsTextType(type_)) return rtl::StrToInt64(v.toString());
  // Rounded half away from zero; a value no 64-bit number holds is an error, not whatever
  // the conversion gives.
  const double x = std::round(AsFloat());
  // 2^63 is exact as a double, while the largest qint64 is not, hence the strict upper bound. The
  // negated test also catches NaN, for which both comparisons are false.
  constexpr double kPastTheRange = 9223372036854775808.0;  // 2^63
  if (!(x >= -kPastTheRange && x < kPastTheRange)) {
    throw rtl::EConvertError(QStringLiteral("'%1' no es un valor entero válido").arg(AsString()));
  }
  return qint64(x);
}

double TField::AsFloat() const {
  const QVariant v = Value();
  if (rtl::VarIsEmptyOrNull(v)) return 0.0;
  // A date counts as its number of days, the reverse of what AsDateTime does with a number.
  if (IsDateType(type_)) return v.value<rtl::TDateTime>().Days();
  if (IsTextType(type_)) return double(rtl::StrToFloat(v.toString()));
  return v.toDouble();
}

rtl::TDateTime TField::AsDateTime() const {
  const QVariant v = Value();
  if (rtl::VarIsEmptyOrNull(v)) return rtl::TDateTime();
  if (IsDateType(type_)) return v.value<rtl::TDateTime>();
  if (IsTextType(type_)) return rtl::StrToDateTime(v.toString());
  return rtl::TDateTime(v.toDouble());
}

bool TField::AsBoolean() const {
  const QVariant v = Value();
  if (rtl::VarIsEmptyOrNull(v)) return false;
  if (IsTextType(type_)) return rtl::VarToBool(v);
  return v.toDouble() != 0;
}

QByteArray TField::AsBytes() const {
  const QVariant v = Value();
  if (rtl::VarIsEmptyOrNull(v)) return {};
  if (IsBinaryType(type_)) return v.toByteArray();
  // Other types give the UTF-8 form of their text, not their binary value.
  return AsString().toUtf8();
}

// Builds the text before any OnGetText handler sees it. A format set on the field comes first,
// then the currency style, then AsString. Currency style and the placeholders for binary fields
// apply only to display, so an editor gets the plain value.
QString TField::FormatText(bool display) const {
  const QVariant v = Value();
  if (rtl::VarIsEmptyOrNull(v)) return QString();
  const QString& format = display ? displayFormat_ : editFormat_;
  if (IsNumericType(type_)) {
    if (!format.isEmpty()) return rtl::FormatFloat(format, rtl::Extended(v.toDouble()));
    // Integer fields are never shown as money, even with currency_ set.
    if (display && (currency_ || type_ == ftCurrency) && !IsIntegerType(type_))
      return CurrencyText(v.toDouble());
    return AsString();
  }
  if (IsDateType(type_)) {
    if (!format.isEmpty()) return rtl::FormatDateTime(format, v.value<rtl::TDateTime>());
    return AsString();
  }
  if (display && type_ == ftBlob) return QStringLiteral("(BLOB)");
  if (display && type_ == ftGraphic) return QStringLiteral("(GRAPHIC)");
  return AsString();
}

QString TField::DisplayText() const {
  if (OnGetText) {
    QString text = FormatText(true);
    // The handler receives the default text and may replace it; the last argument tells it whether
    // the text is for display or for editing.
    OnGetText(const_cast<TField&>(*this), text, true);
    return text;
  }
  return FormatText(true);
}

QString TField::Text() const {
  if (OnGetText) {
    QString text = FormatText(false);
    OnGetText(const_cast<TField&>(*this), text, false);
    return text;
  }
  return FormatText(false);
}

// Returns rtl::Null for a null value, otherwise a variant of the type the field stores. It changes
// nothing in the field, so LoadPacket can use it for records that are not active.
QVariant TField::Convert(const QVariant& value) const {
  if (rtl::VarIsEmptyOrNull(value)) return rtl::Null();
  const bool text = value.typeId() == QMetaType::QString;
  if (IsTextType(type_)) {
    QString s =
        IsDateVariant(value) ? rtl::DateTimeToStr(rtl::VarToDateTime(value)) : rtl::VarToStr(value);
    // Text that is too long is cut without an error: "ABCDE" in a field of size 3 becomes "ABC".
    if (type_ != ftMemo && size_ > 0 && s.size() > size_) s.truncate(size_);
    return s;
  }
  // Blank text clears a number, date or boolean field; text and binary fields keep it as a value.
  if (text && value.toString().trimmed().isEmpty() && !IsBinaryType(type_)) return rtl::Null();
  if (IsIntegerType(type_)) {
    qint64 lo, hi;
    RangeOf(type_, lo, hi);
    // Throws and never returns, which `whole` relies on: the cast after its test is reached only
    // by a number that fits.
    auto outOfRange = [&](const QString& number) {
      throw rtl::EDatabaseError(Msg(msg::kFieldRange)
                                    .arg(number, DisplayLabel(), QString::number(lo),
                                         QString::number(hi)));
    };
    // A whole double as an integer; past the 64-bit range (or NaN) it is out of any range.
    auto whole = [&](double d, const QString& number) {
      constexpr double kTwo63 = 9223372036854775808.0;
      if (!(d >= -kTwo63 && d < kTwo63)) outOfRange(number);
      return qint64(d);
    };
    qint64 n;
    if (text) {
      const QString s = value.toString();
      // Text that is not a plain integer is tried as a number. A zero fraction is accepted, any
      // other is refused rather than rounded.
      if (!rtl::TryStrToInt64(s, n)) {
        rtl::Extended e;
        if (!rtl::TryStrToFloat(s, e) || e != std::floor(e))
          throw rtl::EConvertError(Msg(msg::kInvalidFieldValue).arg(s, DisplayLabel()));
        n = whole(double(e), s.trimmed());
      }
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float ||
               IsDateVariant(value)) {
      const double d = rtl::VarToDouble(value);
      // Unlike text, a number with a fraction is rounded, halves away from zero: 2.5 becomes 3.
      n = whole(std::round(d), QString::number(d));
    } else if (value.typeId() == QMetaType::Bool) {
      n = value.toBool() ? 1 : 0;
    } else {
      n = value.toLongLong();
    }
    // Checks against the field's own type: 300 for an ftByte field is refused, and the message
    // names 0 and 255.
    if (n < lo || n > hi) outOfRange(QString::number(n));
    // These two keep 64 bits, since an ftLongWord can reach 4294967295, beyond int. The range
    // check has shown that the other types fit.
    if (type_ == ftLargeint || type_ == ftLongWord) return n;
    return int(n);
  }
  if (type_ == ftFloat || type_ == ftCurrency || type_ == ftSingle) {
    if (text) return double(rtl::StrToFloat(value.toString()));
    return rtl::VarToDouble(value);
  }
  if (IsDateType(type_)) {
    rtl::TDateTime d;
    if (text) {
      const QString s = value.toString();
      if (type_ == ftTime)
        d = rtl::StrToTime(s);
      else if (type_ == ftDate)
        d = rtl::StrToDate(s);
      else
        d = rtl::StrToDateTime(s);
    } else {
      d = rtl::VarToDateTime(value);
    }
    // A date field drops the time of day, whatever kind of value it came from.
    if (type_ == ftDate) d = rtl::DateOf(d);
    return QVariant::fromValue(d);
  }
  if (type_ == ftBoolean) {
    if (text) {
      const QString s = value.toString().trimmed();
      // The field's own display words are accepted beside True, T and 1, or False, F and 0. The
      // words for true are tried first. An empty display word matches nothing.
      const QStringList parts = displayValues_.split(u';');
      auto is = [&](const QString& word) {
        return !word.isEmpty() && s.compare(word, Qt::CaseInsensitive) == 0;
      };
      if (is(parts.value(0)) || is(QStringLiteral("True")) || is(QStringLiteral("T")) || s == u"1")
        return true;
      if (is(parts.value(1)) || is(QStringLiteral("False")) || is(QStringLiteral("F")) || s == u"0")
        return false;
      throw rtl::EConvertError(Msg(msg::kInvalidFieldValue).arg(s, DisplayLabel()));
    }
    return rtl::VarToBool(value);
  }
  if (IsBinaryType(type_)) {
    if (value.typeId() == QMetaType::QByteArray) return value;
    return value.toString().toUtf8();
  }
  return value;
}

// The setters below all come through here, so conversion and any checks lie in one place,
// WriteField.
void TField::SetValue(const QVariant& value) { dataset_->WriteField(*this, value); }
void TField::SetAsString(const QString& value) { SetValue(value); }
void TField::SetAsInteger(qint64 value) { SetValue(value); }
void TField::SetAsFloat(double value) { SetValue(value); }
void TField::SetAsDateTime(rtl::TDateTime value) { SetValue(QVariant::fromValue(value)); }
void TField::SetAsBoolean(bool value) { SetValue(value); }
void TField::SetAsBytes(const QByteArray& value) { SetValue(value); }
void TField::Clear() { SetValue(rtl::Null()); }

void TField::SetText(const QString& text) {
  // A handler replaces the default write altogether: unless it sets the field itself, the text is
  // not stored.
  if (OnSetText)
    OnSetText(*this, text);
  else
    SetAsString(text);
}

}  // namespace data
