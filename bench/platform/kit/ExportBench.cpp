// The Excel export against a bare libxlsxwriter loop writing the same cells, driven by
// bench/kit-export.sh.
//   export_bench compare ROWS REPS   REPS rounds of both, alternating; one line per round:
//                                    seconds of TscExcelExport, seconds of the bare loop
//   export_bench mem ours|bare ROWS  one export; prints the resident size before it and the
//                                    high-water mark during it (kB)
// The rows: ten columns of NM_DESDO-like values (numbers, texts, dates, date-times).
#include <xlsxwriter.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/BenchRows.h"
#include "bench/support/ProcessMemory.h"
#include "platform/data/DataSet.h"
#include "platform/kit/ScExcelExport.h"
#include "platform/rtl/DateTime.h"

namespace {

using benchsupport::BenchDataSet;
using benchsupport::kColumns;
using benchsupport::kNames;
using benchsupport::Rows;

// The same cells written straight with libxlsxwriter: header, formats, widths, frozen header.
void BareLoop(const Rows& rows, const std::string& path) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, "QryZaRadid");
  lxw_format* header = workbook_add_format(book);
  format_set_bold(header);
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "dd/mm/yyyy");
  lxw_format* dateTime = workbook_add_format(book);
  format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");
  for (int c = 0; c < kColumns; ++c) {
    worksheet_set_column(sheet, c, c, 12, nullptr);
    worksheet_write_string(sheet, 0, c, kNames[c], header);
  }
  worksheet_freeze_panes(sheet, 1, 0);
  for (int i = 0; i < rows.n; ++i) {
    const lxw_row_t r = lxw_row_t(i + 1);
    worksheet_write_number(sheet, r, 0, rows.company[i], nullptr);
    worksheet_write_number(sheet, r, 1, rows.employee[i], nullptr);
    worksheet_write_string(sheet, r, 2, rows.contract[i].c_str(), nullptr);
    worksheet_write_number(sheet, r, 3, rows.conc[i], nullptr);
    worksheet_write_number(sheet, r, 4, rows.sequence[i], nullptr);
    worksheet_write_number(sheet, r, 5, rows.processed[i], date);
    worksheet_write_number(sheet, r, 6, rows.installments[i], nullptr);
    worksheet_write_string(sheet, r, 7, rows.user[i].c_str(), nullptr);
    worksheet_write_number(sheet, r, 8, rows.written[i], dateTime);
    worksheet_write_string(sheet, r, 9, rows.name[i].c_str(), nullptr);
  }
  if (workbook_close(book) != LXW_NO_ERROR) std::fprintf(stderr, "bare loop failed\n");
}

QString Ours(data::TDataSet& dataset, const QString& path) {
  kit::TscExcelExport excel;
  excel.SetDataSet(&dataset);
  for (const char* name : kNames) excel.FieldNames() << name;
  excel.SetFileName(path);
  return excel.ExportDataSet();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  QTemporaryDir dir;
  if (args.size() >= 4 && args[1] == "compare") {
    const Rows rows(args[2].toInt());
    BenchDataSet dataset(rows);
    dataset.Open();
    for (int rep = 0; rep < args[3].toInt(); ++rep) {
      QElapsedTimer timer;
      timer.start();
      Ours(dataset, dir.filePath("ours.xlsx"));
      const double ours = timer.nsecsElapsed() / 1e9;
      timer.restart();
      BareLoop(rows, dir.filePath("bare.xlsx").toStdString());
      const double bare = timer.nsecsElapsed() / 1e9;
      std::printf("%.4f %.4f\n", ours, bare);
    }
    return 0;
  }
  if (args.size() >= 4 && args[1] == "mem") {
    const Rows rows(args[3].toInt());
    BenchDataSet dataset(rows);
    dataset.Open();
    const long before = benchsupport::StatusKb("VmRSS:");
    benchsupport::ResetPeak();
    if (args[2] == "ours")
      Ours(dataset, dir.filePath("ours.xlsx"));
    else
      BareLoop(rows, dir.filePath("bare.xlsx").toStdString());
    std::printf("%ld %ld\n", before, benchsupport::StatusKb("VmHWM:"));
    return 0;
  }
  std::fprintf(stderr, "usage: export_bench compare ROWS REPS | mem ours|bare ROWS\n");
  return 2;
}
