// tarnwick itself on the headless desktop: it finds the file manager (the fixture, mapped to
// the file manager's identifier for the test), says it is watching, and answers a missing
// display, session bus or accessibility bus, and access that is off, as the launch sequence
// says; restarted it keeps its settings, and the application's notifications reach the
// desktop's notification server and come back when clicked.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/TarnwickAppDelegate.h"
#include "app/Vell_NSApplication.h"
#include "platform/base/ReleaseScope.h"
#include "platform/common/FileUserDefaults.h"
#include "platform/base/SettingsFile.h"
#include "platform/linux/LinuxLoginItems.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/NotificationTesting.h"
#include "tools/TempFolder.h"

using tarnwick::testing::ChildProcess;
using tarnwick::testing::kDeadlineSeconds;
using tarnwick::testing::LinuxDesktopTest;
using tarnwick::testing::setAccessibility;

namespace {

// Runs the built program as a child process and judges it from outside, by the lines it prints,
// the settings files it leaves and its exit status; only the notification test works with a
// delegate inside the test process. Most runs get an environment that passes the fixture off as
// the file manager, and the line naming the fixture's process id is the sign that the watcher has
// started. Files are polled, since they may be written after that line. The message here ends in
// "(red)", which lets a test check the colour in plain text.
constexpr const char* kAccessOffMessage =
    "Accessibility (assistive technologies) is off: Tarnwick cannot see copies until it is switched on in the "
    "desktop's "
    "accessibility settings (GNOME: toolkit-accessibility). (red)";

// Adds the mapping to whatever a test passes in. Without it the fixture's process would not count
// as the file manager and no watching line would name it.
std::vector<std::string> tarnwickEnvironment(std::vector<std::string> more = {}) {
  more.push_back("TARNWICK_APPLICATION_IDENTIFIERS=gtk_fixture=com.apple.finder");
  return more;
}

// A file that does not exist reads as empty text rather than an error, so this can be polled
// before the program has written anything.
std::string readFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The settings file's text in the store's own form, or "unreadable".
std::string settingsIn(const std::string& folder) {
  // Parsing and writing out again makes comparisons independent of the file's spacing. A missing
  // file does not parse, so a polling test simply sees a text that does not match yet.
  platform::Ref<platform::Dictionary> settings =
      platform::parseSettingsFile(readFile(folder + "/tarnwick/settings.json"));
  return settings ? platform::settingsFileText(*settings) : "unreadable";
}

// The application's delegate, also keeping the click contexts it is handed.
class ClickRecordingDelegate final : public TarnwickAppDelegate {
 public:
  // Takes its own reference, so the context outlives the call, and then passes the click on so
  // that the application's normal handling still runs.
  void growlNotificationWasClicked(platform::Object* clickContext) override {
    clicks.push_back(platform::Ref<platform::Object>::retain(clickContext));
    TarnwickAppDelegate::growlNotificationWasClicked(clickContext);
  }
  std::vector<platform::Ref<platform::Object>> clicks;
};

// Adds no set-up, because the tests differ in whether the fixture or the program starts first.
class LinuxApplicationTest : public LinuxDesktopTest {};

TEST_F(LinuxApplicationTest, WatchesTheRunningFileManager) {
  auto fixture = startFixture({"copy a \"Copy\""});
  ChildProcess tarnwick({TARNWICK_BINARY}, tarnwickEnvironment());
  EXPECT_TRUE(tarnwick.waitForLine("Watching process " + std::to_string(fixture->pid()) + " for new windows",
                                   kDeadlineSeconds, true))
      << tarnwick.output(true);
  // Looked for after the watching line has come, when the output already covers the launch.
  EXPECT_EQ(tarnwick.output(true).find("is OFF"), std::string::npos);
}

TEST_F(LinuxApplicationTest, WatchesAFileManagerLaunchedLater) {
  // Started before the fixture, the reverse of the test above, so a file manager that appears
  // later has to be noticed as well.
  ChildProcess tarnwick({TARNWICK_BINARY}, tarnwickEnvironment());
  auto fixture = startFixture();
  EXPECT_TRUE(tarnwick.waitForLine("Watching process " + std::to_string(fixture->pid()) + " for new windows",
                                   kDeadlineSeconds, true))
      << tarnwick.output(true);
}

TEST_F(LinuxApplicationTest, AccessOffShowsTheSettingsWindowWithTheMessageInRed) {
  setAccessibility(false);
  ChildProcess tarnwick({TARNWICK_BINARY}, tarnwickEnvironment());
  // The result is held until access is back on. The switch belongs to the whole desktop, and a
  // check that failed first could leave it off for the tests that follow.
  bool shown = tarnwick.waitForLine(kAccessOffMessage, kDeadlineSeconds, true);
  setAccessibility(true);
  EXPECT_TRUE(shown) << tarnwick.output(true);
}

TEST_F(LinuxApplicationTest, AccessSwitchedOffAndOnWhileRunningStopsAndStartsTheWatcher) {
  auto fixture = startFixture();
  ChildProcess tarnwick({TARNWICK_BINARY}, tarnwickEnvironment());
  const std::string watching = "Watching process " + std::to_string(fixture->pid()) + " for new windows";
  // Fatal, because the switching below means nothing unless the watcher was running beforehand.
  ASSERT_TRUE(tarnwick.waitForLine(watching, kDeadlineSeconds, true)) << tarnwick.output(true);
  // Shown at launch, brought to the front twice as the launch does it: logged once.
  const std::string& log = tarnwick.output(true);
  // Finds the first such line, then searches again from one character further on; a second hit
  // would mean the window was logged twice.
  std::size_t shown = log.find("Window \"Tarnwick\" shown:");
  ASSERT_NE(shown, std::string::npos) << log;
  EXPECT_EQ(log.find("Window \"Tarnwick\" shown:", shown + 1), std::string::npos) << log;
  setAccessibility(false);
  bool off = tarnwick.waitForLine(kAccessOffMessage, kDeadlineSeconds, true);
  setAccessibility(true);
  EXPECT_TRUE(off) << tarnwick.output(true);
  // Counts the watching lines in the whole output. Waiting for the line would not do, because the
  // one from before the switch would satisfy it at once.
  auto timesWatching = [&] {
    std::size_t times = 0;
    for (std::size_t at = tarnwick.output(true).find(watching); at != std::string::npos;
         at = tarnwick.output(true).find(watching, at + 1))
      ++times;
    return times;
  };
  // Collects in steps of a tenth of a second until the second line is there or the deadline
  // passes.
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kDeadlineSeconds);
       timesWatching() < 2 && std::chrono::steady_clock::now() < deadline;)
    tarnwick.collect(0.1);
  // The first watching line is from the launch and the second from access coming back; one means
  // the watcher never restarted.
  EXPECT_EQ(timesWatching(), 2u) << tarnwick.output(true);
}

