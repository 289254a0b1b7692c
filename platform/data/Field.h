#pragma once
// TField: one column of a dataset, reading and writing the dataset's active record. Data
// fields are bound to a result column; calculated fields are filled by OnCalcFields; lookup
// fields take a value from another dataset by key.

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

#include "platform/data/FieldType.h"
#include "platform/rtl/DateTime.h"

namespace data {

class TDataSet;

class TField {
 public:
  using Handler = std::function<void(TField&)>;
  // Called for DisplayText (displayText true) and Text (false); sets `text`.
  using GetTextHandler = std::function<void(TField&, QString& text, bool displayText)>;
  using SetTextHandler = std::function<void(TField&, const QString& text)>;

  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  TDataSet* DataSet() const { return dataset_; }
  const QString& FieldName() const { return name_; }
  TFieldType DataType() const { return type_; }
  TFieldKind FieldKind() const { return kind_; }
  // Characters of a text field (0 for the other types).
  int Size() const { return size_; }
  void SetSize(int size);
  // Position in the dataset's field list.
  int Index() const;
  // The caption shown for the field; the field name until one is set.
  QString DisplayLabel() const { return label_.isEmpty() ? name_ : label_; }
  void SetDisplayLabel(const QString& label) { label_ = label; }
  // Characters a view gives the field; from the type and size until one is set.
  int DisplayWidth() const;
  void SetDisplayWidth(int width) { displayWidth_ = width; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool Required() const { return required_; }
  void SetRequired(bool required) { required_ = required; }
  // Number pattern (FormatFloat) or date pattern (FormatDateTime) for DisplayText.
  const QString& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const QString& format) { displayFormat_ = format; }
  // Pattern for Text (the text being edited); DisplayFormat's rules.
  const QString& EditFormat() const { return editFormat_; }
  void SetEditFormat(const QString& format) { editFormat_ = format; }
  // Float fields shown as money when no display format is set.
  bool Currency() const { return currency_; }
  void SetCurrency(bool currency) { currency_ = currency; }
  // Boolean texts "true;false" (default "True;False").
  const QString& DisplayValues() const { return displayValues_; }
  void SetDisplayValues(const QString& values) { displayValues_ = values; }
  TProviderFlags ProviderFlags() const { return providerFlags_; }
  void SetProviderFlags(TProviderFlags flags) { providerFlags_ = flags; }

  // Lookup fields: KeyFields of this dataset matched against LookupKeyFields of
  // LookupDataSet give LookupResultField.
  TDataSet* LookupDataSet() const;
  void SetLookupDataSet(TDataSet* dataset);
  const QString& KeyFields() const { return keyFields_; }
  void SetKeyFields(const QString& fields) { keyFields_ = fields; }
  const QString& LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(const QString& fields) { lookupKeyFields_ = fields; }
  const QString& LookupResultField() const { return lookupResultField_; }
  void SetLookupResultField(const QString& field) { lookupResultField_ = field; }

  // Runs when a value is set, before it is stored; an exception refuses the value. While it
  // runs the field reads as the new value.
  Handler OnValidate;
  // Runs after a value was stored.
  Handler OnChange;
  GetTextHandler OnGetText;
  SetTextHandler OnSetText;

  // The active record's value: Null, or a QVariant of the field's type (int for the small
  // integers, qint64, double, rtl::TDateTime, bool, QString, QByteArray).
  QVariant Value() const;
  QVariant AsVariant() const { return Value(); }
  bool IsNull() const;
  // The value as read before the row's pending change (the current value for an unchanged row).
  QVariant OldValue() const;
  // Typed reads; a null value reads as "", 0, 0.0, date 0 or false.
  QString AsString() const;
  int AsInteger() const;
  qint64 AsLargeInt() const;
  double AsFloat() const;
  rtl::TDateTime AsDateTime() const;
  bool AsBoolean() const;
  QByteArray AsBytes() const;
  // The text a view shows: DisplayFormat, Currency, OnGetText; "" for null.
  QString DisplayText() const;
  // The text being edited: EditFormat or AsString, OnGetText.
  QString Text() const;

  // Writes; the dataset must be editing or inserting, else EDatabaseError "<dataset>: El dataset
  // no está en modo de edición o inserción". Read-only fields, and calculated and lookup fields
  // outside their computation, raise "El campo '<label>' no se puede modificar".
  // Values convert to the field's type; a text that does not convert raises EConvertError.
  void SetValue(const QVariant& value);
  void SetAsVariant(const QVariant& value) { SetValue(value); }
  void SetAsString(const QString& value);
  void SetAsInteger(qint64 value);
  void SetAsLargeInt(qint64 value) { SetAsInteger(value); }
  void SetAsFloat(double value);
  void SetAsDateTime(rtl::TDateTime value);
  void SetAsBoolean(bool value);
  void SetAsBytes(const QByteArray& value);
  // Sets the value from edited text (OnSetText or SetAsString).
  void SetText(const QString& text);
  // Sets the value to null.
  void Clear();

  // The value `value` converted to this field's type (Null for null, empty text for numbers
  // and dates); raises EConvertError or EDatabaseError (range) when it does not fit.
  QVariant Convert(const QVariant& value) const;

 private:
  friend class TDataSet;
  TField(TDataSet* dataset, QString name, TFieldType type, int size, TFieldKind kind);
  QString FormatText(bool display) const;

  TDataSet* dataset_;
  QString name_;
  TFieldType type_;
  TFieldKind kind_;
  int size_;
  int slot_ = -1;  // column of the dataset's record table
  bool persistent_ = true;
  QString label_;
  int displayWidth_ = 0;
  bool visible_ = true;
  int tag_ = 0;
  bool readOnly_ = false;
  bool required_ = false;
  QString displayFormat_, editFormat_;
  bool currency_ = false;
  QString displayValues_ = QStringLiteral("True;False");
  TProviderFlags providerFlags_ = pfInUpdate | pfInWhere;
  QPointer<QObject> lookupDataSet_;
  QString keyFields_, lookupKeyFields_, lookupResultField_;
};

}  // namespace data
