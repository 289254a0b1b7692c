#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/kit/ZAccessExport.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/kit/ExportFixture.h"
#include "tests/server/Printers.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempHome.h"

namespace {

using kit::TZAccessExport;
using kittest::ExportRows;
using kittest::kExportFields;
using testsupport::ScriptedDialogs;

// What the sqlite3 command prints for `sql` over the database `path`, one line per row.
QStringList Sqlite(const QString& path, const QString& sql) {
  QProcess sqlite;
  sqlite.start("sqlite3", {"-batch", "-separator", "|", "-nullvalue", "NULL", path, sql});
  // These checks are not fatal: a command that hangs or fails is reported here, and the caller
  // still gets a list to compare.
  EXPECT_TRUE(sqlite.waitForFinished(30000));
  EXPECT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
  QStringList lines = QString::fromUtf8(sqlite.readAllStandardOutput()).split('\n');
  // The output ends in a newline, so "a\nb\n" splits into "a", "b" and an empty text; dropping
  // that one leaves one element per row, and no output gives an empty list.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

class AccessExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a machine without the command reports
    // skips instead of failures.
    if (QStandardPaths::findExecutable("sqlite3").isEmpty())
      GTEST_SKIP() << "the sqlite3 command is missing (scripts/setup installs it)";
  }
  testsupport::TempHome home_;
  testsupport::ScopedDialogs dialogs_;
};

TEST_F(AccessExport, AsksForTheFileAndWritesTypedColumnsThatSqliteReadsBack) {
  home_.write("salida.db", "no es una base de datos");  // replaced as a whole
  auto ds = ExportRows();
  TZAccessExport access;
  access.SetDataSet(ds.get());
  access.SetFieldNames(kExportFields);
  dialogs_->AnswerFile(home_.file("salida.db"));
  EXPECT_TRUE(access.ExportarDataSet());

  ASSERT_EQ(dialogs_->Prompts().size(), 1u);
  EXPECT_EQ(dialogs_->Prompts()[0].kind, ScriptedDialogs::Kind::SaveFile);
  EXPECT_EQ(dialogs_->Prompts()[0].caption, "Exportar a base de datos");
  const QString db = home_.file("salida.db");
  EXPECT_EQ(access.LastFile(), db);
  EXPECT_TRUE(QFileInfo(db).permission(QFileDevice::ReadOther));  // not the temporary file's
  EXPECT_EQ(Sqlite(db, "SELECT name, type FROM pragma_table_info('QryPrueba')"),
            (QStringList{"COD|INTEGER", "NOMBRE|TEXT", "VALOR|REAL", "FECHA|TEXT", "ACTIVO|INTEGER",
                         "CUOTAS|INTEGER"}));
  // typeof tells a missing value from a zero: CUOTAS reads null|NULL in the second row and
  // integer|0 in the third.
  EXPECT_EQ(
      Sqlite(db,
             "SELECT typeof(COD), COD, typeof(NOMBRE), NOMBRE, typeof(VALOR), VALOR, "
             "typeof(FECHA), FECHA, typeof(ACTIVO), ACTIVO, typeof(CUOTAS), CUOTAS "
             "FROM QryPrueba ORDER BY rowid"),
      (QStringList{"integer|1|text|Pérez, Juan|real|1234.5|text|2012-01-31|integer|1|integer|3",
                   "integer|2|text|Dice \"hola\"|real|-3.25|text|2026-02-01 08:30:00|integer|0|"
                   "null|NULL",
                   "integer|3|null|NULL|null|NULL|null|NULL|null|NULL|integer|0",
                   "integer|4|text|O'Neil|real|0.1|text|1895-06-15|integer|1|integer|-7"}));
  // Hidden files are listed too, so a leftover database under a dotted name would also break this
  // check.
  EXPECT_EQ(QDir(home_.path()).entryList({"*.db"}, QDir::Files | QDir::Hidden),
            QStringList{"salida.db"});
}

TEST_F(AccessExport, CancellingTheFileDialogWritesNothing) {
  auto ds = ExportRows();
  TZAccessExport access;
  access.SetDataSet(ds.get());
  access.SetFieldNames({"COD"});
  dialogs_->Cancel();
  EXPECT_FALSE(access.ExportarDataSet());
  EXPECT_TRUE(QDir(home_.path()).entryList({"*.db"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(AccessExport, AFieldNamedTwiceIsRefusedAndTheOldFileStays) {
  home_.write("salida.db", "anterior");
  auto ds = ExportRows();
  TZAccessExport access;
  access.SetDataSet(ds.get());
  // The two names differ only in case, so the refusal shows that repeats are found without regard
  // to case.
  access.SetFieldNames({"COD", "cod"});
  dialogs_->AnswerFile(home_.file("salida.db"));
  try {
    access.ExportarDataSet();
    FAIL() << "no refusal";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "El campo COD está repetido en la lista de exportación.");
  }
  QFile old(home_.file("salida.db"));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "anterior");
}

}  // namespace
