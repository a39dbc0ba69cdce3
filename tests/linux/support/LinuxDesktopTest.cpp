/*
 * Starts the programs a desktop test needs and looks at their windows through the accessibility
 * tree. The fixture holds one LinuxSystem from SetUp to TearDown, and its run loop drives the
 * waiting in command, runUntil and waitForWindow, so these need a SetUp that succeeded. Tarnwick
 * is launched only after its settings have been set under the configuration folder it is given.
 * The lookup helpers turn a missing element or attribute into null or empty text, so calls can be
 * nested without checks between them.
 */
#include "tests/linux/support/LinuxDesktopTest.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/AXNames.h"
#include "platform/common/FileUserDefaults.h"
#include "platform/linux/X11WindowManager.h"

using namespace platform;

namespace tarnwick::testing {

namespace {

// The program's path found in PATH, or empty.
std::string programInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  // For "/a:/b" the entries start at 0 and 3; the last one finds no colon, so end becomes 5 and
  // the next start, 6, ends the loop. An empty entry, or an unset PATH, leaves the bare name,
  // which is looked up in the current directory.
  for (std::size_t start = 0, end = 0; start <= folders.size(); start = end + 1) {
    end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

}  // namespace

void LinuxDesktopTest::SetUp() {
  std::string problem;
  system = lnx::LinuxSystem::start({TARNWICK_SOURCE_DIR "/resources", ""}, &problem);
  ASSERT_TRUE(system) << problem;
  // A fatal failure here makes GoogleTest skip the test body, so tests need not check `system`
  // themselves.
  ASSERT_TRUE(system->accessibilityProblem().empty()) << system->accessibilityProblem();
}

void LinuxDesktopTest::TearDown() { system.reset(); }

std::unique_ptr<ChildProcess> startTarnwickFollowingTheFixture(const std::string& configHome, int intervalSeconds,
                                                               std::vector<std::string> environment) {
  common::FileUserDefaults defaults(configHome + "/tarnwick");
  defaults.setObject_forKey(Number::integer(intervalSeconds).get(), *str("ShowProgressMessageInterval"));
  defaults.setObject_forKey(Number::boolean(false), *str("ShowSettingsOnLaunch"));
  environment.insert(environment.begin(),
                     {"TARNWICK_APPLICATION_IDENTIFIERS=gtk_fixture=thunar", "XDG_CONFIG_HOME=" + configHome});
  return std::make_unique<ChildProcess>(std::vector<std::string>{TARNWICK_BINARY}, environment);
}

std::unique_ptr<ChildProcess> LinuxDesktopTest::startFixture(const std::vector<std::string>& early) {
  std::vector<std::string> arguments{TARNWICK_GTK_FIXTURE};
  arguments.insert(arguments.end(), early.begin(), early.end());
  auto fixture = std::make_unique<ChildProcess>(arguments);
  // ASSERT cannot be used in a function that returns a value. A fixture that did not get ready is
  // therefore still returned, with the test marked as failed.
  EXPECT_TRUE(fixture->waitForLine("ready", kDeadlineSeconds)) << fixture->output(true);
  return fixture;
}

void LinuxDesktopTest::command(ChildProcess& fixture, const std::string& line) {
  // Answers are searched for from this offset on, so an earlier command's "ok" is not taken for
  // this one's: after "ready\nok\n" the search starts at 9.
  std::size_t answered = fixture.output().size();
  fixture.send(line);
  ASSERT_TRUE(runUntil([&] {
    fixture.collect(0);
    return fixture.output().find("ok\n", answered) != std::string::npos ||
           fixture.output().find("error", answered) != std::string::npos;
  })) << line;
  ASSERT_EQ(fixture.output().find("error", answered), std::string::npos) << line << ": " << fixture.output();
  // What the command changed is announced before the next read.
  system->awaitAccessibilityEventsOf(fixture.pid());
}

bool LinuxDesktopTest::runUntil(const std::function<bool()>& done, double seconds) {
  return system->runUntil(done, seconds);
}

// Reads the window list afresh on each round, as the window may appear late, and compares the
// whole title. On a timeout it returns null and leaves `*application` untouched.
Ref<Element> LinuxDesktopTest::waitForWindow(pid_t pid, const std::string& title, Ref<Element>* application) {
  Ref<Element> window;
  runUntil([&] {
    Ref<Element> app = AXUIElementCreateApplication(pid);
    Ref<Object> windows = attribute(app.get(), kAXWindowsAttribute);
    if (const Array* list = as<Array>(windows.get()))
      for (const Ref<Object>& item : list->items())
        if (textOf(as<Element>(item.get()), kAXTitleAttribute) == title) {
          // The array goes away when this round ends, so the window needs a reference of its own.
          window = Ref<Element>::retain(as<Element>(item.get()));
          if (application) *application = app;
          return true;
        }
    return false;
  });
  return window;
}

std::unique_ptr<ChildProcess> LinuxDesktopTest::startWindowManager(lnx::X11Display& display) {
  std::string problem;
  std::unique_ptr<ChildProcess> windowManager = startOpenbox(display, *system, &problem);
  // The failure is not fatal: the caller goes on with a null pointer.
  if (!windowManager) ADD_FAILURE() << problem;
  return windowManager;
}

std::unique_ptr<ChildProcess> startOpenbox(lnx::X11Display& display, lnx::LinuxSystem& system, std::string* problem) {
  std::string openbox = programInPath("openbox");
  if (openbox.empty()) {
    *problem = "openbox is not installed (run tools/setup)";
    return nullptr;
  }
  auto windowManager = std::make_unique<ChildProcess>(std::vector<std::string>{openbox, "--sm-disable"});
  lnx::X11WindowManager running(display);
  // A launched process is not enough; tests need a window manager that already honours activation.
  if (system.runUntil([&] { return running.honoursActivation(); }, kDeadlineSeconds)) return windowManager;
  *problem = "openbox did not start";
  return nullptr;
}

void setAccessibility(bool enabled) {
  // The value reaches gdbus as '<true>' or '<false>'; without the single quotes the shell would
  // read the angle brackets as redirections.
  std::string command = std::string(
                            "gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method "
                            "org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<") +
                        (enabled ? "true" : "false") + ">' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

Ref<Object> attribute(Element* element, const char* name) {
  Ref<Object> value;
  // A result other than zero is an error and gives null, as a null element does.
  if (!element || AXUIElementCopyAttributeValue(element, str(name), value.InitializeInto())) return nullptr;
  return value;
}

// An absent attribute, one that is not a string and an empty string all give "".
std::string textOf(Element* element, const char* name) {
  Ref<Object> value = attribute(element, name);
  const String* text = as<String>(value.get());
  return text ? text->text() : std::string();
}

// Searches depth first, testing a child before its own descendants and never `root` itself. An
// empty title matches any title.
Ref<Element> findDescendant(Element* root, const std::string& role, const std::string& title) {
  Ref<Object> children = attribute(root, kAXChildrenAttribute);
  const Array* list = as<Array>(children.get());
  if (!list) return nullptr;
  for (const Ref<Object>& item : list->items()) {
    Element* child = as<Element>(item.get());
    if (textOf(child, kAXRoleAttribute) == role && (title.empty() || textOf(child, kAXTitleAttribute) == title))
      return Ref<Element>::retain(child);
    if (Ref<Element> found = findDescendant(child, role, title)) return found;
  }
  return nullptr;
}

// With "gtk_fixture" as `standIn` this passes the same identifier entry as
// startTarnwickFollowingTheFixture, but the interval is fixed at 1.
std::unique_ptr<ChildProcess> startTarnwickWithThunar(const std::string& config, const std::string& standIn) {
  platform::common::FileUserDefaults defaults(config + "/tarnwick");
  defaults.setObject_forKey(platform::Number::integer(1).get(), *platform::str("ShowProgressMessageInterval"));
  defaults.setObject_forKey(platform::Number::boolean(false), *platform::str("ShowSettingsOnLaunch"));
  return std::make_unique<ChildProcess>(
      std::vector<std::string>{TARNWICK_BINARY},
      std::vector<std::string>{"TARNWICK_APPLICATION_IDENTIFIERS=" + standIn + "=thunar", "XDG_CONFIG_HOME=" + config});
}

}  // namespace tarnwick::testing
