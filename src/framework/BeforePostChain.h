#pragma once
// Server-time stamping chained in front of a dataset's own before-post handler. A window
// that wants ACT_HORA stamped with the server's clock when a dataset posts registers the
// dataset here; the handler it had before keeps running after the stamp.

#include <functional>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/rtl/DateTime.h"

namespace framework {

class TListaBeforePost {
 public:
  // Lists `dataset` with the before-post handler it had (`anterior`, may be empty). A
  // dataset listed again keeps only its latest entry.
  void Add(data::TDataSet* dataset, data::TDataSet::Event anterior);
  bool Contiene(const data::TDataSet* dataset) const;
  // Forgets `dataset` (it is being freed); nothing when it is not listed.
  void Quitar(const data::TDataSet* dataset);
  int Count() const { return int(entradas_.size()); }

  // The chained before-post: for a listed dataset, ACT_HORA (when it has that field) :=
  // fechaServidor(), then the remembered handler. A failure of either propagates and stops
  // the post. A dataset that is not listed is left alone.
  void BeforePostMaestro(data::TDataSet& dataset,
                         const std::function<rtl::TDateTime()>& fechaServidor);

 private:
  struct Entrada {
    data::TDataSet* dataset;
    data::TDataSet::Event anterior;
  };
  const Entrada* Buscar(const data::TDataSet* dataset) const;

  std::vector<Entrada> entradas_;
};

// Remembers `dataset`'s current BeforePost in `lista` and binds the chained handler in its
// place. `lista` must outlive the dataset's use of the handler.
void RegistrarBeforePost(TListaBeforePost& lista, data::TDataSet& dataset,
                         std::function<rtl::TDateTime()> fechaServidor);

}  // namespace framework