TEST_F(LinuxApplicationTest, NoAccessibilityBusIsAccessOff) {
  // The address names a socket that does not exist, so only this child loses the accessibility
  // bus. The desktop's switch is untouched and needs no restoring.
  ChildProcess tarnwick({TARNWICK_BINARY}, tarnwickEnvironment({"AT_SPI_BUS_ADDRESS=unix:path=/nonexistent/bus"}));
  EXPECT_TRUE(tarnwick.waitForLine(kAccessOffMessage, kDeadlineSeconds, true)) << tarnwick.output(true);
  // The user sees the same message as for access switched off; this line of the output tells the
  // two causes apart.
  EXPECT_NE(tarnwick.output(true).find("accessibility bus cannot be reached"), std::string::npos);
}

TEST_F(LinuxApplicationTest, RestartedItKeepsItsSettingsAndFindsItsLoginItem) {
  // Declared before the processes that use it, so the folder is removed only after they have been
  // destroyed.
  TempFolder config;
  auto fixture = startFixture();
  const std::string watching = "tarnwick: Watching process " + std::to_string(fixture->pid()) + " for new windows\n";
  {
    // The block ends the first run before the settings are edited, so the two do not write the
    // same file at once.
    ChildProcess first({TARNWICK_BINARY}, tarnwickEnvironment({"XDG_CONFIG_HOME=" + config.path()}));
    EXPECT_TRUE(first.waitForLine(watching, kDeadlineSeconds, true)) << first.output(true);
    EXPECT_TRUE(runUntil([&] {
      // The whole file is compared: a first run writes down its login state and none of the other
      // settings.
      return settingsIn(config.path()) == "{\n  \"LaunchAutomaticallyOnLogin\": false\n}\n";
    })) << readFile(config.path() + "/tarnwick/settings.json");
  }
  {
    // What the user changes in the settings window, while it is not running.
    platform::common::FileUserDefaults defaults(config.path() + "/tarnwick");
    // Written through the application's own store class, so the second run meets a file in the
    // form it would have written itself.
    defaults.setObject_forKey(platform::Number::boolean(false), *platform::str("ShowSettingsOnLaunch"));
    defaults.setObject_forKey(platform::str("Kopie"), *platform::str("CopyWindowTitle"));
    platform::lnx::LinuxLoginItems loginItems(config.path() + "/autostart", TARNWICK_BINARY);
    // The static call below goes through the installed service; this one keeps its entry in the
    // temporary folder's autostart directory and not in the user's own.
    platform::Installed<platform::LoginItemsService> installed(loginItems);
    Vell_NSApplication::setLaunchAutomaticallyOnLogin(true);
  }
  ChildProcess second({TARNWICK_BINARY}, tarnwickEnvironment({"XDG_CONFIG_HOME=" + config.path()}));
  EXPECT_TRUE(second.waitForLine(watching, kDeadlineSeconds, true)) << second.output(true);
  // It found its login item and wrote so beside the settings it was left with.
  EXPECT_TRUE(runUntil([&] {
    // The login value has gone from false to true, while the two settings changed between the runs
    // are still there.
    return settingsIn(config.path()) ==
           "{\n  \"LaunchAutomaticallyOnLogin\": true,\n  \"ShowSettingsOnLaunch\": false,\n"
           "  \"CopyWindowTitle\": \"Kopie\"\n}\n";
  })) << readFile(config.path() + "/tarnwick/settings.json");
}

