/*
 * Tasks pass from a submitting thread to worker threads or to a single timer thread through a
 * queue guarded by a mutex. Both classes run tasks with the mutex released, so a task may submit
 * further work. Stopping sets a flag under the mutex, wakes the threads and joins them once the
 * queued tasks have run.
 */
#include "appserver/TaskThreads.h"

namespace appserver {

void Workers::Start(int count) {
  std::lock_guard lock(mutex_);
  stopping_ = false;
  for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Run(); });
}

bool Workers::Submit(std::function<void()> task, const std::function<void()>& accepted) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    // Holding the mutex keeps workers from taking the task before this step ends; the step must
    // not call Submit or Stop, which lock the same mutex.
    if (accepted) accepted();
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
  return true;
}

void Workers::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void Workers::Run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // An empty queue here means stopping; while tasks remain, the loop goes on draining them.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void DelayedTasks::Start(std::chrono::milliseconds period, std::function<void()> tick) {
  std::lock_guard lock(mutex_);
  stopping_ = false;
  period_ = period;
  tick_ = std::move(tick);
  thread_ = std::thread([this] { Run(); });
}

bool DelayedTasks::Schedule(Clock::time_point due, std::function<void()> task,
                            const std::function<void()>& accepted) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    if (accepted) accepted();
    tasks_.emplace(due, std::move(task));
  }
  wake_.notify_one();
  return true;
}

void DelayedTasks::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DelayedTasks::Run() {
  Clock::time_point nextTick = Clock::now() + period_;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_) break;
    const Clock::time_point now = Clock::now();
    if (!tasks_.empty() && tasks_.begin()->first <= now) {
      std::function<void()> task = std::move(tasks_.begin()->second);
      tasks_.erase(tasks_.begin());
      lock.unlock();
      task();
      lock.lock();
      continue;
    }
    if (now >= nextTick) {
      // Counted from now, so missed ticks are not made up: with a period of 1000 ms, a tick due at
      // 1000 but reached at 3500 is followed by one at 4500.
      nextTick = now + period_;
      if (tick_) {
        lock.unlock();
        tick_();
        lock.lock();
      }
      continue;
    }
    Clock::time_point until = nextTick;
    // Schedule's notification ends this wait early, so a newly added earlier task shortens it.
    if (!tasks_.empty() && tasks_.begin()->first < until) until = tasks_.begin()->first;
    wake_.wait_until(lock, until);
  }
  // Stopping: what waits runs now, so that no connection stays suspended.
  std::multimap<Clock::time_point, std::function<void()>> left;
  left.swap(tasks_);
  lock.unlock();
  for (auto& [due, task] : left) task();
}

}  // namespace appserver
