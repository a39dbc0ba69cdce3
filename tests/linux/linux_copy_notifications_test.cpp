// A copy end to end on the headless desktop: tarnwick watches the GTK fixture standing in
// for thunar, whose progress window moves; the notification server receives "File Copy
// Progress" with the percentage and the status text, then "File Copy Complete" when the
// window goes; a click on a notification makes the file manager's window active (under
// openbox), or without a window manager passes the server's activation token to the file
// manager's own activation on the bus, and the notifications carry the file manager's icon. A hostile copy's bar and status
// reach the server as a bounded text in its own order.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/AXNames.h"
#include "platform/linux/X11WindowManager.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/NotificationTesting.h"
#include "tools/TempFolder.h"

using namespace platform;
using namespace tarnwick::testing;

namespace {

constexpr const char* kThunarDesktopEntry = "/usr/share/applications/thunar.desktop";
constexpr const char* kJobTitle = "Copying files to \\\"Backup\\\"...";

// A progress notification as the fake server prints it: its identifier, the percentage, the
// status text's own percentage (the fixture's status says how far it is) and the hints. Its
// body starts with the job's own heading.
const std::regex kProgressNotification(
    R"(Notify (\d+) \('Tarnwick', uint32 \d+, '', 'File Copy Progress', 'Copying files to "Backup"\.\.\.\\n)"
    R"((\d+)%\\n(\d+)\.0 MiB of 100\.0 MiB', \['default', 'Show'\], \{([^\n]*)\}, -?\d+\)\n)");

// What the server received for one progress notification.
struct Progress {
  std::string notification, identifier, percent, statusPercent, hints;
};

class LinuxCopyNotificationsTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    std::string problem;
    display = lnx::X11Display::open(&problem);
    ASSERT_TRUE(display) << problem;
    // A Wayland session has no X window manager to start.
    if (display->connected()) {
      windowManager = startWindowManager(*display);
      ASSERT_TRUE(windowManager);
    }
    server = startNotificationServer();
    ASSERT_TRUE(runUntil(notificationServerRunsOnTheSession));
  }

  // Starts tarnwick once the fixture runs, and a copy whose job "a" moves, step by step (the
  // job-progress arguments `step` gives for 1, 2, ...), until the server receives what `posted`
  // finds; its groups, or nothing when tarnwick does not watch the copy or posts no such thing.
  // A step comes `stepSeconds` after the one before: a fixture that takes long to show a step
  // must be given the time to answer between steps, or it answers none in time.
  std::optional<std::vector<std::string>> startACopyUntilPosted(ChildProcess& fixture,
                                                                const std::function<std::string(int)>& step,
                                                                const std::regex& posted, double stepSeconds = 0.2) {
    tarnwick = startTarnwickFollowingTheFixture(config.path(), 1);
    bool watching = tarnwick->waitForLine("Watching process " + std::to_string(fixture.pid()) + " for new windows",
                                          kDeadlineSeconds, true);
    EXPECT_TRUE(watching) << "tarnwick does not watch the fixture standing in for thunar (it needs the thunar "
                             "profile):\n"
                          << tarnwick->output(true);
    if (!watching) return std::nullopt;
    command(fixture, std::string("job w a \"") + kJobTitle + "\" file00.bin");
    std::smatch found;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(3 * kDeadlineSeconds);
    for (int i = 1; i < 100 && std::chrono::steady_clock::now() < deadline; ++i) {
      command(fixture, "job-progress w a " + step(i));
      server->collect(stepSeconds);
      if (std::regex_search(server->output(), found, posted))
        return std::vector<std::string>(found.begin(), found.end());
    }
    // The start of the last notification received: what a hostile copy made it can be megabytes.
    const std::string& received = server->output();
    std::size_t last = std::min(received.rfind("Notify "), received.size());
    std::size_t end = std::min(received.find('\n', last), received.size());
    ADD_FAILURE() << "not received; the last notification received (" << end - last << " bytes read of it):\n"
                  << received.substr(last, 300) << "\n"
                  << tarnwick->output(true);
    return std::nullopt;
  }

  // The same for a copy that moves a percent a step with a status that says so: the progress
  // notification with a percentage and the status text.
  std::optional<Progress> startACopyUntilItsProgressIsPosted(ChildProcess& fixture) {
    std::optional<std::vector<std::string>> found = startACopyUntilPosted(
        fixture,
        [](int percent) {
          return std::to_string(percent / 100.0) + " \"" + std::to_string(percent) + ".0 MiB of 100.0 MiB\"";
        },
        kProgressNotification);
    if (!found) return std::nullopt;
    return Progress{(*found)[0], (*found)[1], (*found)[2], (*found)[3], (*found)[4]};
  }

  lnx::XWindowId activeWindow() {
    std::vector<unsigned long> active = display->numbers(display->root(), "_NET_ACTIVE_WINDOW", "WINDOW");
    return active.size() == 1 ? active.front() : 0;
  }
  bool isActive(pid_t pid) {
    std::vector<lnx::XWindowId> windows = lnx::X11WindowManager(*display).windowsOf(pid);
    return std::find(windows.begin(), windows.end(), activeWindow()) != windows.end();
  }

  TempFolder config;
  std::unique_ptr<lnx::X11Display> display;
  std::unique_ptr<ChildProcess> windowManager;
  std::unique_ptr<ChildProcess> server;
  std::unique_ptr<ChildProcess> tarnwick;
};

