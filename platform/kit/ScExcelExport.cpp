/*
 * Writes the rows of a dataset to an .xlsx workbook through libxlsxwriter. ExportDataSet settles
 * the columns and the path, WriteXlsx checks the row count and obtains a temporary name from
 * ReplaceFile, and WriteBook fills a single sheet, header first and then row by row. Library
 * errors pass through Workbook::Check and become exceptions. The workbook file is produced only by
 * Workbook::Close; an exception before it leaves the destructor to drop the book unwritten.
 */
#include "platform/kit/ScExcelExport.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>
#include <cmath>
#include <cstdio>

#include "platform/kit/ExportRows.h"
#include "platform/kit/FileReplace.h"
#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/IsoDateTime.h"
#include "platform/rtl/Variants.h"
#include "platform/win/Shell.h"
#include "platform/win/ZentiaPath.h"

namespace kit {

namespace {

constexpr int kMaxRows = LXW_ROW_MAX - 1;  // the header takes the first row
constexpr qsizetype kMaxText = 32767;      // characters a cell holds
// Excel counts a 29 February 1900 that never existed as day 60, so its numbers agree with
// TDateTime only from day 61 on.
constexpr double kFirstExcelDate = 61;     // 1900-03-01: before it Excel's day numbers differ

[[noreturn]] void WriteError(const QString& path, lxw_error error) {
  throw rtl::EInOutError(QStringLiteral("No se pudo escribir el libro de Excel %1: %2")
                             .arg(path, QString::fromUtf8(lxw_strerror(error))));
}

// `name` as Excel takes a sheet name: no []:*?/\, at most 31 characters.
QString SheetName(const QString& name) {
  // Forbidden characters are removed, not replaced: "Ventas: A/B" becomes "Ventas AB". The cut
  // comes after the trim, and a name with nothing left becomes "Hoja1".
  QString sheet = name;
  sheet.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
  sheet = sheet.trimmed().left(31);
  return sheet.isEmpty() ? QStringLiteral("Hoja1") : sheet;
}

// A text cut to what a cell holds, never inside a surrogate pair.
QByteArray CellText(const QString& text) {
  if (text.size() <= kMaxText) return text.toUtf8();
  qsizetype size = kMaxText;
  // With a pair at positions 32766 and 32767 the cut would keep only its first half, which has no
  // valid UTF-8 form; the text then ends at 32766 characters.
  if (text[size - 1].isHighSurrogate()) --size;
  return text.left(size).toUtf8();
}

// The Excel number format of a float field: its display format when Excel reads it alike.
QByteArray NumberFormat(const data::TField& field) {
  // Just digits placeholders, commas and points pass, as in "#,##0.00". Any other display format
  // yields an empty result, and the column keeps Excel's general format.
  static const QRegularExpression kPlain(QStringLiteral("^[#0,.]+$"));
  if (kPlain.match(field.DisplayFormat()).hasMatch()) return field.DisplayFormat().toLatin1();
  if (field.DisplayFormat().isEmpty() && field.Currency()) return "#,##0.00";
  return {};
}

// One column as written: its kind and the cell formats it uses.
struct Column {
  enum Kind { Number, Boolean, Date, DateTime, Time, Text, Skip } kind = Text;
  // Both pointers are borrowed: the dataset owns the field and the workbook owns the format, so a
  // Column must not outlive either.
  const data::TField* field = nullptr;
  lxw_format* format = nullptr;  // numbers, dates, times
};

// The kind is chosen once per column. Binary fields become Skip, which keeps their header and
// position but leaves the cells empty; types not tested here are written as text.
Column::Kind KindOf(data::TFieldType type) {
  if (data::IsNumericType(type)) return Column::Number;
  if (type == data::ftBoolean) return Column::Boolean;
  if (type == data::ftDate) return Column::Date;
  if (type == data::ftDateTime) return Column::DateTime;
  if (type == data::ftTime) return Column::Time;
  if (data::IsBinaryType(type)) return Column::Skip;
  return Column::Text;
}

class Workbook {
 public:
  explicit Workbook(const QString& path) : path_(path) {
    lxw_workbook_options options{};
    // In this mode the library keeps only the current row in memory and flushes it when a later
    // one starts, so rows must be written in ascending order.
    options.constant_memory = LXW_TRUE;
    book_ = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book_) WriteError(path, LXW_ERROR_CREATING_TMPFILE);
  }
  // A workbook given up on (a failure, a cancel) is freed without being written. The library
  // closes the temporary files holding its sheets' rows (constant-memory mode) only while it
  // writes the workbook, so they are closed here first: open, they would keep their disk space
  // until the process ends.
  ~Workbook() {
    if (!book_) return;
    lxw_worksheet* sheet = nullptr;
    STAILQ_FOREACH(sheet, book_->worksheets, list_pointers) {
      if (sheet->optimize_tmpfile) {
        fclose(sheet->optimize_tmpfile);
        sheet->optimize_tmpfile = nullptr;
      }
    }
    lxw_workbook_free(book_);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  lxw_workbook* get() const { return book_; }
  // The workbook owns the format and frees it with itself. A null number format leaves the general
  // one, as the header does.
  lxw_format* Format(const char* numberFormat, bool bold = false) {
    lxw_format* format = workbook_add_format(book_);
    if (numberFormat) format_set_num_format(format, numberFormat);
    if (bold) format_set_bold(format);
    return format;
  }
  void Check(lxw_error error) const {
    if (error != LXW_NO_ERROR) WriteError(path_, error);
  }
  void Close() {
    const lxw_error error = workbook_close(book_);
    // workbook_close frees the book even when it fails. The pointer is cleared before Check can
    // throw, or the destructor would free it a second time.
    book_ = nullptr;
    Check(error);
  }

 private:
  QString path_;
  lxw_workbook* book_ = nullptr;
};

void WriteBook(const QString& path, const QString& sheetName, data::TDataSet& dataset,
               const std::vector<data::TField*>& fields, TProgress* progress) {
  Workbook book(path);
  lxw_worksheet* sheet =
      workbook_add_worksheet(book.get(), SheetName(sheetName).toUtf8().constData());
  if (!sheet) book.Check(LXW_ERROR_SHEETNAME_ALREADY_USED);
  lxw_format* header = book.Format(nullptr, true);
  lxw_format* date = book.Format("dd/mm/yyyy");
  lxw_format* dateTime = book.Format("dd/mm/yyyy hh:mm:ss");
  lxw_format* time = book.Format("hh:mm:ss");

  std::vector<Column> columns;
  for (size_t c = 0; c < fields.size(); ++c) {
    const data::TField& field = *fields[c];
    // The format starts null and is set below only for number columns; dates and times use the
    // shared formats when their cells are written.
    Column column{KindOf(field.DataType()), &field, nullptr};
    if (column.kind == Column::Number) {
      const QByteArray format = NumberFormat(field);
      if (!format.isEmpty()) column.format = book.Format(format.constData());
    }
    columns.push_back(column);
    // Width in characters: the longer of caption and display width plus 2, held between 8 and 60.
    // A caption of 6 with a display width of 30 gives 32; 3 and 2 give 8.
    const int width = std::clamp(
        int(std::max(field.DisplayLabel().size(), qsizetype(field.DisplayWidth()))) + 2, 8, 60);
    book.Check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr));
    book.Check(worksheet_write_string(sheet, 0, lxw_col_t(c),
                                      CellText(field.DisplayLabel()).constData(), header));
  }
  worksheet_freeze_panes(sheet, 1, 0);

