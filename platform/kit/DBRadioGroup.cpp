/*
 * Shows a field's text as one checked radio button and carries a click back through the field
 * link. Data changes arrive by OnDataChange and Load; a click goes through Chosen, which asks for
 * edit mode, keeps the button's value in value_ and marks the link modified. The field is written
 * later, when OnUpdateData hands it value_. Rebuild gives each button its item index as group id,
 * and the other methods find buttons by it.
 */
#include "platform/kit/DBRadioGroup.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace kit {

TDBRadioGroup::TDBRadioGroup(QWidget* parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)), layout_(new QGridLayout(this)) {
  group_->setExclusive(false);  // lets the group show no choice at all
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) { Chosen(id); });
  link_.OnDataChange = [this] { Load(); };
  link_.OnUpdateData = [this] {
    if (data::TField* f = link_.Field()) f->SetText(value_);
  };
}

void TDBRadioGroup::SetItems(const QStringList& items) {
  items_ = items;
  Rebuild();
}

void TDBRadioGroup::SetValues(const QStringList& values) {
  values_ = values;
  Load();
}

void TDBRadioGroup::SetColumns(int columns) {
  // Rebuild divides by columns_, so zero and negative numbers become 1.
  columns_ = std::max(1, columns);
  Rebuild();
}

QList<QRadioButton*> TDBRadioGroup::Buttons() const {
  QList<QRadioButton*> buttons;
  for (int i = 0; i < items_.size(); ++i) buttons << static_cast<QRadioButton*>(group_->button(i));
  return buttons;
}

int TDBRadioGroup::ItemIndex() const {
  for (int i = 0; i < items_.size(); ++i)
    if (group_->button(i)->isChecked()) return i;
  return -1;
}

QString TDBRadioGroup::ButtonValue(int index) const {
  return index < values_.size() ? values_[index] : items_.value(index);
}

void TDBRadioGroup::Rebuild() {
  for (QAbstractButton* b : group_->buttons()) {
    group_->removeButton(b);
    delete b;
  }
  // Rounds up: 5 items in 2 columns give (5 + 2 - 1) / 2 = 3, so items 0 to 2 fill the first
  // column and 3 and 4 the second.
  const int perColumn = (int(items_.size()) + columns_ - 1) / columns_;
  for (int i = 0; i < items_.size(); ++i) {
    auto* button = new QRadioButton(items_[i], this);
    button->installEventFilter(this);
    group_->addButton(button, i);
    layout_->addWidget(button, perColumn ? i % perColumn : 0, perColumn ? i / perColumn : 0);
  }
  Load();
}

void TDBRadioGroup::ShowValue(const QString& value) {
  value_ = value;
  const QScopedValueRollback loading(loading_, true);
  bool shown = false;
  for (int i = 0; i < items_.size(); ++i) {
    // Only the first match is checked, even if two buttons stand for the same value. Surrounding
    // spaces are ignored here, though value_ keeps them.
    const bool match = !shown && ButtonValue(i).trimmed() == value.trimmed();
    group_->button(i)->setChecked(match);
    shown = shown || match;
  }
}

void TDBRadioGroup::Load() {
  const data::TField* f = link_.Field();
  ShowValue(f ? f->Text() : QString());
}

void TDBRadioGroup::Chosen(int index) {
  if (loading_) return;
  if (!link_.Editing() && !link_.TryEdit(this)) {
    Load();  // refused: the field's value stays shown
    return;
  }
  // In a non-exclusive group a click on the checked button unchecks it; showing the value restores
  // the check and clears the others.
  ShowValue(ButtonValue(index));
  link_.Modified();
}

void TDBRadioGroup::focusOutEvent(QFocusEvent* event) {
  QGroupBox::focusOutEvent(event);
  if (link_.IsModified()) link_.TryUpdateRecord(this);
}

bool TDBRadioGroup::eventFilter(QObject* watched, QEvent* event) {
  // The buttons hold the focus; leaving the group writes the choice.
  if (event->type() == QEvent::FocusOut && link_.IsModified()) {
    // Moving between two buttons stays inside the group and writes nothing yet; having no focus
    // widget counts as leaving.
    QWidget* next = QApplication::focusWidget();
    if (!next || !isAncestorOf(next)) link_.TryUpdateRecord(this);
  }
  return QGroupBox::eventFilter(watched, event);
}

}  // namespace kit
