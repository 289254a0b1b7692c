/*
 * Checks when ArchivoenUso reports a file as in use and which numbered name
 * GenerarSecuenciaArchivo gives. The Files fixture creates files in a temporary home, where a name
 * under C:\Zentia stands for the same path below that home. HeldFile and LockingProcess put real
 * locks on them, one from this process and one from a child. A file has to be touched before it is
 * held, and its holder has to stay alive across the call under test, because the destructor
 * releases the lock.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "src/services/FileSequences.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestClock.h"

namespace {

using services::ArchivoenUso;
using services::GenerarSecuenciaArchivo;

// An exclusive flock() on a file through a descriptor of its own, held while it lives.
class HeldFile {
 public:
  // There is no O_CREAT, so the file must exist already. An flock() belongs to the open file
  // description, so this one conflicts with a later open of the same file even inside this
  // process.
  explicit HeldFile(const QString& path) : fd_(::open(QFile::encodeName(path), O_RDWR)) {
    EXPECT_GE(fd_, 0) << path.toStdString();
    // LOCK_NB turns a conflict into a failed expectation instead of a test run that blocks.
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  // Closing the only descriptor drops the lock, so no LOCK_UN is needed. A child forked in the
  // meantime would inherit the open file description and keep the lock.
  ~HeldFile() { ::close(fd_); }
  // A copy would close the same descriptor twice.
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  int fd_;
};

// A child process holding a POSIX record lock on a file until it is killed.
class LockingProcess {
 public:
  // Record locks do not conflict between descriptors of one process, so a second process has to
  // own this one. The constructor returns only after the child has reported over the pipe.
  explicit LockingProcess(const QString& path) {
    // Encoded before the fork, which leaves the child with plain system calls only.
    const QByteArray name = QFile::encodeName(path);
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(name.constData(), O_RDWR);
      // Zeroed l_start and l_len, together with SEEK_SET, make the lock cover the whole file
      // whatever its size.
      struct flock lock = {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      const char ok = (fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0) ? 1 : 0;
      (void)!::write(ready[1], &ok, 1);
      // The lock ends with its process, so the child has to stay. Returning from here would also
      // run the rest of the tests a second time in the child.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    // Blocks until the child has tried its lock; without this wait the test could look at the file
    // too early.
    EXPECT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 1) << "the child took its lock";
    ::close(ready[0]);
  }
  // Waiting for the killed child matters as much as the signal: once waitpid() returns the process
  // has ended and its lock is gone, so the next expectation cannot race with it.
  ~LockingProcess() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  LockingProcess(const LockingProcess&) = delete;
  LockingProcess& operator=(const LockingProcess&) = delete;

 private:
  pid_t pid_ = -1;
};

// Paths given to Touch and Path are relative to the temporary home, with forward slashes.
class Files : public ::testing::Test {
 protected:
  void Touch(const QString& relative) { home_.write(relative, "x"); }
  QString Path(const QString& relative) const { return home_.file(relative); }

  testsupport::TempHome home_;
};

// Walks one file through its states in order: missing, free, locked by flock(), released, locked
// by a record lock, released, read-only. Both lock kinds are tried because Linux keeps them apart
// on local files, so a check for one does not reveal the other.
TEST_F(Files, InUseMeansLockedByAnotherOpenFile) {
  const char* const name = "C:\\Zentia\\Salidas\\planilla.txt";
  EXPECT_FALSE(ArchivoenUso(name)) << "a missing file";
  Touch("Salidas/planilla.txt");
  EXPECT_FALSE(ArchivoenUso(name)) << "nobody holds it";
  {
    HeldFile held(Path("Salidas/planilla.txt"));
    EXPECT_TRUE(ArchivoenUso(name)) << "another descriptor's flock";
    EXPECT_TRUE(ArchivoenUso(Path("Salidas/planilla.txt"))) << "by its local path too";
  }
  EXPECT_FALSE(ArchivoenUso(name)) << "released";
  {
    LockingProcess other(Path("Salidas/planilla.txt"));
    EXPECT_TRUE(ArchivoenUso(name)) << "another process's record lock";
  }
  EXPECT_FALSE(ArchivoenUso(name));
  // Root ignores the permission bits and could still open the file for writing, so the expectation
  // holds for other users only.
  QFile::setPermissions(Path("Salidas/planilla.txt"), QFile::ReadOwner);
  if (::geteuid() != 0) {
    EXPECT_TRUE(ArchivoenUso(name)) << "cannot be opened for writing";
  }
}

// The files present (a trailing "*" holds one), the request and the name it gives.
struct NumberedCase {
  const char* name;
  std::vector<const char*> present;
  const char* fileName;
  bool useExist;
  const char* expected;
};

void PrintTo(const NumberedCase& c, std::ostream* os) { *os << c.name; }

class NumberedNames : public Files, public ::testing::WithParamInterface<NumberedCase> {};

TEST_P(NumberedNames, TakeTheFirstFreeNumber) {
  const NumberedCase& c = GetParam();
  std::vector<std::unique_ptr<HeldFile>> held;
  // Each entry is copied into a QString because the trailing "*" is cut off before the name is
  // used as a path.
  for (QString file : c.present) {
    const bool hold = file.endsWith(u'*');
    if (hold) file.chop(1);
    Touch(file);
    if (hold) held.push_back(std::make_unique<HeldFile>(Path(file)));
  }
  EXPECT_EQ(GenerarSecuenciaArchivo(c.fileName, c.useExist), c.expected);
}

// With useExist true, an existing copy that nobody holds may be given again: _001 held and _002
// free gives _002, and both held gives _003. With false, existing copies are passed over even when
// free. The number goes before the last dot, so datos.2026.csv becomes datos.2026_001.csv, and at
// the end where there is no extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberedNames,
    ::testing::Values(NumberedCase{"NoCopies",
                                   {"Tmp/informe.txt"},
                                   "C:\\Zentia\\Tmp\\informe.txt",
                                   true,
                                   "C:\\Zentia\\Tmp\\informe_001.txt"},
                      NumberedCase{"ReuseTheFirstFreeCopy",
                                   {"Tmp/informe_001.txt", "Tmp/informe_002.txt"},
                                   "C:\\Zentia\\Tmp\\informe.txt",
                                   true,
                                   "C:\\Zentia\\Tmp\\informe_001.txt"},
                      NumberedCase{"NewNumberWithoutReuse",
                                   {"Tmp/informe_001.txt", "Tmp/informe_002.txt"},
                                   "C:\\Zentia\\Tmp\\informe.txt",
                                   false,
                                   "C:\\Zentia\\Tmp\\informe_003.txt"},
                      NumberedCase{"SkipACopyInUse",
                                   {"Tmp/informe_001.txt*", "Tmp/informe_002.txt"},
                                   "C:\\Zentia\\Tmp\\informe.txt",
                                   true,
                                   "C:\\Zentia\\Tmp\\informe_002.txt"},
                      NumberedCase{"AllCopiesInUse",
                                   {"Tmp/informe_001.txt*", "Tmp/informe_002.txt*"},
                                   "C:\\Zentia\\Tmp\\informe.txt",
                                   true,
                                   "C:\\Zentia\\Tmp\\informe_003.txt"},
                      NumberedCase{"NameWithoutExtension",
                                   {},
                                   "C:\\Zentia\\Tmp\\informe",
                                   false,
                                   "C:\\Zentia\\Tmp\\informe_001"},
                      NumberedCase{"LocalPathAndTwoDots",
                                   {},
                                   "/tmp/no-existe/datos.2026.csv",
                                   false,
                                   "/tmp/no-existe/datos.2026_001.csv"}),
    [](const auto& info) { return std::string(info.param.name); });

// Three digits are a minimum width, not a limit: with a_001 to a_999 present the next name is
// a_1000.
TEST_F(Files, NumbersPassNineHundredNinetyNine) {
  for (int k = 1; k <= 999; ++k) Touch(QString::asprintf("Tmp/a_%.3d.txt", k));
  EXPECT_EQ(GenerarSecuenciaArchivo("C:\\Zentia\\Tmp\\a.txt", false),
            "C:\\Zentia\\Tmp\\a_1000.txt");
}

TEST_F(Files, RandomSuffixesHaveThreeDigitsAndSkipNamesInUse) {
  testsupport::ScopedClock clock(
      std::make_shared<testsupport::FixedClock>(rtl::EncodeDateTime(2026, 12, 22, 9, 0, 0, 0)));
  const QString base = "C:\\Zentia\\Tmp\\error";
  // The four backslashes in the source reach the expression as two, which match one in the path.
  // The suffix has to start with 0, so it lies between 000 and 099.
  const QRegularExpression kSuffix("^C:\\\\Zentia\\\\Tmp\\\\error0[0-9][0-9]\\.log$");
  QString chosen;
  GenerarSecuenciaArchivo(base, "log", chosen);
  EXPECT_TRUE(kSuffix.match(chosen).hasMatch()) << chosen.toStdString();

  // Every name but one held: the free one is found; an existing file nobody holds is fine.
  std::vector<std::unique_ptr<HeldFile>> held;
  for (int n = 0; n < 100; ++n) {
    const QString file = QString::asprintf("Tmp/error%03d.log", n);
    Touch(file);
    if (n != 42) held.push_back(std::make_unique<HeldFile>(Path(file)));
  }
  GenerarSecuenciaArchivo(base, "log", chosen);
  EXPECT_EQ(chosen, "C:\\Zentia\\Tmp\\error042.log");

  // Takes the last free name, so all hundred are now held. The marker text in chosen shows
  // afterwards that a failed search leaves the output argument untouched.
  held.push_back(std::make_unique<HeldFile>(Path("Tmp/error042.log")));
  chosen = "sin cambio";
  try {
    GenerarSecuenciaArchivo(base, "log", chosen);
    FAIL() << "a name was given while all hundred are held";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(),
              "No hay un nombre de archivo disponible para C:\\Zentia\\Tmp\\error: los 100 "
              "nombres posibles están en uso.");
  }
  EXPECT_EQ(chosen, "sin cambio");
}

}  // namespace
