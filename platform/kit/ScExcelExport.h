#pragma once
// TscExcelExport: writes the named columns of a dataset, in list order, to an Excel workbook
// (.xlsx, written with libxlsxwriter in constant-memory mode, so a large export holds one row
// in memory at a time) and, when asked, opens it with the desktop's default application.
// Without a chosen file name the workbook goes to <ZENTIA_HOME>/Exportaciones, named after the
// dataset and the time of the export, where it stays until the user removes it.

#include <QString>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/kit/ExportRows.h"

namespace kit {

// Writes the columns `fields` of every row of `dataset` to the workbook `path` (replaced once
// all is written): one sheet named `sheet`, a header row of the display labels, numbers as
// numbers (a float field's "#,##0.00"-style display format kept), dates and date-times as date
// cells with a date format (dates before March 1900, which Excel cannot show, as ISO text),
// booleans as booleans, texts as inline strings (at most 32,767 characters a cell); nulls
// and binary values leave the cell empty. Pending paint events are processed as rows go by.
// rtl::Exception beyond Excel's 1,048,575 data rows; rtl::EInOutError when the file cannot be
// written.
void WriteXlsx(const QString& path, const QString& sheet, data::TDataSet& dataset,
               const std::vector<data::TField*>& fields, TProgress* progress = nullptr);

class TscExcelExport : public TExportComponent {
  Q_OBJECT

 public:
  explicit TscExcelExport(QObject* parent = nullptr);

  // Opens the workbook with the desktop's default application after writing it.
  bool ShowExcelAfterExport() const { return showExcel_; }
  void SetShowExcelAfterExport(bool on) { showExcel_ = on; }
  // The workbook to write; empty (the default): a new file in <ZENTIA_HOME>/Exportaciones.
  const QString& FileName() const { return fileName_; }
  void SetFileName(const QString& path) { fileName_ = path; }

  // Writes the workbook (WriteXlsx, under the hourglass) and returns its path; then opens it
  // when ShowExcelAfterExport is set. The source checks of ExportColumns apply.
  QString ExportDataSet();

 private:
  QString NewFileName() const;

  QString fileName_;
  bool showExcel_ = false;
};

}  // namespace kit
