#pragma once
// Qt's own texts in Spanish: the standard buttons ("Aceptar", "Cancelar"), the colour and
// file choosers and the other dialogs Qt draws itself speak the suite's language once Qt's
// Spanish translations (Debian's qt6-translations-l10n) are installed into the application.

#include <QString>

namespace rtl {

// Installs Qt's Spanish translations (from `carpeta`; empty: Qt's own translations folder)
// into the running application, once per application (later calls, from the menu or from a
// module loaded into it, find them installed). False when there is no application yet or the
// translation files are missing: a warning names the folder and the package to install, Qt
// then speaks English and nothing else changes.
bool CargarTraduccionesQt(const QString& carpeta = QString());

}  // namespace rtl
