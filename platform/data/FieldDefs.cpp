/*
 * Keeps column definitions in the order they were added and finds one by a linear scan, so the
 * first of two names differing only in case wins.
 */
#include "platform/data/FieldDefs.h"

namespace data {

TFieldDef& TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required) {
  defs_.append(TFieldDef{name, type, size, required, false});
  return defs_.last();
}

const TFieldDef* TFieldDefs::Find(const QString& name) const {
  for (const TFieldDef& d : defs_)
    if (d.Name.compare(name, Qt::CaseInsensitive) == 0) return &d;
  return nullptr;
}

}  // namespace data
