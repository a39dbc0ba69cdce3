// nautilus, which shows no copy window, replayed from the trees captured of it on a real
// desktop: its main window with the header bar's operations region, the popover the user
// may open from it, and the toasts of ended operations. What the user is shown, and that
// nothing is looked at while no operation runs.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "accessibility/UIElement.h"
#include "app/CopyWindowProfile.h"
#include "app/CopyWindowTitles.h"
#include "platform/AXNames.h"
#include "platform/base/AXValue.h"
#include "tests/support/WatchedFileManager.h"

using namespace platform;
using Strings = std::vector<std::string>;

namespace {

enum class Action {
  Reveal,        // the region is shown: an operation started
  Hide,          // and hidden again
  OpenPopover,   // the user opens the popover (`tree`)
  ClosePopover,  // and closes it
  Progress,      // a row of the open popover shows `progress` and `status`
  Toast,         // a toast (`tree`) appears, its text `status` when given
  RemoveToast,   // the last toast goes
  Dialog,        // an error dialog (`tree`) is shown
  CloseDialog,   // and answered
  Quit,          // nautilus quits
};

struct Step {
  double at;
  Action action;
  const char* tree = nullptr;
  std::size_t job = 0;
  double progress = -1;
  const char* status = nullptr;
};

struct NautilusCase {
  const char* name;
  bool runningAtStart;
  std::vector<Step> steps;
  Strings posted;
};
void PrintTo(const NautilusCase& test, std::ostream* out) { *out << test.name; }

constexpr const char* kComplete = "File Copy Complete:  [nautilus]";
constexpr const char* kStopped = "File Copy Stopped: The copy was stopped before it finished. [nautilus]";

// nautilus running with its captured main window, and the handles a test holds of it.
class NautilusWorld : public ::testing::Test {
 protected:
  void TearDown() override {
    world.watcher.reset();
    released();
    world.settle();
    EXPECT_EQ(world.desktop.liveHandles(), 0u);
  }
  void released() {
    indicator.reset();
    button.reset();
    toasts.reset();
    popover.reset();
    toast.reset();
    dialog.reset();
  }

  void setWidth(double width) {
    world.desktop.setAttribute(indicator.get(), kAXSizeAttribute, AXValueCreate(CGSize{width, 46}));
  }

  void launch() {
    pid = world.launch("nautilus", capturedWindow("nautilus-window"));
    indicator = world.desktop.element(pid, "indicator");
    button = world.desktop.element(pid, "operations");
    toasts = world.desktop.element(pid, "toasts");
  }

  WatchedFileManager world;
  pid_t pid = -1;
  Ref<Element> indicator, button, toasts, popover, toast, dialog;
};

class Nautilus : public NautilusWorld, public ::testing::WithParamInterface<NautilusCase> {
 protected:
  void play(const NautilusCase& test) {
    launch();
    if (test.runningAtStart) setWidth(34);
    world.watch();
    for (const Step& step : test.steps) {
      world.at(step.at);
      perform(step);
      world.settle();
    }
  }

