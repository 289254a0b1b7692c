#pragma once
// TZListComponents: the run-time component list. Menu items and components a window creates
// at run time are registered here and found again by name. The list does not own them: a
// component freed by its owner simply drops out.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace kit {

class TZListComponents : public QObject {
  Q_OBJECT

 public:
  explicit TZListComponents(QObject* owner = nullptr);

  // Registers `component` (null and repeated registrations are ignored).
  void Add(QObject* component);
  // The components still alive, in registration order.
  QList<QObject*> Items() const;
  int Count() const { return int(Items().size()); }
  // The first registered component whose objectName is `name` (letter case ignored, as
  // component names are), or null.
  QObject* ItemByName(const QString& name) const;
  // Whether the component named `name` exists and is of class `className` or derives from
  // it; the name may leave out the namespace ("TZPField" or "kit::TZPField"), letter case
  // ignored.
  bool ItemIs(const QString& name, const char* className) const;
  // Whether the component named `name` exists and is a T.
  template <typename T>
  bool ItemIs(const QString& name) const {
    return dynamic_cast<T*>(ItemByName(name)) != nullptr;
  }

 private:
  QList<QPointer<QObject>> items_;
};

// The suite's run-time component list; created by the maintenance window and freed with
// it (the pointer then reads null).
inline QPointer<TZListComponents> gRntmComps;

}  // namespace kit
