/*
 * Exports the rows of a fixture dataset and checks the result from the outside: the cells as
 * LibreOffice reads them back, the file names chosen, the documents handed to the desktop, and the
 * messages of refused exports. The component tests set the dataset and the field names before
 * calling the export, since both are inputs to its checks. Replaceable clock, shell and dialogs,
 * each installed for the length of one test, make names and side effects predictable. The
 * cancellation test skips the components and calls the two writers directly, comparing the
 * directory and the process's open files before and after.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "platform/data/ClientDataSet.h"
#include "platform/kit/ExportRows.h"
#include "platform/kit/ScExcelExport.h"
#include "platform/kit/ZAccessExport.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/kit/ExportFixture.h"
#include "tests/server/Printers.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestClock.h"
#include "tests/support/ZipEntry.h"

namespace {

using kit::TscExcelExport;
using kittest::ExportRows;
using kittest::kExportFields;

// The workbook at `xlsx` as LibreOffice converts it to CSV (UTF-8, comma, double quotes).
QStringList CsvOf(const QString& xlsx) {
  // The directory holds both the CSV and a LibreOffice profile of its own. With the user's
  // profile, a LibreOffice already running could take over the request, and this process would end
  // without having converted anything itself. Everything is deleted on return, so the lines are
  // read into memory first.
  QTemporaryDir dir;
  QProcess soffice;
  soffice.start("soffice", {"-env:UserInstallation=file://" + dir.filePath("perfil"), "--headless",
                            "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1",
                            "--outdir", dir.path(), xlsx});
  EXPECT_TRUE(soffice.waitForFinished(180000)) << "soffice did not finish";
  QFile csv(dir.filePath(QFileInfo(xlsx).completeBaseName() + ".csv"));
  EXPECT_TRUE(csv.open(QIODevice::ReadOnly)) << soffice.readAllStandardError().toStdString();
  QStringList lines = QString::fromUtf8(csv.readAll()).split('\n');
  for (QString& line : lines) line.remove('\r');
  // Text ending in a newline splits into one extra empty string; for example "a\nb\n" gives "a",
  // "b" and "". Dropping it leaves one entry per line, which the comparison with the expected list
  // relies on.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

TEST(ExcelExport, TheWorkbookReadsBackWithTheSameValuesInTheListsOrder) {
  if (QStandardPaths::findExecutable("soffice").isEmpty())
    GTEST_SKIP() << "soffice is missing (scripts/setup installs libreoffice-calc-nogui): the "
                    "workbook cannot be read back";
  testsupport::TempHome home;
  auto ds = ExportRows();
  TscExcelExport excel;
  excel.SetDataSet(ds.get());
  excel.SetFieldNames({"NOMBRE", "COD", "VALOR", "FECHA", "ACTIVO", "CUOTAS"});
  excel.SetFileName(home.file("libro.xlsx"));
  EXPECT_EQ(excel.ExportDataSet(), home.file("libro.xlsx"));

  // The first line holds display labels, such as Código for COD, and the columns follow
  // SetFieldNames. Empty fields come back as nothing between commas: the third record has only its
  // code 3 and a 0 in the last column.
  EXPECT_EQ(CsvOf(home.file("libro.xlsx")),
            (QStringList{R"("Nombre","Código","Valor","Fecha","Activo","Cuotas")",
                         R"("Pérez, Juan",1,1234.5,31/01/2012,TRUE,3)",
                         R"("Dice ""hola""",2,-3.25,01/02/2026 08:30:00,FALSE,)", R"(,3,,,,0)",
                         R"("O'Neil",4,0.1,"1895-06-15",TRUE,-7)"}));
  // Texts (quoted by the conversion) are text cells, numbers and dates are not; a date before
  // March 1900 is the ISO text. Constant-memory mode: strings inline, no shared-string table.
  EXPECT_TRUE(
      testsupport::ZipEntry(home.file("libro.xlsx"), "xl/worksheets/sheet1.xml").contains("t=\"inlineStr\""));
  EXPECT_TRUE(testsupport::ZipEntry(home.file("libro.xlsx"), "xl/sharedStrings.xml").isEmpty());
}

TEST(ExcelExport, AWorkbookNobodyNamedGoesToExportacionesAndOpensWithTheDesktop) {
  testsupport::TempHome home;
  // The clock stands still, so both exports below compute the same time stamp and the same base
  // name. That forces the name collision, which the second export resolves by appending _2 instead
  // of replacing the first workbook.
  testsupport::ScopedClock clock(
      std::make_shared<testsupport::FixedClock>(rtl::EncodeDateTime(2026, 1, 31, 8, 30, 0, 0)));
  testsupport::ScopedShell shell;
  auto ds = ExportRows();
  TscExcelExport excel;
  excel.SetDataSet(ds.get());
  excel.SetFieldNames(kExportFields);
  excel.SetShowExcelAfterExport(true);

  const QString first = excel.ExportDataSet();
  const QString second = excel.ExportDataSet();
  EXPECT_EQ(first, home.file("Exportaciones/QryPrueba_20260131_083000.xlsx"));
  EXPECT_EQ(second, home.file("Exportaciones/QryPrueba_20260131_083000_2.xlsx"));
  using testsupport::RecordingShell;
  EXPECT_EQ(shell->calls(),
            (std::vector<RecordingShell::Call>{{RecordingShell::Kind::OpenDocument, first, {}},
                                               {RecordingShell::Kind::OpenDocument, second, {}}}));
  EXPECT_EQ(QDir(home.file("Exportaciones")).entryList(QDir::Files | QDir::Hidden).size(), 2);

  // From here the shell reports that it could not open the document. The export must then raise an
  // error that still tells the user where the workbook was saved. Only the start of the message is
  // compared, up to the folder.
  shell->setResult(false);
  try {
    excel.ExportDataSet();
    FAIL() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_TRUE(e.Message().startsWith("El libro se guardó en " + home.file("Exportaciones/")))
        << e.Message().toStdString();
  }
}

// The checks on the source both export components make before writing anything.
struct SourceCase {
  const char* name;
  std::function<void(data::TClientDataSet&)> prepare;  // null: no dataset
  QStringList fields;
  QString message;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failures, instead of a dump of the structure's bytes.
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

// The messages are compared whole, so a change of wording in either component breaks these cases.
// The last one puts the existing COD before NADA, which shows that a valid first column does not
// end the check and that the message names the missing one.
const SourceCase kSources[] = {
    {"no dataset", nullptr, kExportFields, "Debe establecer un dataset válido para exportar."},
    {"closed dataset", [](data::TClientDataSet& d) { d.Close(); }, kExportFields,
     "No ha seleccionado registros para Exportar."},
    {"empty dataset", [](data::TClientDataSet& d) { d.EmptyDataSet(); }, kExportFields,
     "No ha seleccionado registros para Exportar."},
    {"no columns chosen",
     [](data::TClientDataSet&) {},
     {},
     "No ha seleccionado columnas para exportar."},
    {"a column the dataset lacks",
     [](data::TClientDataSet&) {},
     {"COD", "NADA"},
     "QryPrueba: Campo 'NADA' no encontrado"},
};

class ExportSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(ExportSource, IsRefusedBeforeAnyFileIsAskedForOrWritten) {
  const SourceCase& c = GetParam();
  testsupport::TempHome home;
  testsupport::ScopedDialogs dialogs;
  auto ds = ExportRows();
  data::TDataSet* source = nullptr;
  // Without a prepare function the source stays null, which is how the "no dataset" case reaches
  // both components.
  if (c.prepare) {
    c.prepare(*ds);
    source = ds.get();
  }
  TscExcelExport excel;
  excel.SetDataSet(source);
  excel.SetFieldNames(c.fields);
  kit::TZAccessExport access;
  access.SetDataSet(source);
  access.SetFieldNames(c.fields);
  // The two exports run in turn on the same prepared dataset and must give the same message. An
  // export that returns normally is recorded as a failure, but the loop goes on to the other one.
  for (const std::function<void()>& run :
       {std::function<void()>([&] { excel.ExportDataSet(); }),
        std::function<void()>([&] { access.ExportarDataSet(); })}) {
    try {
      run();
      ADD_FAILURE() << "no refusal";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_TRUE(dialogs->Prompts().empty());
  EXPECT_FALSE(QFileInfo::exists(home.file("Exportaciones")));
}

INSTANTIATE_TEST_SUITE_P(Export, ExportSource, ::testing::ValuesIn(kSources));

// The files of this process that are open but no longer have a name (temporary files).
int OpenDeletedFiles() {
  // On Linux each entry of /proc/self/fd is a link to what the descriptor refers to, and the
  // kernel adds " (deleted)" to the target once the file has been unlinked. The System filter
  // matters because such links point to a path that no longer exists, and QDir leaves broken links
  // out otherwise.
  int n = 0;
  for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd"))
                                 .entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
    if (fd.symLinkTarget().endsWith(QStringLiteral(" (deleted)"))) ++n;
  return n;
}

// A progress whose user cancels at once.
class CancelledAtOnce : public kit::TProgress {
 public:
  bool Step(int) override { return false; }
};

// A cancelled workbook or desktop database leaves the older file at the target whole, nothing
// beside it, and none of the writers' temporary files held open (they keep their disk space
// until closed).
TEST(ExcelExport, ACancelledExportLeavesTheOlderFileWholeAndNoTemporaryFileOpen) {
  QTemporaryDir dir;
  auto ds = ExportRows();
  std::vector<data::TField*> fields;
  for (const QString& name : kExportFields) fields.push_back(ds->FieldByName(name));
  const QString path = dir.filePath("salida");
  {
    // The inner scope closes the file, so its content is on disk before the writers run.
    QFile older(path);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("anterior");
  }
  // The process may already hold deleted files for other reasons, so the count is compared with
  // this starting value and not with zero. Three rounds of two writers make six cancelled exports;
  // one descriptor kept by each would raise the count by 6.
  const int before = OpenDeletedFiles();
  for (int i = 0; i < 3; ++i) {
    CancelledAtOnce cancel;
    EXPECT_THROW(kit::WriteXlsx(path, "Hoja", *ds, fields, &cancel), rtl::EAbort);
    EXPECT_THROW(kit::WriteSqliteTable(path, "QryPrueba", *ds, fields, &cancel), rtl::EAbort);
  }
  EXPECT_EQ(OpenDeletedFiles(), before);
  // Hidden files are listed too, so a leftover temporary file whose name begins with a dot would
  // also fail the comparison.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"salida"});
  QFile older(path);
  ASSERT_TRUE(older.open(QIODevice::ReadOnly));
  EXPECT_EQ(older.readAll(), QByteArray("anterior"));
}

}  // namespace