TEST_F(LinuxApplicationTest, AnUnreadableSettingsFileIsSetAside) {
  TempFolder config;
  std::filesystem::create_directories(config.path() + "/tarnwick");
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // program starts. The folder has to be made first, as a stream does not create one.
  std::ofstream(config.path() + "/tarnwick/settings.json") << "{ not settings";
  auto fixture = startFixture();
  ChildProcess tarnwick({TARNWICK_BINARY}, tarnwickEnvironment({"XDG_CONFIG_HOME=" + config.path()}));
  EXPECT_TRUE(tarnwick.waitForLine("Watching process " + std::to_string(fixture->pid()), kDeadlineSeconds, true))
      << tarnwick.output(true);
  // The program goes on with fresh settings, as on a first run.
  EXPECT_TRUE(runUntil([&] { return settingsIn(config.path()) == "{\n  \"LaunchAutomaticallyOnLogin\": false\n}\n"; }));
  // The old text is kept unchanged beside the new file, so a user can still recover it.
  EXPECT_EQ(readFile(config.path() + "/tarnwick/settings.json.unreadable"), "{ not settings");
}

TEST_F(LinuxApplicationTest, ItsNotificationsReachTheServerAndAClickComesBack) {
  // With body-markup among the capabilities the server reads the body as markup, which is why the
  // angle brackets in the text below are expected back escaped.
  auto server = tarnwick::testing::startNotificationServer({"--capabilities=actions,body,body-markup"});
  // Waits for the server to be on the session bus before the delegate is registered and anything
  // is posted.
  ASSERT_TRUE(runUntil(tarnwick::testing::notificationServerRunsOnTheSession));
  ClickRecordingDelegate delegate;
  delegate.iconData = tarnwick::testing::pngImage(24, 24);
  platform::GrowlApplicationBridge::setGrowlDelegate(&delegate);
  {
    // Temporary objects made while posting are released at the end of this block, before the
    // click, so the click context has to be kept alive by the notification side until then.
    platform::ReleaseScope scope;
    delegate.nortifyWithGrowlWithName_title_description_clickContext(
        platform::str(kFileCopyProgressNotification), platform::str(kFileCopyProgressNotification),
        platform::str("42% <About> a minute"),
        delegate.makeClickContext_dataString(platform::str(kClickActivateProcess), platform::str("com.apple.finder")));
  }
  // The image figures follow from the 24 by 24 icon: 4 bytes a pixel make rows of 96 bytes, and 24
  // rows make 2304.
  EXPECT_TRUE(
      server->waitForLine("Notify 1 ('Tarnwick', uint32 0, '', 'File Copy Progress', "
                          "'42% &lt;About&gt; a minute', ['default', 'Show'], {'urgency': <byte 0x01>, "
                          "'desktop-entry': <'tarnwick'>, 'image-data': <'24x24 rowstride 96 alpha 1 bits 8 channels 4 bytes 2304'>}, -1)\n",
                          kDeadlineSeconds))
      << server->output();
  command(*server, "click 1");
  EXPECT_TRUE(runUntil([&] { return !delegate.clicks.empty(); }));
  // The delegate is a local object, so the bridge has to forget it before the test returns.
  platform::GrowlApplicationBridge::setGrowlDelegate(nullptr);
  ASSERT_EQ(delegate.clicks.size(), 1u);
  const auto* context = platform::as<platform::Dictionary>(delegate.clicks.front().get());
  ASSERT_TRUE(context);
  // The context has to come back with both entries as they were put in, though the server was
  // never sent them.
  const auto* type = platform::as<platform::String>(context->get(kClickContextTypeKey));
  const auto* data = platform::as<platform::String>(context->get(kClickContextDataKey));
  ASSERT_TRUE(type && data);
  EXPECT_EQ(type->text(), kClickActivateProcess);
  EXPECT_EQ(data->text(), "com.apple.finder");
}

TEST_F(LinuxApplicationTest, NoDisplayOrNoSessionBusIsOneLineAndStatusOne) {
  struct Case {
    const char* environment;
    const char* says;
  } cases[] = {
      {"DISPLAY=", "tarnwick: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"},
      {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus", "tarnwick: no session bus: "},
  };
  for (const Case& c : cases) {
    // The mapping is left out, as the program has to end before it would look for a file manager.
    ChildProcess tarnwick({TARNWICK_BINARY}, {c.environment});
    EXPECT_EQ(tarnwick.waitForExit(kDeadlineSeconds), 1) << c.environment;
    // Searching backwards from position 0 can match only at the start. The bus case needs this,
    // because its line goes on with the reason for the failure.
    EXPECT_EQ(tarnwick.output(true).rfind(c.says, 0), 0u) << tarnwick.output(true);
    // One newline in all the output means that nothing follows the message.
    EXPECT_EQ(std::count(tarnwick.output(true).begin(), tarnwick.output(true).end(), '\n'), 1) << tarnwick.output(true);
  }
}

}  // namespace
