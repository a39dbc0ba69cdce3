// The workspace and process services as the simulated desktop serves them: running
// applications, the front process, the active application, and what was asked of them.

#include <gtest/gtest.h>

#include <optional>

#include "platform/ProcessManager.h"
#include "platform/base/ReleaseScope.h"
#include "platform/Workspace.h"
#include "platform/WorkspaceNotifications.h"
#include "platform/sim/SimProcessManager.h"
#include "platform/sim/SimWorkspace.h"

using namespace platform;

namespace {

// Tests the process and workspace calls against a simulated desktop. The fixture builds that
// desktop with its process and workspace services, launches Finder and then Mail, and lets each
// test call the platform functions, which reach the simulators without being handed them. Tests
// then compare the returned values with what the simulators recorded. Teardown destroys the
// simulated world and checks that the number of live objects is back where it started. The last
// test uses no fixture, so it sees what the calls return when no services are in place.
constexpr const char* kApp = "AXApplication\n";

// Outside the fixture: clang takes a nested class's member initialisers as unparsed until the
// fixture ends, so that the fixture's own std::optional of it cannot be constructed in place.
struct World {
  sim::Desktop desktop;
  sim::SimProcessManager processes{desktop};
  sim::SimWorkspace workspace{desktop, processes};
};

class Workspace : public ::testing::Test {
 protected:
  // Finder goes first because the launch-order test expects it ahead of a later Finder. A failed
  // assertion here keeps the test body from running with an invalid pid.
  void SetUp() override {
    finder = desktop.launch({"com.apple.finder", "Finder", "/System/Library/CoreServices/Finder.app"}, kApp);
    mail = desktop.launch({"com.apple.mail", "Mail", "/Applications/Mail.app"}, kApp);
    ASSERT_GT(finder, 0);
    ASSERT_GT(mail, 0);
  }
  // The scope and the world must both be gone before the count is compared, since objects they
  // still held would look like leaks. Nothing may use the fixture's references after the world is
  // reset.
  void TearDown() override {
    scope.reset();
    world.reset();
    EXPECT_EQ(Object::liveCount(), before);
  }
  // Null becomes visible text, so a missing value fails a comparison instead of crashing the test.
  std::string text(const Object* value) { return value ? value->description() : "<null>"; }
  // The pid must belong to a running application. EXPECT is used because the ASSERT macros return
  // without a value and cannot stand in a function that returns one.
  ProcessSerialNumber processFor(pid_t pid) {
    ProcessSerialNumber psn;
    EXPECT_EQ(GetProcessForPID(pid, &psn), noErr);
    return psn;
  }

  const std::size_t before = Object::liveCount();
  std::optional<World> world{std::in_place};
  sim::Desktop& desktop = world->desktop;
  sim::SimProcessManager& processes = world->processes;
  sim::SimWorkspace& workspace = world->workspace;
  std::optional<ReleaseScope> scope{std::in_place};
  pid_t finder = -1;
  pid_t mail = -1;
};

TEST_F(Workspace, AccessForAssistiveDevicesIsAnnouncedWhenItChanges) {
  std::vector<bool> announced;
  // The observer reads the setting when it is called, not when the change was made. The loop
  // therefore runs after each real change; a notice still waiting would record the later value.
  std::uint64_t token = workspaceAddObserver(str(kAXAPIEnabledDidChangeNotification),
                                             [&](const Dictionary*) { announced.push_back(AXAPIEnabled()); });
  desktop.setAPIEnabled(true);  // on already: no change
  desktop.setAPIEnabled(false);
  desktop.runLoop().runUntilIdle();
  desktop.setAPIEnabled(false);
  desktop.setAPIEnabled(true);
  desktop.runLoop().runUntilIdle();
  EXPECT_EQ(announced, (std::vector<bool>{false, true}));
  // The observer captures a local vector by reference, so it is removed before that vector goes
  // away.
  workspaceRemoveObserver(token);
}

TEST_F(Workspace, RunningApplicationsByBundleIdentifierInLaunchOrderWithoutQuitOnes) {
  // Three processes share the identifier; with the third one quit, the fixture's Finder and this
  // one remain, in that order.
  pid_t second = desktop.launch({"com.apple.finder", "Finder", "/Volumes/Other/Finder.app"}, kApp);
  pid_t quit = desktop.launch({"com.apple.finder", "Finder", "/Old/Finder.app"}, kApp);
  desktop.quit(quit);

  auto found = runningApplicationsWithBundleIdentifier(str("com.apple.finder"));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].processIdentifier, finder);
  EXPECT_EQ(text(found[0].bundleIdentifier.get()), "com.apple.finder");
  EXPECT_EQ(text(found[0].localizedName.get()), "Finder");
  EXPECT_EQ(text(found[0].bundleURL.get()), "file:///System/Library/CoreServices/Finder.app/");
  EXPECT_EQ(found[1].processIdentifier, second);

  // Matching is case-sensitive, and a null identifier matches nothing.
  EXPECT_TRUE(runningApplicationsWithBundleIdentifier(str("com.apple.Finder")).empty());
  EXPECT_TRUE(runningApplicationsWithBundleIdentifier(nullptr).empty());
}

