// The run loop's contract that every backend shares: each handled item has its own release
// scope, and platform objects stay on the main thread.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/base/ReleaseScope.h"
#include "platform/sim/SimRunLoop.h"

using namespace platform;

namespace {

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

TEST(MainThread, DebugBuildsStopAReferenceCountTouchedFromAnotherThread) {
  Ref<String> text = String::create("shared");
  EXPECT_DEBUG_DEATH(std::thread([&] { Ref<String> copy = text; }).join(), "main thread only");
  EXPECT_EQ(text->retainCount(), 1u);
}

}  // namespace
