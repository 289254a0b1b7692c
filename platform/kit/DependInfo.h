#pragma once
// The shared libraries this process has loaded, and the window that lists them
// ("Librerías Vinculadas").

#include <QStringList>

class QWidget;

namespace kit {

// The paths of the shared libraries loaded in this process, in load order, each once.
QStringList LoadedLibraries();

// Shows LoadedLibraries in a modal list window (through kit::ShowModal).
void verDlgDependInfo(QWidget* owner);

}  // namespace kit