TEST_F(Workspace, RunningApplicationByProcessIdentifier) {
  pid_t bare = desktop.launch({"tool", "Tool", ""}, kApp);
  auto tool = runningApplicationWithProcessIdentifier(bare);
  ASSERT_TRUE(tool);
  EXPECT_FALSE(tool->bundleURL);  // no bundle
  EXPECT_EQ(runningApplicationWithProcessIdentifier(mail)->processIdentifier, mail);

  desktop.quit(mail);
  EXPECT_FALSE(runningApplicationWithProcessIdentifier(mail));
  EXPECT_FALSE(runningApplicationWithProcessIdentifier(99999));
}

TEST_F(Workspace, BringingAProcessToTheFrontMakesItsApplicationTheActiveOne) {
  EXPECT_EQ(processes.frontProcess(), -1);
  EXPECT_FALSE(workspaceActiveApplication());

  processes.setActiveApplication(mail);
  EXPECT_EQ(text(workspaceActiveApplication()->get("NSApplicationName")), "Mail");
  // Only calls to SetFrontProcess and its variant count as requests, which is why the two below
  // end up at indexes 0 and 1.
  EXPECT_TRUE(processes.frontProcessRequests().empty());  // setting up is not a request

  ProcessSerialNumber psn = processFor(finder);
  EXPECT_EQ(SetFrontProcess(&psn), noErr);
  EXPECT_EQ(processes.frontProcess(), finder);
  EXPECT_FALSE(processes.frontWindowOnly());
  Ref<Dictionary> active = workspaceActiveApplication();
  ASSERT_TRUE(active);
  // Exactly the four keys checked below, so an added key fails here.
  EXPECT_EQ(active->count(), 4u);
  EXPECT_TRUE(equal(active->get("NSApplicationProcessIdentifier"), Number::integer(finder).get()));
  EXPECT_EQ(text(active->get("NSApplicationBundleIdentifier")), "com.apple.finder");
  EXPECT_EQ(text(active->get("NSApplicationName")), "Finder");
  EXPECT_EQ(text(active->get("NSApplicationPath")), "/System/Library/CoreServices/Finder.app");

  ProcessSerialNumber other = processFor(mail);
  EXPECT_EQ(SetFrontProcessWithOptions(&other, kSetFrontProcessFrontWindowOnly), noErr);
  EXPECT_EQ(processes.frontProcess(), mail);
  EXPECT_TRUE(processes.frontWindowOnly());
  ASSERT_EQ(processes.frontProcessRequests().size(), 2u);
  EXPECT_EQ(processes.frontProcessRequests()[0].pid, finder);
  EXPECT_EQ(processes.frontProcessRequests()[1].options, kSetFrontProcessFrontWindowOnly);

  desktop.quit(mail);  // the front application is gone: no active application
  EXPECT_FALSE(workspaceActiveApplication());
}

TEST_F(Workspace, AProcessThatIsGoneCannotBeFoundOrBroughtToTheFront) {
  // Taken while Mail still runs, because a quit process no longer yields a serial number.
  ProcessSerialNumber psn = processFor(mail);
  desktop.quit(mail);
  EXPECT_EQ(SetFrontProcess(&psn), procNotFound);

  // Recognizable values show that a failed lookup leaves the caller's structure unwritten.
  ProcessSerialNumber untouched{7, 7};
  EXPECT_EQ(GetProcessForPID(mail, &untouched), procNotFound);
  EXPECT_EQ(untouched.highLongOfPSN, 7u);
  EXPECT_EQ(GetProcessForPID(finder, nullptr), paramErr);
  EXPECT_EQ(SetFrontProcess(nullptr), paramErr);
  // None of the refused calls changed the front process or left a request behind.
  EXPECT_EQ(processes.frontProcess(), -1);
  EXPECT_TRUE(processes.frontProcessRequests().empty());
}

