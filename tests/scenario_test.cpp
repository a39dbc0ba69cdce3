// The scenario reader (what it accepts, the message for each kind of mistake, and how it
// keeps the steps), the player's timing of steps, and the transcript's two line formats.

#include "tools/Scenario.h"

#include <gtest/gtest.h>

#include <cctype>

#include "platform/base/UserInterface.h"
#include "tools/Player.h"
#include "tools/TempFolder.h"
#include "tools/Transcript.h"

using namespace tool;

namespace {

// A settings window with one control of each kind.
const std::vector<platform::UserInterfaceObject>& controls() {
  // The window is parsed once and kept, so the reference returned stays valid for the whole run.
  // The order of these lines is the order in which the reader's messages list the controls and the
  // settings keys. The button has no key and so is missing from the list of keys.
  static const platform::UserInterfaceDescription window = platform::parseUserInterface(
      "delegate D\n"
      "window settings title=\"S\"\n"
      "checkbox launchAtLogin window=settings title=\"L\" key=LaunchAutomaticallyOnLogin action=changeSetting:\n"
      "field interval window=settings title=\"I\" key=ShowProgressMessageInterval action=changeSetting:\n"
      "field copyWindowTitle window=settings title=\"T\" key=CopyWindowTitle action=changeSetting:\n"
      "button openUniversalAccess window=settings title=\"O\" action=openUniversalAccessPref:\n");
  return window.objects;
}

// Passing the controls lets the reader check "use" and "setting" items: which names exist, and
// which kind of value a control takes.
ScenarioRead read(std::string_view text) { return readScenario(std::string(text), "s.scenario", controls()); }

// What a step says with every part spelled out, as the assertions below read it.
enum class Command {
  // spelledOut casts the index of the variant Action to this type, so the enumerators must stand
  // in the order of the variant's alternatives: index 0 is LaunchFinder, 3 is Open, 19 is
  // QuitApplication.
  LaunchFinder,
  QuitFinder,
  RelaunchFinder,
  Open,
  SetLine,
  SetProgress,
  SetCloseButton,
  Close,
  Click,
  Reopen,
  Use,
  CrashFinder,
  HangFinder,
  SwitchAccess,
  Retitle,
  Deliver,
  Fail,
  Hang,
  LaunchApplication,
  QuitApplication
};
// This compares the count alone. An action added to the variant stops the build here, but swapped
// enumerators still compile, so their order has to be checked by hand.
static_assert(std::variant_size_v<Action> == 20, "one command for each action, in the same order");

// One flat record serves all commands. A command fills just the fields it has data for and the
// rest keep the defaults below, so a test should read a field only for a command that sets it.
struct SpelledStep {
  double time = 0;
  int line = 0;
  std::string source;
  Command command = Command::Reopen;
  std::string window;
  platform::sim::CopyWindow copyWindow;
  // Counted from 0, while the scenario's text counts from 1: "line w 3" gives 2, and "status w"
  // gives 1, the second line.
  std::size_t statusLine = 0;
  std::string text;
  double progress = 0;
  bool enabled = false;
  // Counted from 0 as well: "click 2" gives 1.
  std::size_t notification = 0;
  std::string control;
  std::optional<Literal> value;
  double seconds = 0;
  std::size_t count = 0;
  DeliveryChange delivery = DeliveryChange::Normal;
  std::optional<ScriptedFailure> failure;
  std::optional<platform::sim::AppInfo> application;
};

// A visitor for std::visit: the overload for an action's type turns the indices and text ranges
// stored in the step into the names, windows and strings that the scenario holds. It has
// references only, so both the scenario and the record must outlive the visit.
struct Speller {
  const Scenario& scenario;
  SpelledStep& out;
  void operator()(const Open& open) {
    out.window = scenario.windowNames[open.window];
    // The name and the contents have separate indices, because a name opened twice keeps one entry
    // in windowNames and gets a new one in copyWindows.
    out.copyWindow = scenario.copyWindows[open.copyWindow];
  }
  void operator()(const SetLine& line) {
    out.window = scenario.windowNames[line.window];
    out.statusLine = line.statusLine;
    // The step holds only where the text lies; textOf turns that into the characters.
    out.text = scenario.textOf(line.text);
  }
  void operator()(const SetProgress& progress) {
    out.window = scenario.windowNames[progress.window];
    out.progress = progress.progress;
  }
  void operator()(const SetCloseButton& button) {
    out.window = scenario.windowNames[button.window];
    out.enabled = button.enabled;
  }
  void operator()(const Close& close) { out.window = scenario.windowNames[close.window]; }
  void operator()(const Click& click) { out.notification = click.notification; }
  void operator()(const Use& use) {
    out.control = scenario.uses[use.use].control;
    out.value = scenario.uses[use.use].value;
  }
  void operator()(const HangFinder& hang) { out.seconds = hang.seconds; }
  void operator()(const SwitchAccess& access) { out.enabled = access.enabled; }
  void operator()(const Retitle& retitle) {
    out.window = scenario.windowNames[retitle.window];
    out.text = scenario.textOf(retitle.title);
  }
  // Which of count and seconds means something depends on the change: "reordered 3" carries a
  // count, "delayed 0.25" a number of seconds.
  void operator()(const Deliver& deliver) {
    out.delivery = deliver.change;
    out.count = deliver.count;
    out.seconds = deliver.seconds;
  }
  // The failure is copied whole, so its window stays an index into windowNames and does not become
  // a name.
  void operator()(const Fail& fail) { out.failure = scenario.failures[fail.failure]; }
  void operator()(const Hang& hang) {
    out.window = scenario.windowNames[hang.window];
    out.seconds = hang.seconds;
  }
  void operator()(const LaunchApplication& launch) { out.application = scenario.applications[launch.application]; }
  void operator()(const QuitApplication& quit) { out.application = scenario.applications[quit.application]; }
  // Overload resolution prefers the exact overloads above to this template. A new action that
  // carries data also lands here until it gets an overload of its own, and its fields then stay at
  // their defaults without any error.
  void operator()(const auto&) {}  // nothing but the command
};

// Gives one record for each step in the same order, so steps[0] in a test is the first timed line
// of the text. Start items are not among them.
std::vector<SpelledStep> spelledOut(const Scenario& scenario) {
  std::vector<SpelledStep> spelled;
  for (const Step& step : scenario.steps) {
    // The reference holds only until the next emplace_back, which may move the records, so it is
    // not kept past this pass of the loop.
    SpelledStep& out = spelled.emplace_back();
    out.time = step.time;
    out.line = step.line;
    out.source = scenario.textOf(step.source);
    out.command = static_cast<Command>(step.action.index());
    std::visit(Speller{scenario, out}, step.action);
  }
  return spelled;
}

struct ErrorCase {
  const char* what;
  const char* text;
  // Compared in full, so a change of wording in the reader needs the same change here.
  const char* message;
};
// Shows the case's title in GoogleTest's output instead of the bytes of three pointers.
void PrintTo(const ErrorCase& test, std::ostream* out) { *out << test.what; }

class ReaderErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ReaderErrors, RejectTheScenarioNamingFileLineAndWhatWasExpected) {
  ScenarioRead result = read(GetParam().text);
  EXPECT_FALSE(result.scenario);
  // One mistake must bring exactly one message. The assertion also ends the test before errors[0]
  // is read from an empty list.
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0], GetParam().message);
}

