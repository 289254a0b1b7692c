#pragma once
// The columns of the kit's data grid (Columns). In the default state the grid shows one
// column per visible field of its dataset, rebuilt whenever the dataset's fields change; once
// the window adds, deletes or clears columns they are the grid's own (customised) and stay as
// they are until the state is set back to default. A column names its field; its title caption
// is the field's display label until one is set.

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/data/DataSource.h"

namespace kit {

class TColumn;
class TDBGridColumns;

enum TDBGridColumnsState { csDefault, csCustomized };

class TColumnTitle {
 public:
  explicit TColumnTitle(const TColumn& column) : column_(column) {}
  // The caption set, or else the field's display label, or else the field name.
  QString Caption() const;
  void SetCaption(const QString& caption);
  // Back to the field's display label.
  void RestoreDefaults();
  // Whether a caption was set.
  bool Assigned() const { return caption_.has_value(); }

 private:
  const TColumn& column_;
  std::optional<QString> caption_;
};

class TColumn {
 public:
  explicit TColumn(TDBGridColumns& columns);
  TColumn(const TColumn&) = delete;
  TColumn& operator=(const TColumn&) = delete;

  const QString& FieldName() const { return fieldName_; }
  void SetFieldName(const QString& name);
  // The field of the grid's dataset that the column shows; null while the dataset is closed
  // or has no such field.
  data::TField* Field() const;
  TColumnTitle& Title() { return title_; }
  const TColumnTitle& Title() const { return title_; }
  // Width in pixels; 0 (the default) takes it from the field's display width and the title.
  int Width() const { return width_; }
  void SetWidth(int width);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // A read-only column is never edited in the grid.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  // Position among the grid's columns.
  int Index() const;
  TDBGridColumns& Collection() const { return columns_; }

 private:
  friend class TColumnTitle;
  friend class TDBGridColumns;
  void Changed() const;

  TDBGridColumns& columns_;
  QString fieldName_;
  TColumnTitle title_{*this};
  int width_ = 0;
  bool visible_ = true;
  bool readOnly_ = false;
  mutable data::TField* field_ = nullptr;  // the field last found, and where
  mutable int fieldIndex_ = -1;
};

class TDBGridColumns {
 public:
  TDBGridColumns() = default;
  TDBGridColumns(const TDBGridColumns&) = delete;
  TDBGridColumns& operator=(const TDBGridColumns&) = delete;

  int Count() const { return int(items_.size()); }
  // Column `index`; rtl::Exception "Índice de lista fuera de límites (<index>)" when there is
  // no such column.
  TColumn* Items(int index) const;
  TColumn* operator[](int index) const { return Items(index); }
  // Appends a column; the columns become the grid's own, keeping those shown until now
  // (columns appended to the default ones follow them).
  TColumn* Add();
  // Removes column `index`; the columns become the grid's own.
  void Delete(int index);
  // Removes every column; the grid's own columns are then none until the window adds some.
  void Clear();
  // Makes one column of the grid's own per visible field of the dataset.
  void RebuildColumns();
  // csDefault: the columns are made from the fields (setting it drops the grid's own);
  // csCustomized: they are the grid's own (setting it keeps the columns shown now).
  TDBGridColumnsState State() const { return customized_ ? csCustomized : csDefault; }
  void SetState(TDBGridColumnsState state);
  // The first column showing `field` (by name), or -1.
  int IndexOfField(const data::TField* field) const;

  // ---- links to the grid ----
  data::TDataSet* DataSet() const { return source_ ? source_->DataSet() : nullptr; }
  void SetDataSource(data::TDataSource* source) { source_ = source; }
  // Remakes the columns from the fields unless they are the grid's own.
  void FieldsChanged();
  // Called after any change of the columns.
  std::function<void()> OnChanged;

 private:
  friend class TColumn;
  void Changed() const;
  void MakeFromFields();

  QPointer<data::TDataSource> source_;
  std::vector<std::unique_ptr<TColumn>> items_;
  bool customized_ = false;
};

}  // namespace kit