TEST_F(Workspace, AScriptedFailureLeavesTheFrontProcessAlone) {
  processes.setActiveApplication(mail);
  processes.failSetFrontProcess(-606);
  ProcessSerialNumber psn = processFor(finder);
  EXPECT_EQ(SetFrontProcess(&psn), -606);
  EXPECT_EQ(processes.frontProcess(), mail);

  processes.failSetFrontProcess(noErr);
  // The same serial number works once the scripted result is noErr.
  EXPECT_EQ(SetFrontProcess(&psn), noErr);
  EXPECT_EQ(processes.frontProcess(), finder);
}

TEST_F(Workspace, OnlyTheCurrentProcessTurnsIntoAForegroundApplication) {
  ProcessSerialNumber psn = processFor(finder);
  EXPECT_EQ(TransformProcessType(&psn, kProcessTransformToForegroundApplication), paramErr);
  EXPECT_FALSE(processes.isForegroundApplication());

  ProcessSerialNumber current{0, kCurrentProcess};
  EXPECT_EQ(TransformProcessType(&current, kProcessTransformToForegroundApplication), noErr);
  EXPECT_EQ(TransformProcessType(&current, kProcessTransformToForegroundApplication), noErr);
  EXPECT_TRUE(processes.isForegroundApplication());
  // Three calls were made, but the one refused for Finder is not counted.
  EXPECT_EQ(processes.transformRequests(), 2u);

  EXPECT_EQ(SetFrontProcess(&current), noErr);
  EXPECT_EQ(processes.frontProcess(), processes.currentProcessIdentifier());
  // The front process and the active application can therefore differ.
  EXPECT_FALSE(workspaceActiveApplication());  // the current process is no desktop application
}

TEST_F(Workspace, OpeningRevealingAndLaunchingAreRecordedInOrder) {
  EXPECT_TRUE(workspace.untouched());
  EXPECT_TRUE(workspaceOpenURL(URL::withString("http://example.com/a").get()));
  EXPECT_FALSE(workspaceOpenURL(nullptr));
  EXPECT_TRUE(workspaceSelectFile_inFileViewerRootedAtPath(str("/tmp/a.txt"), str("/tmp")));
  EXPECT_TRUE(workspaceSelectFile_inFileViewerRootedAtPath(str("/tmp/b.txt"), nullptr));
  EXPECT_TRUE(workspaceLaunchApplication(str("TextEdit")));
  EXPECT_FALSE(workspaceLaunchApplication(nullptr));

  // Refused null requests leave no record: two URL calls, one entry.
  EXPECT_EQ(workspace.openedURLs(), std::vector<std::string>{"http://example.com/a"});
  // A null root is recorded as an empty string.
  EXPECT_EQ(workspace.selectedFiles(),
            (std::vector<sim::SelectedFile>{{"/tmp/a.txt", "/tmp"}, {"/tmp/b.txt", ""}}));
  EXPECT_EQ(workspace.launchedApplications(), std::vector<std::string>{"TextEdit"});
}

TEST_F(Workspace, EveryFileHasItsOwnIcon) {
  Ref<Data> finderIcon = workspaceIconTIFFForFile(str("/System/Library/CoreServices/Finder.app"));
  Ref<Data> mailIcon = workspaceIconTIFFForFile(str("/Applications/Mail.app"));
  ASSERT_TRUE(finderIcon && mailIcon);
  EXPECT_FALSE(equal(finderIcon.get(), mailIcon.get()));
  // Asking again for the same path gives equal icon data.
  EXPECT_TRUE(equal(finderIcon.get(), workspaceIconTIFFForFile(str("/System/Library/CoreServices/Finder.app")).get()));
  EXPECT_FALSE(workspaceIconTIFFForFile(nullptr));
}

// When fixture tests ran earlier in the same process, this also depends on their services having
// been withdrawn with their world.
TEST(WorkspaceUninstalled, EveryCallGivesItsFailureResult) {
  ProcessSerialNumber psn{0, kCurrentProcess};
  EXPECT_EQ(GetProcessForPID(1, &psn), procNotFound);
  EXPECT_EQ(SetFrontProcess(&psn), procNotFound);
  EXPECT_EQ(TransformProcessType(&psn, kProcessTransformToForegroundApplication), procNotFound);
  EXPECT_TRUE(runningApplicationsWithBundleIdentifier(str("com.apple.finder")).empty());
  EXPECT_FALSE(workspaceActiveApplication());
  EXPECT_FALSE(workspaceLaunchApplication(str("TextEdit")));
}

}  // namespace
