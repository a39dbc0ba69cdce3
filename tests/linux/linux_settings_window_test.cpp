// The settings window as a real GTK window on the headless desktop, run by the application's
// own delegate: its controls show and write the settings through the same actions as in the
// simulation, its message shows access for assistive devices in its colour, its Universal
// Access button opens the desktop's accessibility settings, a second start of tarnwick and a
// click on the status icon show it, and it looks as docs/settings-window.png shows.

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "app/Globals.h"
#include "app/TarnwickAppDelegate.h"
#include "platform/UserDefaults.h"
#include "platform/base/ReleaseScope.h"
#include "platform/common/FileUserDefaults.h"
#include "platform/linux/LinuxAccessibilitySettings.h"
#include "platform/linux/LinuxApplication.h"
#include "platform/sim/SimBundle.h"
#include "tests/linux/support/FakeStatusNotifierWatcher.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/Screenshot.h"
#include "tools/TempFolder.h"

using namespace platform;
using namespace tarnwick::testing;

namespace {

constexpr const char* kExpectedPicture = TARNWICK_SOURCE_DIR "/docs/settings-window.png";
// Mean difference per colour channel, out of 255, that still counts as the same picture.
constexpr double kPictureTolerance = 2.0;

bool isRed(int red, int green, int blue) { return red > 150 && green < 90 && blue < 90; }
bool isDark(int red, int green, int blue) { return red < 90 && green < 90 && blue < 90; }
bool isLight(int red, int green, int blue) { return red > 200 && green > 200 && blue > 200; }

class LinuxSettingsWindowTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    registerDelegateClass("TarnwickAppDelegate", [] {
      TarnwickAppDelegate::initialize();
      return std::make_unique<TarnwickAppDelegate>();
    });
    bundle.emplace(std::nullopt, TARNWICK_SOURCE_DIR "/resources");
    defaults.emplace(home.path());
  }
  void TearDown() override {
    if (auto* delegate = static_cast<TarnwickAppDelegate*>(gTarnwickAppDelegate)) delegate->removeAXObserverCallback();
    LinuxDesktopTest::TearDown();
    defaults.reset();
    bundle.reset();
  }

  // Starts the application as tarnwick does, after the settings file holds `settings`.
  void launch(const char* settings = nullptr) {
    if (settings) std::ofstream(home.path() + "/settings.json") << settings;
    defaults.emplace(home.path());
    ASSERT_TRUE(app().launch()) << app().error();
  }
  lnx::LinuxApplication& app() { return system->application(); }
  lnx::GtkSettingsWindow& window() { return *app().window("settings"); }
  lnx::GtkMessageField& message() { return *app().textField("axapiMessage"); }
  lnx::GtkSettingsControl& control(const char* name) { return *app().control(name); }
  std::string setting(const char* key) {
    Object* value = defaultsObjectForKey(str(key));
    return value ? value->description() : "<none>";
  }
  // Waits until the window is drawn (its light background is) and its picture satisfies
  // `good`; the last picture taken.
  Picture pictureWhen(const std::function<bool(const Picture&)>& good) {
    Picture picture;
    runUntil([&] {
      picture = captureWindow(window().xWindow());
      return !picture.empty() && pixelsWhere(picture, isLight) > picture.rgb.size() / 6 && good(picture);
    });
    return picture;
  }

  ReleaseScope scope;
  TempFolder home;
  std::optional<sim::SimBundle> bundle;
  std::optional<common::FileUserDefaults> defaults;
};

TEST_F(LinuxSettingsWindowTest, ControlsShowTheSettingsAndWriteThemThroughTheDelegatesActions) {
  launch();
  ASSERT_TRUE(window().isVisible());
  EXPECT_FALSE(control("launchAtLogin").isChecked());
  EXPECT_TRUE(control("showSettings").isChecked());
  EXPECT_TRUE(control("hideDockIcon").isChecked());
  EXPECT_EQ(control("interval").text(), "30");
  EXPECT_EQ(control("copyWindowTitle").text(), "Copy");

  struct Step {
    const char* control;
    std::optional<std::string> typed;  // none for a click
    const char* key;
    std::string stored;
    std::string shown;  // what the field shows afterwards
  } steps[] = {
      {"showSettings", std::nullopt, "ShowSettingsOnLaunch", "0", ""},
      {"hideDockIcon", std::nullopt, "HideDockIcon", "0", ""},
      {"interval", "12", "ShowProgressMessageInterval", "12", "12"},
      // Not a number: the setting stays and the field shows it again.
      {"interval", "soon", "ShowProgressMessageInterval", "12", "12"},
      {"copyWindowTitle", "Kopieren", "CopyWindowTitle", "Kopieren", "Kopieren"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.control);
    if (step.typed)
      control(step.control).enter(*step.typed);
    else
      control(step.control).click();
    EXPECT_TRUE(runUntil([&] { return setting(step.key) == step.stored; })) << setting(step.key);
    if (step.typed) {
      EXPECT_EQ(control(step.control).text(), step.shown);
    }
  }
  // changeSetting: ran: the watcher looks for the new title.
  EXPECT_EQ(copyWindowTitle ? copyWindowTitle->text() : "", "Kopieren");
  // The settings are in the file, for the next start.
  common::FileUserDefaults reread(home.path());
  EXPECT_FALSE(defaultsBoolForKey(str("ShowSettingsOnLaunch")));
  EXPECT_EQ(defaultsIntegerForKey(str("ShowProgressMessageInterval")), 12);
}

struct AccessCase {
  bool access;
  const char* text;
  Color color;
};