const ErrorCase kErrorCases[] = {
    {"unknown command", "0 open w\n1 wait 5\n",
     "s.scenario:2: expected a command (finder, open, status, line, progress, close-button, close, retitle, click, "
     "reopen, use, access, deliver, fail, hang or app), found \"wait\""},
    {"unknown start item", "volume 11\n",
     "s.scenario:1: expected a time or a start item (access, finder, home, open or setting), found \"volume\""},
    {"start item after a step", "0 reopen\naccess off\n",
     "s.scenario:2: expected a time: start items (access, finder, home, open or setting) come before the first step, "
     "found \"access\""},
    {"time going backwards", "0:10 open w\n# comment\n0:09.5 close w\n",
     "s.scenario:3: expected a time no earlier than 0:10, the step before, found \"0:09.5\""},
    {"seconds past 59", "1:60 reopen\n",
     "s.scenario:1: expected a time such as 12, 12.5, 1:05 or 1:02:05.5 (at most 1000000000 seconds), found \"1:60\""},
    {"one-digit seconds", "1:5 reopen\n",
     "s.scenario:1: expected a time such as 12, 12.5, 1:05 or 1:02:05.5 (at most 1000000000 seconds), found \"1:5\""},
    {"exponent", "1e3 reopen\n",
     "s.scenario:1: expected a time such as 12, 12.5, 1:05 or 1:02:05.5 (at most 1000000000 seconds), found \"1e3\""},
    {"time too late", "1000000001 reopen\n",
     "s.scenario:1: expected a time such as 12, 12.5, 1:05 or 1:02:05.5 (at most 1000000000 seconds), found "
     "\"1000000001\""},
    {"unfinished quote", "0 open w lines \"Copying\n", "s.scenario:1: expected a closing double quote"},
    {"unknown escape", "0 open w title \"a\\qb\"\n",
     "s.scenario:1: expected one of the escapes \\\" \\\\ \\n \\t after a backslash"},
    {"malformed UTF-8", "0 open w title \"\xC3\x28\"\n", "s.scenario:1: expected UTF-8 text"},
    {"text where a word belongs", "0 \"open\" w\n",
     "s.scenario:1: expected a command (finder, open, status, line, progress, close-button, close, retitle, click, "
     "reopen, use, access, deliver, fail, hang or app), found the text \"open\""},
    {"window never opened", "0 status w \"x\"\n",
     "s.scenario:1: expected the name of a window opened before, found \"w\""},
    {"window closed", "0 open w\n1 close w\n2 progress w 0.5\n",
     "s.scenario:3: expected an open window, found \"w\", which was closed at line 2"},
    {"window gone with the file manager", "0 open w\n1 finder relaunch\n2 close w\n",
     "s.scenario:3: expected an open window, found \"w\", which went with the file manager, which quit at line 2"},
    {"window while the file manager is stopped", "finder stopped\n0 open w\n",
     "s.scenario:2: expected \"finder launch\" before a window opens: the file manager is not running"},
    {"quit while stopped", "finder stopped\n0 finder quit\n",
     "s.scenario:2: expected \"finder launch\": the file manager is not running"},
    {"launch while running", "0 finder launch\n",
     "s.scenario:1: expected \"finder quit\" or \"finder relaunch\": the file manager is running"},
    {"name of an open window again", "0 open w\n1 open w\n",
     "s.scenario:2: expected a new window name: \"w\" is open since line 1"},
    {"status of a one-line window", "0 open w lines \"only\"\n1 status w \"x\"\n",
     "s.scenario:2: expected a window with two status lines or more for \"status\": \"w\" has 1"},
    {"line past the last", "0 open w\n1 line w 3 \"x\"\n",
     "s.scenario:2: expected a status line from 1 to 2, found \"3\""},
    {"line of a window without lines", "0 open w lines\n1 line w 1 \"x\"\n",
     "s.scenario:2: expected a window with status lines: \"w\" has none"},
    {"unquoted status", "0 open w\n1 status w About a minute\n",
     "s.scenario:2: expected the line's text in double quotes, found \"About\""},
    {"progress that is no number", "0 open w progress high\n",
     "s.scenario:1: expected a number such as 0.25, found \"high\""},
    {"unknown window option", "0 open w colour red\n",
     "s.scenario:1: expected title or close or lines or progress or late, found \"colour\""},
    {"close button neither", "0 open w close maybe\n", "s.scenario:1: expected enabled or disabled, found \"maybe\""},
    {"click 0", "0 click 0\n", "s.scenario:1: expected a notification number from 1 to 1000000000, found \"0\""},
    {"unknown control", "0 use volume 11\n",
     "s.scenario:1: expected a control of the settings window (launchAtLogin, interval, copyWindowTitle, "
     "openUniversalAccess), found \"volume\""},
    {"checkbox given a number", "0 use launchAtLogin 1\n",
     "s.scenario:1: expected true or false for the checkbox launchAtLogin, found an integer"},
    {"field given a boolean", "0 use interval true\n",
     "s.scenario:1: expected a number or a text for the field interval, found a boolean"},
    {"button given a value", "0 use openUniversalAccess true\n",
     "s.scenario:1: expected the end of the line, found \"true\""},
    {"field without a value", "0 use interval\n",
     "s.scenario:1: expected a value (true, false, a number or a \"text\"), found the end of the line"},
    {"unknown settings key", "setting Volume 11\n",
     "s.scenario:1: expected a settings key (LaunchAutomaticallyOnLogin, ShowProgressMessageInterval, "
     "CopyWindowTitle), found \"Volume\""},
    {"integer past 64 bits", "setting ShowProgressMessageInterval 99999999999999999999\n",
     "s.scenario:1: expected an integer that fits in 64 bits, found \"99999999999999999999\""},
    {"empty home", "home \"\"\n", "s.scenario:1: expected a folder, found the text \"\""},
    {"home an absolute path", "home \"/home/me/.config/editor\"\n",
     "s.scenario:1: expected a folder inside the scenario's folder (relative, without \"..\"), found the text "
     "\"/home/me/.config/editor\""},
    {"home above the scenario", "home \"settings/../../editor\"\n",
     "s.scenario:1: expected a folder inside the scenario's folder (relative, without \"..\"), found the text "
     "\"settings/../../editor\""},
    {"home the folder above", "home \"..\"\n",
     "s.scenario:1: expected a folder inside the scenario's folder (relative, without \"..\"), found the text "
     "\"..\""},
    {"progress above 1", "0 open w\n1 progress w 1.5\n",
     "s.scenario:2: expected a progress from 0 to 1, found \"1.5\""},
    {"progress below 0 at open", "0 open w progress -0.25\n",
     "s.scenario:1: expected a progress from 0 to 1, found \"-0.25\""},
    {"something after the command", "0 reopen now\n", "s.scenario:1: expected the end of the line, found \"now\""},
    {"access neither", "access maybe\n", "s.scenario:1: expected on or off, found \"maybe\""},
    {"unknown finder command", "0 finder pause\n",
     "s.scenario:1: expected launch or quit or relaunch or crash or hang, found \"pause\""},
    {"finder hang without a time", "0 finder hang\n",
     "s.scenario:1: expected a number of seconds above 0 such as 0.5, found the end of the line"},
    {"finder hang while stopped", "finder stopped\n0 finder hang 2\n",
     "s.scenario:2: expected \"finder launch\": the file manager is not running"},
    {"window gone with a crash", "0 open w\n1 finder crash\n2 close w\n",
     "s.scenario:3: expected an open window, found \"w\", which went with the file manager, which crashed at line 2"},
    {"window built no time late", "0 open w late 0\n",
     "s.scenario:1: expected a number of seconds above 0 such as 0.5, found \"0\""},
    {"start window while stopped", "finder stopped\nopen w\n",
     "s.scenario:2: expected \"finder running\" before a window opens: the file manager is stopped"},
    {"stopped after a start window", "open w\nfinder stopped\n",
     "s.scenario:2: expected \"finder running\": a window is open since line 1"},
    {"start window opened again", "open w\n0 open w\n",
     "s.scenario:2: expected a new window name: \"w\" is open since line 1"},
    {"access step neither", "0 access maybe\n", "s.scenario:1: expected on or off, found \"maybe\""},
    {"retitle without quotes", "0 open w\n1 retitle w Copy\n",
     "s.scenario:2: expected the title in double quotes, found \"Copy\""},
    {"retitle of a window never opened", "0 retitle w \"Copy\"\n",
     "s.scenario:1: expected the name of a window opened before, found \"w\""},
    {"unknown delivery", "0 deliver late\n",
     "s.scenario:1: expected duplicated or delayed or reordered or normal, found \"late\""},
    {"delivery delayed by nothing", "0 deliver delayed -1\n",
     "s.scenario:1: expected a number of seconds above 0 such as 0.5, found \"-1\""},
    {"reordered by none", "0 deliver reordered 0\n",
     "s.scenario:1: expected a number of notifications from 1 to 1000000000, found \"0\""},
    {"unknown request", "0 fail CopyValue AXTitle\n",
     "s.scenario:1: expected a request (CopyAttributeValue, CopyAttributeNames, CopyActionNames, "
     "CopyActionDescription, CopyMultipleAttributeValues, CopyElementAtPosition, GetAttributeValueCount, "
     "IsAttributeSettable, GetPid, SetAttributeValue, PerformAction, SetMessagingTimeout, CreateApplication, "
     "CreateSystemWide, ObserverCreate, ObserverAddNotification, ObserverRemoveNotification), found \"CopyValue\""},
    {"failure of no attribute", "0 fail CopyAttributeValue Title\n",
     "s.scenario:1: expected an attribute, action or notification such as AXTitle, or any, found \"Title\""},
    {"failure of a closed window", "0 open w\n1 close w\n2 fail CopyAttributeValue AXTitle w\n",
     "s.scenario:3: expected an open window, found \"w\", which was closed at line 2"},
    {"failure no times", "0 fail GetPid any times 0\n",
     "s.scenario:1: expected a number of times from 1 to 1000000000, found \"0\""},
    {"hang of a window never opened", "0 hang w 3\n",
     "s.scenario:1: expected the name of a window opened before, found \"w\""},
    {"hang without a time", "0 open w\n1 hang w\n",
     "s.scenario:2: expected a number of seconds above 0 such as 0.5, found the end of the line"},
    {"application that is the file manager", "0 app launch \"com.apple.finder\" \"Finder\"\n",
     "s.scenario:1: expected the bundle identifier of an application other than the file manager, found the text "
     "\"com.apple.finder\""},
    {"application launched twice", "0 app launch \"e\" \"E\"\n1 app launch \"e\" \"E\"\n",
     "s.scenario:2: expected an application that is not running, found the text \"e\", which runs since line 1"},
    {"application quit unlaunched", "0 app launch \"e\" \"E\"\n1 app quit \"e\"\n2 app quit \"e\"\n",
     "s.scenario:3: expected the bundle identifier of an application launched before, found the text \"e\""},
    {"application without a name", "0 app launch \"e\"\n",
     "s.scenario:1: expected the application's name in double quotes, found the end of the line"},
    {"application unquoted", "0 app launch e E\n",
     "s.scenario:1: expected a bundle identifier in double quotes, found \"e\""},
};

