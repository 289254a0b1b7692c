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

class TDBCheckBox : public QCheckBox, public TDataControl {
  Q_OBJECT

 public:
  explicit TDBCheckBox(QWidget* parent = nullptr);

  // The binding is TDataControl's; this sets its read-only switch.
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

  QString valueChecked_ = QStringLiteral("True");
  QString valueUnchecked_ = QStringLiteral("False");
  bool allowGrayed_ = false;
};

// The state a check box shows for `field` (null: unchecked) with these texts.
Qt::CheckState CheckStateOf(const data::TField* field, const QString& valueChecked,
                            const QString& valueUnchecked, bool allowGrayed);

}  // namespace kit
