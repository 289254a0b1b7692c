/*
 * Lets the user edit a field's text in a single-line or a multi-line box. A typed key goes through
 * AdmitKey, which puts the dataset in edit mode before the text changes; the change signal then
 * marks the link modified. That mark decides whether leaving the box writes the text, whether
 * Escape resets it and whether TDBEdit may reload on a focus change. Load copies the field into
 * the box with loading_ set, so the change handlers ignore it.
 */
#include "platform/kit/DBEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTimer>

#include "platform/kit/HandlerGuard.h"

namespace kit {

bool ChangesText(const QKeyEvent& event) {
  const QString text = event.text();
  // Backspace and combinations such as Ctrl+C carry unprintable text, so they are judged below by
  // key or shortcut.
  if (!text.isEmpty() && text.at(0).isPrint()) return true;
  switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return true;
    default:
      break;
  }
  return event.matches(QKeySequence::Paste) || event.matches(QKeySequence::Cut) ||
         event.matches(QKeySequence::Undo) || event.matches(QKeySequence::Redo);
}

namespace {

// Lets a key that changes the text through only when the field can take it: the dataset is
// put in edit mode first; a refused edit or a character the field does not take swallows
// the key. Returns whether the key may go on.
bool AdmitKey(TFieldDataLink& link, QWidget* control, const QKeyEvent& event, bool lineBreaks) {
  if (!ChangesText(event)) return true;
  const bool lineBreak = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
  // In a single-line box Enter adds no text, so it passes without starting an edit.
  if (lineBreak && !lineBreaks) return true;
  const QString text = event.text();
  // The character is checked before TryEdit, so a refused one does not put the dataset in edit
  // mode.
  if (const data::TField* f = link.Field(); f && !lineBreak && !text.isEmpty() &&
                                            text.at(0).isPrint() &&
                                            !IsValidFieldChar(*f, text.at(0))) {
    QApplication::beep();
    return false;
  }
  return link.Editing() || link.TryEdit(control);
}

// Writes a control's pending text when the focus leaves it; a refused value keeps the text
// and brings the focus back.
void LeaveControl(TFieldDataLink& link, QWidget* control) {
  if (!link.IsModified()) return;
  // The focus is still moving at this point, so setFocus waits for the event loop; with control as
  // the context, the call is dropped if the control is destroyed first.
  if (!link.TryUpdateRecord(control))
    QTimer::singleShot(0, control, [control] { control->setFocus(); });
}

}  // namespace

// ---------------------------------------------------------------- TDBEdit

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
  link_.OnDataChange = [this] { Load(); };
  link_.OnEditingChange = [this] { UpdateEditable(); };
  link_.OnUpdateData = [this] {
    if (data::TField* f = link_.Field()) f->SetText(text());
  };
  connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
    if (loading_) return;
    if (!link_.Editing()) {  // changed without a key (a paste from the menu)
      if (!link_.TryEdit(this)) {
        Load();
        return;
      }
      // Entering edit mode may have reloaded the box from the field, so the user's text is put
      // back.
      const QScopedValueRollback loading(loading_, true);
      setText(typed);
    }
    link_.Modified();
  });
  Load();
}

void TDBEdit::SetReadOnly(bool readOnly) {
  link_.SetReadOnly(readOnly);
  // Tab passes over a field the user never types into; a click still selects its text.
  setFocusPolicy(readOnly ? Qt::ClickFocus : Qt::StrongFocus);
  UpdateEditable();
}

void TDBEdit::SetMaxLength(int length) {
  maxLength_ = length;
  Load();
}

void TDBEdit::Load() {
  const data::TField* f = link_.Field();
  {
    const QScopedValueRollback loading(loading_, true);
    if (!f)
      setText(QString());
    else
      setText(hasFocus() && link_.CanModify() ? f->Text() : f->DisplayText());
  }
  // A positive maxLength_ wins; otherwise a text field of size 40 gives 40, and a number field or
  // no field gives 32767.
  int length = maxLength_;
  if (length <= 0)
    length = f &&
                     (f->DataType() == data::ftString || f->DataType() == data::ftFixedChar ||
                      f->DataType() == data::ftWideString) &&
                     f->Size() > 0
                 ? f->Size()
                 : 32767;
  QLineEdit::setMaxLength(length);
  setAlignment(f && data::IsNumericType(f->DataType()) ? Qt::AlignRight | Qt::AlignVCenter
                                                       : Qt::AlignLeft | Qt::AlignVCenter);
  setModified(false);
  UpdateEditable();
}

void TDBEdit::UpdateEditable() { QLineEdit::setReadOnly(!link_.CanModify()); }

void TDBEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && link_.IsModified()) {
    link_.Reset();
    selectAll();
    event->accept();
    return;
  }
  if (!AdmitKey(link_, this, *event, false)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TDBEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // After a refused write the focus returns with the text still pending; loading here would wipe
  // it.
  if (!link_.IsModified()) Load();
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  LeaveControl(link_, this);
  // Once written, the text is replaced by the field's display form; text the field refused stays.
  if (!link_.IsModified()) Load();
}

// ---------------------------------------------------------------- TDBMemo

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent) {
  link_.OnDataChange = [this] { Load(); };
  link_.OnEditingChange = [this] { UpdateEditable(); };
  link_.OnUpdateData = [this] {
    if (data::TField* f = link_.Field()) f->SetAsString(toPlainText());
  };
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    // textChanged also fires for setPlainText, unlike QLineEdit's textEdited, so without this test
    // loading a record would mark it modified.
    if (loading_) return;
    if (!link_.Editing()) {
      // Copied before TryEdit, which may reload the box and lose the user's text.
      const QString typed = toPlainText();
      if (!link_.TryEdit(this)) {
        Load();
        return;
      }
      const QScopedValueRollback loading(loading_, true);
      setPlainText(typed);
    }
    link_.Modified();
  });
  Load();
}

void TDBMemo::SetReadOnly(bool readOnly) {
  link_.SetReadOnly(readOnly);
  UpdateEditable();
}

void TDBMemo::Load() {
  const data::TField* f = link_.Field();
  {
    const QScopedValueRollback loading(loading_, true);
    setPlainText(f ? f->AsString() : QString());
  }
  UpdateEditable();
}

void TDBMemo::UpdateEditable() { QPlainTextEdit::setReadOnly(!link_.CanModify()); }

void TDBMemo::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && link_.IsModified()) {
    link_.Reset();
    event->accept();
    return;
  }
  if (!AdmitKey(link_, this, *event, true)) {
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  // No reload follows as in TDBEdit, since the memo shows the same text with and without the
  // focus.
  LeaveControl(link_, this);
}

}  // namespace kit
