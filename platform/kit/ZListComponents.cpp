/*
 * Keeps weak references to registered components and finds them again by name or class. Lookups go
 * through Items(), which filters out destroyed objects, so a dead entry is never returned.
 */
#include "platform/kit/ZListComponents.h"

#include <QMetaObject>

namespace kit {

TZListComponents::TZListComponents(QObject* owner) : QObject(owner) {}

void TZListComponents::Add(QObject* component) {
  if (!component || Items().contains(component)) return;
  items_.append(component);
}

QList<QObject*> TZListComponents::Items() const {
  QList<QObject*> alive;
  for (const QPointer<QObject>& item : items_) {
    if (item) alive.append(item.data());
  }
  return alive;
}

QObject* TZListComponents::ItemByName(const QString& name) const {
  // A blank name matches nothing; otherwise it would find the first component that has no
  // objectName.
  const QString wanted = name.trimmed();
  if (wanted.isEmpty()) return nullptr;
  for (QObject* item : Items()) {
    if (item->objectName().compare(wanted, Qt::CaseInsensitive) == 0) return item;
  }
  return nullptr;
}

bool TZListComponents::ItemIs(const QString& name, const char* className) const {
  const QObject* item = ItemByName(name);
  if (!item || !className) return false;
  const QString wanted = QString::fromLatin1(className).trimmed();
  if (wanted.isEmpty()) return false;
  const bool qualified = wanted.contains(QLatin1String("::"));
  // Walks from the object's own class up to QObject, so a base class name matches too.
  for (const QMetaObject* meta = item->metaObject(); meta; meta = meta->superClass()) {
    QString candidate = QString::fromLatin1(meta->className());
    // Without "::" in the wanted name, "kit::TZPField" is compared as "TZPField"; with it, the
    // full name must match.
    if (!qualified) candidate = candidate.section(QLatin1String("::"), -1);
    if (candidate.compare(wanted, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

}  // namespace kit
