#pragma once
// The suite's menu hands a one-time value to the program it starts, through the parameters
// library and through the registry. The window reads both once and clears them, so a second
// start without the menu finds nothing.

#include <QString>

namespace framework {

struct TEntregaMenu {
  QString parametros;  // the parameters library's one-time value
  QString registro;    // the registry's one-time value
  // Both are empty: the program was not started from the menu.
  bool Vacia() const;
};

// Reads the one-time value of "ZOpParams.dll" (GetParams, then SetParams("") to clear it)
// and the registry value "CusVerK" of key "CoSymUndoAsq" (read, then written back empty
// when the key exists). A missing library or function gives an empty value.
TEntregaMenu LeerYLimpiarEntregaMenu();

}  // namespace framework