  ForEachExportRow(
      dataset,
      [&](int row) {
    // Row 0 of the sheet holds the header, so dataset row 0 goes to sheet row 1.
    const lxw_row_t r = lxw_row_t(row + 1);
    for (size_t c = 0; c < columns.size(); ++c) {
      const Column& column = columns[c];
      const QVariant value = dataset.RowValue(row, column.field);
      // A null leaves its cell blank; converted, it would show as 0 or FALSE and count in Excel's
      // formulas.
      if (column.kind == Column::Skip || rtl::VarIsEmptyOrNull(value)) continue;
      const lxw_col_t col = lxw_col_t(c);
      switch (column.kind) {
        case Column::Number:
          book.Check(worksheet_write_number(sheet, r, col, value.toDouble(), column.format));
          break;
        case Column::Boolean:
          book.Check(worksheet_write_boolean(sheet, r, col, value.toBool(), nullptr));
          break;
        case Column::Time: {
          const double days = value.value<rtl::TDateTime>().Days();
          // Only the fraction of the day is kept: 45000.75 is written as 0.75, shown as 18:00:00.
          book.Check(worksheet_write_number(sheet, r, col, days - std::floor(days), time));
          break;
        }
        case Column::Date:
        case Column::DateTime: {
          const rtl::TDateTime moment = value.value<rtl::TDateTime>();
          // Earlier dates go in as ISO text, since their day number would show another date in
          // Excel.
          if (moment.Days() < kFirstExcelDate) {
            book.Check(worksheet_write_string(
                sheet, r, col, rtl::EncodeIsoDateTime(moment).toUtf8().constData(), nullptr));
          } else {
            // A date-time at midnight is shown as a plain date: 45000.0 takes the date format,
            // 45000.5 the one with hours.
            const bool withTime =
                column.kind == Column::DateTime && moment.Days() != std::floor(moment.Days());
            book.Check(
                worksheet_write_number(sheet, r, col, moment.Days(), withTime ? dateTime : date));
          }
          break;
        }
        case Column::Text:
          book.Check(worksheet_write_string(sheet, r, col, CellText(value.toString()).constData(),
                                            nullptr));
          break;
        case Column::Skip:
          break;
      }
    }
      },
      progress);
  // This must come after the last row: it assembles the file and reports write errors that the
  // destructor could not.
  book.Close();
}

}  // namespace