TEST_F(LinuxCopyNotificationsTest, ProgressThenCompleteAndAClickBringsTheFileManagerToTheFront) {
  auto fixture = startFixture({"operations w"});
  std::optional<Progress> progress = startACopyUntilItsProgressIsPosted(*fixture);
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->percent, progress->statusPercent) << progress->notification;
  if (access(kThunarDesktopEntry, R_OK) == 0)
    EXPECT_NE(progress->hints.find("'image-data': <'48x48 "), std::string::npos) << progress->notification;
  else
    std::cout << "not checked: the file manager's icon (" << kThunarDesktopEntry << " is not installed)\n";

  // Another application has the focus when the user clicks the notification.
  auto other = startFixture({"copy other \"Other\""});
  ASSERT_TRUE(runUntil([&] { return isActive(other->pid()); }));
  command(*server, "click " + progress->identifier);
  EXPECT_TRUE(runUntil([&] { return isActive(fixture->pid()); })) << activeWindow() << "\n" << tarnwick->output(true);

  command(*fixture, "job-end w a");
  EXPECT_TRUE(server->waitForLine("'File Copy Complete', 'Copying files to \"Backup\"...', ", kDeadlineSeconds))
      << server->output() << tarnwick->output(true);
  EXPECT_EQ(server->output().find("File Copy Stopped"), std::string::npos) << server->output();
}

// As on Wayland, where no window manager of X can raise the file manager (the test runs on the
// Wayland session too).
TEST_F(LinuxCopyNotificationsTest, WithoutAWindowManagerAClickPassesItsTokenToTheFileManagersActivation) {
  windowManager.reset();
  server.reset();
  ASSERT_TRUE(runUntil([] { return !notificationServerRunsOnTheSession(); }));
  server = startNotificationServer({"--activation-token=token-of-the-click"});
  auto fixture = startFixture({"operations w", "activatable application"});
  ASSERT_TRUE(fixture->waitForLine("activatable", kDeadlineSeconds)) << fixture->output(true);
  std::optional<Progress> progress = startACopyUntilItsProgressIsPosted(*fixture);
  ASSERT_TRUE(progress);
  command(*server, "click " + progress->identifier);
  EXPECT_TRUE(fixture->waitForLine("Activate ({'activation-token': <'token-of-the-click'>, "
                                   "'desktop-startup-id': <'token-of-the-click'>},)",
                                   kDeadlineSeconds))
      << fixture->output() << tarnwick->output(true);
}

TEST_F(LinuxCopyNotificationsTest, ACopyStoppedByTheUserIsStopped) {
  auto fixture = startFixture({"operations w"});
  ASSERT_TRUE(startACopyUntilItsProgressIsPosted(*fixture));
  Ref<Element> window = waitForWindow(fixture->pid(), "File Operation Progress");
  Ref<Element> stop = findDescendant(window.get(), kAXButtonRole, "Stop");
  ASSERT_TRUE(stop);
  ASSERT_EQ(AXUIElementPerformAction(stop.get(), str(kAXPressAction)), kAXErrorSuccess);
  EXPECT_TRUE(server->waitForLine("'File Copy Stopped', '", kDeadlineSeconds)) << server->output();
  // Its end replaces its last notification, the one the server received just before.
  std::smatch end;
  const std::string& output = server->output();
  ASSERT_TRUE(std::regex_search(output, end, std::regex(R"(Notify (\d+) [^\n]*\nNotify \d+ \('Tarnwick', )"
                                                          R"(uint32 (\d+), '', 'File Copy Stopped')")))
      << output;
  EXPECT_EQ(end[2], end[1]) << end[0];
  EXPECT_EQ(server->output().find("File Copy Complete"), std::string::npos) << server->output();
}

// A hostile application's copy: its bar is no number and its status a megabyte with a
// right-to-left override; the server receives the status alone, without the override, cut to
// 4 KiB with an ellipsis.
TEST_F(LinuxCopyNotificationsTest, AHostileBarAndStatusArePostedAsTextOfBoundedLengthInOrder) {
  auto fixture = startFixture({"operations w"});
  const std::string megabyte(1 << 20, 'x');
  std::optional<std::vector<std::string>> body = startACopyUntilPosted(
      *fixture, [&](int step) { return "nan \"" + std::to_string(step) + " \u202E" + megabyte + "\""; },
      std::regex("'File Copy Progress', 'Copying files to \"Backup\"\\.\\.\\.\\\\n(\\d+ x+)\u2026', "), 1.0);
  ASSERT_TRUE(body);
  EXPECT_EQ((*body)[1].size() + std::string("\u2026").size(), 4096u);
}

}  // namespace
