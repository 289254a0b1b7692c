/*
 * Exports chosen columns of a dataset to a new SQLite database holding a single table.
 * ExportarDataSet settles the columns and table name, asks for the file and calls
 * WriteSqliteTable, which fills the temporary file that ReplaceFile hands it. AffinityOf decides
 * once per column both the declared type and how BindValue converts its values. Database owns the
 * connection and the one insert statement, and turns engine errors into exceptions.
 */
#include "platform/kit/ZAccessExport.h"

#include <sqlite3.h>

#include <QFile>
#include <QWidget>

#include "platform/data/SClientDataSet.h"
#include "platform/kit/ExportRows.h"
#include "platform/kit/FileReplace.h"
#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IsoDateTime.h"
#include "platform/rtl/Variants.h"
#include "platform/win/ZentiaPath.h"

namespace kit {

namespace {

// Date is kept apart from Text, though both are declared TEXT, because its values need converting
// to ISO form.
enum class Affinity { Integer, Real, Text, Date, Blob };

Affinity AffinityOf(data::TFieldType type) {
  // Integer types are tested first, so only the remaining numeric types become REAL. A type that
  // matches no test is stored as text.
  if (data::IsIntegerType(type) || type == data::ftBoolean) return Affinity::Integer;
  if (data::IsNumericType(type)) return Affinity::Real;
  if (data::IsDateType(type)) return Affinity::Date;
  if (data::IsBinaryType(type)) return Affinity::Blob;
  return Affinity::Text;
}

const char* DeclaredType(Affinity affinity) {
  switch (affinity) {
    case Affinity::Integer:
      return "INTEGER";
    case Affinity::Real:
      return "REAL";
    case Affinity::Blob:
      return "BLOB";
    default:
      return "TEXT";
  }
}

QString QuotedName(QString name) {
  // A quote inside a name is doubled, so a"b becomes "a""b" and cannot end the identifier early.
  return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// An open database that closes itself; every failure is raised with the engine's message.
class Database {
 public:
  // `path` is the file really opened; `target` is the name the user chose and serves only for
  // error messages.
  Database(const QString& path, const QString& target) : target_(target) {
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      Fail();
  }
  ~Database() {
    // The statement goes first, since sqlite3_close refuses a connection that still has one. Both
    // calls accept null, so running this after Close() does no harm.
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void Exec(const QString& sql) {
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
  }
  // The statement belongs to this object and callers must not finalize it. There is room for only
  // one, so call this once per Database.
  sqlite3_stmt* Prepare(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &insert_, nullptr) != SQLITE_OK)
      Fail();
    return insert_;
  }
  void Check(int rc, int expected = SQLITE_OK) {
    if (rc != expected) Fail();
  }
  // Unlike the destructor, this raises a failed close. The pointer returned by Prepare is invalid
  // afterwards.
  void Close() {
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (sqlite3_close(db_) != SQLITE_OK) Fail();
    db_ = nullptr;
  }

 private:
  [[noreturn]] void Fail() {
    // The handle is null when SQLite could not even allocate it, and then there is no engine
    // message to read.
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_))
                                : QStringLiteral("no se pudo abrir la base de datos");
    throw rtl::EInOutError(
        QStringLiteral("No se pudo exportar a la base de datos %1: %2").arg(target_, message));
  }

