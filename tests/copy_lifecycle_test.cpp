// Each copy a file manager shows, followed from its start to its one true end: copies added
// to and taken from a window that is followed already, a dialog that tells of an error, a
// copy refused in a message inside the main window, a window kept open after its copy's end,
// a window too big to search at once, and copies that ended while access was off. The windows
// are the real file managers' captured trees.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "platform/AXNames.h"
#include "platform/RunLoop.h"
#include "tests/support/ThunarJobs.h"
#include "tests/support/WatchedFileManager.h"

using namespace platform;
using platform::sim::Request;
using Strings = std::vector<std::string>;

namespace {

constexpr const char* kErrorDialog =
    "++AXWindow AXTitle=\"Question\" AXSubrole=\"AXDialog\"\n"
    "++++AXStaticText AXValue=\"Error splicing file.\"\n"
    "++++AXStaticText AXValue=\"Transport endpoint is not connected.\\n\\nDo you want to skip it?\"\n"
    "++++AXButton AXTitle=\"Cancel\"\n";

// The watcher stopped, nothing it held is left: no subscription, no handle.
void expectNothingLeftBehind(WatchedFileManager& world) {
  world.watcher.reset();
  world.settle();
  EXPECT_EQ(world.desktop.subscriptionCount(), 0u);
  EXPECT_EQ(world.desktop.liveHandles(), 0u);
}

class Copies : public ::testing::Test {
 protected:
  void SetUp() override {
    thunar = world.launch("thunar");
    world.watch();
    world.watcher->setInterval(10);
    window = world.open(thunar, capturedWindow("thunar-one-job"));
    jobs = thunarJobsOf(world.desktop, window.get());
  }
  void TearDown() override {
    window.reset();
    jobs.reset();
    expectNothingLeftBehind(world);
  }
  // The job's part of the window (its top group) and its parts, as the file manager holds them.
  Ref<Element> part(std::size_t job) { return world.desktop.children(jobs.get()).at(job); }
  WatchedFileManager::Job parts(std::size_t job) {
    return world.jobsOf(part(job).get()).front();
  }
  void progress(std::size_t job, double value, const char* status) {
    WatchedFileManager::Job found = parts(job);
    world.desktop.setAttribute(found.bar.get(), kAXValueAttribute, Number::floating(value));
    world.desktop.setAttribute(found.status.get(), kAXValueAttribute, String::create(status));
    world.settle();
  }
  void closeWindow() {
    jobs.reset();
    world.desktop.destroy(window.get());
    window.reset();
    world.settle();
  }

