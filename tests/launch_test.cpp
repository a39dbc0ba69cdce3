// The whole application starting on the simulated desktop: the registered defaults, the
// launch sequence, re-opening, the assistive-access check and the settings window's actions.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "app/Globals.h"
#include "app/TarnwickAppDelegate.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimulatedSystem.h"
#include "tools/TempFolder.h"

using namespace platform;

namespace {

class Launch : public ::testing::Test {
 protected:
  // Starts the application as a new process would, after the settings file holds `settings`.
  void start(std::vector<std::string> languages = {"en"}, bool access = true, const char* settings = nullptr) {
    if (settings) std::ofstream(home.path() + "/settings.json") << settings;
    system.emplace(home.path(), TARNWICK_SOURCE_DIR "/resources", std::move(languages));
    system->desktop.setAPIEnabled(access);
    TarnwickAppDelegate::initialize();
    registerDelegateClass("TarnwickAppDelegate", [] { return std::make_unique<TarnwickAppDelegate>(); });
    system->finder.launch();
    settle();
    ASSERT_TRUE(system->application.launch()) << system->application.error();
    settle();
  }
  void TearDown() override {
    if (delegate()) delegate()->removeAXObserverCallback();
    gTarnwickAppDelegate = nullptr;
    showMessageDateDic.reset();
    copyWindowTitle = Ref<String>::retain(str("Copy"));
    system.reset();
  }
  void settle() { system->desktop.runLoop().runUntilIdle(); }
  TarnwickAppDelegate* delegate() const {
    return system ? static_cast<TarnwickAppDelegate*>(system->application.delegate()) : nullptr;
  }
  sim::SimWindow& settingsWindow() const { return *system->application.window("settings"); }
  sim::SimTextField& accessMessage() const { return *system->application.textField("axapiMessage"); }
  std::string setting(const char* key) const {
    Object* value = defaultsObjectForKey(str(key));
    return value ? value->description() : "<none>";
  }