INSTANTIATE_TEST_SUITE_P(Table, ReaderErrors, ::testing::ValuesIn(kErrorCases), [](const auto& info) {
  std::string name;
  // The titles become test names, which must be unique in the suite, so two titles have to differ
  // in more than spaces and punctuation. The cast keeps isalnum from getting a negative value, for
  // which it is undefined.
  for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

TEST(Reader, ReportsEveryBadLineInOrderWithoutFollowOnErrors) {
  ScenarioRead result = read("0 open w progress high\n1 status w \"x\"\n2 pause\n3 close w\n4 status w \"y\"\n");
  EXPECT_FALSE(result.scenario);
  EXPECT_EQ(result.errors, (std::vector<std::string>{
                               "s.scenario:1: expected a number such as 0.25, found \"high\"",
                               "s.scenario:3: expected a command (finder, open, status, line, progress, close-button, "
                               "close, retitle, click, reopen, use, access, deliver, fail, hang or app), found "
                               "\"pause\"",
                               "s.scenario:5: expected an open window, found \"w\", which was closed at line 4",
                           }));
}

TEST(Reader, ReadsStartItemsAndEveryKindOfStep) {
  ScenarioRead result = read(
      "# start\r\n"
      "access off\r\n"
      "finder stopped\n"
      "home \"settings here\"\n"
      "setting ShowProgressMessageInterval -5\n"
      "setting CopyWindowTitle \"Kopieren \\\"2\\\"\"   # a comment\n"
      "setting LaunchAutomaticallyOnLogin true\n"
      "\n"
      "0      finder launch\n"
      "1.25   open w title \"T # not a comment\" close enabled lines \"a\" \"b\" \"c\" progress none\n"
      "1:02   status w \"s\"\n"
      "1:02   line w 3 \"third\\tline\"\n"
      "1:02:05.5 progress w 0.456\n"
      "3726   close-button w disabled\n"
      "3726   close w\n"
      "3726   click 2\n"
      "3726   reopen\n"
      "3726   use interval 2.5\n"
      "3726   use openUniversalAccess\n"
      "3727   finder quit\n");
  // A failure prints the first message; the check for an empty list keeps the printing itself from
  // reading past the end. The test must stop here, as the scenario is read through the optional
  // next.
  ASSERT_TRUE(result.scenario) << (result.errors.empty() ? "" : result.errors[0]);
  const Scenario& scenario = *result.scenario;
  EXPECT_FALSE(scenario.accessEnabled);
  // The item "finder stopped" sets the state at the start, and the later step "finder launch" does
  // not change it.
  EXPECT_FALSE(scenario.finderRunning);
  EXPECT_EQ(scenario.settingsHome, "settings here");
  ASSERT_EQ(scenario.settings.size(), 3u);
  // Each kind of literal is compared with its own type: -5 is an integer, the text has its escaped
  // quotes undone, and true is a boolean, not the word.
  EXPECT_EQ(scenario.settings[0].value, Literal(std::int64_t(-5)));
  EXPECT_EQ(scenario.settings[1].value, Literal(std::string("Kopieren \"2\"")));
  EXPECT_EQ(scenario.settings[2].value, Literal(true));

  const std::vector<SpelledStep> steps = spelledOut(scenario);
  ASSERT_EQ(steps.size(), 12u);
  EXPECT_EQ(steps[0].command, Command::LaunchFinder);
  EXPECT_EQ(steps[1].command, Command::Open);
  EXPECT_EQ(steps[1].time, 1.25);
  EXPECT_EQ(steps[1].line, 10);
  // A "#" within quotes belongs to the text; outside them it starts a comment, as after the
  // setting of CopyWindowTitle.
  EXPECT_EQ(steps[1].copyWindow.title, "T # not a comment");
  EXPECT_TRUE(steps[1].copyWindow.closeButtonEnabled);
  EXPECT_EQ(steps[1].copyWindow.statusLines, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(steps[1].copyWindow.progress);
  // "1:02" is 60 + 2 seconds, and the step after this one shares that time.
  EXPECT_EQ(steps[2].time, 62);
  EXPECT_EQ(steps[2].statusLine, 1u);
  EXPECT_EQ(steps[2].text, "s");
  EXPECT_EQ(steps[3].statusLine, 2u);
  // The scenario's text holds a backslash and a "t" here, which the reader turns into a real tab.
  EXPECT_EQ(steps[3].text, "third\tline");
  // "1:02:05.5" is 3600 + 2 x 60 + 5.5 seconds, just before the plain 3726 of the next step, so
  // the different ways to write a time still go forwards.
  EXPECT_EQ(steps[4].time, 3725.5);
  EXPECT_EQ(steps[4].progress, 0.456);
  EXPECT_FALSE(steps[5].enabled);
  EXPECT_EQ(steps[6].command, Command::Close);
  EXPECT_EQ(steps[7].notification, 1u);
  EXPECT_EQ(steps[8].command, Command::Reopen);
  EXPECT_EQ(steps[9].control, "interval");
  EXPECT_EQ(steps[9].value, Literal(2.5));
  // openUniversalAccess is a button, so its step carries no value.
  EXPECT_FALSE(steps[10].value);
  EXPECT_EQ(steps[11].command, Command::QuitFinder);
  // What the transcript echoes: the command as written, without its time or comment.
  EXPECT_EQ(steps[1].source, "open w title \"T # not a comment\" close enabled lines \"a\" \"b\" \"c\" progress none");
}

// Every item that makes the desktop less kind.
constexpr const char* kLessKindItems =
    "open w0 progress 0.4\n"
    "0    open w lines \"a\" \"b\" late 0.4\n"
    "1    retitle w \"Kopie \\\"1\\\"\"\n"
    "2    finder hang 2.5\n"
    "3    hang w 1.5\n"
    "4    access off\n"
    "5    deliver duplicated\n"
    "5    deliver delayed 0.25\n"
    "5    deliver reordered 3\n"
    "5    deliver normal\n"
    "6    fail CopyAttributeValue AXTitle w times 2\n"
    "6    fail ObserverAddNotification any\n"
    "7    app launch \"com.example.editor\" \"Editor\"\n"
    "8    app quit \"com.example.editor\"\n"
    "9    finder crash\n";

// w0 is a start window and takes the first entry of windowNames; w, opened by the first step, gets
// the next. The fourteen lines after the start window are the fourteen steps.
TEST(Reader, ReadsTheLessKindDesktopsItems) {
  ScenarioRead result = read(kLessKindItems);
  ASSERT_TRUE(result.scenario) << (result.errors.empty() ? "" : result.errors[0]);
  const Scenario& scenario = *result.scenario;
  ASSERT_EQ(scenario.startWindows.size(), 1u);
  // A start window holds the same two indices as an Open step, one for its name and one for its
  // contents.
  EXPECT_EQ(scenario.windowNames[scenario.startWindows[0].window], "w0");
  EXPECT_EQ(scenario.copyWindows[scenario.startWindows[0].copyWindow].progress, 0.4);

  const std::vector<SpelledStep> steps = spelledOut(scenario);
  ASSERT_EQ(steps.size(), 14u);
  EXPECT_EQ(steps[0].copyWindow.lateBy, 0.4);
  EXPECT_EQ(steps[1].command, Command::Retitle);
  EXPECT_EQ(steps[1].text, "Kopie \"1\"");
  EXPECT_EQ(steps[2].command, Command::HangFinder);
  EXPECT_EQ(steps[2].seconds, 2.5);
  EXPECT_EQ(steps[3].command, Command::Hang);
  EXPECT_EQ(steps[3].window, "w");
  EXPECT_EQ(steps[3].seconds, 1.5);
  EXPECT_EQ(steps[4].command, Command::SwitchAccess);
  EXPECT_FALSE(steps[4].enabled);
  EXPECT_EQ(steps[5].delivery, DeliveryChange::Duplicated);
  EXPECT_EQ(steps[6].delivery, DeliveryChange::Delayed);
  EXPECT_EQ(steps[6].seconds, 0.25);
  EXPECT_EQ(steps[7].delivery, DeliveryChange::Reordered);
  EXPECT_EQ(steps[7].count, 3u);
  EXPECT_EQ(steps[8].delivery, DeliveryChange::Normal);
  // Both optionals are read through -> below, so the test must end here if one of them is empty.
  ASSERT_TRUE(steps[9].failure && steps[10].failure);
  EXPECT_EQ(steps[9].failure->request, platform::sim::Request::CopyAttributeValue);
  EXPECT_EQ(steps[9].failure->name, "AXTitle");
  // An index into windowNames: w0 has 0, so w has 1.
  EXPECT_EQ(steps[9].failure->window, 1u);
  EXPECT_EQ(steps[9].failure->times, 2u);
  EXPECT_EQ(steps[10].failure->request, platform::sim::Request::ObserverAddNotification);
  EXPECT_EQ(steps[10].failure->name, "");
  EXPECT_FALSE(steps[10].failure->window);
  // A line without "times" means a failure that goes on, not one that happens once.
  EXPECT_EQ(steps[10].failure->times, platform::sim::Desktop::kAlways);
  ASSERT_TRUE(steps[11].application && steps[12].application);
  EXPECT_EQ(steps[11].command, Command::LaunchApplication);
  EXPECT_EQ(steps[11].application->bundleIdentifier, "com.example.editor");
  EXPECT_EQ(steps[11].application->name, "Editor");
  EXPECT_EQ(steps[12].command, Command::QuitApplication);
  // The quit line gives only the bundle identifier, so just that is compared.
  EXPECT_EQ(steps[12].application->bundleIdentifier, "com.example.editor");
  EXPECT_EQ(steps[13].command, Command::CrashFinder);
}

TEST(Reader, OpensWindowsAsTheFileManagerDoesByDefault) {
  ScenarioRead result = read("0 open w\n");
  ASSERT_TRUE(result.scenario);
  // Copied, because spelledOut returns a temporary whose records are gone at the end of this
  // statement; a reference to the element would dangle.
  const platform::sim::CopyWindow window = spelledOut(*result.scenario)[0].copyWindow;
  // The expected values come from a default-constructed CopyWindow, so this test follows a change
  // of the defaults there. The error cases that speak of two status lines in a plain "open w"
  // would not: they have the number in their messages.
  const platform::sim::CopyWindow defaults;
  EXPECT_EQ(window.title, defaults.title);
  EXPECT_EQ(window.closeButtonEnabled, defaults.closeButtonEnabled);
  EXPECT_EQ(window.statusLines, defaults.statusLines);
  EXPECT_EQ(window.progress, defaults.progress);
}

TEST(Reader, AcceptsAnEmptyScenarioAndStepsAtOneTime) {
  // An empty text is no mistake: the optional scenario is filled even though there was nothing to
  // read.
  EXPECT_TRUE(read("").scenario);
  EXPECT_TRUE(read("# nothing\n\n").scenario);
  // "5" and "0:05" are the same time. An equal time is accepted, since only an earlier one is
  // refused, and none of the steps is merged or dropped.
  ScenarioRead same = read("5 reopen\n5 reopen\n0:05 reopen\n");
  ASSERT_TRUE(same.scenario);
  EXPECT_EQ(same.scenario->steps.size(), 3u);
}

TEST(Reader, StepsKeepOnlyTheirOwnDataAndTheirTextsInTheScenariosText) {
  // The lines cover a plain text, one with escapes, and a name that is closed and opened again
  // after another name came in between. The last line must mean the w that was opened again just
  // before.
  const std::string text =
      "0 open w lines \"a\" \"b\"\n"
      "1 status w \"plain\"   # a comment\n"
      "2 status w \"with \\\"quotes\\\"\"\n"
      "3 close w\n"
      "4 open v\n"
      "5 open w title \"again\"\n"
      "6 line w 1 \"x\"\n";
  ScenarioRead result = read(text);
  ASSERT_TRUE(result.scenario) << (result.errors.empty() ? "" : result.errors[0]);
  const Scenario& scenario = *result.scenario;
  // Only the beginning is compared, so the scenario may keep more text after the input. The
  // unescaped form of the text in the third line occurs nowhere in the input, so it cannot be a
  // range of it.
  EXPECT_EQ(scenario.text.substr(0, text.size()), text);
  EXPECT_EQ(scenario.windowNames, (std::vector<std::string>{"w", "v"}));  // a name reopened keeps its number
  // One entry for each of the three "open" lines, though there are only two names; index 2 is the
  // second opening of w.
  ASSERT_EQ(scenario.copyWindows.size(), 3u);
  EXPECT_EQ(scenario.copyWindows[2].title, "again");

  const std::vector<Step>& steps = scenario.steps;
  ASSERT_EQ(steps.size(), 7u);
  // get_if gives null when the step holds another action, and the assertion below stops the test
  // before a null pointer is read.
  const auto* plain = std::get_if<SetLine>(&steps[1].action);
  const auto* escaped = std::get_if<SetLine>(&steps[2].action);
  ASSERT_TRUE(plain && escaped);
  EXPECT_EQ(scenario.textOf(plain->text), "plain");
  // An offset below the input's size means that the range begins within the input itself.
  EXPECT_LT(plain->text.offset, text.size());  // not a copy
  EXPECT_EQ(scenario.textOf(escaped->text), "with \"quotes\"");
  // The source keeps the command as written, backslashes included, while the text compared above
  // is the unescaped value.
  EXPECT_EQ(scenario.textOf(steps[2].source), "status w \"with \\\"quotes\\\"\"");
  const auto* reopened = std::get_if<Open>(&steps[5].action);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->window, 0u);
  EXPECT_EQ(reopened->copyWindow, 2u);
  // std::get throws if the step holds another action, which GoogleTest reports as a failure of
  // this test.
  EXPECT_EQ(std::get<SetLine>(steps[6].action).window, 0u);
}

TEST(Player, EveryStepHappensAtExactlyItsTime) {
  // 0.7 + (2.9 - 0.7) and 2.9 + (7.2 - 2.9) are not what the scenario says in binary: a step
  // timed from the one before would come a hair off its time.
  ScenarioRead result = read("0.7 reopen\n2.9 reopen\n2.9 reopen\n7.2 reopen\n");
  ASSERT_TRUE(result.scenario);
  // The settings home is a new folder, declared here so that it lasts until play has returned.
  TempFolder home;
  PlayOptions options;
  options.settingsHome = home.path();
  options.resourcesPath = TARNWICK_SOURCE_DIR "/resources";
  std::vector<double> times;
  // The filter keeps happenings of other kinds out of the list, so that it holds one time for each
  // step.
  int status = play(*result.scenario, options, [&](const Happening& happening) {
    if (happening.event == Event::Step) times.push_back(happening.time);
  });
  EXPECT_EQ(status, 0);
  // Exact equality matters: a comparison with a tolerance would let through the tiny error that
  // summed differences bring. 2.9 stands twice because two steps share that time and both must be
  // reported.
  EXPECT_EQ(times, (std::vector<double>{0.7, 2.9, 2.9, 7.2}));
}

TEST(Transcript, TimesReadAsMinutesSecondsAndMilliseconds) {
  EXPECT_EQ(formatTime(0), "0:00.000");
  // Rounding to milliseconds removes the excess in the last binary digits.
  EXPECT_EQ(formatTime(6.000000000000001), "0:06.000");
  EXPECT_EQ(formatTime(61.5), "1:01.500");
  // Minutes are not carried into hours: 3725.25 is 62 x 60 + 5.25.
  EXPECT_EQ(formatTime(3725.25), "62:05.250");
  // The latest time the reader accepts: 1000000000 is 16666666 x 60 + 40.
  EXPECT_EQ(formatTime(1e9), "16666666:40.000");
}

TEST(Transcript, ReadableTextShowsLineBreaksAndControlBytes) {
  // Quotes and backslashes within the text are escaped as well, so the closing quote can be told
  // from one that belongs to the text.
  EXPECT_EQ(quoteText("46%\nAbout \"a\" minute\\"), "\"46%\\nAbout \\\"a\\\" minute\\\\\"");
  // The length 8 is given because the text ends in a zero byte, at which a plain C string would
  // stop. Control bytes without a short escape are shown as \x and two hexadecimal digits.
  EXPECT_EQ(quoteText(std::string("a\tb\rc\x01\x7F\0", 8)), "\"a\\tb\\rc\\x01\\x7F\\x00\"");
  // The curly quotes take several bytes each in UTF-8 and pass unchanged; only the plain double
  // quote is escaped.
  EXPECT_EQ(quoteText("“Backup”"), "\"“Backup”\"");
}

TEST(Transcript, JsonStringsAreEscapedAndAlwaysUtf8) {
  EXPECT_EQ(jsonString("46%\n\"a\"\\"), "\"46%\\n\\\"a\\\"\\\\\"");
  EXPECT_EQ(jsonString(std::string("\x01\x1F\x7F\0", 4)), "\"\\u0001\\u001f\x7F\\u0000\"");
  EXPECT_EQ(jsonString("“Backup” \xF0\x9F\x93\x81"), "\"“Backup” \xF0\x9F\x93\x81\"");
  // Stray, cut-off, overlong and surrogate sequences each become U+FFFD.
  EXPECT_EQ(jsonString("a\xFF"
                       "b"),
            "\"a\xEF\xBF\xBD"
            "b\"");
  // \xE2 opens a three-byte character, but the text ends after two bytes. Each of the two is
  // replaced, so U+FFFD, which is EF BF BD in UTF-8, comes out twice and not once.
  EXPECT_EQ(jsonString("a\xE2\x80"), "\"a\xEF\xBF\xBD\xEF\xBF\xBD\"");
  // C0 80 spells the zero character in two bytes where one is enough, which UTF-8 forbids.
  EXPECT_EQ(jsonString("\xC0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
  // These bytes would spell the surrogate U+D800, which has no place in UTF-8. Three bytes give
  // three replacements.
  EXPECT_EQ(jsonString("\xED\xA0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

// Builds a new sample on each call, so a test may change its own. The order of the fields matters:
// the test below reaches the icon as field 4 and the click context as field 5, and both line
// formats are expected to list the fields in this order.
Happening progressNotification() {
  // A little more than 6 seconds, so that both formats have to round the time to 6.000.
  return {6.0000001,
          Event::Notification,
          {{"number", std::int64_t(1)},
           {"name", std::string("File Copy Progress")},
           {"title", std::string("File Copy Progress")},
           {"description", std::string("46%\nAbout a minute")},
           {"icon", true},
           {"clickContext", TextPairs{{"TYPE", "Activate Process"}, {"DATA", "com.apple.finder"}}}}};
}

TEST(Transcript, NotificationLines) {
  EXPECT_EQ(readableLine(progressNotification()),
            "0:06.000  notification 1 \"File Copy Progress\": title \"File Copy Progress\", description "
            "\"46%\\nAbout a minute\", icon, click context TYPE \"Activate Process\" DATA \"com.apple.finder\"");
  // The JSON line gives the time as a plain number of seconds with three decimals, where the
  // readable line has minutes and seconds.
  EXPECT_EQ(jsonLine(progressNotification()),
            "{\"time\":6.000,\"event\":\"notification\",\"number\":1,\"name\":\"File Copy Progress\",\"title\":\"File "
            "Copy Progress\",\"description\":\"46%\\nAbout a minute\",\"icon\":true,\"clickContext\":{\"TYPE\":"
            "\"Activate Process\",\"DATA\":\"com.apple.finder\"}}");

  Happening bare = progressNotification();
  // False and null stand for a missing icon and click context. The readable line says so in words;
  // the JSON line keeps both keys, so that a program reading it finds the same keys as in a full
  // notification.
  bare.fields[4].value = false;
  bare.fields[5].value = nullptr;
  EXPECT_NE(readableLine(bare).find(", no icon, no click context"), std::string::npos);
  // The closing brace in the pattern shows that clickContext is the last field even when it is
  // null.
  EXPECT_NE(jsonLine(bare).find("\"icon\":false,\"clickContext\":null}"), std::string::npos);
}

TEST(Transcript, ListsAndStepsInJson) {
  // The list of defaults has no entries, to show that it comes out as [] and is neither null nor
  // left out.
  Happening registered{0,
                       Event::Registered,
                       {{"application", std::string("Tarnwick")},
                        {"notifications", std::vector<std::string>{"File Copy Complete", "File Copy Progress"}},
                        {"defaults", std::vector<std::string>{}}}};
  EXPECT_EQ(jsonLine(registered),
            "{\"time\":0.000,\"event\":\"registered\",\"application\":\"Tarnwick\",\"notifications\":[\"File Copy "
            "Complete\",\"File Copy Progress\"],\"defaults\":[]}");
  Happening step{61.5, Event::Step, {{"line", std::int64_t(7)}, {"command", std::string("status w \"x\"")}}};
  // The readable line drops the number of the scenario's line and shows the command's quotes bare;
  // the JSON line keeps the number and escapes the quotes.
  EXPECT_EQ(readableLine(step), "1:01.500  > status w \"x\"");
  EXPECT_EQ(jsonLine(step), "{\"time\":61.500,\"event\":\"step\",\"line\":7,\"command\":\"status w \\\"x\\\"\"}");
}

}  // namespace
