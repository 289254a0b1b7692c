#pragma once
// Clocks for the rtl clock seam: a fixed one, one that advances on every reading, and a
// guard that installs a clock for one test and puts the system clock back afterwards.

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/rtl/DateTime.h"

namespace testsupport {

// Always reads the value last set.
class FixedClock : public rtl::Clock {
 public:
  explicit FixedClock(rtl::TDateTime value) : value_(value.Days()) {}
  rtl::TDateTime Now() const override { return value_.load(); }
  // Changes what the clock reads from now on.
  void Set(rtl::TDateTime value) { value_.store(value.Days()); }

 private:
  std::atomic<double> value_;
};

// Reads `start` first, then advances by `step` (in days) on every reading.
class SteppedClock : public rtl::Clock {
 public:
  SteppedClock(rtl::TDateTime start, double step) : next_(start.Days()), step_(step) {}
  rtl::TDateTime Now() const override {
    std::lock_guard lock(mutex_);
    const double value = next_;
    next_ += step_;
    return value;
  }

 private:
  mutable std::mutex mutex_;
  mutable double next_;
  double step_;
};

// Installs `clock` with rtl::SetClock; the destructor restores the system clock.
class ScopedClock {
 public:
  explicit ScopedClock(std::shared_ptr<const rtl::Clock> clock) { rtl::SetClock(std::move(clock)); }
  ~ScopedClock() { rtl::SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace testsupport