  TempFolder home;
  std::optional<sim::SimulatedSystem> system;
};

TEST_F(Launch, FirstLaunchShowsTheWindowKeepsTheDockIconHiddenAndUsesTheDefaults) {
  start();
  EXPECT_TRUE(settingsWindow().isVisible());
  EXPECT_EQ(settingsWindow().orderFronts(), 2u);
  EXPECT_EQ(system->application.activations(), 1u);
  EXPECT_FALSE(system->processes.isForegroundApplication());
  EXPECT_EQ(defaultsIntegerForKey(str(kShowProgressMessageIntervalKey)), 30);
  EXPECT_EQ(copyWindowTitle->text(), "Copy");
  EXPECT_EQ(setting("LaunchAutomaticallyOnLogin"), "0");
  EXPECT_EQ(gTarnwickAppDelegate, delegate());
  EXPECT_EQ(system->notifications.registrationCount(), 1u);
  EXPECT_NE(delegate()->iconData, nullptr);
  EXPECT_GT(pid, 0);  // watching the file manager
  EXPECT_EQ(accessMessage().text(), "\"Enable access for assistive devices\" is ON.");
  EXPECT_EQ(accessMessage().color(), Color::Black);
}

TEST_F(Launch, CopyWindowTitleFollowsThePreferredLanguage) {
  const std::pair<const char*, const char*> cases[] = {{"de", "Kopieren"}, {"fr-CA", "Copier"}, {"sv", "Copy"}};
  for (auto [language, title] : cases) {
    TearDown();
    start({language});
    EXPECT_EQ(copyWindowTitle->text(), title) << language;
  }
}

TEST_F(Launch, StoredSettingsDecideTheDockIconAndTheWindow) {
  start({"en"}, true, R"({"HideDockIcon": false, "ShowSettingsOnLaunch": false, "ShowProgressMessageInterval": 10})");
  EXPECT_TRUE(system->processes.isForegroundApplication());
  EXPECT_FALSE(settingsWindow().isVisible());
  EXPECT_EQ(defaultsIntegerForKey(str(kShowProgressMessageIntervalKey)), 10);
}

TEST_F(Launch, LoginItemRemovedByHandReadsFalseAfterTheNextLaunch) {
  start({"en"}, true, R"({"LaunchAutomaticallyOnLogin": true})");
  EXPECT_EQ(setting("LaunchAutomaticallyOnLogin"), "0");
}

TEST_F(Launch, ApplyingSettingsAddsAndRemovesTheLoginItem) {
  start();
  system->application.useControl("launchAtLogin", Ref<Object>::retain(Number::boolean(true)));
  settle();
  ASSERT_EQ(system->loginItems.items().size(), 1u);
  EXPECT_EQ(system->loginItems.items()[0].displayName, "Tarnwick");
  system->application.useControl("launchAtLogin", Ref<Object>::retain(Number::boolean(false)));
  settle();
  EXPECT_TRUE(system->loginItems.items().empty());
}

TEST_F(Launch, ReopenAlwaysShowsTheWindow) {
  start({"en"}, true, R"({"ShowSettingsOnLaunch": false})");
  ASSERT_FALSE(settingsWindow().isVisible());
  system->application.reopen();
  settle();
  EXPECT_TRUE(settingsWindow().isVisible());
  EXPECT_TRUE(delegate()->applicationShouldHandleReopen_hasVisibleWindows(true));
}

TEST_F(Launch, AccessOffShowsTheWindowAndLeavesTheFieldAlone) {
  start({"en"}, false, R"({"ShowSettingsOnLaunch": false})");
  EXPECT_TRUE(settingsWindow().isVisible());
  EXPECT_NE(accessMessage().text(), "\"Enable access for assistive devices\" is ON.");
  EXPECT_EQ(accessMessage().color(), Color::Red);
  EXPECT_EQ(system->log.lines(), std::vector<std::string>{"AXObserverCreate Error -25211"});
}

TEST_F(Launch, ANewCopyWindowTitleIsRecognisedFromTheNextWindowOn) {
  start();
  system->application.useControl("copyWindowTitle", String::create("Kopieren"));
  settle();
  Ref<Element> old = system->finder.openCopyWindow();
  sim::CopyWindow renamed;
  renamed.title = "Kopieren";
  Ref<Element> current = system->finder.openCopyWindow(renamed);
  settle();
  system->finder.close(old.get());
  system->finder.close(current.get());
  settle();
  ASSERT_EQ(system->notifications.posted().size(), 1u);
  EXPECT_EQ(system->notifications.posted()[0].notificationName->text(), "File Copy Complete");
}

TEST_F(Launch, TheFileManagerRelaunchedIsWatchedAgain) {
  start();
  pid_t first = pid;
  system->finder.relaunch();
  settle();
  EXPECT_NE(pid, first);
  EXPECT_EQ(pid, system->finder.pid());
}

TEST_F(Launch, UniversalAccessOpensOnlyWithExactlyOnePreferencePanesFolder) {
  start();
  system->application.useControl("openUniversalAccess");
  settle();
  EXPECT_EQ(system->workspace.openedURLs(),
            std::vector<std::string>{"file:///System/Library/PreferencePanes/UniversalAccessPref.prefPane"});
  for (std::vector<std::string> folders : {std::vector<std::string>{}, {"/System/Library/PreferencePanes", "/Library/PreferencePanes"}}) {
    system->application.setPreferencePanesDirectories(folders);
    system->application.useControl("openUniversalAccess");
    settle();
    EXPECT_EQ(system->workspace.openedURLs().size(), 1u);
  }
}

// Whatever the settings file holds, the application starts, and a readable file's values
// read as the platform converts them.
TEST_F(Launch, DamagedOrOddSettingsFilesNeverStopTheApplication) {
  struct Case {
    const char* file;
    std::int64_t interval;
    bool windowShown;
  };
  const Case cases[] = {
      {R"({"ShowProgressMessageInterval": 1)", 30, true},  // truncated
      {"\x89PNG\r\n garbage \x00\xff", 30, true},
      {R"(["not", "an", "object"])", 30, true},
      {R"({"ShowProgressMessageInterval": "12 seconds", "ShowSettingsOnLaunch": "no", "CopyWindowTitle": 5})", 12, false},
      {R"({"ShowProgressMessageInterval": [1, 2], "HideDockIcon": {"a": 1}})", 0, true},
  };
  for (const Case& c : cases) {
    TearDown();
    start({"en"}, true, c.file);
    EXPECT_EQ(defaultsIntegerForKey(str(kShowProgressMessageIntervalKey)), c.interval) << c.file;
    EXPECT_EQ(settingsWindow().isVisible(), c.windowShown) << c.file;
    EXPECT_GT(pid, 0) << c.file;
  }
}

}  // namespace
