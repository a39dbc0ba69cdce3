// The settings window as a real GTK window on the headless desktop, run by the application's
// own delegate: its controls show and write the settings through the same actions as in the
// simulation, in a Linux desktop's words; a field says what it does not take, and the interval
// is usable only while progress is shown; its message shows whether accessibility is on in its
// colour, its "Open Accessibility Settings…" button opens the desktop's accessibility
// settings, a second start of tarnwick and a click on the status icon show it, a screen reader
// finds a name for each control and each field's label, and it looks as
// docs/settings-window.png shows.

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "app/Globals.h"
#include "app/TarnwickAppDelegate.h"
#include "platform/UserDefaults.h"
#include "platform/base/ReleaseScope.h"
#include "platform/common/FileUserDefaults.h"
#include "platform/linux/LinuxAccessibilitySettings.h"
#include "platform/linux/LinuxApplication.h"
#include "platform/linux/LinuxWords.h"
#include "platform/sim/SimBundle.h"
#include "tests/linux/support/FakeStatusNotifierWatcher.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/Screenshot.h"
#include "tests/support/SourceProfiles.h"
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
    sourceProfiles();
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
      {"interval", "0", "ShowProgressMessageInterval", "0", "0"},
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
      EXPECT_EQ(control(step.control).problem(), "");
    }
  }
  // changeSetting: ran: the watcher looks for the new title.
  EXPECT_EQ(copyWindowTitle ? copyWindowTitle->text() : "", "Kopieren");
  // The settings are in the file, for the next start.
  common::FileUserDefaults reread(home.path());
  EXPECT_FALSE(defaultsBoolForKey(str("ShowSettingsOnLaunch")));
  EXPECT_EQ(defaultsIntegerForKey(str("ShowProgressMessageInterval")), 0);
}

// What the window does not take stays in the field, for the user to mend, and is said beside
// it; the setting keeps its value. 0 is taken: it means a notification at every change.
TEST_F(LinuxSettingsWindowTest, AFieldSaysWhatItDoesNotTakeAndKeepsTheText) {
  launch(R"({"ShowProgressMessageInterval": 12})");
  const std::string problem = "Enter whole seconds from 0 to 2147483647 (0: at every change).";
  for (const char* typed : {"-1", "abc", "2.5", "", "4294967296"}) {
    SCOPED_TRACE(typed);
    control("interval").enter(typed);
    EXPECT_EQ(control("interval").text(), typed);
    EXPECT_EQ(control("interval").problem(), problem);
    EXPECT_EQ(setting("ShowProgressMessageInterval"), "12");
  }
  control("interval").enter("7");
  EXPECT_TRUE(runUntil([&] { return setting("ShowProgressMessageInterval") == "7"; }));
  EXPECT_EQ(control("interval").problem(), "");
}

TEST_F(LinuxSettingsWindowTest, TheIntervalIsUsableOnlyWhileProgressIsShown) {
  launch();
  EXPECT_TRUE(control("showProgress").isChecked());
  EXPECT_TRUE(control("interval").isEnabled());
  control("showProgress").click();
  EXPECT_TRUE(runUntil([&] { return setting("ShowProgressMessages") == "0"; }));
  EXPECT_FALSE(control("interval").isEnabled());
  control("showProgress").click();
  EXPECT_TRUE(runUntil([&] { return setting("ShowProgressMessages") == "1"; }));
  EXPECT_TRUE(control("interval").isEnabled());
}

