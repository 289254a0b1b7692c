#pragma once
// The threads of the HTTP front end besides libmicrohttpd's own: the workers that answer
// requests, and one thread that runs tasks when they fall due (a delayed login is handed to
// the workers when its wait is over, so a waiting login holds no worker).
//
// Both take a task together with a step that must happen atomically with its acceptance
// (suspending the connection the task will resume): once stopped they refuse tasks, and
// the caller answers by itself instead, its connection never left suspended.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace appserver {

// Threads running queued tasks in order of arrival. Plain threads, joined at the end: a
// thread's own database connections close as it ends (its thread-local clean-up), and a
// join waits for that clean-up to finish.
class Workers {
 public:
  ~Workers() { Stop(); }
  void Start(int count);
  // Queues `task`, running `accepted` first under the queue's lock; false (neither run)
  // once stopping.
  bool Submit(std::function<void()> task, const std::function<void()>& accepted = {});
  // Runs the tasks already queued, then ends and joins every thread.
  void Stop();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  bool stopping_ = true;
};

// One thread running each task at its time, and a periodic task (`tick` every `period`).
class DelayedTasks {
 public:
  using Clock = std::chrono::steady_clock;
  ~DelayedTasks() { Stop(); }
  void Start(std::chrono::milliseconds period, std::function<void()> tick);
  // Runs `task` at `due`, running `accepted` first under the lock; false (neither run) once
  // stopping.
  bool Schedule(Clock::time_point due, std::function<void()> task,
                const std::function<void()>& accepted = {});
  // Runs every task still waiting at once, then ends the thread.
  void Stop();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::multimap<Clock::time_point, std::function<void()>> tasks_;
  std::chrono::milliseconds period_{1000};
  std::function<void()> tick_;
  std::thread thread_;
  bool stopping_ = true;
};

}  // namespace appserver
