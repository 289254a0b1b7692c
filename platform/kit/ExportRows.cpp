/*
 * Checks what is to be exported, walks the loaded rows and builds plain names. ExportColumns comes
 * before the walk, since it posts a pending edit and refuses an empty dataset. Both
 * ForEachExportRow overloads share one loop, which hands out view indexes.
 */
#include "platform/kit/ExportRows.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "platform/kit/UserDialogs.h"
#include "platform/rtl/Exceptions.h"

namespace kit {

std::vector<data::TField*> ExportColumns(data::TDataSet* dataset, const QStringList& names) {
  if (!dataset)
    throw rtl::Exception(QStringLiteral("Debe establecer un dataset válido para exportar."));
  // Comes before the emptiness test because settling a pending edit can change what the dataset
  // holds.
  if (dataset->Active()) dataset->CheckBrowseMode();
  if (!dataset->Active() || dataset->IsEmpty())
    throw rtl::Exception(QStringLiteral("No ha seleccionado registros para Exportar."));
  if (names.isEmpty())
    throw rtl::Exception(QStringLiteral("No ha seleccionado columnas para exportar."));
  std::vector<data::TField*> fields;
  for (const QString& name : names) fields.push_back(dataset->FieldByName(name.trimmed()));
  return fields;
}

void ForEachExportRow(data::TDataSet& dataset, const std::function<void(int)>& row, int interval) {
  ForEachExportRow(dataset, row, nullptr, interval);
}

void ForEachExportRow(data::TDataSet& dataset, const std::function<void(int)>& row,
                      TProgress* progress, int interval) {
  const int count = dataset.ViewCount();
  for (int i = 0; i < count; ++i) {
    row(i);
    // With 4500 rows and an interval of 2000 it pauses after rows 2000 and 4000. A zero or
    // negative interval skips the pauses and the division.
    if (interval > 0 && (i + 1) % interval == 0) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      if (progress && !progress->Step(i + 1)) rtl::Abort();
    }
  }
  // Reports the rows after the last full interval; a cancel still counts here.
  if (progress && !progress->Step(count)) rtl::Abort();
}

std::unique_ptr<TProgress> StartExportProgress(QWidget* owner, const QString& what,
                                               const data::TDataSet& dataset) {
  return StartProgress(owner, QStringLiteral("Exportando"), what, dataset.ViewCount());
}

QString ExportName(const QString& name, const QString& fallback) {
  QString result;
  // " Año 1 " becomes "A_o_1"; only a blank name takes the fallback.
  for (const QChar c : name.trimmed())
    result += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' ? c : QChar(u'_');
  return result.isEmpty() ? fallback : result;
}

}  // namespace kit
