// The real file managers' copy windows, replayed from the trees captured of them on a real
// desktop: what the user is shown for a copy that finishes and one that is stopped, for
// each profile, and what reading a copy costs.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/CopyWindowProfile.h"
#include "app/CopyWindowTitles.h"
#include "app/Globals.h"
#include "platform/AXNames.h"
#include "platform/WorkspaceNotifications.h"
#include "platform/sim/SimFinder.h"
#include "tests/support/SourceProfiles.h"
#include "tests/support/WatchedFileManager.h"
#include "tests/support/WatchedFinder.h"

using namespace platform;
using platform::sim::Request;
using Strings = std::vector<std::string>;

namespace {

// What happens to one job at a moment: its bar's value and its status text (each only when
// given), or its part of the window taken away.
struct Change {
  // In seconds on the desktop's clock. The changes are played in the order listed and are not
  // sorted.
  double at;
  // Index into the jobs found when the window opened. It does not shift when an earlier job is
  // removed.
  std::size_t job;
  // Negative means that the bar is left alone, so 0 is a real value. It is in the file manager's
  // own scale: half is 0.5 for thunar and 50 for dolphin.
  double progress = -1;
  const char* status = nullptr;
  bool removed = false;
  // The first button of the job's part disabled, as a Stop or Cancel does.
  bool stopPressed = false;
};

struct ProfileCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  // Used both to launch the application and to find its profile, so the two must agree.
  const char* identifier;
  const char* tree;
  // The title as the window has it, when not as captured.
  const char* title;
  // Shown by the toolkit's showing rather than announced: open before watching starts.
  bool openBeforeWatching;
  // Where this file manager keeps its status text: its value for most cases here, its title for
  // dolphin and pcmanfm-qt.
  const char* statusAttribute;
  std::vector<Change> changes;
  double closeAt;
  // Everything posted, in order, each as title, description and the application in brackets. A
  // completion has an empty description, which leaves two spaces before the bracket.
  Strings posted;
};
// GoogleTest finds this by its name and prints the case's name in place of the bytes of the
// struct.
void PrintTo(const ProfileCase& test, std::ostream* out) { *out << test.name; }

constexpr const char* kStopped = "File Copy Stopped: The copy was stopped before it finished.";

std::string withTitle(std::string tree, const std::string& title) {
  // The 9 is the length of AXTitle=" itself, so start is the first character of the title. The
  // tree must have a title, and the first one in it is the one changed.
  std::size_t start = tree.find("AXTitle=\"") + 9;
  // The end is a quote followed by a space, so a title that ends in a quoted name, as in to "d1"",
  // is taken up to its last quote. The new title goes in as it is, without escaping.
  return tree.replace(start, tree.find("\" ", start) - start, title);
}

// Searches depth first and in child order, the root itself included, and gives null when the
// subtree has no button.
Ref<Element> firstButton(sim::Desktop& desktop, Element* root) {
  if (desktop.roleOf(root) == kAXButtonRole) return Ref<Element>::retain(root);
  for (const Ref<Element>& child : desktop.children(root))
    if (Ref<Element> button = firstButton(desktop, child.get())) return button;
  return nullptr;
}

// The first button among the children's subtrees of the status text's parent (the job's part), for a driver.
Ref<Element> stopButtonOf(sim::Desktop& desktop, Element* root, Element* status) {
  // The status text is looked for among the direct children before going deeper, because its
  // parent marks the bounds of the job's part.
  std::vector<Ref<Element>> children = desktop.children(root);
  for (const Ref<Element>& child : children)
    if (child.get() == status) {
      // The status text itself is skipped, and the first sibling subtree holding a button decides.
      for (const Ref<Element>& sibling : children)
        if (Ref<Element> button = sibling.get() != status ? firstButton(desktop, sibling.get()) : nullptr)
          return button;
      // The job's part was found and has no button. Searching on could return the button of
      // another job.
      return nullptr;
    }
  // Null from one child may only mean that the status text is elsewhere, so the next child is
  // tried.
  for (const Ref<Element>& child : children)
    if (Ref<Element> button = stopButtonOf(desktop, child.get(), status)) return button;
  return nullptr;
}

