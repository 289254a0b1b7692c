#pragma once
// Statement parameters: named, typed values bound to ":NAME" markers of a command text.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "platform/data/FieldType.h"
#include "platform/rtl/DateTime.h"

namespace data {

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam {
 public:
  TParam(QString name, TFieldType type = ftUnknown, TParamType paramType = ptInput);

  const QString& Name() const { return name_; }
  TFieldType DataType() const { return type_; }
  void SetDataType(TFieldType type) { type_ = type; }
  TParamType ParamType() const { return paramType_; }
  void SetParamType(TParamType type) { paramType_ = type; }
  // Declared by code (kept when the command text changes) rather than read from the text.
  bool Declared() const { return declared_; }

  // The value: Null until one is set.
  const QVariant& Value() const { return value_; }
  // Sets the value as it is; the data type is taken from it when still unknown.
  void SetValue(const QVariant& value);
  bool IsNull() const;
  void Clear();

  // Typed writes also set the data type, as the runtime does.
  void SetAsString(const QString& value);
  void SetAsSmallInt(int value);
  void SetAsInteger(int value);
  void SetAsLargeInt(qint64 value);
  void SetAsFloat(double value);
  void SetAsCurrency(double value);
  void SetAsDate(rtl::TDateTime value);
  void SetAsDateTime(rtl::TDateTime value);
  void SetAsBoolean(bool value);
  void SetAsBytes(const QByteArray& value);

  // Typed reads; null reads as "", 0, 0.0, date 0 or false.
  QString AsString() const;
  int AsInteger() const;
  qint64 AsLargeInt() const;
  double AsFloat() const;
  rtl::TDateTime AsDateTime() const;
  bool AsBoolean() const;

  // The value as the wire carries it (qint64, double, TDateTime, bool, QString, bytes, Null).
  QVariant WireValue() const;

 private:
  friend class TParams;
  QString name_;
  TFieldType type_;
  TParamType paramType_;
  QVariant value_;
  bool declared_ = true;
};

class TParams {
 public:
  // `owner` names the component in error messages.
  explicit TParams(const QObject* owner = nullptr) : owner_(owner) {}
  TParams(const TParams& other);
  TParams& operator=(const TParams& other);

  int Count() const { return int(items_.size()); }
  TParam& operator[](int i) { return *items_[i]; }
  const TParam& operator[](int i) const { return *items_[i]; }
  TParam& Items(int i) { return *items_[i]; }

  // Adds a declared parameter.
  TParam& CreateParam(TFieldType type, const QString& name, TParamType paramType = ptInput);
  // The parameter named `name` (letter case ignored); EDatabaseError
  // "<owner>: Parámetro '<name>' no encontrado" when there is none.
  TParam& ParamByName(const QString& name);
  const TParam& ParamByName(const QString& name) const;
  // The parameter named `name`, or null.
  TParam* FindParam(const QString& name);
  const TParam* FindParam(const QString& name) const;
  void Clear();
  // Copies names, types and values.
  void Assign(const TParams& other);

  // Rebuilds the list from the ":NAME" markers of `sql`, in order of first appearance:
  // parameters already present keep their type and value; parameters read from an earlier
  // text that the new one lacks go away; declared ones stay. The markers are those the SQL
  // lexer reads engine-neutrally (rtl::SqlParameterNames), the same the server binds.
  void ParseSQL(const QString& sql);

 private:
  const QObject* owner_;
  QList<std::shared_ptr<TParam>> items_;
};

}  // namespace data
