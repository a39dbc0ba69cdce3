#pragma once
// A fixture with a simulated desktop running one application built from a tree text, inside
// a release scope that lasts for the test.

#include <gtest/gtest.h>

#include "platform/base/ReleaseScope.h"
#include "platform/sim/Desktop.h"

class SimulatedApp : public ::testing::Test {
 protected:
  // Starts the application under the Finder's identity.
  void launch(const char* tree) {
    pid = desktop.launch({"com.apple.finder", "Finder", "/System/Library/CoreServices/Finder.app"}, tree);
    ASSERT_GT(pid, 0) << desktop.lastError();
  }

  platform::Ref<platform::Element> element(const char* id) { return desktop.element(pid, id); }

  // Runs `operation` in a release scope of its own; every handle and object it made must be
  // gone once that scope has ended.
  template <class Operation>
  void expectNothingLeft(Operation operation) {
    std::size_t handles = desktop.liveHandles(), objects = platform::Object::liveCount();
    {
      platform::ReleaseScope inner;
      operation();
    }
    EXPECT_EQ(desktop.liveHandles(), handles);
    EXPECT_EQ(platform::Object::liveCount(), objects);
  }

  platform::sim::Desktop desktop;
  platform::ReleaseScope scope;
  pid_t pid = -1;
};