// Plays one captured window against a watcher. The window is kept as a member so that it outlives
// play, and TearDown must let go of it before it counts handles.
class Profiles : public ::testing::TestWithParam<ProfileCase> {
 protected:
  void TearDown() override {
    // The order matters: the watcher and the window give up their references, settling runs what
    // is still queued, and only then must the count of live handles be zero.
    world.watcher.reset();
    window.reset();
    world.settle();
    EXPECT_EQ(world.desktop.liveHandles(), 0u);
  }

  // Opens the case's window (at 0 s) and plays its changes and its close.
  void play(const ProfileCase& test) {
    std::string tree = capturedWindow(test.tree);
    if (test.title) tree = withTitle(tree, test.title);
    // A window open before watching is part of the tree the application launches with, and is
    // fetched below as the application's first child. Otherwise the application starts empty and
    // the window is opened under the watcher's eyes.
    pid_t pid = world.launch(test.identifier, test.openBeforeWatching ? tree : "");
    world.watch();
    window =
        test.openBeforeWatching ? world.desktop.children(world.application(pid).get()).front() : world.open(pid, tree);
    const auto& profiles = copyWindowProfiles();
    auto profile = std::find_if(profiles.begin(), profiles.end(),
                                [&](const CopyWindowProfile& each) { return each.identifier == test.identifier; });
    // A failed assertion leaves play only, not the test that called it. It guards the use of the
    // iterator on the next line.
    ASSERT_NE(profile, profiles.end()) << test.identifier;
    // All the jobs are found once, before any change. In thunar_six_jobs, job 0 goes at 8 s and
    // index 1 still means the same job afterwards. The profile says how many status texts precede
    // a bar, which decides the pairing.
    std::vector<WatchedFileManager::Job> jobs = world.jobsOf(window.get(), profile->statusTextsBeforeBar);
    for (const Change& change : test.changes) {
      world.at(change.at);
      WatchedFileManager::Job& job = jobs.at(change.job);
      // Comes before the removal, because the button is found through the siblings of the status
      // text, which must still be in the window.
      if (change.stopPressed)
        world.desktop.setAttribute(stopButtonOf(world.desktop, window.get(), job.status.get()).get(),
                                   kAXEnabledAttribute, Number::integer(0));
      // The job is taken away by destroying its status text.
      if (change.removed) world.desktop.destroy(job.status.get());
      // Bar and text are both written before the settling below, so one notification can carry the
      // two: 0.5 with "94.4 MB of 188.7 MB" is told as 50% and that text.
      if (change.progress >= 0)
        world.desktop.setAttribute(job.bar.get(), kAXValueAttribute, Number::floating(change.progress));
      if (change.status)
        world.desktop.setAttribute(job.status.get(), test.statusAttribute, String::create(change.status));
      world.settle();
    }
    // Closing ends every job still in the window. In thunar_six_jobs, job 2 was never removed and
    // gets its completion here, as the last one posted.
    world.at(test.closeAt);
    world.desktop.destroy(window.get());
    world.settle();
  }

  WatchedFileManager world;
  Ref<Element> window;
};

TEST_P(Profiles, ShowTheCopyAsTheFileManagerShowsIt) {
  play(GetParam());
  EXPECT_EQ(world.posted(), GetParam().posted);
  // Nothing is looked at once the copy is over.
  world.desktop.resetRequests();
  // A minute passes on the clock with the counter reset, so a timer still looking once a second,
  // as for the polled file managers, would show up as requests.
  world.at(GetParam().closeAt + 60);
  EXPECT_EQ(world.desktop.totalRequests(), 0u);
}

const char* const kValue = kAXValueAttribute;
const char* const kTitle = kAXTitleAttribute;

