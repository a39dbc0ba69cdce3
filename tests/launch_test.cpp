// The whole application starting on each copy desktop: the registered defaults, the launch
// sequence, re-opening, the assistive-access check and the settings window's actions.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "app/Globals.h"
#include "app/TarnwickAppDelegate.h"
#include "platform/UserDefaults.h"
#include "platform/base/Utf8.h"
#include "platform/base/SettingsFile.h"
#include "tests/support/CopyDesktopDrivers.h"
#include "tests/support/SourceProfiles.h"
#include "tools/TempFolder.h"

using namespace platform;

namespace {

// Compared as a whole line, so the order of the names counts as much as the wording: a profile
// added, dropped or reordered changes this text and fails each test that reads it.
constexpr const char* kFileManagersFollowed =
    "File managers followed: thunar, nemo, caja, dolphin, nautilus, pcmanfm, pcmanfm-qt. None is running.";

// Dereferences the lookup without a check, so it is for use once the application has started and
// its window exists under this name.
sim::SimWindow& settingsWindow(sim::SimulatedSystem& system) { return *system.application.window("settings"); }
sim::SimTextField& accessMessage(sim::SimulatedSystem& system) { return *system.application.textField("axapiMessage"); }

// One fixture serves both one launch and several in a row: a test that launches again calls
// TearDown() and then start(), which builds a new driver. The home folder stays the same for the
// whole test, so what one launch leaves there is still in place when the next begins, unless
// start() is given new settings to write over it.
template <class Driver>
class Launch : public ::testing::Test {
 protected:
  // Starts the application as a new process would, after the settings file holds `settings`,
  // with the desktops' file managers' profiles as tarnwick loads them.
  void start(std::vector<std::string> languages = {"en"}, bool access = true, const char* settings = nullptr) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // driver and the application exist. Null writes nothing and leaves the folder as it is.
    if (settings) std::ofstream(home.path() + "/settings.json") << settings;
    sourceProfiles();
    driver.emplace(DesktopSetup{home.path(), std::move(languages), access});
    // The file manager goes first and is given time to settle, so the application finds it already
    // running when it starts; the relaunch test covers the other order.
    driver->launchFileManager();
    settle();
    // A failed ASSERT returns from start() alone, not from the test that called it, so the test's
    // own checks still run afterwards. It also needs start() to return void.
    ASSERT_EQ(driver->startApplication(), 0) << driver->applicationError();
    settle();
  }
  void TearDown() override {
    // The callback is taken off while the driver that owns the desktop is still there; resetting
    // first would leave no delegate to ask. With no driver both steps do nothing, which lets a
    // loop call TearDown() before its first start() and lets the framework call it again at the
    // end.
    if (delegate()) delegate()->removeAXObserverCallback();
    driver.reset();
  }
  void settle() { driver->settle(); }
  TarnwickAppDelegate* delegate() const {
    return driver ? static_cast<TarnwickAppDelegate*>(driver->applicationDelegate()) : nullptr;
  }
  std::string setting(const char* key) const {
    Object* value = defaultsObjectForKey(str(key));
    return value ? value->description() : "<none>";
  }

  // Declared before the driver and therefore destroyed after it, so the folder outlasts the
  // desktop that uses it.
  TempFolder home;
  std::optional<Driver> driver;
};

// Each TYPED_TEST below runs once for every driver in this list. Checks that need the simulation's
// inner state go inside ifSimulated, and those outside it must hold on all the drivers.
TYPED_TEST_SUITE(Launch, CopyDesktopDrivers);

// With no settings file, everything seen here comes from the registered defaults. The window is
// shown although the process does not become a foreground application, so its visibility and the
// hidden Dock icon are checked separately.
TYPED_TEST(Launch, FirstLaunchShowsTheWindowKeepsTheDockIconHiddenAndUsesTheDefaults) {
  this->start();
  ifSimulated(*this->driver, [](sim::SimulatedSystem& system) {
    EXPECT_TRUE(settingsWindow(system).isVisible());
    EXPECT_EQ(settingsWindow(system).orderFronts(), 2u);
    EXPECT_EQ(system.application.activations(), 1u);
    EXPECT_FALSE(system.processes.isForegroundApplication());
  });
  EXPECT_EQ(defaultsIntegerForKey(str(kShowProgressMessageIntervalKey)), 30);
  EXPECT_EQ(copyWindowTitle->text(), "Copy");
  EXPECT_EQ(this->setting("LaunchAutomaticallyOnLogin"), "0");
  EXPECT_EQ(gTarnwickAppDelegate, this->delegate());
  EXPECT_NE(this->delegate()->iconData, nullptr);
  EXPECT_GT(pid, 0);  // watching the file manager
  ifSimulated(*this->driver, [](sim::SimulatedSystem& system) {
    EXPECT_EQ(system.notifications.registrationCount(), 1u);
    EXPECT_EQ(accessMessage(system).text(), "\"Enable access for assistive devices\" is ON.");
    EXPECT_EQ(accessMessage(system).color(), Color::Black);
  });
}

