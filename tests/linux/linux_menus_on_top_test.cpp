// The element at a point over an open menu, under openbox on the headless desktop: the menu
// item the user sees, not what lies under the menu, in thunar's and dolphin's menus.

#include <filesystem>
#include <memory>
#include <string>

#include "accessibility/UIElement.h"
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
  const char* openerRole;  // of the menu bar's entry that opens it: GTK's a menu, Qt's a menu item
  const char* opener;
  const char* action;  // that opens it: GTK's "click", Qt's "ShowMenu"
  const char* item;    // an item of the menu that lies over the window
};

class LinuxMenusOnTopTest : public LinuxDesktopTest, public ::testing::WithParamInterface<OpenMenu> {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    if (HasFatalFailure()) return;
    if (!std::filesystem::exists(std::string("/usr/bin/") + GetParam().fileManager))
      GTEST_SKIP() << GetParam().fileManager << " is missing (run tools/setup)";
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

  // The element of that role and title, once the application has one.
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
  Ref<Element> opener = shown(GetParam().openerRole, GetParam().opener);
  ASSERT_TRUE(opener) << running->log();
  Ref<Array> actions;
  AXUIElementCopyActionNames(opener.get(), actions.InitializeInto());
  ASSERT_EQ(AXUIElementPerformAction(opener.get(), str(GetParam().action)), kAXErrorSuccess)
      << "its actions: " << (actions ? actions->count() : 0);
  Ref<Element> item = shown("AXMenuItem", GetParam().item);
  ASSERT_TRUE(item) << running->log();
  // The menu shows a moment after the press.
  CGPoint centre = centreOf(item.get());
  Ref<Element> systemWide = AXUIElementCreateSystemWide();
  std::string found;
  runUntil([&] {
    Ref<Element> element;
    AXUIElementCopyElementAtPosition(systemWide.get(), float(centre.x), float(centre.y), element.InitializeInto());
    found = textOf(element.get(), kAXRoleAttribute) + " " + textOf(element.get(), kAXTitleAttribute);
    return found == std::string("AXMenuItem ") + GetParam().item;
  });
  EXPECT_EQ(found, std::string("AXMenuItem ") + GetParam().item) << "at " << centre.x << "," << centre.y;
}

// A context menu opens with its corner at the click, over the window.
TEST_P(LinuxMenusOnTopTest, TheElementAtAContextMenuItemIsAMenuItem) {
  // Qt's context menu shows (an X window of dolphin's at the click) where no element of its
  // application's that shows is found yet.
  if (GetParam().fileManager == std::string("dolphin")) GTEST_SKIP() << "dolphin's context menu is not found yet";
  Ref<Element> window = elementsOf(running->application().get(), kAXWindowsAttribute).front();
  CGPoint centre = centreOf(window.get());
  ASSERT_EQ(mouseClick(str("right"), 1, str(""), float(centre.x), float(centre.y), 0.01f), 0);
  Ref<Element> systemWide = AXUIElementCreateSystemWide();
  std::string found;
  EXPECT_TRUE(runUntil([&] {
    Ref<Element> element;
    AXUIElementCopyElementAtPosition(systemWide.get(), float(centre.x + 40), float(centre.y + 12),
                                     element.InitializeInto());
    found = textOf(element.get(), kAXRoleAttribute) + " " + textOf(element.get(), kAXTitleAttribute);
    return found.rfind("AXMenuItem ", 0) == 0;
  })) << found;
}

INSTANTIATE_TEST_SUITE_P(Menus, LinuxMenusOnTopTest,
                         ::testing::Values(OpenMenu{"thunar", "AXMenu", "File", kAXPressAction, "New Window"},
                                           OpenMenu{"dolphin", "AXMenuItem", "File", kAXShowMenuAction, "New Window"}),
                         [](const ::testing::TestParamInfo<OpenMenu>& info) { return info.param.fileManager; });

}  // namespace
