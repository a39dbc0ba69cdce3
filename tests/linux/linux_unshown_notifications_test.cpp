// A copy's end posted while no notification server can show it, on a bus of the test's own
// with the fake server: it reaches a server that comes later, or one that restarts, once,
// and a click on it comes back; a progress posted meanwhile never does.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/TarnwickAppDelegate.h"
#include "platform/base/ReleaseScope.h"
#include "platform/linux/LinuxNotifications.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/NotificationTesting.h"
#include "tests/linux/support/PrivateBus.h"

using namespace platform;
using namespace tarnwick::testing;

namespace {

// The application's delegate, also keeping the click contexts it is handed, as text.
class ClickRecordingDelegate final : public TarnwickAppDelegate {
 public:
  void growlNotificationWasClicked(Object* clickContext) override {
    clicks.push_back(clickContext ? clickContext->description() : "<null>");
    TarnwickAppDelegate::growlNotificationWasClicked(clickContext);
  }
  std::vector<std::string> clicks;
};

class LinuxUnshownNotificationsTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    ASSERT_TRUE(bus.connection()) << "the private bus did not start";
    service = std::make_unique<lnx::LinuxNotifications>(bus.connection());
    installation.emplace(*service);
    GrowlApplicationBridge::setGrowlDelegate(&delegate);
  }
  void TearDown() override {
    GrowlApplicationBridge::setGrowlDelegate(nullptr);
    installation.reset();
    service.reset();
    LinuxDesktopTest::TearDown();
  }

  // Posts as the watcher does, with the context that brings the file manager to the front.
  void post(const char* name, const char* description, Transfer transfer = {}) {
    ReleaseScope scope;
    delegate.nortifyWithGrowlWithName_title_description_clickContext(
        str(name), str(name), str(description),
        delegate.makeClickContext_dataString(str(kClickActivateProcess), str("com.apple.finder")),
        std::move(transfer));
  }
  std::unique_ptr<ChildProcess> startServer(const std::vector<std::string>& options = {}) {
    auto server = startNotificationServer(options, {bus.environment()});
    EXPECT_TRUE(runUntil([&] { return !service->serverName().empty(); })) << "the service never saw the server";
    return server;
  }
  // Whether the server prints `line` before the deadline, the run loop handled meanwhile.
  bool received(ChildProcess& server, const std::string& line) {
    return runUntil([&] {
      server.collect(0);
      return server.output().find(line) != std::string::npos;
    });
  }
  // Clicks the server's notification `serverIdentifier`; the contexts clicked once it is back.
  std::vector<std::string> clicksAfterClicking(ChildProcess& server, int serverIdentifier) {
    command(server, "click " + std::to_string(serverIdentifier));
    runUntil([&] { return !delegate.clicks.empty(); });
    return delegate.clicks;
  }

  static std::string completeNotify(int serverIdentifier, const std::string& description) {
    return "Notify " + std::to_string(serverIdentifier) + " ('Tarnwick', uint32 0, '', 'File Copy Complete', '" +
           description + "', ['default', 'Show'], {'urgency': <byte 0x01>, 'desktop-entry': <'tarnwick'>}, -1)\n";
  }

  PrivateBus bus;
  std::unique_ptr<lnx::LinuxNotifications> service;
  std::optional<Installed<NotificationService>> installation;
  ClickRecordingDelegate delegate;
};

constexpr const char* kFinderContext = "{TYPE = Activate Process; DATA = com.apple.finder}";

TEST_F(LinuxUnshownNotificationsTest, AnEndPostedBeforeAnyServerRunsReachesTheOneThatComes) {
  post(kFileCopyProgressNotification, "42%\nAbout a minute");
  post(kFileCopyCompleteNotification, "while none runs");
  auto server = startServer();
  ASSERT_TRUE(received(*server, completeNotify(1, "while none runs"))) << server->output();
  EXPECT_EQ(clicksAfterClicking(*server, 1), (std::vector<std::string>{kFinderContext}));
  // Everything it was sent is in by the time the click is back: the end alone, once.
  EXPECT_EQ(server->output().find("Notify 2"), std::string::npos) << server->output();
  EXPECT_EQ(server->output().find("File Copy Progress"), std::string::npos) << server->output();
}

TEST_F(LinuxUnshownNotificationsTest, AnEndPostedWhileTheServerRestartsReachesTheNewOne) {
  auto first = startServer();
  post(kFileCopyCompleteNotification, "before the restart");
  ASSERT_TRUE(received(*first, completeNotify(1, "before the restart"))) << first->output();
  first->kill();
  ASSERT_TRUE(runUntil([&] { return service->serverName().empty(); }));
  post(kFileCopyCompleteNotification, "during the restart");
  auto second = startServer();
  // The new server numbers from 1 again; only what it did not show reaches it.
  ASSERT_TRUE(received(*second, completeNotify(1, "during the restart"))) << second->output();
  EXPECT_EQ(clicksAfterClicking(*second, 1), (std::vector<std::string>{kFinderContext}));
  EXPECT_EQ(second->output().find("Notify 2"), std::string::npos) << second->output();
}

// The server takes the call and never answers: a copy's end is not taken as shown for ever.
TEST_F(LinuxUnshownNotificationsTest, ACopysEndAServerTakesButNeverAnswersIsPostedAgain) {
  auto hung = startServer({"--hold-answers"});
  Transfer end;
  end.stage = Transfer::Stage::Done;
  end.key = 1;
  auto start = std::chrono::steady_clock::now();
  post(kFileCopyCompleteNotification, "never answered", end);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
  ASSERT_TRUE(received(*hung, "Notify 1 ")) << hung->output();
  // Past the bound on its answer, the next post shown sends the end again.
  runUntil([] { return false; }, 4.0);
  end.key = 2;
  post(kFileCopyCompleteNotification, "another copy", end);
  ASSERT_TRUE(received(*hung, "Notify 3 ")) << hung->output();
  EXPECT_NE(hung->output().find("Notify 3 ('Tarnwick', uint32 0, '', 'File Copy Complete', 'never answered'"),
            std::string::npos)
      << hung->output();
  // Once a server that answers comes, both reach it, and a click comes back.
  hung->kill();
  ASSERT_TRUE(runUntil([&] { return service->serverName().empty(); }));
  auto server = startServer();
  ASSERT_TRUE(received(*server, "Notify 2 ")) << server->output();
  for (const char* description : {"never answered", "another copy"})
    EXPECT_NE(server->output().find("'File Copy Complete', '" + std::string(description) + "'"), std::string::npos)
        << server->output();
  EXPECT_EQ(clicksAfterClicking(*server, 1), (std::vector<std::string>{kFinderContext}));
}

}  // namespace