  QString target_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

// `index` counts from 1, as SQLite's parameters do. A null value is stored as NULL whatever the
// column's affinity.
void BindValue(Database& db, sqlite3_stmt* insert, int index, Affinity affinity,
               const QVariant& value) {
  if (rtl::VarIsEmptyOrNull(value)) {
    db.Check(sqlite3_bind_null(insert, index));
    return;
  }
  switch (affinity) {
    case Affinity::Integer:
      db.Check(sqlite3_bind_int64(insert, index, value.toLongLong()));
      break;
    case Affinity::Real:
      db.Check(sqlite3_bind_double(insert, index, value.toDouble()));
      break;
    case Affinity::Date: {
      const QByteArray text = rtl::EncodeIsoDateTime(value.value<rtl::TDateTime>()).toUtf8();
      // SQLITE_TRANSIENT makes SQLite copy the bytes at once; `text` is gone before the row is
      // inserted. The blob and text cases need it for the same reason.
      db.Check(
          sqlite3_bind_text(insert, index, text.constData(), int(text.size()), SQLITE_TRANSIENT));
      break;
    }
    case Affinity::Blob: {
      const QByteArray bytes = value.toByteArray();
      db.Check(
          sqlite3_bind_blob(insert, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
      break;
    }
    case Affinity::Text: {
      const QByteArray text = value.toString().toUtf8();
      db.Check(
          sqlite3_bind_text(insert, index, text.constData(), int(text.size()), SQLITE_TRANSIENT));
      break;
    }
  }
}

}  // namespace

void WriteSqliteTable(const QString& path, const QString& table, data::TDataSet& dataset,
                      const std::vector<data::TField*>& fields, TProgress* progress) {
  QStringList columns, markers, seen;
  std::vector<Affinity> affinities;
  for (const data::TField* field : fields) {
    // SQLite column names ignore case, so Total and TOTAL would clash in CREATE TABLE. The check
    // comes before any file is created.
    if (seen.contains(field->FieldName(), Qt::CaseInsensitive))
      throw rtl::Exception(QStringLiteral("El campo %1 está repetido en la lista de exportación.")
                               .arg(field->FieldName()));
    seen << field->FieldName();
    affinities.push_back(AffinityOf(field->DataType()));
    // Gives, for example, "Importe" REAL, with one question mark per column for the INSERT.
    columns << QuotedName(field->FieldName()) + u' ' +
                   QString::fromLatin1(DeclaredType(affinities.back()));
    markers << QStringLiteral("?");
  }
  ReplaceFile(
      path, QStringLiteral("No se pudo exportar a la base de datos "),
      [&](const QString& temporary) {
        Database db(temporary, path);
        db.Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QuotedName(table), columns.join(u',')));
        // One transaction covers all rows; otherwise SQLite would commit each INSERT separately,
        // which is far slower. If a row throws, COMMIT is not reached and closing the connection
        // discards the open transaction.
        db.Exec(QStringLiteral("BEGIN"));
        sqlite3_stmt* insert = db.Prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                              .arg(QuotedName(table), markers.join(u',')));
        ForEachExportRow(
            dataset,
            [&](int row) {
              for (size_t c = 0; c < fields.size(); ++c)
                BindValue(db, insert, int(c) + 1, affinities[c], dataset.RowValue(row, fields[c]));
              db.Check(sqlite3_step(insert), SQLITE_DONE);
              // Readies the statement for the next row. Reset keeps the old bindings, but every
              // column is bound again, nulls included, so no value carries over.
              db.Check(sqlite3_reset(insert));
            },
            progress);
        db.Exec(QStringLiteral("COMMIT"));
        // Closing here lets a failure raise before ReplaceFile regains control, and leaves the
        // temporary file no longer open.
        db.Close();
      });
}

TZAccessExport::TZAccessExport(QObject* parent) : TExportComponent(parent) {
  dialogOptions_.title = QStringLiteral("Exportar a base de datos");
  dialogOptions_.filter = QStringLiteral("Base de datos (*.db *.sqlite);;Todos los archivos (*)");
  dialogOptions_.defaultSuffix = QStringLiteral("db");
  dialogOptions_.folder = win::HomeFolder();
}

// Takes the first name that is not empty: the one set, the main table of an SClientDataSet, then
// the dataset's object name. ExportName gets "Datos" as its fallback, and name[0] relies on a
// result that is not empty. A leading digit gets a T: 2024Ventas becomes T2024Ventas.
QString TZAccessExport::TableName() const {
  QString name = tableName_;
  if (name.isEmpty())
    if (auto* cds = qobject_cast<data::SClientDataSet*>(dataset_.data())) name = cds->SMainTable();
  if (name.isEmpty() && dataset_) name = dataset_->objectName();
  name = ExportName(name, QStringLiteral("Datos"));
  return name[0].isDigit() ? u'T' + name : name;
}

bool TZAccessExport::ExportarDataSet() {
  const std::vector<data::TField*> fields = ExportColumns(dataset_, fieldNames_);
  const QString table = TableName();
  // Works on a copy, so the proposed name, such as Clientes.db, does not stay in dialogOptions_.
  FileDialogOptions options = dialogOptions_;
  options.fileName = table + u'.' + (options.defaultSuffix.isEmpty() ? QStringLiteral("db")
                                                                      : options.defaultSuffix);
  const std::optional<QString> path = SaveFileName(qobject_cast<QWidget*>(parent()), options);
  if (!path || path->isEmpty()) return false;
  {
    // The hourglass starts only after the file dialog has closed. The block ends it and the
    // progress window before the method returns.
    TWaitCursor wait;
    const std::unique_ptr<TProgress> progress =
        showProgress_ ? StartExportProgress(qobject_cast<QWidget*>(parent()),
                                            QStringLiteral("Exportando a base de datos"),
                                            *dataset_)
                      : nullptr;
    WriteSqliteTable(*path, table, *dataset_, fields, progress.get());
  }
  // Set only after a complete write; a cancel or an exception leaves the previous path.
  lastFile_ = *path;
  return true;
}

}  // namespace kit
