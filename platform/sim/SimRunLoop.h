#pragma once
// The simulated main run loop and clock. Work is handled one item at a time, each through
// the layer's dispatch(). Timers fire at clock times: in simulated time the clock jumps to
// the next timer as soon as nothing else is pending; in real time the loop sleeps until
// the timer's wall-clock moment. With nothing pending and no timer the loop blocks.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/Clock.h"
#include "platform/RunLoop.h"

namespace platform::sim {

// Read from any thread (a timer set off the main thread reads it) while the run loop moves it,
// so every access is atomic; `advance` and `raiseTo` lose no concurrent change.
class SimClock final : public ClockService {
 public:
  double now() override { return now_.load(); }
  void set(double seconds) { now_.store(seconds); }
  void advance(double seconds) { now_.fetch_add(seconds); }
  // Moves the clock to `seconds` unless it is already past it.
  void raiseTo(double seconds) {
    for (double now = now_.load(); now < seconds && !now_.compare_exchange_weak(now, seconds);) {
    }
  }

 private:
  std::atomic<double> now_ = 0.0;
};

class SimRunLoop final : public RunLoopService {
 public:
  explicit SimRunLoop(SimClock& clock) : clock_(clock) {}

  void perform(std::function<void()> work) override;
  std::uint64_t addTimer(double seconds, std::function<void()> work) override {
    return after(seconds, std::move(work));
  }
  void cancelTimer(std::uint64_t token) override;
  void run() override;
  void stop() override;

  // Runs `work` when the clock reaches now + `seconds`; timers of one time run in the order
  // they were set. The token cancels it.
  std::uint64_t after(double seconds, std::function<void()> work);
  // Timers set and neither fired nor cancelled yet.
  std::size_t timerCount() const;
  // Handles everything pending, without moving the clock; returns how many items ran.
  std::size_t runUntilIdle();
  // Moves the clock forward by `seconds`, firing the timers due on the way at their times.
  void advance(double seconds);
  // Real time: the loop waits wall-clock time, `speed` simulated seconds per real second.
  void setRealTime(bool realTime, double speed = 1.0);
  // Called after each handled item, inside its release scope (a transcript reports there).
  void setAfterEach(std::function<void()> hook) { afterEach_ = std::move(hook); }

 private:
  bool takeNext(std::function<void()>& work);
  // Takes the first timer out; the caller holds the lock and knows there is one.
  std::function<void()> takeFirstTimer();
  void handle(std::function<void()>& work);

  SimClock& clock_;
  std::function<void()> afterEach_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  // By due time, then by token: the order they were set in.
  std::map<std::pair<double, std::uint64_t>, std::function<void()>> timers_;
  std::unordered_map<std::uint64_t, double> dueOf_;
  std::uint64_t nextToken_ = 1;
  bool stopped_ = false;
  bool realTime_ = false;
  double speed_ = 1.0;
};

}  // namespace platform::sim
