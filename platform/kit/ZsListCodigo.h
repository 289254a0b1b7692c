#pragma once
// TZsListCodigo: a list of captions with a parallel list of codes kept at the same indexes
// through every add, delete and move (the column choosers show display labels and keep field
// names). With MultiSelect the user may select several items; Selected(i) reads and sets the
// selection of one item. OnClick runs when the user clicks an item, OnDblClick on a double
// click.

#include <QListWidget>
#include <QString>
#include <QStringList>
#include <functional>

namespace kit {

class TZsListCodigo : public QListWidget {
  Q_OBJECT

 public:
  explicit TZsListCodigo(QWidget* parent = nullptr);

  // Removes every item and code.
  void Clear();
  // Appends an item with its code; returns its index.
  int Add(const QString& caption, const QString& code);
  // Inserts an item with its code at `index` (the end when past it).
  void Insert(int index, const QString& caption, const QString& code);
  // Removes item `index` with its code; rtl::Exception "Índice de lista fuera de límites
  // (<index>)" when there is no such item (as for every access below).
  void Delete(int index);
  int Count() const { return count(); }
  // The caption and the code of item `index`.
  QString Get(int index) const;
  QString Codigo(int index) const;
  // Replaces the caption / the code of item `index`, keeping the other.
  void Put(int index, const QString& caption);
  void SetCodigo(int index, const QString& code);
  // The index of the first item whose code is `code`, or -1.
  int IndexOfCodigo(const QString& code) const;
  // Captions and codes, in item order.
  QStringList Items() const;
  QStringList Codigos() const;

  // Whether the user may select several items.
  bool MultiSelect() const;
  void SetMultiSelect(bool on);
  bool Selected(int index) const;
  void SetSelected(int index, bool selected);
  int SelCount() const;
  // The current item (-1: none).
  int ItemIndex() const { return currentRow(); }
  void SetItemIndex(int index) { setCurrentRow(index); }

  std::function<void()> OnClick;
  std::function<void()> OnDblClick;

 private:
  QListWidgetItem* ItemAt(int index) const;
};

}  // namespace kit