// A launch after another in the same process, on a settings store of its own, registers the
// defaults into that store too.
TYPED_TEST(Launch, EveryLaunchRegistersTheDefaultsIntoItsOwnStore) {
  // "fr-CA" expects the plain French title: a region with no title of its own falls back to its
  // language.
  const std::pair<const char*, const char*> launches[] = {{"en", "Copy"}, {"de", "Kopieren"}, {"fr-CA", "Copier"}};
  for (auto [language, title] : launches) {
    this->TearDown();
    this->start({language});
    EXPECT_EQ(defaultsIntegerForKey(str(kShowProgressMessageIntervalKey)), 30) << language;
    EXPECT_EQ(this->setting("ShowSettingsOnLaunch"), "1") << language;
    EXPECT_EQ(this->setting("CopyWindowTitle"), title) << language;
  }
}

TYPED_TEST(Launch, CopyWindowTitleFollowsThePreferredLanguage) {
  // "sv" expects "Copy", the same title as English, so a language without a translation still gets
  // a usable title and not an empty one.
  const std::pair<const char*, const char*> cases[] = {{"de", "Kopieren"}, {"fr-CA", "Copier"}, {"sv", "Copy"}};
  for (auto [language, title] : cases) {
    this->TearDown();
    this->start({language});
    EXPECT_EQ(copyWindowTitle->text(), title) << language;
  }
}

TYPED_TEST(Launch, StoredSettingsDecideTheDockIconAndTheWindow) {
  // Each stored value is the opposite of, or differs from, what a first launch shows, so a pass
  // proves the file wins over the registered defaults: the interval reads 10 and not 30.
  this->start({"en"}, true,
              R"({"HideDockIcon": false, "ShowSettingsOnLaunch": false, "ShowProgressMessageInterval": 10})");
  ifSimulated(*this->driver, [](sim::SimulatedSystem& system) {
    EXPECT_TRUE(system.processes.isForegroundApplication());
    EXPECT_FALSE(settingsWindow(system).isVisible());
  });
  EXPECT_EQ(defaultsIntegerForKey(str(kShowProgressMessageIntervalKey)), 10);
  // Stored before progress could be switched off: it is shown.
  EXPECT_TRUE(defaultsBoolForKey(str(kShowProgressMessagesKey)));
}

TYPED_TEST(Launch, LoginItemRemovedByHandReadsFalseAfterTheNextLaunch) {
  // The file claims a login item, but nothing in this test has created one. The value read after
  // the launch must follow the desktop's real state and not the stored true.
  this->start({"en"}, true, R"({"LaunchAutomaticallyOnLogin": true})");
  EXPECT_EQ(this->setting("LaunchAutomaticallyOnLogin"), "0");
}

TYPED_TEST(Launch, AccessOffShowsTheWindowAndLeavesTheFieldAlone) {
  // The file asks for no window, yet missing access overrides it, since the window is where the
  // user is told about the problem.
  this->start({"en"}, false, R"({"ShowSettingsOnLaunch": false})");
  ifSimulated(*this->driver, [](sim::SimulatedSystem& system) {
    EXPECT_TRUE(settingsWindow(system).isVisible());
    EXPECT_NE(accessMessage(system).text(), "\"Enable access for assistive devices\" is ON.");
    EXPECT_EQ(accessMessage(system).color(), Color::Red);
  });
  // The whole log is compared, in order, so any further line written during a launch without
  // access fails here.
  EXPECT_EQ(this->driver->logged(), (std::vector<std::string>{"AXObserverCreate Error -25211", kFileManagersFollowed}));
}