// The words a Linux user reads: the desktop's, none of another platform's.
TEST_F(LinuxSettingsWindowTest, SpeaksALinuxDesktopsWords) {
  launch();
  EXPECT_EQ(control("openUniversalAccess").text(), "Open Accessibility Settings…");
  EXPECT_EQ(control("hideDockIcon").text(), "Hide the panel icon (from the next start)");
  EXPECT_EQ(control("launchAtLogin").text(), "Start Tarnwick when you log in");
  // The file managers followed, none of which runs beside this test.
  EXPECT_EQ(app().textField("fileManagers")->text(),
            "File managers followed: thunar, nemo, caja, dolphin, nautilus, pcmanfm, pcmanfm-qt. None is running.");
  std::string everything = message().text() + "\n" + app().textField("fileManagers")->text();
  for (const char* name : {"openUniversalAccess", "launchAtLogin", "showSettings", "hideDockIcon", "showProgress"})
    everything += "\n" + control(name).text();
  for (const char* foreign : {"Dock", "Universal Access", "assistive devices"})
    EXPECT_EQ(everything.find(foreign), std::string::npos) << foreign << " in:\n" << everything;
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
    ::testing::Values(AccessCase{true, "Accessibility (assistive technologies) is on.", Color::Black},
                      AccessCase{false,
                                 "Accessibility (assistive technologies) is off: Tarnwick cannot see copies until it "
                                 "is switched on in the desktop's accessibility settings (GNOME: "
                                 "toolkit-accessibility).",
                                 Color::Red}),
    [](const auto& info) { return nameOf(info.param); });

// What a screen reader finds, walked over the accessibility bus as tarnwick-inspect shows it:
// each control of the window has a name, and each field is labelled by its label.
TEST_F(LinuxSettingsWindowTest, AScreenReaderFindsANameForEveryControlAndTheLabelOfEachField) {
  launch();
  ChildProcess inspector({TARNWICK_INSPECT, "tree", std::to_string(getpid())});
  int status = -1;
  // The inspector reads this process, which answers it while the run loop turns.
  ASSERT_TRUE(runUntil([&] { return (status = inspector.waitForExit(0)) != -1; })) << inspector.output(true);
  ASSERT_EQ(status, 0) << inspector.output(true);
  const std::string& tree = inspector.output();
  std::size_t window = tree.find("AXWindow \"Tarnwick\"");
  ASSERT_NE(window, std::string::npos) << tree;
  const std::regex controlLine(
      R"(^\s*(AXCheckBox|AXButton|AXTextField|AXTextArea|AXRadioButton|AXPopUpButton|AXSlider) \"([^"]*)\")");
  std::istringstream lines(tree.substr(window));
  std::string line;
  int controls = 0;
  while (std::getline(lines, line)) {
    if (line.find("AXWindow") != std::string::npos && controls > 0) break;
    std::smatch found;
    if (!std::regex_search(line, found, controlLine)) continue;
    ++controls;
    EXPECT_FALSE(found[2].str().empty()) << "a control without a name: " << line << "\n" << tree;
  }
  // A button, four checkboxes and the interval's field; the copy window's title is left out, as
  // no Linux file manager uses it.
  EXPECT_EQ(controls, 6) << tree;

  AtkObject* entry = gtk_widget_get_accessible(control("interval").input());
  EXPECT_STREQ(atk_object_get_name(entry), "Seconds between progress notifications");
  AtkRelationSet* relations = atk_object_ref_relation_set(entry);
  AtkRelation* labelledBy = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY);
  ASSERT_TRUE(labelledBy);
  GPtrArray* labels = atk_relation_get_target(labelledBy);
  ASSERT_EQ(labels->len, 1u);
  auto* label = static_cast<AtkObject*>(g_ptr_array_index(labels, 0));
  EXPECT_STREQ(atk_object_get_name(label), "Seconds between progress notifications");
  AtkRelationSet* labelRelations = atk_object_ref_relation_set(label);
  EXPECT_TRUE(atk_relation_set_contains_target(labelRelations, ATK_RELATION_LABEL_FOR, entry));
  g_object_unref(labelRelations);
  g_object_unref(relations);
}

TEST_F(LinuxSettingsWindowTest, ItsButtonOpensTheDesktopsAccessibilitySettingsOrSaysWhichToOpen) {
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
  EXPECT_EQ(message().text(), lnx::translated(lnx::kOpenAccessibilitySettingsAdvice));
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

TEST_F(LinuxSettingsWindowTest, ItsPanelIconIsAStatusIconWhoseClickShowsTheWindow) {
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
