#pragma once
// TDBRadioGroup: a group of radio buttons bound to one field. Each button stands for a value
// (Values, or the button's caption when Values has no entry for it): the button whose value
// the field holds is checked, and choosing a button puts the dataset in edit mode and writes
// its value when the group is left or the record is posted. The buttons are laid out in
// Columns columns, filled top to bottom.

#include <QButtonGroup>
#include <QGroupBox>
#include <QList>
#include <QStringList>

#include "platform/kit/FieldDataLink.h"

class QGridLayout;
class QRadioButton;

namespace kit {

class TDBRadioGroup : public QGroupBox, public TDataControl {
  Q_OBJECT

 public:
  explicit TDBRadioGroup(QWidget* parent = nullptr);

  // The binding is TDataControl's; this sets its read-only switch.
  void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }

  // The buttons' captions, one button each.
  const QStringList& Items() const { return items_; }
  void SetItems(const QStringList& items);
  // The value each button stands for, by position.
  const QStringList& Values() const { return values_; }
  void SetValues(const QStringList& values);
  int Columns() const { return columns_; }
  void SetColumns(int columns);
  // The checked button's index, -1 when none is.
  int ItemIndex() const;
  // The value of the checked button ("" when none is).
  QString Value() const { return value_; }
  // The buttons, in item order.
  QList<QRadioButton*> Buttons() const;

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString ButtonValue(int index) const;
  void Rebuild();
  void Load();
  void ShowValue(const QString& value);
  void Chosen(int index);

  QStringList items_, values_;
  int columns_ = 1;
  QString value_;
  QButtonGroup* group_;
  QGridLayout* layout_;
  bool loading_ = false;
};

}  // namespace kit
