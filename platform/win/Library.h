#pragma once
// Loading the module's sibling libraries by their Windows file names.
//
// "ZOpError.dll" is the shared object "libZOpError.so": looked for first in the folder of
// the module itself and then along the dynamic linker's usual path. Names with a folder
// in them are refused, so libraries come only from beside the module or the system.
// Libraries once loaded stay loaded.

#include <QString>
#include <QStringList>

namespace win {

// The shared-object file name for a Windows library name: a ".dll" ending (any case)
// becomes ".so" and "lib" is put in front unless already there; a name ending in ".so"
// (or ".so.N") is kept as is, and a name without either gets ".so".
QString SharedObjectName(const QString& name);

// Loads the library `name` (RTLD_NOW | RTLD_LOCAL). Null when it cannot be loaded or the
// name has a folder in it; LastLibraryError() then says why.
void* LoadLibrary(const QString& name);

// Loads the library `name` from `folder` only (the host loads the modules and their siblings
// from its own library folder, so it and the module share one copy of each). Null, with
// LastLibraryError(), as LoadLibrary.
void* LoadLibraryIn(const QString& folder, const QString& name);

// The address of `symbol` in a loaded library, or null.
void* GetProcAddress(void* handle, const char* symbol);

// Why the last LoadLibrary or GetProcAddress on this thread failed ("" after a success).
QString LastLibraryError();

// The folder of the shared object (or program) that holds this code.
QString ModuleDirectory();

// The paths of every shared object loaded in the process, in load order.
QStringList LoadedLibraries();

}  // namespace win
