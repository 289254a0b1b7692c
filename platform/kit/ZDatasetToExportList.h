#pragma once
// TZDatasetToExportList: the detail datasets a window offers for export. Each entry names
// what the user picks (its title), the statement that loads the detail and the dataset that
// runs it; an optional preparation event is called with the entry before the detail is
// loaded. The Excel and Access exports list the titles after their standard choice.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/data/SClientDataSet.h"

namespace kit {

class TZDatasetToExport {
 public:
  using PrepareEvent = std::function<void(TZDatasetToExport&)>;

  TZDatasetToExport(QString titulo, QString sql, data::SClientDataSet* dataset,
                    PrepareEvent onPreparar = {});

  // The text the user picks.
  const QString& Titulo() const { return titulo_; }
  void SetTitulo(const QString& titulo) { titulo_ = titulo; }
  // The statement that loads the detail.
  const QString& SQL() const { return sql_; }
  void SetSQL(const QString& sql) { sql_ = sql; }
  // The dataset that runs it; null when none was given or it was freed.
  data::SClientDataSet* DataSet() const { return dataset_.data(); }
  void SetDataSet(data::SClientDataSet* dataset) { dataset_ = dataset; }
  // Called with the entry before the detail is loaded; may be empty.
  PrepareEvent OnPreparar;
  // Runs OnPreparar when there is one.
  void Preparar();

 private:
  QString titulo_, sql_;
  QPointer<data::SClientDataSet> dataset_;
};

class TZDatasetToExportList : public QObject {
  Q_OBJECT

 public:
  // The list lives as long as `owner` (the window).
  explicit TZDatasetToExportList(QObject* owner = nullptr);
  ~TZDatasetToExportList() override;

  // Appends an entry and returns it (owned by the list).
  TZDatasetToExport& Add(const QString& titulo, const QString& sql, data::SClientDataSet* dataset,
                         TZDatasetToExport::PrepareEvent onPreparar = {});
  int Count() const { return int(items_.size()); }
  // Entry `index` (0-based); rtl::Exception outside 0..Count()-1.
  TZDatasetToExport& Items(int index) const;
  void Delete(int index);
  void Clear();
  // The first `count` texts of `leading` (all of them when count exceeds their number),
  // followed by the titles of the entries in order.
  QStringList Titulos(const QStringList& leading, int count) const;

 private:
  QList<std::shared_ptr<TZDatasetToExport>> items_;
};

// The suite-wide list of detail datasets offered for export; created by the window that
// offers them and freed with it (the pointer then reads null).
inline QPointer<TZDatasetToExportList> gExportarConDetalle;

}  // namespace kit
