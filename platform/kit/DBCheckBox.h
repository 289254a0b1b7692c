#pragma once
// TDBCheckBox: a check box bound to one field. A Boolean field is checked when true; any
// other field is checked when its text is one of ValueChecked (";"-separated, letter case
// ignored) and unchecked when it is one of ValueUnchecked. Toggling puts the dataset in edit
// mode first (a refused edit leaves the box as it was) and writes the first of ValueChecked
// or ValueUnchecked when the box is left or the record is posted.

#include <QCheckBox>
#include <QString>

#include "platform/kit/FieldDataLink.h"

namespace kit {

class TDBCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit TDBCheckBox(QWidget* parent = nullptr);

  data::TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(data::TDataSource* source) { link_.SetDataSource(source); }
  const QString& DataField() const { return link_.FieldName(); }
  void SetDataField(const QString& name) { link_.SetFieldName(name); }
  // The bound field; null while the dataset is closed.
  data::TField* Field() const { return link_.Field(); }
  bool ReadOnly() const { return link_.ReadOnly(); }
  void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }
  // The texts that mean checked and unchecked ("True" and "False" until set).
  const QString& ValueChecked() const { return valueChecked_; }
  void SetValueChecked(const QString& value);
  const QString& ValueUnchecked() const { return valueUnchecked_; }
  void SetValueUnchecked(const QString& value);
  // Whether a null value (or a text that is neither) shows as the third, partial state.
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool allow);

 protected:
  void nextCheckState() override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Load();

  TFieldDataLink link_;
  QString valueChecked_ = QStringLiteral("True");
  QString valueUnchecked_ = QStringLiteral("False");
  bool allowGrayed_ = false;
};

// The state a check box shows for `field` (null: unchecked) with these texts.
Qt::CheckState CheckStateOf(const data::TField* field, const QString& valueChecked,
                            const QString& valueUnchecked, bool allowGrayed);

}  // namespace kit
