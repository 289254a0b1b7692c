#include "src/framework/UnsavedEdit.h"

#include "platform/data/DataSet.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/Exceptions.h"

namespace framework {

namespace {

bool Editando(const data::TDataSet& dataset) {
  return dataset.State() == data::dsEdit || dataset.State() == data::dsInsert;
}

}  // namespace

bool TieneCambiosSinGuardar(data::TDataSet& dataset) {
  if (!dataset.Active()) return false;
  return Editando(dataset) || dataset.ChangeCount() > 0;
}

bool ResolverCambiosAlCerrar(QWidget* ventana, data::TDataSet* dataset, const QString& titulo,
                             const std::function<void(const std::exception&)>& mostrarError) {
  if (!dataset || !dataset->Active()) return true;
  if (Editando(*dataset)) {
    try {
      dataset->UpdateRecord();
    } catch (...) {
      // A typed value the field refuses: the post of a Sí raises it again for the user to
      // read; a No drops it with the rest of the edit.
    }
  }
  if (!TieneCambiosSinGuardar(*dataset)) return true;
  const int respuesta =
      kit::MessageBox(ventana, QString::fromUtf8(kGuardarCambiosRegistro), titulo,
                      kit::MB_YESNOCANCEL | kit::MB_ICONQUESTION);
  if (respuesta == kit::IDNO) {
    if (Editando(*dataset)) dataset->Cancel();
    if (dataset->ChangeCount() > 0) dataset->CancelUpdates();
    return true;
  }
  if (respuesta != kit::IDYES) return false;
  try {
    if (Editando(*dataset)) dataset->Post();
    if (dataset->ChangeCount() > 0 && dataset->ApplyUpdates(-1) > 0)
      throw rtl::EDatabaseError(dataset->LastApplyError());
    return true;
  } catch (const rtl::EAbort&) {
    return false;
  } catch (const std::exception& error) {
    if (mostrarError) mostrarError(error);
    return false;
  }
}

}  // namespace framework