void WriteXlsx(const QString& path, const QString& sheet, data::TDataSet& dataset,
               const std::vector<data::TField*>& fields, TProgress* progress) {
  // Checked before any file is touched. With Excel's 1,048,576 rows and one for the header,
  // 1,048,575 records fit and one more is refused.
  if (dataset.ViewCount() > kMaxRows)
    throw rtl::Exception(
        QStringLiteral("La exportación tiene %1 registros; una hoja de Excel admite %2.")
            .arg(dataset.ViewCount())
            .arg(kMaxRows));
  ReplaceFile(path, QStringLiteral("No se pudo escribir el libro de Excel "),
              [&](const QString& temporary) { WriteBook(temporary, sheet, dataset, fields, progress); });
}

TscExcelExport::TscExcelExport(QObject* parent) : TExportComponent(parent) {}

QString TscExcelExport::NewFileName() const {
  const QString folder = win::MapPath(QStringLiteral("C:\\Zentia\\Exportaciones"));
  const QString base =
      ExportName(dataset_ ? dataset_->objectName() : QString(), QStringLiteral("Exportacion")) +
      u'_' + rtl::FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), rtl::Now());
  QString path = folder + u'/' + base + QStringLiteral(".xlsx");
  // The stamp has a resolution of one second, so a second export within it finds the name taken
  // and gets "_2", then "_3" and so on.
  for (int n = 2; QFileInfo::exists(path); ++n)
    path = folder + u'/' + base + u'_' + QString::number(n) + QStringLiteral(".xlsx");
  return path;
}

QString TscExcelExport::ExportDataSet() {
  // The columns are resolved first, so an error in them comes before a name is chosen or a file
  // written.
  const std::vector<data::TField*> fields = ExportColumns(dataset_, fieldNames_);
  const QString path = fileName_.isEmpty() ? NewFileName() : fileName_;
  {
    // The block ends the wait cursor and the progress display before the workbook is opened or a
    // failure to open it is raised.
    TWaitCursor wait;
    const std::unique_ptr<TProgress> progress =
        showProgress_ ? StartExportProgress(qobject_cast<QWidget*>(parent()),
                                            QStringLiteral("Exportando a Excel"), *dataset_)
                      : nullptr;
    WriteXlsx(path, dataset_->objectName(), *dataset_, fields, progress.get());
  }
  // Recorded once the file is written and before opening it: a failed opening still leaves the
  // path here, while a failed export keeps the previous one.
  lastFile_ = path;
  if (showExcel_ && !win::CurrentShell().OpenDocument(path))
    throw rtl::Exception(QStringLiteral("El libro se guardó en %1, pero no se pudo abrir con la "
                                        "aplicación predeterminada.")
                             .arg(path));
  return path;
}

}  // namespace kit
