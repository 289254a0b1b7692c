#pragma once
// What closing a maintenance window does with a row the user is typing.
//
// A dataset holds an unsaved row while it is being edited or inserted, or while a posted
// change waits for the server (a post the server refused keeps its change for a retry).
// Closing then asks "¿Desea guardar los cambios del registro?" (Sí / No / Cancelar):
//   Sí       the row is posted and every waiting change applied; when that is refused the
//            error is shown and the window stays open with the row as typed;
//   No       the edit is cancelled and the waiting changes dropped;
//   Cancelar nothing changes and the window stays open.
// Pending text in the controls (a grid cell or a form edit being typed in) is written to the
// row before the question, so what the user sees is what gets saved.

#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace data {
class TDataSet;
}

namespace framework {

// The question's text.
inline constexpr const char* kGuardarCambiosRegistro = "¿Desea guardar los cambios del registro?";

// Whether `dataset` holds a row being edited or inserted or a change the server has not taken.
bool TieneCambiosSinGuardar(data::TDataSet& dataset);

// Settles the unsaved row of `dataset` before a close, asking the user as above (message box
// owned by `ventana`, captioned `titulo`). True when the window may close; a refusal of the
// post goes to `mostrarError` (a silent refusal, EAbort, to nobody) and answers false.
bool ResolverCambiosAlCerrar(QWidget* ventana, data::TDataSet* dataset, const QString& titulo,
                             const std::function<void(const std::exception&)>& mostrarError);

}  // namespace framework
