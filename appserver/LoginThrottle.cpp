#include "appserver/LoginThrottle.h"

namespace appserver {

namespace {

// Addresses remembered at most; past it the addresses without a recent failure are forgotten.
constexpr qsizetype kMaxAddresses = 65536;

}  // namespace

void LoginThrottle::Prune(Clock::time_point now, std::deque<Clock::time_point>& failures) const {
  while (!failures.empty() && now - failures.front() > window_) failures.pop_front();
}

bool LoginThrottle::Refused(const QString& address) {
  if (limit_ <= 0) return false;
  std::lock_guard lock(mutex_);
  const auto it = failures_.find(address);
  if (it == failures_.end()) return false;
  Prune(Clock::now(), *it);
  return qsizetype(it->size()) >= limit_;
}

void LoginThrottle::Failed(const QString& address) {
  if (limit_ <= 0) return;
  const Clock::time_point now = Clock::now();
  std::lock_guard lock(mutex_);
  if (failures_.size() >= kMaxAddresses && !failures_.contains(address)) {
    for (auto it = failures_.begin(); it != failures_.end();) {
      Prune(now, *it);
      it = it->empty() ? failures_.erase(it) : std::next(it);
    }
  }
  std::deque<Clock::time_point>& mine = failures_[address];
  Prune(now, mine);
  mine.push_back(now);
  // The newest `limit` failures are all that count.
  while (qsizetype(mine.size()) > limit_) mine.pop_front();
}

}  // namespace appserver
