#pragma once
// What the export components share: their common surface, the checks on the source, the columns
// named by the field list, a walk over the loaded rows that keeps the window painted, and the texts
// the files give names and dates.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/kit/UserDialogs.h"

namespace kit {

// The fields of `dataset` named by `names`, in that order. Raises "Debe establecer un dataset
// válido para exportar." without a dataset, "No ha seleccionado registros para Exportar." when
// it is closed or empty, "No ha seleccionado columnas para exportar." for an empty list, and
// the dataset's field-not-found error for a name it does not have. A pending edit is posted
// (or an unchanged one cancelled) first, as moving to the first row would.
std::vector<data::TField*> ExportColumns(data::TDataSet* dataset, const QStringList& names);

// Calls `row` with each row of `dataset` in order (view indexes for TDataSet::RowValue),
// without moving its cursor. Every `interval` rows the pending paint events are processed;
// user input waits until the walk ends, so nothing else starts meanwhile. Not cancellable.
void ForEachExportRow(data::TDataSet& dataset, const std::function<void(int)>& row,
                      int interval = 2000);

// As above, and every `interval` rows `progress` (when given) shows the rows done: a cancel
// there raises rtl::EAbort, so the file being written is given up (ReplaceFile removes it).
void ForEachExportRow(data::TDataSet& dataset, const std::function<void(int)>& row,
                      TProgress* progress, int interval = 2000);

// The progress of writing `dataset`'s rows, through the dialogs seam: "Exportando" with the
// text "<what>: n de m registros" as rows go by.
std::unique_ptr<TProgress> StartExportProgress(QWidget* owner, const QString& what,
                                               const data::TDataSet& dataset);

// What every export component offers: the fields to write, the dataset, the file written.
class TExportComponent : public QObject {
  Q_OBJECT

 public:
  explicit TExportComponent(QObject* parent = nullptr) : QObject(parent) {}

  // The names of the fields to write, in column order.
  QStringList& FieldNames() { return fieldNames_; }
  const QStringList& FieldNames() const { return fieldNames_; }
  void SetFieldNames(const QStringList& names) { fieldNames_ = names; }
  // The dataset whose loaded rows are written.
  void SetDataSet(data::TDataSet* dataset) { dataset_ = dataset; }
  data::TDataSet* DataSet() const { return dataset_.data(); }
  // The file the last export wrote.
  const QString& LastFile() const { return lastFile_; }
  // Whether a progress window with a cancel button follows the rows (off unless set); a
  // cancelled export raises rtl::EAbort and leaves any older file whole.
  bool ShowProgress() const { return showProgress_; }
  void SetShowProgress(bool on) { showProgress_ = on; }

 protected:
  QStringList fieldNames_;
  QPointer<data::TDataSet> dataset_;
  QString lastFile_;
  bool showProgress_ = false;
};

// `name` reduced to letters, digits and "_" (others become "_"); `fallback` when empty.
QString ExportName(const QString& name, const QString& fallback);

}  // namespace kit
