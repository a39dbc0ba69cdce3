// The element at a point over an open menu, under openbox on the headless desktop: the menu
// item the user sees, not what lies under the menu, in thunar's and dolphin's menus.

#include <memory>
#include <string>

#include "platform/AXNames.h"
#include "platform/linux/X11Display.h"
#include "tests/linux/support/FileManagers.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tools/TempFolder.h"

using namespace platform;
using namespace tarnwick::testing;

namespace {

// A file manager's start on a loaded machine.
constexpr double kStartSeconds = 60;

struct OpenMenu {
  const char* fileManager;
  const char* opener;  // the title of the menu (GTK) or the button (Qt) that opens it
  const char* item;    // an item of the menu that lies over the window
};

class LinuxMenusOnTopTest : public LinuxDesktopTest, public ::testing::WithParamInterface<OpenMenu> {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    if (HasFatalFailure()) return;
    std::string problem;
    display = lnx::X11Display::open(&problem);
    ASSERT_TRUE(display) << problem;
    windowManager = startWindowManager(*display);
    ASSERT_TRUE(windowManager);
    running = std::make_unique<RunningFileManager>(
        fileManagerNamed(GetParam().fileManager), CopyRequest{"", "", folder.path()}, folder.path() + "/log",
        [this](const std::function<bool()>& done, double seconds) { return runUntil(done, seconds); });
    ASSERT_TRUE(running->ready()) << running->log();
  }
  void TearDown() override {
    if (running) running->quit();
    running.reset();
    windowManager.reset();
    display.reset();
    LinuxDesktopTest::TearDown();
  }

  // The showing element titled `title` whose role is one of a menu's.
  Ref<Element> shown(const std::string& role, const std::string& title) {
    Ref<Element> found;
    runUntil(
        [&] {
          Ref<Element> application = running->application();
          found = application ? findElement(application.get(),
                                            [&](Element* element) {
                                              return textOf(element, kAXRoleAttribute) == role &&
                                                     textOf(element, kAXTitleAttribute) == title;
                                            })
                              : nullptr;
          return found != nullptr;
        },
        kStartSeconds);
    return found;
  }

  TempFolder folder;
  std::unique_ptr<lnx::X11Display> display;
  std::unique_ptr<ChildProcess> windowManager;
  std::unique_ptr<RunningFileManager> running;
};

CGPoint centreOf(Element* element) {
  CGPoint position;
  CGSize size;
  AXValueGetValue(attribute(element, kAXPositionAttribute).get(), &position);
  AXValueGetValue(attribute(element, kAXSizeAttribute).get(), &size);
  return {position.x + size.width / 2, position.y + size.height / 2};
}

TEST_P(LinuxMenusOnTopTest, TheElementAtAMenuItemIsThatItem) {
  Ref<Element> opener = shown(GetParam().fileManager == std::string("thunar") ? "AXMenu" : kAXButtonRole,
                              GetParam().opener);
  ASSERT_TRUE(opener) << running->log();
  ASSERT_TRUE(press(opener.get()) || AXUIElementPerformAction(opener.get(), str(kAXShowMenuAction)) == kAXErrorSuccess);
  Ref<Element> item = shown("AXMenuItem", GetParam().item);
  ASSERT_TRUE(item) << running->log();
  CGPoint centre = centreOf(item.get());
  Ref<Element> found;
    runUntil(
        [&] {
          Ref<Element> application = running->application();
          found = application ? findElement(application.get(),
                                            [&](Element* element) {
                                              return textOf(element, kAXRoleAttribute) == role &&
                                                     textOf(element, kAXTitleAttribute) == title;
                                            })
                              : nullptr;
          return found != nullptr;
        },
        kStartSeconds);
    return found;
  }

  TempFolder folder;
  std::unique_ptr<lnx::X11Display> display;
  std::unique_ptr<ChildProcess> windowManager;
  std::unique_ptr<RunningFileManager> running;
};

CGPoint centreOf(Element* element) {
  CGPoint position;
  CGSize size;
  AXValueGetValue(attribute(element, kAXPositionAttribute).get(), &position);
  AXValueGetValue(attribute(element, kAXSizeAttribute).get(), &size);
  return {position.x + size.width / 2, position.y + size.height / 2};
}

TEST_P(LinuxMenusOnTopTest, TheElementAtAMenuItemIsThatItem) {
  Ref<Element> opener = shown(GetParam().fileManager == std::string("thunar") ? "AXMenu" : kAXButtonRole,
                              GetParam().opener);
  ASSERT_TRUE(opener) << running->log();
  ASSERT_TRUE(press(opener.get()) || AXUIElementPerformAction(opener.get(), str(kAXShowMenuAction)) == kAXErrorSuccess);
  Ref<Element> item = shown("AXMenuItem", GetParam().item);
  ASSERT_TRUE(item) << running->log();
  CGPoint centre = centreOf(item.get());
  for (const Ref<Element>& child : elementsOf(running->application().get(), kAXChildrenAttribute)) {
    CGPoint c = centreOf(child.get());
    fprintf(stderr, "DEBUG child %s '%s' centre %g,%g kids %zu\n", textOf(child.get(), kAXRoleAttribute).c_str(), textOf(child.get(), kAXTitleAttribute).c_str(), c.x, c.y, elementsOf(child.get(), kAXChildrenAttribute).size());
  }
  ::system("xwininfo -root -children | head -20 >&2; for w in $(xwininfo -root -children | grep -o '^ *0x[0-9a-f]*'); do echo $w; xprop -id $w _NET_WM_PID _NET_WM_NAME WM_STATE | head -3; done >&2");
  Ref<Element> found;
  Ref<Element> systemWide = AXUIElementCreateSystemWide();
  ASSERT_EQ(AXUIElementCopyElementAtPosition(systemWide.get(), float(centre.x), float(centre.y), found.InitializeInto()),
            kAXErrorSuccess);
  EXPECT_EQ(textOf(found.get(), kAXRoleAttribute) + " " + textOf(found.get(), kAXTitleAttribute),
            std::string("AXMenuItem ") + GetParam().item)
      << "at " << centre.x << "," << centre.y;
}

INSTANTIATE_TEST_SUITE_P(Menus, LinuxMenusOnTopTest,
                         ::testing::Values(OpenMenu{"thunar", "File", "New Window"},
                                           OpenMenu{"dolphin", "Menu", "Configure Dolphin..."}),
                         [](const ::testing::TestParamInfo<OpenMenu>& info) { return info.param.fileManager; });

}  // namespace
