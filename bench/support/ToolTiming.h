#pragma once
// Timing for the benchmarks that measure our code against a tool a user has at hand: wall and
// processor seconds of a piece of this process, and of a tool run to its end as its own
// process (posix_spawn and waitpid: nothing of it stays in this process).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <vector>

extern char** environ;

namespace benchsupport {

// Wall and processor seconds of one side.
struct Timing {
  double wall = 0, cpu = 0;
};

inline double ProcessCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

inline double ChildrenCpu() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline Timing Seconds(const std::function<void()>& run) {
  QElapsedTimer timer;
  const double cpu = ProcessCpu();
  timer.start();
  run();
  return {timer.nsecsElapsed() / 1e9, ProcessCpu() - cpu};
}

// Runs a tool to its end (posix_spawn and waitpid: nothing of it stays in this process).
inline Timing Tool(const QString& program, const QStringList& args, const QString& output = {}) {
  std::vector<QByteArray> words{program.toLocal8Bit()};
  for (const QString& a : args) words.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const QByteArray out = output.isEmpty() ? QByteArray("/dev/null") : output.toLocal8Bit();
  posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const double cpu = ChildrenCpu();
  Timing t = Seconds([&] {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::fprintf(stderr, "%s failed\n", argv[0]);
  });
  t.cpu = ChildrenCpu() - cpu;
  posix_spawn_file_actions_destroy(&actions);
  return t;
}

}  // namespace benchsupport