  void perform(const Step& step) {
    switch (step.action) {
      case Action::Reveal:
        return setWidth(34);
      case Action::Hide:
        return setWidth(0);
      case Action::OpenPopover:
        popover = world.addBelow(button.get(), capturedWindow(step.tree));
        return;
      case Action::ClosePopover:
        world.desktop.destroy(popover.get());
        popover.reset();
        return;
      case Action::Progress: {
        WatchedFileManager::Job job = world.jobsOf(popover.get()).at(step.job);
        world.desktop.setAttribute(job.bar.get(), kAXValueAttribute, Number::floating(step.progress));
        world.desktop.setAttribute(job.status.get(), kAXTitleAttribute, String::create(step.status));
        world.desktop.setAttribute(job.status.get(), kAXValueAttribute, String::create(step.status));
        return;
      }
      case Action::Toast:
        toast = world.addBelow(toasts.get(), capturedWindow(step.tree));
        if (step.status)
          world.desktop.setAttribute(world.desktop.descendant(toast.get(), {{kAXGroupRole}, {kAXStaticTextRole}}).get(),
                                     kAXTitleAttribute, String::create(step.status));
        return;
      case Action::RemoveToast:
        world.desktop.destroy(toast.get());
        toast.reset();
        return;
      case Action::Dialog:
        dialog = world.open(pid, capturedWindow(step.tree));
        return;
      case Action::CloseDialog:
        world.desktop.destroy(dialog.get());
        dialog.reset();
        return;
      case Action::Quit:
        released();
        world.desktop.quit(pid);
        return;
    }
  }
};

TEST_P(Nautilus, ShowsTheCopyWithoutOpeningAnything) {
  play(GetParam());
  // The look that finds the region hidden is the last.
  world.at(GetParam().steps.back().at + 1);
  EXPECT_EQ(world.posted(), GetParam().posted);
  EXPECT_TRUE(world.desktop.performedActions().empty());
  // Nothing is looked at once the operations are over.
  world.desktop.resetRequests();
  world.at(GetParam().steps.back().at + 60);
  EXPECT_EQ(world.desktop.totalRequests(), 0u);
}

constexpr const char* kOneJob = "nautilus-popover-one-job";
constexpr const char* kCopied = "nautilus-toast-copied";
constexpr const char* kCancelled = "nautilus-toast-cancelled";
constexpr const char* kSourceGone =
    "File Copy Failed: Error while copying “slow.bin”.\nThere was an error copying the file into "
    "/media/dst/destination. [nautilus]";
constexpr const char* kNoSpace =
    "File Copy Failed: Error while copying to “destination”.\nThere is not enough space on the destination. Try to "
    "remove files to make space. [nautilus]";

INSTANTIATE_TEST_SUITE_P(
    Captured, Nautilus,
    ::testing::Values(
        NautilusCase{"finished_with_the_popover_closed",
                     false,
                     {{1, Action::Reveal}, {12, Action::Toast, kCopied}, {15, Action::Hide}, {17, Action::RemoveToast}},
                     {kComplete}},
        NautilusCase{"cancelled_with_the_popover_closed",
                     false,
                     {{1, Action::Reveal}, {8, Action::Toast, kCancelled}, {11, Action::Hide}},
                     {kStopped}},
        NautilusCase{
            "running_when_watching_starts", true, {{5, Action::Toast, kCopied}, {8, Action::Hide}}, {kComplete}},
        NautilusCase{"in_german_cancelled",
                     false,
                     {{1, Action::Reveal},
                      {6, Action::Toast, kCancelled, 0, -1, "»file00.bin« wird nach »n5« kopiert"},
                      {9, Action::Hide}},
                     {kStopped}},
        NautilusCase{"in_japanese_finished",
                     false,
                     {{1, Action::Reveal},
                      {6, Action::Toast, kCopied, 0, -1, "“file01.bin”から“n6”にコピーしました"},
                      {9, Action::Hide}},
                     {kComplete}},
        // Seen at the look after it opened (3 s), its first progress is due a fifth of the
        // interval later.
        NautilusCase{
            "progress_while_the_popover_is_open",
            false,
            {{1, Action::Reveal},
             {2, Action::OpenPopover, kOneJob},
             {9.5, Action::Progress, nullptr, 0, 0.5, "62.9 MB / 125.8 MB — 10 seconds left (6.2 MB/sec)"},
             {11, Action::Progress, nullptr, 0, 0.75, "94.4 MB / 125.8 MB — 5 seconds left (6.2 MB/sec)"},
             {12, Action::ClosePopover},
             {16, Action::Toast, kCopied},
             {19, Action::Hide}},
            {"File Copy Progress: 50%\n62.9 MB / 125.8 MB — 10 seconds left (6.2 MB/sec) [nautilus]", kComplete}},
        NautilusCase{"two_jobs_in_the_popover",
                     false,
                     {{1, Action::Reveal},
                      {2, Action::OpenPopover, "nautilus-popover-two-jobs"},
                      {9.5, Action::Progress, nullptr, 0, 0.5, "62.9 MB / 125.8 MB — 20 seconds left (3.1 MB/sec)"},
                      {9.5, Action::Progress, nullptr, 1, 0.45, "56.6 MB / 125.8 MB — 22 seconds left (3.1 MB/sec)"},
                      {14, Action::Toast, kCopied},
                      {16, Action::RemoveToast},
                      {16.5, Action::Toast, kCopied},
                      {18, Action::ClosePopover},
                      {18, Action::Hide},
                      {21, Action::RemoveToast}},
                     {"File Copy Progress: 50%\n62.9 MB / 125.8 MB — 20 seconds left (3.1 MB/sec) [nautilus]",
                      "File Copy Progress: 45%\n56.6 MB / 125.8 MB — 22 seconds left (3.1 MB/sec) [nautilus]",
                      kComplete, kComplete}},
        // Rows of ended operations stay in the popover, unchanged: they are not progress.
        NautilusCase{"ended_rows_in_the_open_popover",
                     false,
                     {{1, Action::Reveal},
                      {2, Action::OpenPopover, "nautilus-popover-cancelled"},
                      {3, Action::Toast, kCancelled},
                      {20, Action::ClosePopover},
                      {21, Action::Hide}},
                     {kStopped}},
        // With its window not in front, nautilus shows no toast.
        NautilusCase{"finished_behind_another_window", false, {{1, Action::Reveal}, {12, Action::Hide}}, {kComplete}},
        NautilusCase{"cancelled_in_the_popover_behind_another_window",
                     false,
                     {{1, Action::Reveal},
                      {2, Action::OpenPopover, kOneJob},
                      {5, Action::Progress, nullptr, 0, 0.391667, "Annulé"},
                      {6, Action::ClosePopover},
                      {9, Action::Hide}},
                     {kStopped}},
        // nautilus keeps the row, and the region, shown while the popover stays open.
        NautilusCase{
            "cancelled_in_the_popover_that_stays_open",
            false,
            {{1, Action::Reveal},
             {2, Action::OpenPopover, kOneJob},
             {9.5, Action::Progress, nullptr, 0, 0.5, "62.9 MB / 125.8 MB — 10 seconds left (6.2 MB/sec)"},
             {45, Action::Progress, nullptr, 0, 0.5, "Canceled"},
             {50, Action::Quit}},
            {"File Copy Progress: 50%\n62.9 MB / 125.8 MB — 10 seconds left (6.2 MB/sec) [nautilus]", kStopped}},
        // A stopped toast and the row that turns stopped tell of one end.
        NautilusCase{"cancelled_in_the_open_popover_with_a_toast",
                     false,
                     {{1, Action::Reveal},
                      {2, Action::OpenPopover, kOneJob},
                      {5, Action::Toast, kCancelled},
                      {5.5, Action::Progress, nullptr, 0, 0.4, "Canceled"},
                      {20, Action::Quit}},
                     {kStopped}},
        // An error dialog while the operation runs: answered, the operation shows what a
        // user's cancel shows, or nothing at all.
        NautilusCase{"an_error_answered_in_the_open_popover",
                     false,
                     {{1, Action::Reveal},
                      {2, Action::OpenPopover, kOneJob},
                      {5, Action::Dialog, "nautilus-error-source-gone"},
                      {7, Action::CloseDialog},
                      {7, Action::Progress, nullptr, 0, 0.385, "Canceled"},
                      {7.5, Action::Toast, kCancelled},
                      {20, Action::Quit}},
                     {kSourceGone}},
        NautilusCase{"an_error_answered_with_the_popover_closed",
                     false,
                     {{1, Action::Reveal},
                      {5, Action::Dialog, "nautilus-error-source-gone"},
                      {7, Action::CloseDialog},
                      {7, Action::Hide}},
                     {kSourceGone}},
        // Refused before any operation shows: told a few seconds later, or by the operation
        // that shows after its error.
        NautilusCase{"a_copy_refused",
                     false,
                     {{1, Action::Dialog, "nautilus-error-no-space"}, {2, Action::CloseDialog}, {8, Action::Hide}},
                     {kNoSpace}},
        NautilusCase{"an_error_before_its_operation_shows",
                     false,
                     {{1, Action::Dialog, "nautilus-error-no-space"},
                      {1.5, Action::Reveal},
                      {2, Action::CloseDialog},
                      {3, Action::Hide},
                      {8, Action::Hide}},
                     {kNoSpace}},
        NautilusCase{"quits_while_copying",
                     false,
                     {{1, Action::Reveal}, {5, Action::Quit}},
                     {"File Copy Stopped: The file manager quit before the copy finished. [nautilus]"}},
        NautilusCase{"quits_after_the_end_was_shown",
                     false,
                     {{1, Action::Reveal}, {5, Action::Toast, kCopied}, {6, Action::Quit}},
                     {kComplete}}),
    [](const ::testing::TestParamInfo<NautilusCase>& info) { return std::string(info.param.name); });

TEST_F(NautilusWorld, IdleIsNotLookedAtAndAResizeCostsOneLook) {
  launch();
  world.watch();
  world.desktop.resetRequests();
  world.at(60);
  EXPECT_EQ(world.desktop.totalRequests(), 0u);
  // The window is made narrower: its region's height changes, still hidden.
  world.desktop.setAttribute(indicator.get(), kAXSizeAttribute, AXValueCreate(CGSize{0, 40}));
  world.at(120);
  EXPECT_EQ(world.desktop.requestCount(platform::sim::Request::CopyAttributeValue, kAXSizeAttribute), 1u);
  EXPECT_TRUE(world.posted().empty());
}

// A main window slow to answer (a big folder on a loaded machine) is searched for its region
// a slice at a time for as long as it takes, not given up after one search's time.
TEST_F(NautilusWorld, AWindowSlowToAnswerIsSearchedUntilItsRegionIsFound) {
  launch();
  // Two elements before the region, each answering within the file manager's timeout, and
  // together after more than one search may take.
  Ref<Element> toolbar = world.desktop.descendant(toasts.get(), {{kAXGroupRole}, {"AXToolbar"}});
  ASSERT_TRUE(toolbar);
  world.desktop.hang(toasts.get(), 0.75 * kDescendantSearchSeconds);
  world.desktop.hang(toolbar.get(), 1.5 * kDescendantSearchSeconds);
  toolbar.reset();
  world.watch();
  world.at(10);
  setWidth(34);
  world.at(12);
  toast = world.addBelow(toasts.get(), capturedWindow(kCopied));
  world.at(15);
  setWidth(0);
  world.at(17);
  EXPECT_EQ(world.posted(), Strings{kComplete});
}

// A toast or a row of the popover that still shows a running status, or "Canceled", is of
// an operation that did not finish.
TEST(NautilusTexts, TellAStopFromAFinish) {
  WatchedFileManager world;
  const CopyWindowProfile* nautilus = &sourceProfile("nautilus");
  ASSERT_EQ(nautilus->identifier, "nautilus");
  learnLanguagesOf(*nautilus, 1);
  const std::pair<const char*, bool> cases[] = {
      {"Copying “file00.bin” to “n5”", true},
      {"Copied “file00.bin” to “n5”", false},
      {"Copying 1,024 files to “n5”", true},
      {"Copie de 3 fichiers vers « n5 »", true},
      {"Kopieren von 1.024 Dateien wird vorbereitet (1,2 GB)", true},
      {"‘file00.bin’ naar ‘n5’ gekopieerd", false},
      {"Canceled", true},
      {"125.8 MB / 125.8 MB", false},
      {"Moving “file00.bin” to “n5”", false},
  };
  for (const auto& [text, stopped] : cases)
    EXPECT_EQ(isStoppedStatusText(*nautilus, String::create(text).get()), stopped) << text;
}

}  // namespace
