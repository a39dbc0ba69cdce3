// The run loop's contract that every backend shares: each handled item has its own release
// scope, and platform objects stay on the main thread.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/base/ReleaseScope.h"
#include "platform/sim/SimRunLoop.h"

using namespace platform;

namespace {

// Drives the simulated run loop, its timers and dispatch(), and checks when work runs and when
// borrowed objects die. Time comes from a SimClock that advance() moves by hand, so timer tests
// need no waiting; the real-time test is the exception and stops its loop from a second thread.
// The CFRunLoop functions reach a loop through the installed RunLoopService, so a test installs
// one before it adds timers with them.
TEST(RunLoop, WhatAnItemBorrowsLivesToTheEndOfThatItem) {
  const std::size_t before = Object::liveCount();
  sim::SimClock clock;
  sim::SimRunLoop loop(clock);
  std::vector<std::size_t> borrowedAtEachEnd;
  loop.setAfterEach([&] { borrowedAtEachEnd.push_back(Object::liveCount() - before); });
  loop.perform([] { autorelease(String::create("first")); });
  loop.perform([] {});
  loop.after(1, [] { autorelease(String::create("timer")); });
  loop.advance(1);
  // The hook runs while the item's scope is still open, so it sees the item's own string. The
  // empty item between them counts 0, which shows that "first" was freed before it.
  EXPECT_EQ(borrowedAtEachEnd, (std::vector<std::size_t>{1, 0, 1}));
  EXPECT_EQ(Object::liveCount(), before);
}

TEST(RunLoop, DispatchOpensTheScopeForABackendsLoop) {
  const std::size_t before = Object::liveCount();
  std::size_t during = 0;
  dispatch([&] {
    autorelease(String::create("borrowed"));
    during = Object::liveCount() - before;
  });
  EXPECT_EQ(during, 1u);
  EXPECT_EQ(Object::liveCount(), before);
}

TEST(RunLoop, TimersFireOnceInTimeOrderAndACancelledOneNever) {
  sim::SimClock clock;
  sim::SimRunLoop loop(clock);
  Installed<RunLoopService> installed(loop);
  std::vector<std::string> fired;
  std::uint64_t late = CFRunLoopAddTimer(2, [&] { fired.push_back("late"); });
  std::uint64_t cancelled = CFRunLoopAddTimer(1, [&] { fired.push_back("cancelled"); });
  CFRunLoopAddTimer(1, [&] { fired.push_back("first at 1"); });
  CFRunLoopAddTimer(1, [&] { fired.push_back("second at 1"); });
  EXPECT_NE(late, 0u);
  EXPECT_NE(late, cancelled);
  EXPECT_EQ(loop.timerCount(), 4u);
  CFRunLoopCancelTimer(cancelled);
  CFRunLoopCancelTimer(cancelled);  // a second time, and an unknown token, do nothing
  CFRunLoopCancelTimer(0);
  EXPECT_EQ(loop.timerCount(), 3u);
  // Time 1.5 passes both timers due at 1, which fire in the order they were added, but not the one
  // due at 2; the next step reaches 2.5.
  loop.advance(1.5);
  EXPECT_EQ(fired, (std::vector<std::string>{"first at 1", "second at 1"}));
  loop.advance(1);
  CFRunLoopCancelTimer(late);  // fired already: nothing happens
  EXPECT_EQ(fired, (std::vector<std::string>{"first at 1", "second at 1", "late"}));
  EXPECT_EQ(loop.timerCount(), 0u);
}

TEST(RunLoop, TheClockLosesNoTimeMovedFromTwoThreadsAtOnce) {
  sim::SimClock clock;
  sim::SimRunLoop loop(clock);
  constexpr int kSteps = 200000;
  // Two threads move the clock at once: neither loses the time the other added.
  auto move = [&] {
    for (int step = 0; step < kSteps; ++step) clock.advance(0.25);
  };
  std::thread other(move);
  move();
  other.join();
  // Quarters add up exactly in binary, so the doubles can be compared for equality: 400000 steps
  // of 0.25 make 100000, and one lost step would show.
  EXPECT_EQ(clock.now(), 2 * kSteps * 0.25);
  loop.after(1, [] {});
  loop.advance(1);
  EXPECT_EQ(clock.now(), 2 * kSteps * 0.25 + 1);
}

TEST(RunLoop, ASlowRealTimeWaitsInsteadOfFiringAtOnce) {
  sim::SimClock clock;
  sim::SimRunLoop loop(clock);
  // At this speed a timer one second ahead is about 1e12 real seconds away, more than a 64-bit
  // count of nanoseconds can hold.
  loop.setRealTime(true, 1e-12);
  bool fired = false;
  loop.after(1, [&] { fired = true; });
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    loop.stop();
  });
  loop.run();
  stopper.join();
  EXPECT_FALSE(fired);
  EXPECT_LT(clock.now(), 1.0);
}

TEST(RunLoop, WithoutARunLoopATimerIsRefusedAndNeverCalled) {
  bool called = false;
  EXPECT_EQ(CFRunLoopAddTimer(0, [&] { called = true; }), 0u);
  CFRunLoopCancelTimer(1);
  EXPECT_FALSE(called);
}

TEST(MainThread, DebugBuildsStopAReferenceCountTouchedFromAnotherThread) {
  Ref<String> text = String::create("shared");
  EXPECT_DEBUG_DEATH(std::thread([&] { Ref<String> copy = text; }).join(), "main thread only");
  // In a debug build the thread runs in the death test's child process; in others the copy is gone
  // by join(). Either way one reference remains here.
  EXPECT_EQ(text->retainCount(), 1u);
}

}  // namespace
