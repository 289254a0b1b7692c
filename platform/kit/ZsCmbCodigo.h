#pragma once
// TZsCmbCodigo: a drop-down list of captions with a parallel list of codes, one code per item at
// the same index (the company selector shows company names and keeps their codes). OnClick
// and then OnChange run when the user picks an item; setting ItemIndex from code runs neither.

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <functional>

namespace kit {

class TZsCmbCodigo : public QComboBox {
  Q_OBJECT

 public:
  explicit TZsCmbCodigo(QWidget* parent = nullptr);

  // Removes every item and code.
  void Clear();
  // Appends an item with its code; returns its index.
  int Add(const QString& caption, const QString& code);
  // Removes item `index` with its code.
  void Delete(int index);
  int Count() const { return count(); }
  // The index of the first item whose code is `code` (compared as given), or -1.
  int IndexOfCodigo(const QString& code) const;
  // The code and caption of item `index`; rtl::Exception "Índice de lista fuera de límites
  // (<index>)" when there is no such item.
  QString Codigo(int index) const;
  QString Caption(int index) const;
  // Replaces the code of item `index` (same error for a missing item).
  void SetCodigo(int index, const QString& code);
  // Every code, in item order.
  QStringList Codigos() const;
  // The selected item (-1: none); setting it runs no handler.
  int ItemIndex() const { return currentIndex(); }
  void SetItemIndex(int index);
  // The selected item's code ("" when none is selected).
  QString CodigoActual() const;

  std::function<void()> OnClick;
  std::function<void()> OnChange;

 protected:
  // A caption wider than the box is cut in the middle, so its start and end both show; the
  // whole caption is the box's tool tip and the list drops down as wide as the longest.
  void paintEvent(QPaintEvent* event) override;
  void showPopup() override;

 private:
  void CheckIndex(int index) const;
};

}  // namespace kit
