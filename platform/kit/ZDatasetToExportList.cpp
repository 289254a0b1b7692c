/*
 * Keeps the ordered entries of detail datasets on offer for export and builds the list of titles
 * shown for them. The list owns its entries, while each entry only observes its dataset.
 */
#include "platform/kit/ZDatasetToExportList.h"

#include <utility>

#include "platform/rtl/Exceptions.h"

namespace kit {

TZDatasetToExport::TZDatasetToExport(QString titulo, QString sql, data::SClientDataSet* dataset,
                                     PrepareEvent onPreparar)
    : OnPreparar(std::move(onPreparar)),
      titulo_(std::move(titulo)),
      sql_(std::move(sql)),
      dataset_(dataset) {}

void TZDatasetToExport::Preparar() {
  // The handler receives the entry itself and may change its title, statement or dataset.
  if (OnPreparar) OnPreparar(*this);
}

TZDatasetToExportList::TZDatasetToExportList(QObject* owner) : QObject(owner) {}

TZDatasetToExportList::~TZDatasetToExportList() = default;

TZDatasetToExport& TZDatasetToExportList::Add(const QString& titulo, const QString& sql,
                                              data::SClientDataSet* dataset,
                                              TZDatasetToExport::PrepareEvent onPreparar) {
  // Entries are held by pointer, so the returned reference stays valid while the list grows, until
  // the entry is deleted or the list cleared.
  items_.append(std::make_shared<TZDatasetToExport>(titulo, sql, dataset, std::move(onPreparar)));
  return *items_.last();
}

TZDatasetToExport& TZDatasetToExportList::Items(int index) const {
  if (index < 0 || index >= items_.size()) {
    throw rtl::Exception(QStringLiteral("Índice de lista fuera de los límites (%1).").arg(index));
  }
  return *items_[index];
}

void TZDatasetToExportList::Delete(int index) {
  // Called only for its bounds check, which throws before removeAt is reached.
  Items(index);
  items_.removeAt(index);
}

void TZDatasetToExportList::Clear() { items_.clear(); }

QStringList TZDatasetToExportList::Titulos(const QStringList& leading, int count) const {
  // With two leading texts, a count of 5 takes both and a count of -1 takes none.
  QStringList titles = leading.mid(0, qBound(0, count, int(leading.size())));
  for (const auto& item : items_) titles.append(item->Titulo());
  return titles;
}

}  // namespace kit
