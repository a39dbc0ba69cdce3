/*
 * Keeps immediate work in a queue and timers in a map ordered by due time, both under one mutex,
 * and runs each item with that mutex released, so work may itself queue work or set and cancel
 * timers. Both advance and run empty the queue before they take a timer, and raise the clock to
 * its due time before it runs.
 */
#include "platform/sim/SimRunLoop.h"

#include <algorithm>
#include <chrono>

namespace platform::sim {

namespace {
constexpr double kLongestWait = 24 * 60 * 60;
}  // namespace

void SimRunLoop::perform(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  wake_.notify_one();
}

std::uint64_t SimRunLoop::after(double seconds, std::function<void()> work) {
  std::uint64_t token;
  {
    std::lock_guard lock(mutex_);
    token = nextToken_++;
    double due = clock_.now() + seconds;
    timers_.emplace(std::pair(due, token), std::move(work));
    dueOf_.emplace(token, due);
  }
  wake_.notify_one();
  return token;
}

void SimRunLoop::cancelTimer(std::uint64_t token) {
  std::lock_guard lock(mutex_);
  auto due = dueOf_.find(token);
  // A timer that has fired or been cancelled is gone from dueOf_, so a stale token does nothing.
  if (due == dueOf_.end()) return;
  timers_.erase(std::pair(due->second, token));
  dueOf_.erase(due);
}

std::size_t SimRunLoop::timerCount() const {
  std::lock_guard lock(mutex_);
  return timers_.size();
}

std::function<void()> SimRunLoop::takeFirstTimer() {
  auto first = timers_.begin();
  std::function<void()> work = std::move(first->second);
  dueOf_.erase(first->first.second);
  timers_.erase(first);
  return work;
}

bool SimRunLoop::takeNext(std::function<void()>& work) {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return false;
  work = std::move(queue_.front());
  queue_.pop_front();
  return true;
}

void SimRunLoop::handle(std::function<void()>& work) {
  dispatch([&] {
    work();
    if (afterEach_) afterEach_();
  });
}

std::size_t SimRunLoop::runUntilIdle() {
  std::size_t handled = 0;
  for (std::function<void()> work; takeNext(work); ++handled) handle(work);
  return handled;
}

void SimRunLoop::advance(double seconds) {
  // The end is fixed before any work runs, but timers set on the way still count. From 0,
  // advance(10) fires a timer at 4, and one which that sets for 5 seconds later fires at 9.
  const double end = clock_.now() + seconds;
  for (;;) {
    runUntilIdle();
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      if (timers_.empty() || timers_.begin()->first.first > end) break;
      clock_.raiseTo(timers_.begin()->first.first);
      work = takeFirstTimer();
    }
    handle(work);
  }
  clock_.raiseTo(end);
}

void SimRunLoop::setRealTime(bool realTime, double speed) {
  std::lock_guard lock(mutex_);
  realTime_ = realTime;
  // The real-time wait divides by the speed, so zero or less falls back to 1.
  speed_ = speed > 0 ? speed : 1.0;
}

void SimRunLoop::run() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = false;
  }
  for (;;) {
    runUntilIdle();
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      // Stopping is checked once the queue has drained, so work already queued still runs before
      // the loop returns.
      if (stopped_) return;
      // Another thread may have queued work since runUntilIdle returned; it goes ahead of any
      // timer.
      if (!queue_.empty()) continue;
      if (timers_.empty()) {
        wake_.wait(lock, [&] { return stopped_ || !queue_.empty() || !timers_.empty(); });
        continue;
      }
      double due = timers_.begin()->first.first;
      if (realTime_ && due > clock_.now()) {
        // A day at most at a time: a slow speed's wait would overflow the steady clock's ticks.
        const double wanted = (due - clock_.now()) / speed_;
        const bool shortened = wanted > kLongestWait;
        auto wait = std::chrono::duration<double>(shortened ? kLongestWait : wanted);
        double from = clock_.now();
        auto start = std::chrono::steady_clock::now();
        bool woken = wake_.wait_for(lock, wait, [&] { return stopped_ || !queue_.empty(); });
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // An early wake moves the clock only by the time slept: 2 real seconds at speed 3 add 6
        // simulated ones, capped at the due time.
        clock_.raiseTo(std::min(due, from + elapsed * speed_));
        if (woken || shortened) continue;
      }
      clock_.raiseTo(due);
      work = takeFirstTimer();
    }
    handle(work);
  }
}

void SimRunLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_one();
}

}  // namespace platform::sim
