// A copy window with the title bar GTK draws itself on Wayland: the bar's text (the window's
// title) comes before the copy's own heading and is not taken for it. The window is thunar's
// captured on weston.

#include <gtest/gtest.h>

#include "platform/AXNames.h"
#include "tests/support/WatchedFileManager.h"

using namespace platform;

namespace {

TEST(CopyWindowTitleBar, TheWindowsTitleInItsOwnTitleBarIsNotTheCopysHeading) {
  WatchedFileManager world;
  pid_t thunar = world.launch("thunar");
  world.watch();
  world.watcher->setInterval(10);
  Ref<Element> window = world.open(thunar, capturedWindow("thunar-wayland-one-job"));
  world.at(4);
  WatchedFileManager::Job job = world.jobsOf(window.get()).front();
  world.desktop.setAttribute(job.bar.get(), kAXValueAttribute, Number::floating(0.5));
  world.desktop.setAttribute(job.status.get(), kAXValueAttribute, String::create("60.0 MiB of 120.0 MiB"));
  world.settle();
  ASSERT_EQ(world.notifications.posted().size(), 1u);
  EXPECT_EQ(world.notifications.posted().front().transfer.heading, "Copying files to \"d0\"...");
  EXPECT_EQ(world.posted().front(), "File Copy Progress: 50%\n60.0 MiB of 120.0 MiB [thunar]");
  job = {};
  window.reset();
  world.watcher.reset();
  world.settle();
  EXPECT_EQ(world.desktop.liveHandles(), 0u);
}

}  // namespace
