/*
 * Implements two Qt lists, a combo box and a list widget, that pair each caption with a code. The
 * code is kept inside the item itself, as item data under one role, so inserting or removing an
 * item can't put captions and codes out of step. Reading or changing an item by index throws when
 * the index doesn't exist, while looking up an absent code gives -1. Qt's signals for user picks
 * are bound to the public handlers, which are looked up at the moment of the signal and may be
 * empty.
 */
#include <algorithm>

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "platform/kit/HandlerGuard.h"
#include "platform/kit/ZsCmbCodigo.h"
#include "platform/kit/ZsListCodigo.h"
#include "platform/rtl/Exceptions.h"

namespace kit {

namespace {

constexpr int kCodeRole = Qt::UserRole;

[[noreturn]] void IndexError(int index) {
  throw rtl::Exception(QStringLiteral("Índice de lista fuera de límites (%1)").arg(index));
}

}  // namespace

// ---------------------------------------------------------------- TZsCmbCodigo

TZsCmbCodigo::TZsCmbCodigo(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  // This signal also follows selections made from code, so the tool tip stays right after
  // SetItemIndex.
  connect(this, &QComboBox::currentTextChanged, this,
          [this](const QString& caption) { setToolTip(caption); });
  // Qt emits activated only for a user's pick, which keeps SetItemIndex silent. It also comes when
  // the item already selected is picked again, so OnChange can run without a change.
  Bind(this, &QComboBox::activated, this, [this] {
    if (OnClick) OnClick();
    if (OnChange) OnChange();
  });
}

void TZsCmbCodigo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect campo =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // Only the local style option is shortened; the item keeps its whole caption.
  option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, campo.width());
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void TZsCmbCodigo::showPopup() {
  int ancho = width();
  // Measured at each opening, so later items count: a 120-pixel box whose longest caption takes
  // 200 pixels drops down at least 232 wide.
  for (int i = 0; i < count(); ++i)
    ancho = std::max(ancho, fontMetrics().horizontalAdvance(itemText(i)) + 32);
  view()->setMinimumWidth(ancho);
  QComboBox::showPopup();
}

void TZsCmbCodigo::CheckIndex(int index) const {
  if (index < 0 || index >= count()) IndexError(index);
}

void TZsCmbCodigo::Clear() { clear(); }

int TZsCmbCodigo::Add(const QString& caption, const QString& code) {
  // addItem stores its second argument under Qt::UserRole, so kCodeRole must keep that value or
  // the codes added here would not be found.
  addItem(caption, code);
  return count() - 1;
}

void TZsCmbCodigo::Delete(int index) {
  CheckIndex(index);
  removeItem(index);
}

int TZsCmbCodigo::IndexOfCodigo(const QString& code) const {
  for (int i = 0; i < count(); ++i)
    if (itemData(i, kCodeRole).toString() == code) return i;
  return -1;
}

QString TZsCmbCodigo::Codigo(int index) const {
  CheckIndex(index);
  return itemData(index, kCodeRole).toString();
}

QString TZsCmbCodigo::Caption(int index) const {
  CheckIndex(index);
  return itemText(index);
}

void TZsCmbCodigo::SetCodigo(int index, const QString& code) {
  CheckIndex(index);
  setItemData(index, code, kCodeRole);
}

QStringList TZsCmbCodigo::Codigos() const {
  QStringList codes;
  for (int i = 0; i < count(); ++i) codes << itemData(i, kCodeRole).toString();
  return codes;
}

void TZsCmbCodigo::SetItemIndex(int index) {
  // An index out of range clears the selection instead of throwing, so the -1 from IndexOfCodigo
  // can be passed straight in.
  setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

QString TZsCmbCodigo::CodigoActual() const {
  // An empty result can also come from a selected item whose code is empty; ItemIndex tells the
  // two apart.
  return currentIndex() >= 0 ? itemData(currentIndex(), kCodeRole).toString() : QString();
}

// ---------------------------------------------------------------- TZsListCodigo

TZsListCodigo::TZsListCodigo(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  Bind(this, &QListWidget::itemClicked, this, [this] {
    if (OnClick) OnClick();
  });
  Bind(this, &QListWidget::itemDoubleClicked, this, [this] {
    if (OnDblClick) OnDblClick();
  });
}

// Never returns null, so callers use the result unchecked; the list still owns the item.
QListWidgetItem* TZsListCodigo::ItemAt(int index) const {
  QListWidgetItem* it = index >= 0 && index < count() ? item(index) : nullptr;
  if (!it) IndexError(index);
  return it;
}

void TZsListCodigo::Clear() { clear(); }

int TZsListCodigo::Add(const QString& caption, const QString& code) {
  Insert(count(), caption, code);
  return count() - 1;
}

void TZsListCodigo::Insert(int index, const QString& caption, const QString& code) {
  auto* it = new QListWidgetItem(caption);
  it->setData(kCodeRole, code);
  // The position is clamped: with 3 items, -2 inserts at the front and 9 appends. The list takes
  // ownership of the item.
  insertItem(std::clamp(index, 0, count()), it);
}

// takeItem only detaches the item, so it must be deleted here. A bad index throws before anything
// is removed.
void TZsListCodigo::Delete(int index) { delete takeItem(row(ItemAt(index))); }

QString TZsListCodigo::Get(int index) const { return ItemAt(index)->text(); }

QString TZsListCodigo::Codigo(int index) const { return ItemAt(index)->data(kCodeRole).toString(); }

void TZsListCodigo::Put(int index, const QString& caption) { ItemAt(index)->setText(caption); }

void TZsListCodigo::SetCodigo(int index, const QString& code) {
  ItemAt(index)->setData(kCodeRole, code);
}

int TZsListCodigo::IndexOfCodigo(const QString& code) const {
  for (int i = 0; i < count(); ++i)
    if (item(i)->data(kCodeRole).toString() == code) return i;
  return -1;
}

QStringList TZsListCodigo::Items() const {
  QStringList captions;
  for (int i = 0; i < count(); ++i) captions << item(i)->text();
  return captions;
}

QStringList TZsListCodigo::Codigos() const {
  QStringList codes;
  for (int i = 0; i < count(); ++i) codes << item(i)->data(kCodeRole).toString();
  return codes;
}

bool TZsListCodigo::MultiSelect() const {
  return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TZsListCodigo::SetMultiSelect(bool on) {
  setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TZsListCodigo::Selected(int index) const { return ItemAt(index)->isSelected(); }

void TZsListCodigo::SetSelected(int index, bool selected) { ItemAt(index)->setSelected(selected); }

int TZsListCodigo::SelCount() const { return int(selectedItems().size()); }

}  // namespace kit
