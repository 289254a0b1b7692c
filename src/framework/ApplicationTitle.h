#pragma once
// The application's title while maintenance windows give it theirs. Each window with a title
// of its own lends it to the application (the about box, the notes and every message box are
// captioned with it); when it goes, the application takes the title of the newest window still
// open, or the title it had before the first of them, whatever order the windows close in.

#include <QString>

namespace framework {

// `ventana` (any key that names the window while it lives) lends `titulo`: it becomes the
// application's title. Lending again replaces the window's title.
void PrestarTituloAplicacion(const void* ventana, const QString& titulo);
// `ventana` is gone: the application's title is the newest lender's left, else the one before
// the first loan. A window that lent nothing changes nothing.
void DevolverTituloAplicacion(const void* ventana);

}  // namespace framework