  WatchedFileManager world;
  pid_t thunar = -1;
  Ref<Element> window, jobs;
};

TEST_F(Copies, ASecondCopyInAWindowFollowedAlreadyHasItsProgressAndItsOwnEnd) {
  world.at(1);
  world.addBelow(jobs.get(), thunarJob("b.bin", 0));
  world.at(4);
  progress(1, 0.25, "24.0 MiB of 96.0 MiB");
  progress(0, 0.5, "60.0 MiB of 120.0 MiB");
  // The first ends while the second runs: its part goes, and so does its end.
  world.desktop.destroy(part(0).get());
  world.settle();
  EXPECT_EQ(world.posted(), (Strings{"File Copy Progress: 25%\n24.0 MiB of 96.0 MiB [thunar]",
                                     "File Copy Progress: 50%\n60.0 MiB of 120.0 MiB [thunar]",
                                     "File Copy Complete:  [thunar]"}));
  closeWindow();
  EXPECT_EQ(world.posted().size(), 4u);
  EXPECT_EQ(world.posted().back(), "File Copy Complete:  [thunar]");
}

// Copies that sit otherwise are found by reading the whole window at each change, and stay.
TEST_F(Copies, CopiesThatSitUnalikeStayWhileTheWindowChanges) {
  // The second job one group deeper than the first.
  std::string deeper = "++AXGroup\n";
  std::istringstream lines(thunarJob("b.bin", 0));
  for (std::string line; std::getline(lines, line);) deeper += "++" + line + "\n";
  world.addBelow(jobs.get(), deeper);
  world.addBelow(jobs.get(), "++AXGroup\n");
  EXPECT_TRUE(world.posted().empty());
  closeWindow();
  EXPECT_EQ(world.posted(), (Strings{"File Copy Complete:  [thunar]", "File Copy Complete:  [thunar]"}));
}

// Once a window has shown two copies, where its copies sit is known: a copy added later is
// found by reading the container's children and the new part's way to its bar, its status
// and its stop button (where the profile reads one), and the bar's role and range.
struct AddedCopy {
  const char* fileManager;
  const char* window;
  // The element that holds one part per copy: the first group, this many times from the window.
  int groupsToContainer;
  std::string (*job)(const std::string& file, double progress);
};
void PrintTo(const AddedCopy& test, std::ostream* out) { *out << test.fileManager; }

std::string cajaJob(const std::string& file, double progress) {
  return "++AXGroup\n"
         "++++AXStaticText AXValue=\"Copying \\\"" + file + "\\\" to \\\"d\\\"\"\n"
         "++++AXGroup\n"
         "++++++AXButton AXTitle=\"Cancel\" AXEnabled=true\n"
         "++++++AXGroup\n"
         "++++++++AXProgressIndicator AXValue=" + std::to_string(progress) + " AXMinValue=0 AXMaxValue=1\n"
         "++++++AXButton AXTitle=\"Pause\" AXEnabled=false\n"
         "++++AXStaticText AXValue=\"0 bytes of 100.7 MB\"\n";
}

class AddedCopies : public ::testing::TestWithParam<AddedCopy> {};

TEST_P(AddedCopies, OnceTheWindowsShapeIsKnownAreFoundFromTheirOwnPart) {
  WatchedFileManager world;
  pid_t pid = world.launch(GetParam().fileManager);
  world.watch();
  world.watcher->setInterval(10);
  Ref<Element> window = world.open(pid, capturedWindow(GetParam().window));
  Ref<Element> container = window;
  for (int group = 0; group < GetParam().groupsToContainer; ++group)
    container = world.desktop.descendant(container.get(), {{kAXGroupRole}});
  world.addBelow(container.get(), GetParam().job("b.bin", 0));
  world.desktop.resetRequests();
  world.addBelow(container.get(), GetParam().job("c.bin", 0));
  const std::size_t subscribed = world.desktop.requestCount(Request::ObserverAddNotification);
  const std::size_t firstRead = world.desktop.requestCount(Request::CopyAttributeValue, kAXValueAttribute) +
                                world.desktop.requestCount(Request::CopyAttributeValue, kAXEnabledAttribute);
  EXPECT_EQ(subscribed, 2u);
  // thunar's heading sits in a group of its own in the part: two more on its way.
  EXPECT_LE(world.desktop.totalRequests() - subscribed - firstRead, 7u);
  world.at(4);
  {
    WatchedFileManager::Job added = world.jobsOf(world.desktop.children(container.get()).at(2).get()).front();
    world.desktop.setAttribute(added.bar.get(), kAXValueAttribute, Number::floating(1));
    world.desktop.setAttribute(added.status.get(), kAXValueAttribute, String::create("96.0 MiB of 96.0 MiB"));
    world.settle();
  }
  world.desktop.destroy(world.desktop.children(container.get()).at(2).get());
  world.settle();
  const std::string tag = std::string(" [") + GetParam().fileManager + "]";
  EXPECT_EQ(world.posted(),
            (Strings{"File Copy Progress: 100%\n96.0 MiB of 96.0 MiB" + tag, "File Copy Complete: " + tag}));
  container.reset();
  window.reset();
  expectNothingLeftBehind(world);
}

INSTANTIATE_TEST_SUITE_P(FileManagers, AddedCopies,
                         ::testing::Values(AddedCopy{"thunar", "thunar-one-job", 3, thunarJob},
                                           AddedCopy{"caja", "caja-one-job", 1, cajaJob}),
                         [](const ::testing::TestParamInfo<AddedCopy>& info) {
                           return std::string(info.param.fileManager);
                         });

// thunar's end is told by its last status, which comes with the change: the bar waits for the post.
TEST_F(Copies, AChangeBeforeItsPostReadsTheStatusAloneAndThePostReadsTheBar) {
  WatchedFileManager::Job job = parts(0);
  world.desktop.resetRequests();
  progress(0, 0.1, "12.0 MiB of 120.0 MiB");
  EXPECT_EQ(world.desktop.requestCount(Request::CopyAttributeValue, job.bar.get()), 0u);
  EXPECT_EQ(world.desktop.requestCount(Request::CopyAttributeValue, job.status.get()), 1u);
  world.at(3);
  world.desktop.resetRequests();
  progress(0, 0.2, "24.0 MiB of 120.0 MiB");
  EXPECT_EQ(world.desktop.requestCount(Request::CopyAttributeValue, job.bar.get()), 1u);
  EXPECT_EQ(world.desktop.requestCount(Request::CopyAttributeValue, job.status.get()), 1u);
  EXPECT_EQ(world.posted(), Strings{"File Copy Progress: 20%\n24.0 MiB of 120.0 MiB [thunar]"});
}

TEST_F(Copies, AnErrorDialogMakesTheCopyThatMovesNoMoreFailedInTheFileManagersWords) {
  world.addBelow(jobs.get(), thunarJob("b.bin", 0.1));
  world.at(3);
  Ref<Element> dialog = world.open(thunar, kErrorDialog);
  // The other copy goes on, past a step that could be its bar catching up: it did not fail.
  progress(1, 0.3, "30.0 MiB of 96.0 MiB");
  progress(1, 0.5, "48.0 MiB of 96.0 MiB");
  world.desktop.destroy(dialog.get());
  dialog.reset();
  world.desktop.destroy(part(0).get());
  world.settle();
  closeWindow();
  EXPECT_EQ(world.posted(), (Strings{"File Copy Progress: 30%\n30.0 MiB of 96.0 MiB [thunar]",
                                     "File Copy Failed: Error splicing file.\nTransport endpoint is not connected. [thunar]",
                                     "File Copy Complete:  [thunar]"}));
}

TEST_F(Copies, ACopyWhoseChangesAreToldLateStillFailsAtItsError) {
  progress(0, 0.1, "12.0 MiB of 120.0 MiB");
  // Its bar moves on before its changes are told (a machine under load)...
  world.desktop.setAttribute(parts(0).bar.get(), kAXValueAttribute, Number::floating(0.4));
  world.desktop.resetRequests();
  Ref<Element> dialog = world.open(thunar, kErrorDialog);
  // ...read afresh as the error shows: the dialog's two texts, then the bar and the status.
  EXPECT_EQ(world.desktop.requestCount(Request::CopyAttributeValue, kAXValueAttribute), 2u + 2u);
  // One step more as the error shows is not going on.
  progress(0, 0.45, "54.0 MiB of 120.0 MiB");
  world.desktop.destroy(dialog.get());
  dialog.reset();
  closeWindow();
  EXPECT_EQ(world.posted(), Strings{"File Copy Failed: Error splicing file.\nTransport endpoint is not connected. [thunar]"});
}

TEST_F(Copies, ACopyRetriedAfterAnErrorThatFinishesIsComplete) {
  world.at(3);
  Ref<Element> dialog = world.open(thunar, kErrorDialog);
  world.desktop.destroy(dialog.get());
  dialog.reset();
  progress(0, 1, "120.0 MiB of 120.0 MiB");
  closeWindow();
  EXPECT_EQ(world.posted(), (Strings{"File Copy Progress: 100%\n120.0 MiB of 120.0 MiB [thunar]",
                                     "File Copy Complete:  [thunar]"}));
}

TEST(ErrorBeforeItsCopy, IsTheFailureOfTheCopyShownNext) {
  WatchedFileManager world;
  pid_t thunar = world.launch("thunar");
  world.watch();
  Ref<Element> dialog = world.open(thunar, kErrorDialog);
  world.at(1);
  Ref<Element> window = world.open(thunar, capturedWindow("thunar-one-job"));
  world.desktop.destroy(dialog.get());
  world.desktop.destroy(window.get());
  dialog.reset();
  window.reset();
  world.at(10);
  EXPECT_EQ(world.posted(), Strings{"File Copy Failed: Error splicing file.\nTransport endpoint is not connected. [thunar]"});
  world.watcher.reset();
  world.settle();
  EXPECT_EQ(world.desktop.liveHandles(), 0u);
}

TEST(ErrorBeforeItsCopy, WhoseWindowGoesBeforeItsCopyIsFoundIsToldFailedOnce) {
  WatchedFileManager world;
  pid_t nemo = world.launch("nemo");
  world.watch();
  Ref<Element> dialog = world.open(nemo,
                                   "++AXWindow AXTitle=\"Warning\" AXSubrole=\"AXDialog\"\n"
                                   "++++AXStaticText AXValue=\"Error while copying \\\"slow.bin\\\".\"\n"
                                   "++++AXButton AXTitle=\"Cancel\"\n");
  Ref<Element> window = world.open(nemo, "++AXWindow AXTitle=\"25% Copying \\\"slow.bin\\\" to \\\"d1\\\"\"\n");
  world.desktop.destroy(dialog.get());
  world.desktop.destroy(window.get());
  dialog.reset();
  window.reset();
  world.at(10);
  EXPECT_EQ(world.posted(), Strings{"File Copy Failed: Error while copying \"slow.bin\". [nemo]"});
  world.watcher.reset();
  world.settle();
  EXPECT_EQ(world.desktop.liveHandles(), 0u);
}

TEST_F(Copies, ADialogThatTellsOfNoErrorChangesNothing) {
  Ref<Element> dialog = world.open(thunar,
                                   "++AXWindow AXTitle=\"Confirm to replace files\" AXSubrole=\"AXDialog\"\n"
                                   "++++AXStaticText AXValue=\"This folder already contains a file \\\"a\\\".\"\n");
  world.desktop.destroy(dialog.get());
  dialog.reset();
  closeWindow();
  EXPECT_EQ(world.posted(), Strings{"File Copy Complete:  [thunar]"});
}

TEST_F(Copies, ManyCopiesThroughOneWindowLeaveNothingBehind) {
  std::size_t subscriptions = world.desktop.subscriptionCount();
  std::size_t dueDates = showMessageDateDic->count();
  for (int copy = 0; copy < 200; ++copy) {
    world.addBelow(jobs.get(), thunarJob("c" + std::to_string(copy), 0));
    world.desktop.destroy(part(1).get());
    world.settle();
  }
  EXPECT_EQ(world.posted().size(), 200u);
  EXPECT_EQ(world.desktop.subscriptionCount(), subscriptions);
  EXPECT_EQ(showMessageDateDic->count(), dueDates);
  closeWindow();
  EXPECT_EQ(showMessageDateDic->count(), 0u);
}

// --- dolphin: a window kept open after the end ---

TEST(KeptOpenWindow, TellsTheEndWhenItsBarIsFullAndNoProgressAfter) {
  WatchedFileManager world;
  pid_t dolphin = world.launch("dolphin", capturedWindow("dolphin"));
  world.watch();
  world.watcher->setInterval(2);
  Ref<Element> window = world.application(dolphin);
  window = world.desktop.children(window.get()).front();
  WatchedFileManager::Job job = world.jobsOf(window.get()).front();
  world.desktop.setAttribute(job.bar.get(), kAXValueAttribute, Number::floating(100));
  world.desktop.setAttribute(job.status.get(), kAXTitleAttribute, String::create("120.0 MiB of 120.0 MiB complete"));
  world.at(3);
  world.at(30);
  EXPECT_EQ(world.posted(), Strings{"File Copy Complete:  [dolphin]"});
  job = {};
  world.desktop.destroy(window.get());
  window.reset();
  world.settle();
  EXPECT_EQ(world.posted(), Strings{"File Copy Complete:  [dolphin]"});
  world.watcher.reset();
  world.settle();
  EXPECT_EQ(world.desktop.liveHandles(), 0u);
}

// --- a window too big to search at once ---

TEST(BigCopyWindow, IsSearchedWhileTheMainLoopGoesOnAndItsCopyIsFollowed) {
  WatchedFileManager world;
  pid_t thunar = world.launch("thunar");
  world.watch();
  world.watcher->setInterval(1);
  // Forty groups before the job, each answering a tenth of a second after the one before.
  std::string window = "AXWindow AXTitle=\"File Operation Progress\"\n";
  for (int group = 0; group < 40; ++group) window += "++AXGroup #slow" + std::to_string(group) + "\n";
  window += thunarJob("a.bin", 0.25);
  Ref<Element> opened = world.desktop.addChildren(world.application(thunar).get(), window);
  for (int group = 0; group < 40; ++group)
    world.desktop.hang(world.desktop.element(thunar, "slow" + std::to_string(group)).get(), (group + 1) * 0.1);
  double turned = -1;
  CFRunLoopAddTimer(0.5, [&] { turned = world.desktop.clock().now(); });
  world.at(6);
  EXPECT_GE(turned, 0.5);
  EXPECT_LT(turned, 0.7);
  WatchedFileManager::Job job = world.jobsOf(opened.get()).front();
  world.desktop.setAttribute(job.status.get(), kAXValueAttribute, String::create("24.0 MiB of 96.0 MiB"));
  world.settle();
  EXPECT_EQ(world.posted(), Strings{"File Copy Progress: 25%\n24.0 MiB of 96.0 MiB [thunar]"});
  job = {};
  world.desktop.destroy(opened.get());
  opened.reset();
  world.settle();
  EXPECT_EQ(world.posted().back(), "File Copy Complete:  [thunar]");
}

// --- access for assistive devices off for a while ---

class AccessOff : public Copies {
 protected:
  void turnAccess(bool on) {
    world.desktop.setAPIEnabled(on);
    world.watcher->delegate.didChangeAXAPIEnabled();
    world.settle();
  }
};

TEST_F(AccessOff, ACopyThatEndedMeanwhileIsToldWhenItReturns) {
  progress(0, 0.5, "60.0 MiB of 120.0 MiB");
  turnAccess(false);
  closeWindow();
  EXPECT_TRUE(world.posted().empty());
  turnAccess(true);
  EXPECT_EQ(world.posted(), Strings{"File Copy Complete:  [thunar]"});
}

TEST_F(AccessOff, ACopyStillRunningIsFollowedAgainAndEndsOnce) {
  turnAccess(false);
  turnAccess(true);
  closeWindow();
  EXPECT_EQ(world.posted(), Strings{"File Copy Complete:  [thunar]"});
}

TEST_F(AccessOff, ACopyThatCanNoLongerBeSeenIsCutShortUnlessItWasAtItsEnd) {
  progress(0, 0.5, "60.0 MiB of 120.0 MiB");
  turnAccess(false);
  // The service came back anew: what it handed out before answers nothing.
  world.desktop.failRequest(Request::CopyAttributeValue, window.get(), kAXRoleAttribute, kAXErrorCannotComplete);
  turnAccess(true);
  EXPECT_EQ(world.posted(), Strings{"File Copy Stopped: The file manager quit before the copy finished. [thunar]"});
}

}  // namespace

