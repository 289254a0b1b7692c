/*
 * Covers the replaceable shell through which documents are opened and programs started. The first
 * tests install a recording double and check that calls reach it and that the earlier shell
 * returns afterwards; the others use the system shell directly, starting real processes and trying
 * targets that cannot start. The current shell is shared by the whole process, as is the working
 * directory that the argument tests change for a moment.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <ostream>
#include <string>

#include "platform/win/Shell.h"
#include "tests/support/RecordingShell.h"

namespace {

using testsupport::RecordingShell;

// Calls through CurrentShell() reach the installed double, which records them in order
// and answers as set; leaving the scope puts the previous shell back.
TEST(Shell, RecordingShellSeesEveryCall) {
  const std::shared_ptr<win::Shell> before = win::CurrentShellShared();
  {
    testsupport::ScopedShell scoped;
    EXPECT_TRUE(win::CurrentShell().OpenDocument("/tmp/informe.pdf"));
    // Applies to the calls that follow; the OpenDocument call above has already answered true.
    scoped->setResult(false);
    EXPECT_FALSE(win::CurrentShell().StartProgram("notepad", {"a b", "c"}));
    const std::vector<RecordingShell::Call> expected{
        {RecordingShell::Kind::OpenDocument, "/tmp/informe.pdf", {}},
        {RecordingShell::Kind::StartProgram, "notepad", {"a b", "c"}}};
    EXPECT_EQ(scoped->calls(), expected);
    {
      // Scopes nest: the call made in here goes to the inner double, so the outer one still counts
      // two calls afterwards.
      testsupport::ScopedShell inner;
      win::CurrentShell().OpenDocument("x");
      EXPECT_EQ(inner->calls().size(), 1u);
    }
    EXPECT_EQ(win::CurrentShellShared().get(), &scoped.shell());
    EXPECT_EQ(scoped->calls().size(), 2u);
  }
  EXPECT_EQ(win::CurrentShellShared(), before);
  EXPECT_NE(dynamic_cast<win::SystemShell*>(&win::CurrentShell()), nullptr);
}

TEST(Shell, NullRestoresTheSystemShell) {
  win::SetShell(std::make_shared<RecordingShell>());
  win::SetShell(nullptr);
  EXPECT_NE(dynamic_cast<win::SystemShell*>(&win::CurrentShell()), nullptr);
}

struct ArgumentRow {
  const char* name;
  QString argument;
};
void PrintTo(const ArgumentRow& row, std::ostream* os) { *os << row.name; }

class SystemShellArguments : public testing::TestWithParam<ArgumentRow> {};

// Programs start without a shell interpreter: an argument reaches the program as one
// word, whatever characters it holds. "touch" makes a file named exactly like it.
TEST_P(SystemShellArguments, ReachTheProgramAsOneWord) {
  QTemporaryDir dir;
  const QString saved = QDir::currentPath();
  // The started program inherits this directory, so the relative name given to "touch" lands in
  // the empty temporary folder.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  win::SystemShell shell;
  const bool started = shell.StartProgram("touch", {GetParam().argument});
  // Restored before the result is asserted, because a failed ASSERT returns at once and would
  // leave later tests in a folder that is being deleted.
  QDir::setCurrent(saved);
  ASSERT_TRUE(started);
  const QString expected = dir.path() + '/' + GetParam().argument;
  // StartProgram can return before "touch" has made its file, so look every 10 ms for up to 10
  // seconds.
  for (QDeadlineTimer deadline(10000); !QFileInfo::exists(expected) && !deadline.hasExpired();)
    QThread::msleep(10);
  // Leaves time for unwanted extra files to appear. If "uno; touch dos" were interpreted as a
  // command line, "uno" and "dos" would turn up in place of the single file with the full name.
  QThread::msleep(50);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{GetParam().argument});
}

INSTANTIATE_TEST_SUITE_P(Arguments, SystemShellArguments,
                         testing::Values(ArgumentRow{"Semicolon", "uno; touch dos"},
                                         ArgumentRow{"CommandSubstitution", "$(touch tres)"},
                                         ArgumentRow{"Backquotes", "`touch cuatro`"},
                                         ArgumentRow{"Blanks", "cinco seis"},
                                         ArgumentRow{"Wildcard", "*"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Shell, SystemShellReportsWhatCannotStart) {
  win::SystemShell shell;
  EXPECT_FALSE(shell.StartProgram("/nonexistent/zentia-program", {}));
  EXPECT_FALSE(shell.StartProgram("", {}));
  EXPECT_FALSE(shell.OpenDocument(""));
}

}  // namespace
