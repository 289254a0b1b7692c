#pragma once
// The module's objects, alive between the load and the unload call: the shared-services
// data module, the deductions' data module, their window and the lookup window.
// The data modules belong to the module's application object (kit::TApplication); the
// window is a top-level widget that the host embeds in its frame. Everything here runs on
// the host's user-interface thread.

#include <QString>
#include <QWidget>
#include <functional>

namespace module {

// Creates the objects in their order, unless they exist already, and answers the window
// (null only when it could not be created). A failure while creating them is shown to the
// user and leaves what was created in place.
QWidget* CrearObjetosModulo();

// Frees the objects, last created first: the lookup window, the deduction window (closed
// first, so its close handling runs), its data module, the shared-services data module. Each
// step is skipped for an object that does not exist; a second call does nothing. When the
// window stays open (the user kept a row being typed, or saving it was refused) nothing is
// freed and the answer is false.
bool LiberarObjetosModulo();

// Who is told of a login the server refuses while the window starts (the host's callback);
// null: the window shows it itself. Set before the load call.
void SetAvisoIngresoRechazado(std::function<void(const QString&)> aviso);

// The window the resize calls act on, or null before the load call.
QWidget* VentanaRedimensionable();

// Keeps `host` as the owner of the module's windows (while a widget of this process has
// that handle, the windows made from then on belong to it: they stay above it and are freed
// with it) and creates one generic maintenance window, hidden; unless its owner frees it
// first, it stays with the module until the library is released.
void CrearFormaGenerica(WId host);

// Frees everything the module still holds (the library being released). Widgets are only
// freed while the application object of the process exists.
void LiberarTodo();

}  // namespace module
