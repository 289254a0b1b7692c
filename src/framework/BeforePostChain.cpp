/*
 * Puts a time stamp in front of a dataset's own before-post handler. Registration saves the old
 * handler in the list and binds a new one, which on each post looks the dataset up, stamps it and
 * calls the saved handler. Datasets are matched by address, so one must be removed from the list
 * when it is freed.
 */
#include "src/framework/BeforePostChain.h"

#include <algorithm>

#include "platform/data/Field.h"

namespace framework {

void TListaBeforePost::Add(data::TDataSet* dataset, data::TDataSet::Event anterior) {
  if (!dataset) return;
  Quitar(dataset);
  entradas_.push_back({dataset, std::move(anterior)});
}

bool TListaBeforePost::Contiene(const data::TDataSet* dataset) const {
  return Buscar(dataset) != nullptr;
}

void TListaBeforePost::Quitar(const data::TDataSet* dataset) {
  std::erase_if(entradas_, [dataset](const Entrada& e) { return e.dataset == dataset; });
}

// The pointer leads into the vector, so it is valid only until the list next changes.
const TListaBeforePost::Entrada* TListaBeforePost::Buscar(const data::TDataSet* dataset) const {
  const auto it = std::find_if(entradas_.begin(), entradas_.end(),
                               [dataset](const Entrada& e) { return e.dataset == dataset; });
  return it == entradas_.end() ? nullptr : &*it;
}

void TListaBeforePost::BeforePostMaestro(data::TDataSet& dataset,
                                         const std::function<rtl::TDateTime()>& fechaServidor) {
  const Entrada* entrada = Buscar(&dataset);
  if (!entrada) return;
  // Copied: the remembered handler may register or remove datasets while it runs.
  const data::TDataSet::Event anterior = entrada->anterior;
  if (data::TField* hora = dataset.FindField(QStringLiteral("ACT_HORA")))
    hora->SetAsDateTime(fechaServidor());
  if (anterior) anterior(dataset);
}

void RegistrarBeforePost(TListaBeforePost& lista, data::TDataSet& dataset,
                         std::function<rtl::TDateTime()> fechaServidor) {
  // Registering again must not chain the stamp to itself.
  if (!lista.Contiene(&dataset)) lista.Add(&dataset, dataset.BeforePost);
  // The list is captured by reference, the clock function by value.
  dataset.BeforePost = [&lista, fechaServidor = std::move(fechaServidor)](data::TDataSet& ds) {
    lista.BeforePostMaestro(ds, fechaServidor);
  };
}

}  // namespace framework