TYPED_TEST(Launch, TheFileManagerRelaunchedIsWatchedAgain) {
  this->start();
  // Copied because the application overwrites the global pid when it starts watching the new
  // process.
  pid_t first = pid;
  this->driver->relaunchFileManager();
  this->settle();
  EXPECT_NE(pid, first);
  EXPECT_EQ(pid, this->driver->fileManagerPid());
}

// Whatever the settings file holds, the application starts, and a readable file's values
// read as the platform converts them.
TYPED_TEST(Launch, DamagedOrOddSettingsFilesNeverStopTheApplication) {
  // For each file content, the interval that must be read and whether the settings window must be
  // visible after the launch.
  struct Case {
    const char* file;
    std::int64_t interval;
    bool windowShown;
  };
  // The first three cannot be read as a settings object, so all defaults hold: even the truncated
  // file gives 30, not the 1 it contains. The fourth is readable and its values are converted: "12
  // seconds" reads as 12 and "no" as false, which hides the window. In the last, the array reads
  // as 0 and not 30, because a key that is present keeps the default from applying even when its
  // value is no number.
  const Case cases[] = {
      {R"({"ShowProgressMessageInterval": 1)", 30, true},  // truncated
      {"\x89PNG\r\n garbage \x00\xff", 30, true},
      {R"(["not", "an", "object"])", 30, true},
      {R"({"ShowProgressMessageInterval": "12 seconds", "ShowSettingsOnLaunch": "no", "CopyWindowTitle": 5})", 12,
       false},
      {R"({"ShowProgressMessageInterval": [1, 2], "HideDockIcon": {"a": 1}})", 0, true},
  };
  for (const Case& c : cases) {
    this->TearDown();
    this->start({"en"}, true, c.file);
    EXPECT_EQ(defaultsIntegerForKey(str(kShowProgressMessageIntervalKey)), c.interval) << c.file;
    ifSimulated(*this->driver, [&c](sim::SimulatedSystem& system) {
      EXPECT_EQ(settingsWindow(system).isVisible(), c.windowShown) << c.file;
    });
    EXPECT_GT(pid, 0) << c.file;
  }
}

// What only the simulated application object can do: use the settings window's controls,
// re-open, and change the system's preference-panes folders.
class SimulatedLaunch : public Launch<SimulatedCopyDesktop> {
 protected:
  // The base is a concrete type here, so these tests reach start(), driver and the rest without
  // the this-> that the typed tests need.
  sim::SimulatedSystem& simulation() { return driver->simulation(); }
};

TEST_F(SimulatedLaunch, ApplyingSettingsAddsAndRemovesTheLoginItem) {
  start();
  simulation().application.useControl("launchAtLogin", Ref<Object>::retain(Number::boolean(true)));
  settle();
  // ASSERT and not EXPECT, because the next line reads the first item.
  ASSERT_EQ(simulation().loginItems.items().size(), 1u);
  EXPECT_EQ(simulation().loginItems.items()[0].displayName, "Tarnwick");
  simulation().application.useControl("launchAtLogin", Ref<Object>::retain(Number::boolean(false)));
  settle();
  EXPECT_TRUE(simulation().loginItems.items().empty());
}