namespace {

TEST(RefusedCopy, IsAFailureToldAFewSecondsLaterInTheFileManagersWords) {
  WatchedFileManager world;
  pid_t nemo = world.launch("nemo");
  world.watch();
  Ref<Element> dialog = world.open(nemo,
                                   "++AXWindow AXTitle=\"Warning\" AXSubrole=\"AXDialog\"\n"
                                   "++++AXStaticText AXValue=\"Error while copying to \\\"destination\\\".\"\n"
                                   "++++AXStaticText AXValue=\"There is not enough space on the destination.\"\n"
                                   "++++AXButton AXTitle=\"Cancel\"\n");
  world.desktop.destroy(dialog.get());
  dialog.reset();
  world.at(4);
  EXPECT_TRUE(world.posted().empty());
  world.at(6);
  EXPECT_EQ(world.posted(), Strings{"File Copy Failed: Error while copying to \"destination\".\nThere is not enough "
                                    "space on the destination. [nemo]"});
  world.watcher.reset();
  world.settle();
  EXPECT_EQ(world.desktop.liveHandles(), 0u);
}

}  // namespace

namespace {

// A captured copy window and, after it, the error dialog the file manager showed for it.
struct CapturedError {
  const char* identifier;
  const char* tree;
  const char* posted;
};
void PrintTo(const CapturedError& test, std::ostream* out) { *out << test.identifier; }

class CapturedErrors : public ::testing::TestWithParam<CapturedError> {};

TEST_P(CapturedErrors, EndTheCopyFailedWhateverTheAnswer) {
  WatchedFileManager world;
  pid_t manager = world.launch(GetParam().identifier);
  world.watch();
  std::string tree = capturedWindow(GetParam().tree);
  std::size_t dialogAt = tree.find("\n++AXWindow") + 1;
  Ref<Element> window = world.open(manager, tree.substr(0, dialogAt));
  world.at(2);
  Ref<Element> dialog = world.open(manager, tree.substr(dialogAt));
  world.desktop.destroy(dialog.get());
  world.desktop.destroy(window.get());
  dialog.reset();
  window.reset();
  world.settle();
  EXPECT_EQ(world.posted(), Strings{GetParam().posted});
  world.watcher.reset();
  world.settle();
  EXPECT_EQ(world.desktop.liveHandles(), 0u);
}

// nemo on a loaded machine: its window shows late, far into the copy, and is read once around
// the time the error comes, before or after it; the bar's last step before the error is shown
// only after it.
class LateCopyWindow : public ::testing::TestWithParam<bool> {};

TEST_P(LateCopyWindow, FailsAtItsErrorThoughItsBarCatchesUpAfterIt) {
  const bool dialogFirst = GetParam();
  WatchedFileManager world;
  pid_t nemo = world.launch("nemo");
  world.watch();
  world.desktop.delivery().setDelay(0.3);
  std::string tree = capturedWindow("nemo-error-source-gone");
  std::size_t dialogAt = tree.find("\n++AXWindow") + 1;
  Ref<Element> first = world.open(nemo, dialogFirst ? tree.substr(dialogAt) : tree.substr(0, dialogAt));
  world.at(0.5);
  Ref<Element> second = world.open(nemo, dialogFirst ? tree.substr(0, dialogAt) : tree.substr(dialogAt));
  world.at(1);
  WatchedFileManager::Job job = world.jobsOf((dialogFirst ? second : first).get()).at(0);
  world.desktop.setAttribute(job.bar.get(), kAXValueAttribute, Number::floating(19.0 / 48));
  world.desktop.setAttribute(job.status.get(), kAXValueAttribute, String::create("39.8 MB of 100.7 MB"));
  world.at(2);
  job = {};
  for (Ref<Element>* window : {&first, &second}) {
    world.desktop.destroy(window->get());
    window->reset();
  }
  world.at(3);
  EXPECT_EQ(world.posted(), Strings{"File Copy Failed: Error while copying \"slow.bin\".\nThere was an error copying "
                                    "the file into /media/dst/destination. [nemo]"});
  world.watcher.reset();
  world.settle();
  EXPECT_EQ(world.desktop.liveHandles(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Orders, LateCopyWindow, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "DialogFirst" : "WindowFirst");
                         });

INSTANTIATE_TEST_SUITE_P(
    Captured, CapturedErrors,
    ::testing::Values(CapturedError{"thunar", "thunar-error-no-space",
                                    "File Copy Failed: Error while copying to \"destination\".\n66.0\u00A0MiB more space "
                                    "is required to copy to the destination. [thunar]"},
                      CapturedError{"thunar", "thunar-error-source-gone",
                                    "File Copy Failed: Error splicing file.\nTransport endpoint is not connected. "
                                    "[thunar]"}),
    [](const ::testing::TestParamInfo<CapturedError>& info) {
      std::string name = info.param.tree;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

}  // namespace

namespace {

// --- dolphin: a copy refused in a message inside its main window ---

// dolphin's main window as captured, without the message its view shows.
constexpr const char* kDolphinMainWindow =
    "++AXWindow AXSubrole=\"AXStandardWindow\" AXTitle=\"destination\"\n"
    "++++AXGroup\n"
    "++++++AXGroup #view\n"
    "++++++++AXGroup\n"
    "++++++++++AXStaticText AXTitle=\"0 Folders, 0 Files\"\n";

// A message of the view (a window of its own there, Qt's message widget) saying `text`.
std::string dolphinMessage(const std::string& text) {
  return "++AXWindow AXSubrole=\"AXStandardWindow\"\n"
         "++++AXStaticText\n"
         "++++AXStaticText AXTitle=\"" + text + "\"\n"
         "++++AXButton AXTitle=\"Close\" AXDescription=\"Close message\"\n";
}

struct InlineMessage {
  const char* name;
  const char* text;
  Strings posted;
};
void PrintTo(const InlineMessage& test, std::ostream* out) { *out << test.name; }

class DolphinMessages : public ::testing::TestWithParam<InlineMessage> {};

TEST_P(DolphinMessages, ARefusedCopyIsToldFailedOnceInItsWords) {
  WatchedFileManager world;
  pid_t dolphin = world.launch("dolphin", kDolphinMainWindow);
  world.watch();
  Ref<Element> view = world.desktop.element(dolphin, "view");
  world.desktop.resetRequests();
  Ref<Element> message = world.addBelow(view.get(), dolphinMessage(GetParam().text));
  // Its texts and the children of where it shows: no walk of the main window.
  EXPECT_LE(world.desktop.totalRequests(), 10u);
  // Whatever else changes in the view while it shows, it is told once.
  Ref<Element> other = world.addBelow(view.get(), "++AXGroup\n");
  world.at(4);
  EXPECT_TRUE(world.posted().empty());
  world.at(6);
  EXPECT_EQ(world.posted(), GetParam().posted);
  world.desktop.destroy(message.get());
  message.reset();
  other.reset();
  view.reset();
  world.at(20);
  EXPECT_EQ(world.posted(), GetParam().posted);
  world.watcher.reset();
  world.settle();
  EXPECT_EQ(world.desktop.subscriptionCount(), 0u);
  EXPECT_EQ(world.desktop.liveHandles(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Captured, DolphinMessages,
    ::testing::Values(
        InlineMessage{"no_space", "There is not enough space on the disk to write file:///media/slow/slow.bin.",
                      {"File Copy Failed: There is not enough space on the disk to write file:///media/slow/slow.bin. "
                       "[dolphin]"}},
        // dolphin warns its root user in such a message.
        InlineMessage{"no_error", "Running Dolphin as root can be dangerous. Please be careful.", {}}),
    [](const ::testing::TestParamInfo<InlineMessage>& info) { return std::string(info.param.name); });

}  // namespace
