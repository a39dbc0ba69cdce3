// The main run loop on GLib's main loop: work queued from any thread is handled on the main
// thread, in order, each item inside its own release scope.

#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "platform/base/ReleaseScope.h"
#include "tests/linux/support/LinuxDesktopTest.h"

using namespace platform;
using tarnwick::testing::LinuxDesktopTest;

namespace {

class LinuxRunLoopTest : public LinuxDesktopTest {};

TEST_F(LinuxRunLoopTest, WorkFromAnotherThreadRunsOnTheMainThreadInOrderUntilStopped) {
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<int> handled;
  std::vector<bool> onMainThread;
  std::thread other([&] {
    for (int i = 0; i < 3; ++i)
      performOnMainThread([&, i] {
        handled.push_back(i);
        onMainThread.push_back(std::this_thread::get_id() == mainThread);
      });
    performOnMainThread([] { CFRunLoopStop(); });
  });
  CFRunLoopRun();
  other.join();
  EXPECT_EQ(handled, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(onMainThread, (std::vector<bool>{true, true, true}));
}

TEST_F(LinuxRunLoopTest, EachItemHasItsOwnReleaseScope) {
  std::size_t liveBefore = Object::liveCount();
  std::size_t liveDuringSecond = 0;
  performOnMainThread([] { autorelease(String::create("borrowed until the end of this item")); });
  performOnMainThread([&] {
    liveDuringSecond = Object::liveCount();
    CFRunLoopStop();
  });
  CFRunLoopRun();
  EXPECT_EQ(liveDuringSecond, liveBefore);
  EXPECT_GT(currentDate()->seconds(), 7.0e8);  // the system's clock, counted from 2001
}

}  // namespace