TEST_F(SimulatedLaunch, ACopyWindowTitleThatIsNotUTF8IsRefusedAndTheFileStaysJSON) {
  start();
  simulation().application.useControl("copyWindowTitle", String::create("Kopieren"));
  // The byte 0xff occurs in no UTF-8 text. The escape ends before the "i" only because that is not
  // a hexadecimal digit; a letter from a to f in its place would be taken into the escape.
  simulation().application.useControl("copyWindowTitle", String::create("Kop\xffieren"));
  settle();
  EXPECT_EQ(setting("CopyWindowTitle"), "Kopieren");
  std::ifstream file(home.path() + "/settings.json", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(isUtf8(text)) << text;
  EXPECT_TRUE(parseSettingsFile(text)) << text;
}

TEST_F(SimulatedLaunch, ReopenAlwaysShowsTheWindow) {
  start({"en"}, true, R"({"ShowSettingsOnLaunch": false})");
  // Makes sure the window starts hidden; otherwise the check after reopen() would pass without
  // reopen() doing anything.
  ASSERT_FALSE(settingsWindow(simulation()).isVisible());
  simulation().application.reopen();
  settle();
  EXPECT_TRUE(settingsWindow(simulation()).isVisible());
  // Asked with windows already visible, the delegate must still answer true.
  EXPECT_TRUE(delegate()->applicationShouldHandleReopen_hasVisibleWindows(true));
}

TEST_F(SimulatedLaunch, ANewCopyWindowTitleIsRecognisedFromTheNextWindowOn) {
  start();
  simulation().application.useControl("copyWindowTitle", String::create("Kopieren"));
  settle();
  // Opened after the setting changed but with the default title, so it must no longer count as a
  // copy window. Both windows are closed below, and exactly one notification shows that only the
  // renamed one was followed.
  Ref<Element> old = driver->openCopyWindow({});
  CopyWindow renamed;
  renamed.title = "Kopieren";
  Ref<Element> current = driver->openCopyWindow(renamed);
  settle();
  driver->close(old.get());
  driver->close(current.get());
  settle();
  ASSERT_EQ(driver->posted().size(), 1u);
  EXPECT_EQ(driver->posted()[0].notificationName->text(), "File Copy Complete");
}

TEST_F(SimulatedLaunch, UniversalAccessOpensOnlyWithExactlyOnePreferencePanesFolder) {
  start();
  simulation().application.useControl("openUniversalAccess");
  settle();
  EXPECT_EQ(simulation().workspace.openedURLs(),
            std::vector<std::string>{"file:///System/Library/PreferencePanes/UniversalAccessPref.prefPane"});
  // After the one URL opened above, the control is used with no folder and then with two. The
  // count staying at 1 shows that neither opened anything. The first list spells out its type so
  // that the element type of the outer list can be deduced.
  for (std::vector<std::string> folders :
       {std::vector<std::string>{}, {"/System/Library/PreferencePanes", "/Library/PreferencePanes"}}) {
    simulation().application.setPreferencePanesDirectories(folders);
    simulation().application.useControl("openUniversalAccess");
    settle();
    EXPECT_EQ(simulation().workspace.openedURLs().size(), 1u);
  }
}

}  // namespace

namespace {

// The lines the log holds that tell of file managers.
std::vector<std::string> fileManagerLines(const std::vector<std::string>& log) {
  // Keeps the log's order and drops all other lines, so unrelated messages do not disturb the
  // comparison.
  std::vector<std::string> found;
  for (const std::string& line : log)
    if (line.starts_with("File managers followed:") || line.starts_with("Running without a profile"))
      found.push_back(line);
  return found;
}

}  // namespace

// Which file managers are followed is logged at the start and again only when it changes: a
// file manager with no profile is named while it runs, with how to add one.
TYPED_TEST(Launch, ARunningFileManagerWithoutAProfileIsNamedInTheLogWhileItRuns) {
  this->start();
  ifSimulated(*this->driver, [this](sim::SimulatedSystem& system) {
    const std::string followed = kFileManagersFollowed;
    ASSERT_EQ(fileManagerLines(system.log.lines()), std::vector<std::string>{followed});
    constexpr const char* kTree = "AXApplication #app AXTitle=\"Other\"\n++AXWindow #window AXTitle=\"Files\"\n";
    // The "FileManager" category is what sets this program apart from the editor below, which has
    // the same window tree but other categories.
    pid_t spacefm = system.desktop.launch({"spacefm", "SpaceFM", "", {"System", "FileManager"}}, kTree);
    this->settle();
    // Not a file manager: nothing changes, nothing is logged.
    pid_t editor = system.desktop.launch({"mousepad", "Mousepad", "", {"Utility", "TextEditor"}}, kTree);
    this->settle();
    // The editor quits while spacefm is still running, so a change among other programs must not
    // repeat the warning either.
    system.desktop.quit(editor);
    this->settle();
    system.desktop.quit(spacefm);
    this->settle();
    // Traced: the start logs the followed line; spacefm starting logs it again together with the
    // warning; the editor coming and going adds nothing; spacefm quitting logs the followed line
    // once more. That makes four lines.
    EXPECT_EQ(
        fileManagerLines(system.log.lines()),
        (std::vector<std::string>{followed, followed,
                                  "Running without a profile, not followed: spacefm. To follow one, add a profile in "
                                  "~/.config/tarnwick/profiles/, see docs/profiles.md.",
                                  followed}));
  });
}
