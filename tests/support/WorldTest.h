#pragma once
// A fixture over a test's own simulated world: `World` holds a `desktop` and whatever
// services the test installs beside it. At the end every element handle and every object
// the test made must be gone.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/base/ReleaseScope.h"
#include "platform/sim/Desktop.h"

// A world of a desktop alone.
struct DesktopOnly {
  platform::sim::Desktop desktop;
};

template <class World>
class WorldTest : public ::testing::Test {
 protected:
  void TearDown() override {
    held.clear();
    scope.reset();
    EXPECT_EQ(desktop.liveHandles(), 0u);
    world.reset();
    EXPECT_EQ(platform::Object::liveCount(), before);
  }
  // The element with that #id, held until the test ends.
  platform::Element* element(pid_t pid, const char* id) {
    held.push_back(desktop.element(pid, id));
    return held.back().get();
  }

  const std::size_t before = platform::Object::liveCount();
  std::optional<World> world{std::in_place};
  platform::sim::Desktop& desktop = world->desktop;
  std::optional<platform::ReleaseScope> scope{std::in_place};
  std::vector<platform::Ref<platform::Element>> held;
};
