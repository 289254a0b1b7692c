#pragma once
// TDBEdit and TDBMemo: text boxes bound to one field of a data source. They show the field's
// display text (its edit text while focused), put the dataset in edit mode when the user
// starts typing (as far as the data source's automatic edit allows; otherwise the key is
// refused), and write the text back into the field when the control is left or the record
// is posted. They are read-only while the field or its dataset cannot be modified.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

#include "platform/kit/FieldDataLink.h"

namespace kit {

class TDBEdit : public QLineEdit, public TDataControl {
  Q_OBJECT

 public:
  explicit TDBEdit(QWidget* parent = nullptr);

  // The binding is TDataControl's; this sets its read-only switch.
  void SetReadOnly(bool readOnly);
  // Characters the user may type; 0 (the default) takes a text field's size.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Load();
  void UpdateEditable();

  int maxLength_ = 0;
  bool loading_ = false;
};

class TDBMemo : public QPlainTextEdit, public TDataControl {
  Q_OBJECT

 public:
  explicit TDBMemo(QWidget* parent = nullptr);

  // The binding is TDataControl's; this sets its read-only switch.
  void SetReadOnly(bool readOnly);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Load();
  void UpdateEditable();

  bool loading_ = false;
};

// Whether `event` would change the text of a text box (a character, a deletion, a paste,
// cut, undo or redo).
bool ChangesText(const QKeyEvent& event);

}  // namespace kit
