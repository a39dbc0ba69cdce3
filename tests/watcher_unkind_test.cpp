// The copy-window watcher on a desktop made less kind, one switch at a time: what the user
// is shown for one copy (its progress and its end), what handling an event costs, and that
// every element handle is let go of once watching stops.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "platform/AXNames.h"
#include "tests/support/WatchedFinder.h"

using namespace platform;
using platform::sim::CopyWindow;
using platform::sim::Request;
using Strings = std::vector<std::string>;

namespace {

constexpr const char* kProgress = "File Copy Progress: 0%\nAbout a minute";
constexpr const char* kComplete = "File Copy Complete: ";
constexpr const char* kStopped = "File Copy Stopped: The file manager quit before the copy finished.";
// A status change that posts reads the status text's window, the window's and then its
// scroll area's children with the role of each up to the one wanted, and two values, each
// after listing the element's attributes: 13 requests for a copy window as the file manager
// builds it, whatever the desktop does.
constexpr std::size_t kMostRequestsPerEvent = 13;

template <class Case>
std::string nameOf(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// One copy, as a file manager shows it: its window opens, its status changes past the first
// progress due date (6 s after the window is watched, with the 30 s interval, so 7 s at the
// latest after one re-check), and it closes.
template <class Case>
class Unkind : public ::testing::TestWithParam<Case> {
 public:  // for the steps the tables hold
  void TearDown() override {
    world.watcher->delegate.removeAXObserverCallback();
    windows.clear();
    at(desktop.clock().now() + 10);  // what the desktop still holds back arrives, to no one
    EXPECT_EQ(desktop.liveHandles(), 0u);
  }
  void at(double seconds) { desktop.runLoop().advance(seconds - desktop.clock().now()); }
  Element* open(const CopyWindow& window = {}) {
    windows.push_back(world.finder.openCopyWindow(window));
    world.settle();
    return windows.back().get();
  }
  // Sets the status at `seconds` and hands over what follows; the requests that cost.
  std::size_t statusAt(Element* window, double seconds, const char* text = "About a minute") {
    at(seconds);
    desktop.resetRequests();
    world.finder.setStatus(window, text);
    world.settle();
    return desktop.totalRequests();
  }
  void closeAt(Element* window, double seconds) {
    at(seconds);
    world.finder.close(window);
    world.settle();
  }
  // The copy from opening to closing, its status changing at 7.5 s and closing at 8.5 s.
  void copy(const CopyWindow& window = {}) {
    Element* opened = open(window);
    statusAt(opened, 7.5);
    closeAt(opened, 8.5);
  }
  Strings posted() const {
    Strings lines;
    for (const GrowlNotification& posted : world.notifications.posted())
      lines.push_back(posted.notificationName->text() + ": " + posted.description->text());
    return lines;
  }

  WatchedFinder world;
  sim::Desktop& desktop = world.desktop;
  std::vector<Ref<Element>> windows;
};

// --- delivery: late, twice, reordered, dropped ---

struct DeliveryCase {
  const char* name;
  std::function<void(sim::Delivery&)> set;
  Strings posted;
};
void PrintTo(const DeliveryCase& test, std::ostream* out) { *out << test.name; }

using Delivery = Unkind<DeliveryCase>;

TEST_P(Delivery, ShowsEachCopyOnceOrNotAtAllNeverWrongly) {
  GetParam().set(desktop.delivery());
  copy();
  at(12);  // a notification held back has arrived
  EXPECT_EQ(posted(), GetParam().posted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Delivery,
    ::testing::Values(
        DeliveryCase{"kind", [](sim::Delivery&) {}, {kProgress, kComplete}},
        DeliveryCase{"delayed", [](sim::Delivery& d) { d.setDelay(0.7); }, {kProgress, kComplete}},
        DeliveryCase{"duplicated", [](sim::Delivery& d) { d.setDuplicated(true); }, {kProgress, kComplete}},
        DeliveryCase{"reordered", [](sim::Delivery& d) { d.setReorderWindow(3); }, {kProgress, kComplete}},
        DeliveryCase{"all_at_once",
                     [](sim::Delivery& d) {
                       d.setDelay(0.3);
                       d.setDuplicated(true);
                       d.setReorderWindow(4);
                     },
                     {kProgress, kComplete}},
        DeliveryCase{"window_announcement_dropped", [](sim::Delivery& d) { d.drop(kAXWindowCreatedNotification); }, {}},
        DeliveryCase{
            "value_changes_dropped", [](sim::Delivery& d) { d.drop(kAXValueChangedNotification); }, {kComplete}},
        // Without its destruction the watcher cannot tell that a window went.
        DeliveryCase{
            "destructions_dropped", [](sim::Delivery& d) { d.drop(kAXUIElementDestroyedNotification); }, {kProgress}}),
    nameOf<DeliveryCase>);

TEST_P(Delivery, AStatusChangeCostsAtMostOnePostsRequestsHoweverOftenItArrives) {
  GetParam().set(desktop.delivery());
  Element* window = open();
  for (const char* text : {"About a minute", "Less than a minute"}) {
    const double changed = desktop.clock().now() < 7 ? 7 : 8;
    at(changed);
    desktop.resetRequests();
    world.finder.setStatus(window, text);
    at(changed + 0.9);  // what is held back has arrived
    // The second change comes before the next due date: it costs nothing.
    EXPECT_LE(desktop.totalRequests(), changed == 7 ? kMostRequestsPerEvent : 0u) << text;
  }
}

// --- construction: announced before built ---

struct LateCase {
  const char* name;
  double lateBy;
  Strings posted;
};
void PrintTo(const LateCase& test, std::ostream* out) { *out << test.name; }

using LateConstruction = Unkind<LateCase>;

TEST_P(LateConstruction, IsReportedWhenBuiltWithinFiveSeconds) {
  const double late = GetParam().lateBy;
  CopyWindow window;
  window.lateBy = late;
  Element* opened = open(window);
  at(late + 0.6);
  EXPECT_EQ(desktop.runLoop().timerCount(), 0u);  // found, or given up on
  statusAt(opened, late + 7);
  closeAt(opened, late + 8);
  EXPECT_EQ(posted(), GetParam().posted);
}

INSTANTIATE_TEST_SUITE_P(Table, LateConstruction,
                         ::testing::Values(LateCase{"at_once", 0, {kProgress, kComplete}},
                                           LateCase{"late_by_0_4_s", 0.4, {kProgress, kComplete}},
                                           LateCase{"late_by_2_7_s", 2.7, {kProgress, kComplete}},
                                           LateCase{"late_by_4_9_s", 4.9, {kProgress, kComplete}},
                                           LateCase{"late_by_5_2_s", 5.2, {}}, LateCase{"late_by_60_s", 60, {}}),
                         nameOf<LateCase>);

// --- termination without destruction ---

struct SilentEndCase {
  const char* name;
  std::function<void(Unkind<SilentEndCase>&)> before;  // what happens before the crash
  Strings posted;
};
void PrintTo(const SilentEndCase& test, std::ostream* out) { *out << test.name; }

using SilentEnd = Unkind<SilentEndCase>;

TEST_P(SilentEnd, ReportsTheOpenCopiesStoppedAtOnceAndHoldsNothingOfTheProcess) {
  at(1);
  GetParam().before(*this);
  at(5);
  world.finder.crash();
  world.settle();
  EXPECT_EQ(posted(), GetParam().posted);
  windows.clear();
  EXPECT_EQ(desktop.liveHandles(), 0u);
  world.finder.launch();
  at(60);
  EXPECT_EQ(posted(), GetParam().posted);  // nothing more, then or later
}

INSTANTIATE_TEST_SUITE_P(
    Table, SilentEnd,
    ::testing::Values(SilentEndCase{"one_copy", [](SilentEnd& t) { t.open(); }, {kStopped}},
                      SilentEndCase{"two_copies",
                                    [](SilentEnd& t) {
                                      t.open();
                                      t.open();
                                    },
                                    {kStopped, kStopped}},
                      SilentEndCase{"a_copy_closed_before", [](SilentEnd& t) { t.closeAt(t.open(), 2); }, {kComplete}},
                      SilentEndCase{"no_copy", [](SilentEnd&) {}, {}},
                      SilentEndCase{"a_window_not_built_yet",
                                    [](SilentEnd& t) {
                                      CopyWindow window;
                                      window.lateBy = 30;
                                      t.open(window);
                                    },
                                    {}},
                      SilentEndCase{"delivery_delayed",
                                    [](SilentEnd& t) {
                                      t.open();
                                      t.desktop.delivery().setDelay(1);
                                    },
                                    {kStopped}}),
    nameOf<SilentEndCase>);

// --- value changes: only when changed, or several per change ---

struct NoticesCase {
  const char* name;
  sim::ChangeNotices notices;
  Strings posted;
};
void PrintTo(const NoticesCase& test, std::ostream* out) { *out << test.name; }

using ChangeNotices = Unkind<NoticesCase>;

TEST_P(ChangeNotices, AreReportedOncePerDueDateAndRepeatsCostNothing) {
  desktop.setChangeNotices(GetParam().notices);
  Element* window = open();
  const std::size_t unchanged = statusAt(window, 7, CopyWindow().statusLines[1].c_str());
  const std::size_t changed = statusAt(window, 7.5);
  EXPECT_LE(unchanged + changed, kMostRequestsPerEvent);
  closeAt(window, 8);
  EXPECT_EQ(posted(), GetParam().posted);
}

const char* const kUnchangedProgress = "File Copy Progress: 0%\nPreparing to copy\xE2\x80\xA6";

INSTANTIATE_TEST_SUITE_P(Table, ChangeNotices,
                         ::testing::Values(NoticesCase{"kind", {1, true}, {kUnchangedProgress, kComplete}},
                                           NoticesCase{"thrice_per_change", {3, true}, {kUnchangedProgress, kComplete}},
                                           NoticesCase{"only_when_changed", {1, false}, {kProgress, kComplete}},
                                           NoticesCase{"thrice_only_when_changed", {3, false}, {kProgress, kComplete}}),
                         nameOf<NoticesCase>);

// --- failing requests ---

struct FailureCase {
  const char* name;
  Request request;
  const char* attribute;
  std::size_t times;
  Strings posted;
  Strings logged;
};
void PrintTo(const FailureCase& test, std::ostream* out) { *out << test.name; }

using FailingRequests = Unkind<FailureCase>;

TEST_P(FailingRequests, AreLoggedOncePerWindowAndNeverReportAWrongCopy) {
  const FailureCase& failure = GetParam();
  desktop.failRequest(failure.request, nullptr, failure.attribute, kAXErrorCannotComplete, failure.times);
  copy();
  EXPECT_EQ(posted(), failure.posted);
  EXPECT_EQ(world.log.lines(), failure.logged);
}

constexpr std::size_t kAlways = sim::Desktop::kAlways;
const Strings kReadFailed = {"AXUIElementCopyAttributeValue Error -25204"};
const Strings kSubscriptionFailed = {"AXObserverAddNotification Error -25204"};

INSTANTIATE_TEST_SUITE_P(
    Table, FailingRequests,
    ::testing::Values(
        FailureCase{
            "title_once", Request::CopyAttributeValue, kAXTitleAttribute, 1, {kProgress, kComplete}, kReadFailed},
        FailureCase{"title_always", Request::CopyAttributeValue, kAXTitleAttribute, kAlways, {}, kReadFailed},
        FailureCase{"children_twice", Request::CopyAttributeValue, kAXChildrenAttribute, 2, {kProgress, kComplete}, {}},
        FailureCase{"window_subscription_always",
                    Request::ObserverAddNotification,
                    kAXUIElementDestroyedNotification,
                    kAlways,
                    {},
                    kSubscriptionFailed},
        FailureCase{"status_subscription_once",
                    Request::ObserverAddNotification,
                    kAXValueChangedNotification,
                    1,
                    {kProgress, kComplete},
                    kSubscriptionFailed},
        // A status change whose window cannot be read is not reported; the copy's end still is.
        FailureCase{"status_window_always", Request::CopyAttributeValue, kAXWindowAttribute, kAlways, {kComplete}, {}}),
    nameOf<FailureCase>);

// --- hanging requests ---

struct HangCase {
  const char* name;
  double seconds;   // from 7 s on, when the status changes
  bool windowOnly;  // else the whole file manager
  Strings postedAt7;
  Strings posted;  // when the status changes again at 40 s, and the window closes
};
void PrintTo(const HangCase& test, std::ostream* out) { *out << test.name; }

using HangingRequests = Unkind<HangCase>;

TEST_P(HangingRequests, CostAtMostTheTimeoutPerRequestAndABoundedNumberPerEvent) {
  const HangCase& hang = GetParam();
  Element* window = open();
  at(7);
  if (hang.windowOnly)
    desktop.hang(window, hang.seconds);
  else
    desktop.hang(world.finder.pid(), hang.seconds);
  const std::size_t requests = statusAt(window, 7);
  EXPECT_LE(requests, kMostRequestsPerEvent);
  EXPECT_LE(desktop.clock().now() - 7, 2.0 * static_cast<double>(requests));
  EXPECT_EQ(posted(), hang.postedAt7);
  statusAt(window, 40);
  closeAt(window, 41);
  Strings expected = hang.postedAt7;
  expected.insert(expected.end(), hang.posted.begin(), hang.posted.end());
  EXPECT_EQ(posted(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HangingRequests,
    ::testing::Values(HangCase{"finder_for_a_second", 1, false, {kProgress}, {kProgress, kComplete}},
                      HangCase{"finder_for_half_a_minute", 30, false, {}, {kProgress, kComplete}},
                      HangCase{"finder_for_ever", sim::Desktop::kForever, false, {}, {kComplete}},
                      HangCase{"window_for_half_a_minute", 30, true, {}, {kProgress, kComplete}}),
    nameOf<HangCase>);

}  // namespace