std::string nameOf(const AccessCase& test) { return test.access ? "AccessOn" : "AccessOff"; }
void PrintTo(const AccessCase& test, std::ostream* out) { *out << nameOf(test); }

class LinuxSettingsWindowAccessTest : public LinuxSettingsWindowTest,
                                      public ::testing::WithParamInterface<AccessCase> {};

TEST_P(LinuxSettingsWindowAccessTest, TheMessageSaysWhetherAccessIsOnInItsColour) {
  const AccessCase& c = GetParam();
  setAccessibility(c.access);
  launch();
  EXPECT_TRUE(window().isVisible());
  EXPECT_EQ(message().text(), c.text);
  EXPECT_EQ(message().color(), c.color);
  // In its colour on the screen, not only in the widget's state.
  bool (*drawn)(int, int, int) = c.color == Color::Red ? isRed : isDark;
  Picture picture = pictureWhen([&](const Picture& seen) { return pixelsWhere(seen, drawn) > 100; });
  EXPECT_GT(pixelsWhere(picture, drawn), 100u);
  EXPECT_EQ(pixelsWhere(picture, isRed) > 0, c.color == Color::Red);
  // Switched back only now: the running application follows the switch.
  setAccessibility(true);
}

INSTANTIATE_TEST_SUITE_P(
    Access, LinuxSettingsWindowAccessTest,
    ::testing::Values(AccessCase{true, "\"Enable access for assistive devices\" is ON.", Color::Black},
                      AccessCase{false,
                                 "\"Enable access for assistive devices\" is OFF. Tarnwick cannot see copies until "
                                 "it is on.",
                                 Color::Red}),
    [](const auto& info) { return nameOf(info.param); });

TEST_F(LinuxSettingsWindowTest, UniversalAccessOpensTheDesktopsAccessibilitySettingsOrSaysWhichToOpen) {
  launch();
  TempFolder programs;
  const std::string opened = programs.path() + "/opened";
  const std::string program = programs.path() + "/gnome-control-center";
  std::ofstream(program) << "#!/bin/sh\necho \"$@\" > " << opened << ".part && /bin/mv " << opened << ".part " << opened
                         << "\n";
  chmod(program.c_str(), 0755);
  const std::string path = std::getenv("PATH");
  const std::string before = message().text();

  setenv("PATH", programs.path().c_str(), 1);
  control("openUniversalAccess").click();
  std::string arguments;
  bool ran = runUntil([&] { return std::ifstream(opened) >> arguments && !arguments.empty(); });
  EXPECT_TRUE(ran);
  EXPECT_EQ(arguments, "universal-access");
  EXPECT_EQ(message().text(), before);

  std::remove(program.c_str());
  control("openUniversalAccess").click();
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(message().text(), lnx::kOpenAccessibilitySettingsAdvice);
  EXPECT_EQ(message().color(), Color::Black);
}

TEST_F(LinuxSettingsWindowTest, StartingTarnwickAgainShowsTheRunningOnesWindow) {
  launch(R"({"ShowSettingsOnLaunch": false})");
  std::string problem;
  ASSERT_TRUE(system->claimSingleInstance(&problem)) << problem;
  ASSERT_FALSE(window().isVisible());

  ChildProcess again({TARNWICK_BINARY});
  int status = -1;
  EXPECT_TRUE(runUntil([&] { return (status = again.waitForExit(0)) != -1 && window().isVisible(); }))
      << again.output(true);
  EXPECT_EQ(status, 0) << again.output(true);
}

TEST_F(LinuxSettingsWindowTest, TheDockIconIsAStatusIconWhoseClickShowsTheWindow) {
  launch(R"({"ShowSettingsOnLaunch": false, "HideDockIcon": false})");
  ASSERT_FALSE(window().isVisible());
  // No panel yet: nothing shows, and the icon waits for one.
  std::string problem;
  std::unique_ptr<FakeStatusNotifierWatcher> panel = FakeStatusNotifierWatcher::start(&problem);
  ASSERT_TRUE(panel) << problem;
  ASSERT_TRUE(runUntil([&] { return !panel->items().empty(); }));
  ASSERT_EQ(panel->items().size(), 1u);
  EXPECT_EQ(panel->items().front().rfind("org.kde.StatusNotifierItem-", 0), 0u) << panel->items().front();

  panel->activate(panel->items().front());
  EXPECT_TRUE(runUntil([&] { return window().isVisible(); }));
}

TEST_F(LinuxSettingsWindowTest, TheWindowLooksAsTheReadmeShowsIt) {
  launch();
  Picture expected = loadPicture(kExpectedPicture);
  if (std::getenv("TARNWICK_UPDATE_PICTURES")) {
    // Drawn once two pictures in a row are the same.
    Picture previous;
    Picture stable = pictureWhen([&](const Picture& picture) {
      bool same = pictureDifference(picture, previous) == 0;
      previous = picture;
      return same;
    });
    ASSERT_TRUE(savePicture(stable, kExpectedPicture));
    expected = stable;
  }
  ASSERT_FALSE(expected.empty()) << kExpectedPicture << " is missing";
  Picture seen =
      pictureWhen([&](const Picture& picture) { return pictureDifference(picture, expected) <= kPictureTolerance; });
  double difference = pictureDifference(seen, expected);
  if (difference > kPictureTolerance) savePicture(seen, "settings-window-seen.png");
  EXPECT_LE(difference, kPictureTolerance)
      << "the window now looks as settings-window-seen.png shows (" << seen.width << "x" << seen.height << ")";
}

}  // namespace
