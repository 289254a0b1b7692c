/*
 * Maps registry keys to sections of an INI file and registry values to the entries in them. Key
 * paths are normalised before they are compared or stored, so differing spellings of the
 * separators reach the same section. OpenKey must succeed before values can be read or written,
 * and the object itself keeps only the current path and the open flag. Each operation builds a
 * fresh TIniFile, so a changed store path takes effect at the next call.
 */
#include "platform/win/Registry.h"

#include <QDir>
#include <QStringList>

#include "platform/rtl/Exceptions.h"
#include "platform/win/IniFile.h"
#include "platform/win/ZentiaPath.h"

namespace win {

namespace {

// "\Software\\Zentia\Menu\" -> "Software\Zentia\Menu".
QString normalKey(const QString& key) {
  QStringList parts = key.split(u'\\', Qt::SkipEmptyParts);
  for (QString& part : parts) part = part.trimmed();
  parts.removeAll(QString());
  return parts.join(u'\\');
}

TIniFile store() { return TIniFile(RegistryStorePath(), IniPath::Native); }

// The separator test stops false matches: "Software\ZentiaX" has "X" at index 15, where
// "Software\Zentia" ends, so it is not below it. The size test comes first to keep that index in
// range.
bool isBelow(const QString& key, const QString& parent) {
  return key.size() > parent.size() && key.at(parent.size()) == u'\\' &&
         key.startsWith(parent, Qt::CaseInsensitive);
}

}  // namespace

QString RegistryStorePath() {
  const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative $XDG_CONFIG_HOME is ignored, as if it were unset.
  const QString base = !config.isEmpty() && QDir::isAbsolutePath(config)
                           ? config
                           : HomeFolder() + QStringLiteral("/.config");
  return QDir::cleanPath(base + QStringLiteral("/zentia/registry.ini"));
}

bool TRegistry::KeyExists(const QString& key) const {
  const QString name = normalKey(key);
  if (name.isEmpty()) return true;  // the root always exists
  // A parent needs no section of its own: once "A\B" is created, "A" exists too.
  for (const QString& section : store().ReadSections())
    if (section.compare(name, Qt::CaseInsensitive) == 0 || isBelow(section, name)) return true;
  return false;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
  // CreateKey runs only for a missing key that may be created. On a false return the key opened
  // before stays current.
  if (!KeyExists(key) && !(canCreate && CreateKey(key))) return false;
  current_ = normalKey(key);
  open_ = true;
  return true;
}

void TRegistry::CloseKey() {
  current_.clear();
  open_ = false;
}

QString TRegistry::ReadString(const QString& name) const {
  if (!open_) return {};
  return store().ReadString(current_, name, QString());
}

void TRegistry::WriteString(const QString& name, const QString& value) {
  if (!open_) throw rtl::Exception(QStringLiteral("No hay ninguna clave del registro abierta"));
  store().WriteString(current_, name, value);
}

bool TRegistry::ValueExists(const QString& name) const {
  return open_ && store().ValueExists(current_, name);
}

bool TRegistry::DeleteValue(const QString& name) {
  if (!open_) return false;
  TIniFile ini = store();
  if (!ini.ValueExists(current_, name)) return false;
  ini.DeleteKey(current_, name);
  return true;
}

bool TRegistry::CreateKey(const QString& key) {
  const QString name = normalKey(key);
  if (name.isEmpty()) return true;
  store().AddSection(name);
  return true;
}

bool TRegistry::DeleteKey(const QString& key) {
  const QString name = normalKey(key);
  if (name.isEmpty()) return false;  // the root stays
  TIniFile ini = store();
  bool found = false;
  // ReadSections returns its own list, so erasing sections inside the loop does not disturb the
  // walk.
  for (const QString& section : ini.ReadSections()) {
    if (section.compare(name, Qt::CaseInsensitive) == 0 || isBelow(section, name)) {
      ini.EraseSection(section);
      found = true;
    }
  }
  return found;
}

}  // namespace win
