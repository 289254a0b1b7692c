/*
 * Keeps replacement texts under lower-cased component names and writes them onto Qt objects and
 * dataset fields with matching names. Add fills the table, Texto and Count read it, and Aplicar
 * walks an object tree, looks up the object names and hands the matches to SetTextProperty. That
 * function maps Caption and Hint to a suitable setter or property and looks other names up in the
 * object's meta-object. Texts reach the screen when Aplicar runs, so one added afterwards needs
 * another call.
 */
#include "platform/kit/ZLngDefi.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMetaProperty>
#include <QWidget>

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace kit {

namespace {

// Writes the Qt property `name` (letter case ignored) when it exists and is writable.
bool WriteProperty(QObject* object, const QString& name, const QString& text) {
  const QMetaObject* meta = object->metaObject();
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty p = meta->property(i);
    if (QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) != 0) continue;
    // The first name that matches decides: a read-only property, or a value the property cannot
    // convert, gives false without trying further ones.
    return p.isWritable() && p.write(object, text);
  }
  return false;
}

bool SetCaption(QObject* object, const QString& text) {
  // This test comes before the class tests so that a top-level widget gets a window title whatever
  // its class. A QMenu is itself a popup window, so without the exclusion its caption would go to
  // windowTitle instead of title.
  if (auto* w = qobject_cast<QWidget*>(object); w && w->isWindow() && !qobject_cast<QMenu*>(w)) {
    w->setWindowTitle(text);
    return true;
  }
  if (auto* label = qobject_cast<QLabel*>(object)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    button->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
    group->setTitle(text);
  } else if (auto* menu = qobject_cast<QMenu*>(object)) {
    menu->setTitle(text);
  } else if (auto* action = qobject_cast<QAction*>(object)) {
    action->setText(text);
  } else {
    // Stops at the first success, so an object with both a writable text and a writable title has
    // just its text changed.
    return WriteProperty(object, QStringLiteral("text"), text) ||
           WriteProperty(object, QStringLiteral("title"), text) ||
           WriteProperty(object, QStringLiteral("windowTitle"), text);
  }
  return true;
}

bool IsLabelProperty(const QString& property) {
  return property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0 ||
         property.compare(QLatin1String("DisplayLabel"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool SetTextProperty(QObject* object, const QString& property, const QString& text) {
  if (!object) return false;
  const QString p = property.trimmed();
  if (p.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0)
    return SetCaption(object, text);
  if (p.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0) {
    return WriteProperty(object, QStringLiteral("toolTip"), text);
  }
  return !p.isEmpty() && WriteProperty(object, p, text);
}

TZLngDefi::TZLngDefi(QObject* parent) : QObject(parent) {
  setObjectName(QString::fromLatin1(kName));
}

void TZLngDefi::Clear() { texts_.clear(); }

void TZLngDefi::Add(const QString& component, const QString& property, const QString& text) {
  // Creates the component's list on first use. Add("BtnOk ", "Caption", "A") followed by
  // Add("btnok", "caption", "B") leaves one entry, holding "B".
  QList<Entry>& entries = texts_[component.trimmed().toLower()];
  const QString name = property.trimmed();
  for (Entry& e : entries) {
    if (e.property.compare(name, Qt::CaseInsensitive) == 0) {
      e.text = text;
      return;
    }
  }
  entries.append(Entry{name, text});
}

std::optional<QString> TZLngDefi::Texto(const QString& component, const QString& property) const {
  // value() gives an empty list for an unknown component and, unlike operator[] in Add, inserts
  // nothing.
  for (const Entry& e : texts_.value(component.trimmed().toLower())) {
    if (e.property.compare(property.trimmed(), Qt::CaseInsensitive) == 0) return e.text;
  }
  return std::nullopt;
}

int TZLngDefi::Count() const {
  int n = 0;
  for (const QList<Entry>& entries : texts_) n += int(entries.size());
  return n;
}

int TZLngDefi::Aplicar(QObject* root) const {
  if (!root || texts_.isEmpty()) return 0;
  QList<QObject*> objects{root};
  // findChildren goes down through all levels but leaves out root itself, hence the list that
  // starts with it.
  objects += root->findChildren<QObject*>();
  int applied = 0;
  for (QObject* object : objects) {
    // Skipping an unnamed object also skips its fields if it is a dataset, since their keys begin
    // with its name.
    if (object == this || object->objectName().isEmpty()) continue;
    const auto found = texts_.constFind(object->objectName().toLower());
    if (found != texts_.constEnd()) {
      // The bool result counts as 1 or 0, so texts that were refused stay out of the total.
      for (const Entry& e : *found) applied += SetTextProperty(object, e.property, e.text);
    }
    // A dataset's fields are named after the dataset.
    if (auto* dataset = qobject_cast<data::TDataSet*>(object)) {
      for (int i = 0; i < dataset->FieldCount(); ++i) {
        data::TField* field = dataset->Fields(i);
        const auto entries =
            texts_.constFind((dataset->objectName() + field->FieldName()).toLower());
        if (entries == texts_.constEnd()) continue;
        for (const Entry& e : *entries) {
          // For a field, Caption and DisplayLabel both set the display label; entries for other
          // properties are neither applied nor counted.
          if (!IsLabelProperty(e.property)) continue;
          field->SetDisplayLabel(e.text);
          ++applied;
        }
      }
    }
  }
  return applied;
}

}  // namespace kit
