#pragma once
// TRegistry: the current user's registry, kept as an INI store at
// $XDG_CONFIG_HOME/zentia/registry.ini (else ~/.config/zentia/registry.ini).
//
// A key is a "\"-separated path below the current-user root ("Software\Zentia\Menu");
// letter case and a leading "\" are ignored. Each key is one section of the store, and a
// key exists once created, even without values. The store is read at every use.

#include <QString>

namespace win {

// The local path of the registry store (follows $XDG_CONFIG_HOME at every call).
QString RegistryStorePath();

class TRegistry {
 public:
  TRegistry() = default;

  // Whether `key` exists (it, or a key below it, was created).
  bool KeyExists(const QString& key) const;
  // Makes `key` the current key; creates it when missing and `canCreate` is set. False when
  // the key is missing and may not be created.
  bool OpenKey(const QString& key, bool canCreate);
  // Leaves the current key; reads give nothing until another key is opened.
  void CloseKey();
  // The current key, normalised ("" when none is open).
  QString CurrentPath() const { return current_; }

  // The value `name` of the current key ("" when absent or when no key is open).
  QString ReadString(const QString& name) const;
  // Sets the value `name` of the current key. Raises rtl::Exception when no key is open and
  // rtl::EInOutError when the store cannot be written.
  void WriteString(const QString& name, const QString& value);
  // Whether the current key has the value `name`.
  bool ValueExists(const QString& name) const;
  // Removes the value `name` from the current key; false when it was not there.
  bool DeleteValue(const QString& name);

  // Creates `key` (no values); true when it exists afterwards.
  bool CreateKey(const QString& key);
  // Removes `key`, its values and every key below it; false when it did not exist.
  bool DeleteKey(const QString& key);

 private:
  QString current_;
  bool open_ = false;
};

}  // namespace win
