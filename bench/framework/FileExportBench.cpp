// The maintenance window's file exports against tools a user has at hand, driven by
// bench/file-exports.sh. Every mode alternates the two sides ROUNDS times and prints one line
// per round: the seconds of ours, then the seconds of the other side.
//   file_export_bench text ROWS ROUNDS DIR   the text export against the sqlite3 shell writing
//                                            the same rows (stored as the same texts) to a file
//                                            with -separator TAB -newline CRLF; the two files
//                                            must be equal byte for byte
//   file_export_bench xml ROWS ROUNDS DIR    the XML export against the text export
//   file_export_bench excel ROWS ROUNDS DIR  the window's Excel export (the column chooser with
//                                            every column, then its Excel component) against
//                                            LibreOffice headless converting a CSV of the same
//                                            rows to xlsx
// Each line: wall seconds of ours, of the other side, then the processor seconds (user +
// system) of each, which a loaded machine disturbs far less. Ours is timed in the process from
// the start of the export to the file in place; the tools as whole processes, their start-up
// included, since that is what the user waits for.
#include <sqlite3.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <memory>

#include "bench/support/BenchRows.h"
#include "bench/support/ToolTiming.h"
#include "platform/data/Field.h"
#include "platform/kit/ScExcelExport.h"
#include "platform/kit/UserDialogs.h"
#include "platform/win/Shell.h"
#include "src/framework/FrmExcelex.h"
#include "src/framework/TextExport.h"
#include "src/framework/XmlExport.h"

namespace {

using benchsupport::BenchDataSet;
using benchsupport::kColumns;
using benchsupport::kNames;
using benchsupport::Rows;
using benchsupport::Seconds;
using benchsupport::Timing;
using benchsupport::Tool;

// The column chooser answered as a user who takes every column.
class TakeAll : public kit::DesktopDialogs {
 public:
  int ShowModal(QDialog& dialog) override {
    if (auto* chooser = qobject_cast<framework::TFrmExcelex*>(&dialog)) {
      chooser->SpdBttnAsociaTodoClick();
      return kit::mrOk;
    }
    return kit::mrCancel;
  }
};

// The workbook is not opened afterwards.
class NoShell : public win::Shell {
 public:
  bool OpenDocument(const QString&) override { return true; }
  bool StartProgram(const QString&, const QStringList&) override { return true; }
};

// The rows as the text export writes them, stored as texts in an SQLite table, and as a CSV
// for LibreOffice.
void Prepare(BenchDataSet& dataset, const QString& dir) {
  const auto fields = framework::CamposTexto(dataset, true, false);
  sqlite3* db = nullptr;
  QFile::remove(dir + "/rows.db");
  sqlite3_open((dir + "/rows.db").toUtf8().constData(), &db);
  QStringList columns, markers;
  for (const char* name : kNames) columns << QString::fromLatin1(name) + " TEXT", markers << "?";
  sqlite3_exec(db, ("CREATE TABLE NM_DESDO (" + columns.join(',') + ")").toUtf8().constData(),
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  const QByteArray sql = ("INSERT INTO NM_DESDO VALUES (" + markers.join(',') + ")").toUtf8();
  sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr);
  QFile csv(dir + "/rows.csv");
  csv.open(QIODevice::WriteOnly);
  for (int r = 0; r < dataset.ViewCount(); ++r) {
    QStringList cells;
    dataset.WithRow(r, [&] {
      for (size_t c = 0; c < fields.size(); ++c) {
        const QByteArray text = fields[c]->AsString().toUtf8();
        sqlite3_bind_text(insert, int(c) + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        const QVariant v = fields[c]->Value();
        cells << (fields[c]->DataType() == data::ftDateTime
                      ? fields[c]->AsString()
                      : data::IsNumericType(fields[c]->DataType())
                            ? v.toString()
                            : '"' + fields[c]->AsString().replace('"', "\"\"") + '"');
      }
    });
    sqlite3_step(insert);
    sqlite3_reset(insert);
    csv.write((cells.join(',') + "\r\n").toUtf8());
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 5) {
    std::fprintf(stderr, "usage: file_export_bench text|xml|excel ROWS ROUNDS DIR\n");
    return 2;
  }
  const QString mode = args[1], dir = args[4];
  const int rounds = args[3].toInt();
  const Rows rows(args[2].toInt());
  BenchDataSet dataset(rows);
  dataset.Open();
  const auto fields = framework::CamposTexto(dataset, true, false);
  const auto text = [&] { framework::ExportarTexto(dir + "/ours.txt", dataset, fields, nullptr); };
  if (mode == "text" || mode == "excel") Prepare(dataset, dir);

  kit::SetUserDialogs(std::make_shared<TakeAll>());
  win::SetShell(std::make_shared<NoShell>());
  for (int round = 0; round < rounds; ++round) {
    Timing ours, other;
    if (mode == "text") {
      ours = Seconds(text);
      other = Tool("sqlite3",
                   {"-separator", "\t", "-newline", "\r\n", dir + "/rows.db", "SELECT * FROM NM_DESDO"},
                   dir + "/sqlite.txt");
      if (Read(dir + "/ours.txt") != Read(dir + "/sqlite.txt")) {
        std::fprintf(stderr, "the two text files differ\n");
        return 1;
      }
    } else if (mode == "xml") {
      ours = Seconds([&] { framework::ExportarXml(dir + "/ours.xml", dataset, nullptr); });
      other = Seconds(text);
    } else if (mode == "excel") {
      ours = Seconds([&] {
        framework::TFrmExcelex chooser;
        chooser.scExcelExport1()->SetFileName(dir + "/ours.xlsx");
        chooser.PStGn_CamposExp(dataset, "A");
      });
      other = Tool("soffice", {"-env:UserInstallation=file://" + dir + "/lo", "--headless",
                               "--convert-to", "xlsx", "--outdir", dir + "/lo-out",
                               dir + "/rows.csv"});
    } else {
      std::fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
      return 2;
    }
    std::printf("%.4f %.4f %.4f %.4f\n", ours.wall, other.wall, ours.cpu, other.cpu);
    std::fflush(stdout);
  }
  return 0;
}