// For nemo, caja and pcmanfm the last bar value tells the endings apart: nemo at 0.979 and caja at
// 0.983 complete, nemo at 0.35 and pcmanfm at 40 are stopped. For thunar the last text does: in
// thunar_six_jobs job 2 completes with its bar at half, while job 0, last seen as "Cancelling...",
// is stopped. Not every change is posted: those at 3 and 4 s give no progress, nor does the step
// to 1.0 at 8 s in nemo_finished, one second after the 50% posted at 7 s.
INSTANTIATE_TEST_SUITE_P(
    Captured, Profiles,
    ::testing::Values(
        ProfileCase{"thunar_finished",
                    "thunar",
                    "thunar-one-job",
                    nullptr,
                    false,
                    kValue,
                    {{7, 0, 0.5, "60.0 MiB of 120.0 MiB — 9 seconds remaining (6.9 MiB/sec)"},
                     {8, 0, 1.0, "120.0 MiB of 120.0 MiB"}},
                    9,
                    {"File Copy Progress: 50%\n60.0 MiB of 120.0 MiB — 9 seconds remaining (6.9 MiB/sec) [thunar]",
                     "File Copy Complete:  [thunar]"}},
        ProfileCase{"thunar_stopped",
                    "thunar",
                    "thunar-one-job",
                    nullptr,
                    false,
                    kValue,
                    {{7, 0, -1, "Cancelling..."}},
                    8,
                    {"File Copy Progress: 14%\nCancelling... [thunar]", std::string(kStopped) + " [thunar]"}},
        ProfileCase{"thunar_in_german_stopped",
                    "thunar",
                    "thunar-one-job",
                    "Dateivorgangsfortschritt",
                    false,
                    kValue,
                    {{3, 0, -1, "Wird abgebrochen …"}},
                    4,
                    {std::string(kStopped) + " [thunar]"}},
        // Each job's end as its part goes, the last as the window goes.
        ProfileCase{"thunar_six_jobs",
                    "thunar",
                    "thunar-three-jobs",
                    nullptr,
                    false,
                    kValue,
                    {{7, 2, 0.5, "60.0 MiB of 120.0 MiB"},
                     {7.5, 0, -1, "Cancelling..."},
                     {8, 0, -1, nullptr, true},
                     {8, 1, 1.0, "120.0 MiB of 120.0 MiB"},
                     {8.5, 1, -1, nullptr, true},
                     {9, 3, -1, nullptr, true},
                     {9, 4, -1, nullptr, true},
                     {9, 5, -1, nullptr, true}},
                    10,
                    {"File Copy Progress: 50%\n60.0 MiB of 120.0 MiB [thunar]",
                     "File Copy Progress: 40%\nCancelling... [thunar]", std::string(kStopped) + " [thunar]",
                     "File Copy Progress: 100%\n120.0 MiB of 120.0 MiB [thunar]", "File Copy Complete:  [thunar]",
                     "File Copy Complete:  [thunar]", "File Copy Complete:  [thunar]", "File Copy Complete:  [thunar]",
                     "File Copy Complete:  [thunar]"}},
        ProfileCase{"nemo_finished",
                    "nemo",
                    "nemo",
                    nullptr,
                    false,
                    kValue,
                    {{7, 0, 0.5, "94.4 MB of 188.7 MB"}, {8, 0, 1.0, "188.7 MB of 188.7 MB"}},
                    9,
                    {"File Copy Progress: 50%\n94.4 MB of 188.7 MB [nemo]", "File Copy Complete:  [nemo]"}},
        ProfileCase{"nemo_cancelled",
                    "nemo",
                    "nemo",
                    "35% Kopiëren van bestand 2 van 3 naar 'd1'",
                    false,
                    kValue,
                    {{7, 0, 0.35, "66.0 MB of 188.7 MB"}},
                    8,
                    {"File Copy Progress: 35%\n66.0 MB of 188.7 MB [nemo]", std::string(kStopped) + " [nemo]"}},
        // One file is copied under a title of its own; the bar's last is short of 99%.
        ProfileCase{"nemo_one_file_finished",
                    "nemo",
                    "nemo",
                    "24% Copying \"big.bin\" to \"destination\"",
                    false,
                    kValue,
                    {{7, 0, 0.5, "50.3 MB of 100.7 MB"}, {8, 0, 0.979, "98.6 MB of 100.7 MB"}},
                    9,
                    {"File Copy Progress: 50%\n50.3 MB of 100.7 MB [nemo]", "File Copy Complete:  [nemo]"}},
        ProfileCase{"caja_queued_job_cancelled",
                    "caja",
                    "caja-two-jobs",
                    nullptr,
                    false,
                    kValue,
                    {{5, 1, -1, nullptr, true}, {8, 0, 1.0, "125.8 MB of 125.8 MB"}},
                    9,
                    {std::string(kStopped) + " [caja]", "File Copy Progress: 100%\n125.8 MB of 125.8 MB [caja]",
                     "File Copy Complete:  [caja]"}},
        // Its bar moves by a percent or two: a finished copy's last is often short of 99%.
        ProfileCase{"caja_finished_with_its_bar_short_of_the_end",
                    "caja",
                    "caja-one-job",
                    nullptr,
                    false,
                    kValue,
                    {{7, 0, 0.983, "123.7 MB of 125.8 MB"}, {8, 0, -1, nullptr, true}},
                    9,
                    {"File Copy Progress: 98%\n123.7 MB of 125.8 MB [caja]", "File Copy Complete:  [caja]"}},
        // Cancel disables the job's Cancel button, one more update comes, and its part goes.
        ProfileCase{"caja_cancelled",
                    "caja",
                    "caja-one-job",
                    nullptr,
                    false,
                    kValue,
                    {{7, 0, -1, nullptr, false, true}, {7.1, 0, 0.3, "37.7 MB of 125.8 MB"}, {8, 0, -1, nullptr, true}},
                    9,
                    {"File Copy Progress: 30%\n37.7 MB of 125.8 MB [caja]", std::string(kStopped) + " [caja]"}},
        ProfileCase{"caja_in_japanese_finished",
                    "caja",
                    "caja-one-job",
                    "ファイルの操作",
                    false,
                    kValue,
                    {{4, 0, 1.0, "125.8 MB / 125.8 MB"}},
                    5,
                    {"File Copy Complete:  [caja]"}},
        // Its labels' texts change without a value change: it is looked at once a second.
        ProfileCase{
            "dolphin_finished",
            "dolphin",
            "dolphin",
            nullptr,
            true,
            kTitle,
            {{5, 0, 50, "60.0 MiB of 120.0 MiB complete"}, {8.5, 0, 100, "120.0 MiB of 120.0 MiB complete"}},
            9.5,
            {"File Copy Progress: 50%\n60.0 MiB of 120.0 MiB complete [dolphin]", "File Copy Complete:  [dolphin]"}},
        ProfileCase{"dolphin_cancelled",
                    "dolphin",
                    "dolphin",
                    "Kopiervorgang (25% von 120,0 MiB)",
                    true,
                    kTitle,
                    {},
                    8,
                    {"File Copy Progress: 25%\n31.0 MiB of 120.0 MiB complete [dolphin]",
                     std::string(kStopped) + " [dolphin]"}},
        // Its status comes before its bar; Stop takes the window away at once, as the end does.
        ProfileCase{"pcmanfm_finished",
                    "pcmanfm",
                    "pcmanfm",
                    nullptr,
                    false,
                    kValue,
                    {{7, 0, 50, "50.0 MiB / 100.0 MiB"}, {8, 0, 100, "100.0 MiB / 100.0 MiB"}},
                    9,
                    {"File Copy Progress: 50%\n50.0 MiB / 100.0 MiB [pcmanfm]", "File Copy Complete:  [pcmanfm]"}},
        ProfileCase{"pcmanfm_stopped",
                    "pcmanfm",
                    "pcmanfm",
                    nullptr,
                    false,
                    kValue,
                    {{7, 0, 40, "40.0 MiB / 100.0 MiB"}},
                    8,
                    {"File Copy Progress: 40%\n40.0 MiB / 100.0 MiB [pcmanfm]", std::string(kStopped) + " [pcmanfm]"}},
        // No text changes as its bar moves: it is looked at once a second.
        ProfileCase{
            "pcmanfm_qt_finished",
            "pcmanfm-qt",
            "pcmanfm-qt",
            nullptr,
            true,
            kTitle,
            {{5, 0, 50}, {8.5, 0, 100}},
            9.5,
            {"File Copy Progress: 50%\n/home/user/src/slow.bin [pcmanfm-qt]", "File Copy Complete:  [pcmanfm-qt]"}},
        ProfileCase{"pcmanfm_qt_cancelled",
                    "pcmanfm-qt",
                    "pcmanfm-qt",
                    nullptr,
                    true,
                    kTitle,
                    {{5, 0, 30}},
                    8,
                    {"File Copy Progress: 30%\n/home/user/src/slow.bin [pcmanfm-qt]",
                     std::string(kStopped) + " [pcmanfm-qt]"}}),
    [](const ::testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

// nemo shows its window under its status text for a moment before it names it after its copy.
TEST(NemoWindow, IsRecognisedOnceItIsNamedAfterItsCopy) {
  WatchedFileManager world;
  pid_t nemo = world.launch("nemo");
  world.watch();
  // The title is at first a status text, which matches no copy title, so the window cannot be
  // recognised by it yet.
  Ref<Element> window = world.open(nemo, withTitle(capturedWindow("nemo"), "18.9 MB of 188.7 MB"));
  world.settle();
  world.at(0.4);
  // The change of title is the only sign that this window is a copy. The notifications expected
  // below depend on the watcher noticing it.
  world.desktop.setAttribute(window.get(), kAXTitleAttribute, String::create("10% Copying file 1 of 3 to \"d1\""));
  std::vector<WatchedFileManager::Job> jobs = world.jobsOf(window.get());
  world.at(7);
  world.desktop.setAttribute(jobs.at(0).bar.get(), kAXValueAttribute, Number::floating(1.0));
  world.desktop.setAttribute(jobs.at(0).status.get(), kAXValueAttribute, String::create("188.7 MB of 188.7 MB"));
  world.settle();
  world.at(8);
  // The jobs hold references to the bar and the text, which would otherwise still count as live
  // handles at the end.
  jobs.clear();
  world.desktop.destroy(window.get());
  window.reset();
  world.settle();
  EXPECT_EQ(world.posted(), (Strings{"File Copy Progress: 100%\n188.7 MB of 188.7 MB [nemo]", "File Copy Complete:  [nemo]"}));
  // This test has no fixture to clean up for it, so it drops the watcher and settles before
  // counting the handles.
  world.watcher.reset();
  world.settle();
  EXPECT_EQ(world.desktop.liveHandles(), 0u);
}

// --- which file manager is watched ---

class Choice : public ::testing::Test {
 protected:
  // Passes launches on to the watcher as the application would. The watcher is missing until watch
  // is called, and a test may launch file managers before that, hence the check.
  void SetUp() override {
    launches = workspaceAddObserver(str(NSWorkspaceDidLaunchApplicationNotification), [this](const Dictionary* info) {
      if (world.watcher) world.watcher->delegate.didLaunchApplication(info);
    });
  }
  void TearDown() override {
    // The observer holds a pointer to this fixture, so it is removed first, while the fixture and
    // its watcher still exist.
    workspaceRemoveObserver(launches);
    world.watcher.reset();
    world.settle();
    EXPECT_EQ(world.desktop.liveHandles(), 0u);
  }
  // Opens a captured copy window in the application, lets its copy finish and closes it.
  void copyIn(pid_t pid, const char* tree, double finished = 1) {
    // The reference is local, so each call leaves no handle of its own behind.
    Ref<Element> window = world.open(pid, capturedWindow(tree));
    for (WatchedFileManager::Job& job : world.jobsOf(window.get())) {
      // The default of 1 is a full bar on a scale from 0 to 1, and the text goes into the value
      // attribute. This suits nemo, thunar and caja, not a file manager that shows 0 to 100 or
      // keeps its status in a title.
      world.desktop.setAttribute(job.bar.get(), kAXValueAttribute, Number::floating(finished));
      world.desktop.setAttribute(job.status.get(), kAXValueAttribute, String::create("done"));
    }
    // The full bar must reach the watcher before the window goes, since a destroyed window can no
    // longer be read. No time passes in between, so only the completion is expected, without
    // progress.
    world.settle();
    world.desktop.destroy(window.get());
    world.settle();
  }
  WatchedFileManager world;
  // The token given by workspaceAddObserver, kept because removing the observer needs it.
  std::uint64_t launches = 0;
};

TEST_F(Choice, IsEveryFileManagerThatRunsEachClickBringingItsOwnToTheFront) {
  // Launched before thunar on purpose: the global pid checked at the end is still thunar's, so the
  // order of the profiles decides and not that of the launches.
  pid_t nemo = world.launch("nemo");
  pid_t thunar = world.launch("thunar");
  world.watch();
  copyIn(nemo, "nemo");
  copyIn(thunar, "thunar-one-job");
  EXPECT_EQ(world.posted(), (Strings{"File Copy Complete:  [nemo]", "File Copy Complete:  [thunar]"}));
  // The globals name the first profile's process.
  EXPECT_EQ(pid, thunar);
}

TEST_F(Choice, IsMadeAgainWhenAFileManagerLaunches) {
  // Watching starts with no file manager running, so caja can only be picked up through its launch
  // notification.
  world.watch();
  pid_t caja = world.launch("caja");
  // Lets the launch be handled before the copy window opens.
  world.settle();
  copyIn(caja, "caja-one-job");
  EXPECT_EQ(world.posted(), Strings{"File Copy Complete:  [caja]"});
}

TEST_F(Choice, KeepsTheCopyOfAFileManagerWatchedWhenAnotherLaunches) {
  pid_t thunar = world.launch("thunar");
  world.watch();
  Ref<Element> window = world.open(thunar, capturedWindow("thunar-one-job"));
  std::vector<WatchedFileManager::Job> jobs = world.jobsOf(window.get());
  // Launched while thunar's copy is in progress. Were the choice made afresh by dropping what is
  // watched, thunar's completion would be missing from the list below.
  pid_t caja = world.launch("caja");
  world.settle();
  copyIn(caja, "caja-one-job");
  world.desktop.setAttribute(jobs.front().bar.get(), kAXValueAttribute, Number::floating(1));
  world.settle();
  // Both the jobs and the window are let go before TearDown counts the handles.
  jobs.clear();
  world.desktop.destroy(window.get());
  window.reset();
  world.settle();
  EXPECT_EQ(world.posted(), (Strings{"File Copy Complete:  [caja]", "File Copy Complete:  [thunar]"}));
}

// Two processes share one identifier. The copy runs in the second process first, so following only
// one of them would lose a completion.
TEST_F(Choice, FollowsEachProcessOfAFileManager) {
  pid_t first = world.launch("thunar");
  pid_t second = world.launch("thunar");
  world.watch();
  copyIn(second, "thunar-one-job");
  copyIn(first, "thunar-one-job");
  EXPECT_EQ(world.posted(), (Strings{"File Copy Complete:  [thunar]", "File Copy Complete:  [thunar]"}));
}

TEST_F(Choice, PutsTheSimulatedFileManagerFirst) {
  // Thunar is already running when the simulated file manager starts, yet the global pid must be
  // that of the latter, whose profile comes first.
  world.launch("thunar");
  sim::SimFinder finder(world.desktop);
  finder.launch();
  world.watch();
  EXPECT_EQ(pid, finder.pid());
  Ref<Element> window = finder.openCopyWindow();
  world.settle();
  finder.close(window.get());
  world.settle();
  EXPECT_EQ(world.posted(), Strings{"File Copy Complete:  [com.apple.finder]"});
}

// --- what reading costs ---

// The requests a status change past its due date costs, and the notifications it posted.
struct Cost {
  std::size_t requests;
  std::size_t posted;
};

// The time is absolute and must not lie before the clock's present time. The text is written to
// the value attribute, so the element must be one that keeps its status there.
Cost statusChange(WatcherDesktop& world, Element* status, const char* text, double at) {
  world.desktop.runLoop().advance(at - world.desktop.clock().now());
  // Reset after the clock has moved, so that requests made by timers during the wait are not
  // charged to the change.
  world.desktop.resetRequests();
  std::size_t before = world.notifications.posted().size();
  world.desktop.setAttribute(status, kAXValueAttribute, String::create(text));
  world.settle();
  // The notifications are a difference because the list keeps growing over the test, whereas the
  // requests were set back to zero.
  return {world.desktop.totalRequests(), world.notifications.posted().size() - before};
}

// A copy window of the simulated file manager, every status change posting.
class FinderPosts : public ::testing::Test {
 protected:
  void SetUp() override {
    // With no interval, the tests can change the status a second apart and still expect each
    // change to post.
    world.setInterval(0);
    window = world.finder.openCopyWindow();
    world.settle();
    status = world.desktop.descendant(window.get(), {{kAXScrollAreaRole}, {kAXStaticTextRole, 1}});
  }
  void TearDown() override {
    window.reset();
    status.reset();
  }
  WatchedFinder world;
  Ref<Element> window;
  Ref<Element> status;
};

TEST_F(FinderPosts, ReadTheTwoValuesOfThePartsFoundOnce) {
  // The cost of this first change is left unchecked, since it may include finding the parts. The
  // second must then need only the bar's value and the status text.
  Cost first = statusChange(world, status.get(), "About a minute", 1);
  Cost second = statusChange(world, status.get(), "Less than a minute", 2);
  EXPECT_EQ(first.posted, 1u);
  EXPECT_EQ(second.posted, 1u);
  EXPECT_EQ(second.requests, 2u);
  // The counter was reset inside the second change, so these are its two requests and both are
  // reads of a value: no walk through children or roles is left.
  EXPECT_EQ(world.desktop.requestCount(Request::CopyAttributeValue, kAXValueAttribute), 2u);
}

TEST_F(FinderPosts, LookForAKeptBarThatWentOnceMore) {
  // Makes the watcher find and keep the bar that is destroyed next.
  statusChange(world, status.get(), "About a minute", 1);
  // The file manager replaces its bar.
  Ref<Element> scrollArea = world.desktop.descendant(window.get(), {{kAXScrollAreaRole}});
  world.desktop.destroy(world.desktop.descendant(scrollArea.get(), {{kAXProgressIndicatorRole}}).get());
  // The new bar has another value than the old one, so the 70% below can only have been read from
  // it.
  world.desktop.addChildren(scrollArea.get(), "AXProgressIndicator AXValue=0.7");
  // The kept bar is gone, so this change may cost more and its cost is not checked. The next one
  // is back at two requests, which shows that the new bar is kept in turn.
  statusChange(world, status.get(), "Less than a minute", 2);
  EXPECT_EQ(statusChange(world, status.get(), "A few seconds", 3).requests, 2u);
  // Index 1 is the notification of the second change, the first one after the bar was replaced:
  // 0.7 is told as 70%.
  EXPECT_EQ(world.notifications.posted().at(1).description->text(), "70%\nLess than a minute");
}

TEST(ThunarPosts, OfAWindowOfSeveralJobsCostTheTwoValuesToo) {
  WatchedFileManager world;
  pid_t thunar = world.launch("thunar");
  world.watch();
  world.watcher->setInterval(0);
  Ref<Element> window = world.open(thunar, capturedWindow("thunar-three-jobs"));
  std::vector<WatchedFileManager::Job> jobs = world.jobsOf(window.get());
  // The loop below would pass without checking anything if no job were found, hence the assertion
  // on the number.
  ASSERT_EQ(jobs.size(), 6u);
  for (std::size_t job = 0; job < jobs.size(); ++job) {
    // The jobs change one after another, at 1 s to 6 s. Here even a job's first change must cost
    // two requests, so neither the number of jobs nor the place of one in the window adds to the
    // cost.
    Cost cost = statusChange(world, jobs[job].status.get(), "About a minute", 1 + static_cast<double>(job));
    EXPECT_EQ(cost.requests, 2u) << job;
    EXPECT_EQ(cost.posted, 1u) << job;
  }
  jobs.clear();
  world.desktop.destroy(window.get());
  window.reset();
  world.settle();
}

// --- localised titles ---

struct TitleCase {
  // The profile asked. The same text can be right for one file manager and wrong for another.
  const char* identifier;
  const char* title;
  // The answer expected. The error text test uses the struct too, and there it says whether the
  // text is an error of a copy.
  bool copy;
};

TEST(Titles, AreTheFileManagersOwnInEachLanguage) {
  // The whole title must match: "File Operation" is too short and "File Operations " has a space
  // too many. For nemo the percentage belongs to the title, a number may be grouped as in "1 024",
  // and a move is refused although it differs from a copy by one word.
  const TitleCase cases[] = {
      {"thunar", "File Operation Progress", true},
      {"thunar", "Voortgang van bestandbewerking", true},
      {"thunar", "ファイル操作の進捗", true},
      {"thunar", "File Operation", false},
      {"caja", "Operazioni sui file", true},
      {"caja", "Opérations sur les fichiers", true},
      {"caja", "File Operations ", false},
      {"nemo", "35% Copying file 2 of 3 to \"d1\"", true},
      {"nemo", "7% Copiando el archivo 1 de 1 024 a «Fotos»", true},
      {"nemo", "35% Datei 2 von 3 (in »Bilder«) wird nach »d1« kopiert", true},
      {"nemo", "Copying file 2 of 3 to \"d1\"", false},
      {"nemo", "35% Moving file 2 of 3 to \"d1\"", false},
      {"nemo", "41% Copying \"big.bin\" to \"destination\"", true},
      {"nemo", "41% Copie de «\u00A0big.bin\u00A0» vers «\u00A0destination\u00A0»", true},
      {"nemo", "41% Copie du fichier 2 sur 3 vers «\u00A0d1\u00A0»", true},
      {"dolphin", "Copying", true},
      {"dolphin", "Copying (25% of 120.0 MiB)", true},
      {"dolphin", "Copia in corso (3% di 1,2 GiB)", true},
      {"dolphin", "Moving (25% of 120.0 MiB)", false},
  };
  WatchedFileManager world;
  // The languages of every profile are learnt before the first title is asked, because the cases
  // mix file managers and languages freely.
  for (const CopyWindowProfile& profile : sourceProfiles()) learnLanguagesOf(profile, 1);
  for (const TitleCase& test : cases)
    EXPECT_EQ(isCopyWindowTitle(sourceProfile(test.identifier), String::create(test.title).get()), test.copy)
        << test.identifier << " " << test.title;
}

TEST(ErrorTexts, AreTheFileManagersOwnInEachLanguage) {
  // The file name stands where the profile's text has its placeholder. The German text about
  // moving is refused, and nemo's own text is refused when thunar is asked, because error texts
  // belong to one profile.
  const TitleCase cases[] = {
      {"nemo", "Error while copying “file00.bin”.", true},
      {"nemo", "Fehler beim Kopieren von »file00.bin«.", true},
      {"nemo", "Fehler beim Verschieben von »file00.bin«.", false},
      {"dolphin", "Could not read /tmp/a/file00.bin.", true},
      {"dolphin", "/tmp/a/file00.bin kann nicht gelesen werden.", true},
      {"thunar", "Fehler beim Kopieren von »file00.bin«.", false},
  };
  WatchedFileManager world;
  for (const CopyWindowProfile& profile : sourceProfiles()) learnLanguagesOf(profile, 1);
  // The identifier and the text are printed on a failure, as the loop gives the cases no names of
  // their own.
  for (const TitleCase& test : cases)
    EXPECT_EQ(isErrorText(sourceProfile(test.identifier), String::create(test.title).get()), test.copy)
        << test.identifier << " " << test.title;
}

}  // namespace
