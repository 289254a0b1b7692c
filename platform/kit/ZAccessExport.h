#pragma once
// TZAccessExport: the desktop-database export. It asks the user for the target file itself
// and writes the named columns of a dataset, in list order, into one table of an SQLite
// database file (the desktop database here, where the suite once wrote Microsoft Access).

#include <QString>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/kit/ExportRows.h"
#include "platform/kit/UserDialogs.h"

namespace kit {

// Writes the columns `fields` of every row of `dataset` as the table `table` of a new SQLite
// database at `path` (replacing the file once all is written). Columns are typed by field:
// integers and booleans INTEGER (booleans 0 or 1), floats REAL, texts TEXT, binaries BLOB,
// dates and date-times TEXT in ISO form (rtl::EncodeIsoDateTime: "2012-01-31", "2012-01-31
// 08:30:00"), so they sort as they compare; nulls stay NULL. All rows go in one transaction
// through one prepared insert with bound values. rtl::Exception for a field named twice;
// rtl::EInOutError when the database cannot be written.
void WriteSqliteTable(const QString& path, const QString& table, data::TDataSet& dataset,
                      const std::vector<data::TField*>& fields, TProgress* progress = nullptr);

class TZAccessExport : public TExportComponent {
  Q_OBJECT

 public:
  explicit TZAccessExport(QObject* parent = nullptr);

  // The table written; unless set, the dataset's main table (SMainTable), else its name, else
  // "Datos" (letters, digits and "_" only).
  QString TableName() const;
  void SetTableName(const QString& name) { tableName_ = name; }

  // The save dialog the file is chosen in: "Exportar a base de datos", "db", "Base de datos
  // (*.db *.sqlite)" in the home folder unless set; the proposed name is always the table's.
  FileDialogOptions& DialogOptions() { return dialogOptions_; }

  // Checks the source (ExportColumns), asks for the database file (DialogOptions, through the
  // dialogs seam) and writes it under the hourglass. False when the user cancelled the file
  // dialog.
  bool ExportarDataSet();

 private:
  QString tableName_;
  FileDialogOptions dialogOptions_;
};

}  // namespace kit
