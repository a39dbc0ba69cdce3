// Bringing a process to the front without X, as on a Wayland session: the activation token
// the notification server sends before a click reaches the application's own bus activation
// (org.freedesktop.Application, or a main window's activateWindow as dolphin's), once; a
// process that nothing can raise is said in the log, once. Each test on a bus of its own with
// the fake notification server; the X path is linux_windows_test's.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/linux/LinuxNotifications.h"
#include "platform/linux/ProcessRaising.h"
#include "platform/sim/SimLog.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/NotificationTesting.h"
#include "tests/linux/support/PrivateBus.h"

using namespace platform;
using namespace tarnwick::testing;
using lnx::ProcessRaising;

namespace {

constexpr const char* kName = "File Copy Complete";
constexpr const char* kToken = "token-of-the-click";

class LinuxActivationTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    ASSERT_TRUE(bus.connection()) << "the private bus did not start";
    notifications = std::make_unique<lnx::LinuxNotifications>(bus.connection(), &tokens);
    notifications->setDelegate(&delegate);
  }
  void TearDown() override {
    notifications.reset();
    LinuxDesktopTest::TearDown();
  }

  // Posts a notification to `server` and clicks it there, once the click has come back.
  void postAndClick(ChildProcess& server) {
    ASSERT_TRUE(runUntil([&] { return !notifications->serverName().empty(); })) << "the server was never seen";
    notifications->notify(notificationNamed(kName, "clicked"));
    ASSERT_TRUE(runUntil([&] {
      server.collect(0);
      return server.output().find("Notify 1 ") != std::string::npos;
    })) << server.output(true);
    command(server, "click 1");
    ASSERT_TRUE(runUntil([&] { return delegate.clicks.size() == 1; })) << "the click never came back";
  }
  // The next activation `application` printed; empty when none came.
  std::string activationOf(ChildProcess& application) {
    std::size_t from = application.output().size();
    runUntil([&] {
      application.collect(0);
      return application.output().find('\n', from) != std::string::npos;
    });
    const std::string& output = application.output();
    std::size_t end = output.find('\n', from);
    return end == std::string::npos ? "" : output.substr(from, end - from);
  }

  PrivateBus bus;
  lnx::ActivationTokens tokens;
  RecordingDelegate delegate{{kName}, {kName}};
  std::unique_ptr<lnx::LinuxNotifications> notifications;
  // As without an X display.
  ProcessRaising raising{nullptr, bus.connection(), tokens};
};

TEST_F(LinuxActivationTest, TheClickTokenReachesTheApplicationsActivationOnce) {
  struct Case {
    const char* way;
    const char* withToken;
    const char* withoutToken;
  } cases[] = {
      {"application", "Activate ({'activation-token': <'token-of-the-click'>, 'desktop-startup-id': "
                      "<'token-of-the-click'>},)",
       "Activate ({},)"},
      {"main-window", "activateWindow ('token-of-the-click',)", "activateWindow ('',)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    delegate.clicks.clear();
    auto server = startNotificationServer({std::string("--activation-token=") + kToken}, {bus.environment()});
    // Without a window, as a Wayland client has none on X.
    ChildProcess application({TARNWICK_GTK_FIXTURE, std::string("activatable ") + c.way}, {bus.environment()});
    ASSERT_TRUE(application.waitForLine("activatable", kDeadlineSeconds) &&
                application.waitForLine("ready", kDeadlineSeconds))
        << application.output(true);
    postAndClick(*server);

    EXPECT_EQ(raising.raise(application.pid(), false), ProcessRaising::Result::kAsked);
    EXPECT_EQ(activationOf(application), c.withToken);
    // A compositor honours a token once: another activation carries none.
    EXPECT_EQ(raising.raise(application.pid(), false), ProcessRaising::Result::kAsked);
    EXPECT_EQ(activationOf(application), c.withoutToken);
  }
}

TEST_F(LinuxActivationTest, AProcessNothingCanRaiseIsSaidInTheLogOnce) {
  sim::SimLog log;
  ChildProcess plain({"/bin/sleep", "60"});
  EXPECT_EQ(raising.raise(plain.pid(), false), ProcessRaising::Result::kNoWay);
  EXPECT_EQ(raising.raise(plain.pid(), true), ProcessRaising::Result::kNoWay);
  const std::string expected = "Process " + std::to_string(plain.pid()) +
                               " cannot be brought to the front: there is no X display and it offers no "
                               "activation on the session bus";
  EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                          [&](const std::string& line) { return line.find(expected) != std::string::npos; }),
            1)
      << ::testing::PrintToString(log.lines());
}

}  // namespace
