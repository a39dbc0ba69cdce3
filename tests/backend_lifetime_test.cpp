// Process-lived state made from a backend's objects goes when that backend is uninstalled:
// the toolkit's system-wide element and the application's globals, so that the next backend
// starts as a new process would.

#include <gtest/gtest.h>

#include <fstream>

#include "accessibility/UIElement.h"
#include "app/Globals.h"
#include "app/TarnwickAppDelegate.h"
#include "tests/support/SimulatedCopyDesktop.h"
#include "tools/TempFolder.h"

using namespace platform;

namespace {

constexpr const char* kNotes = R"(AXApplication #app AXTitle="Notes"
++AXWindow #window AXPosition=point(0,0) AXSize=size(100,100)
)";

TEST(BackendLifetime, TheSystemWideElementGoesWithTheDesktopThatMadeIt) {
  const std::size_t before = Object::liveCount();
  {
    sim::Desktop first;
    set_systemWideElement();
    ASSERT_NE(_systemWideElement, nullptr);
  }
  EXPECT_EQ(_systemWideElement, nullptr);
  EXPECT_EQ(Object::liveCount(), before);
  {
    sim::Desktop second;
    pid_t notes = second.launch({"com.apple.Notes", "Notes", "/Applications/Notes.app"}, kNotes);
    EXPECT_EQ(copyUIElementAtXY(50, 50).get(), second.element(notes, "window").get());
    EXPECT_EQ(second.requestCount(sim::Request::CreateSystemWide), 1u);
  }
  EXPECT_EQ(Object::liveCount(), before);
}

TEST(BackendLifetime, TheApplicationsGlobalsGoWithTheBackendItRanOn) {
  const std::size_t before = Object::liveCount();
  {
    TempFolder home;
    std::ofstream(home.path() + "/settings.json") << R"({"CopyWindowTitle": "Kopieren"})";
    SimulatedCopyDesktop desktop(DesktopSetup{home.path()});
    desktop.launchFileManager();
    ASSERT_EQ(desktop.startApplication(), 0) << desktop.applicationError();
    ASSERT_TRUE(observer);
    ASSERT_TRUE(appElement);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(showMessageDateDic);
    ASSERT_EQ(copyWindowTitle->text(), "Kopieren");
    ASSERT_EQ(static_cast<ApplicationDelegate*>(gTarnwickAppDelegate), desktop.applicationDelegate());
  }  // nothing stops the watcher: the application does no clean-up of its own either
  EXPECT_FALSE(observer);
  EXPECT_FALSE(appElement);
  EXPECT_EQ(pid, -1);
  EXPECT_FALSE(showMessageDateDic);
  EXPECT_EQ(copyWindowTitle->text(), "Copy");
  EXPECT_EQ(gTarnwickAppDelegate, nullptr);
  EXPECT_EQ(Object::liveCount(), before);
}

}  // namespace
