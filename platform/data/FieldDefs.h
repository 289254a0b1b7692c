#pragma once
// Field definitions: the columns an in-memory dataset is created with (CreateDataSet) or a
// data packet describes.

#include <QList>
#include <QString>

#include "platform/data/FieldType.h"

namespace data {

struct TFieldDef {
  QString Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
  bool Required = false;
  bool ReadOnly = false;
};

class TFieldDefs {
 public:
  // Adds a definition and returns it.
  TFieldDef& Add(const QString& name, TFieldType type, int size = 0, bool required = false);
  void Clear() { defs_.clear(); }
  int Count() const { return int(defs_.size()); }
  const TFieldDef& operator[](int i) const { return defs_[i]; }
  TFieldDef& operator[](int i) { return defs_[i]; }
  // The definition named `name` (letter case ignored), or null.
  const TFieldDef* Find(const QString& name) const;
  auto begin() const { return defs_.begin(); }
  auto end() const { return defs_.end(); }

 private:
  QList<TFieldDef> defs_;
};

}  // namespace data
