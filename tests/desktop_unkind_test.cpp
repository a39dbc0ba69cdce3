// The simulated desktop made less kind, one switch at a time: what a subscriber sees
// (which notifications, in what order, how many, at what simulated time), what requests
// answer and what they cost, and that every element handle is let go of at the end.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/WorkspaceNotifications.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimFinder.h"
#include "tests/support/WorldTest.h"

using namespace platform;
using platform::sim::Request;

namespace {

// Records what one observer is handed as strings in seen, so a test can compare order, number and
// simulated time in one go. The tests change the desktop's behavior, make changes through setValue
// or the accessibility functions, then move the clock or run the loop to idle.
class Unkind : public WorldTest<DesktopOnly> {
 protected:
  void SetUp() override {
    pid = desktop.launch({"com.example.files", "Files", "/Applications/Files.app"}, R"(AXApplication #app
++AXWindow #window AXTitle="Main"
++++AXStaticText #one AXValue="1"
++++AXStaticText #two AXValue="2"
++++AXStaticText #three AXValue="3"
++++AXTextField #field AXValue*="hello"
)");
    ASSERT_GT(pid, 0) << desktop.lastError();
    // Keyed by serial number instead of by handle, so the map keeps no element alive and can still
    // name an element after it is destroyed. Both matter to tests that count live handles or
    // destroy things.
    for (const char* id : {"app", "window", "one", "two", "three", "field"}) ids[desktop.serialOf(element(id))] = id;
    desktop.runLoop().runUntilIdle();
    // Set before the observer exists, since record() reaches the fixture through it.
    current = this;
    observer = observing(pid);
  }
  void TearDown() override {
    // Subscriptions hold their elements' handles, so the observer is let go of before the base
    // fixture finishes. The workspace handler captures this fixture and is removed for the same
    // stretch of time; a token of 0 means none was registered.
    observer.reset();
    if (token) workspaceRemoveObserver(token);
    current = nullptr;
    WorldTest::TearDown();
  }

  // An observer on the process that records what it is handed, its source in the run loop.
  static Ref<Observer> observing(pid_t process) {
    Ref<Observer> made;
    EXPECT_EQ(AXObserverCreate(process, record, made.InitializeInto()), kAXErrorSuccess);
    // The EXPECT above does not end the function, so a failed creation gets here with nothing in
    // made. The caller has to keep the returned Ref for as long as it wants deliveries.
    if (made) CFRunLoopAddSource(AXObserverGetRunLoopSource(made.get()), str(kCFRunLoopDefaultMode));
    return made;
  }
  // Each delivery as "notification element@time", the element by its #id, else by its role.
  static void record(Observer*, Element* element, String* notification, void*) {
    current->seen.push_back(notification->text() + " " + current->nameOf(element) + "@" + current->now());
    // Runs inside the delivery, so a test can read the element as it is at that very moment, or
    // subscribe to more.
    if (current->onDelivery) current->onDelivery(element, notification->text());
  }
  std::string nameOf(const Element* element) const {
    auto id = ids.find(desktop.serialOf(element));
    return id != ids.end() ? id->second : desktop.roleOf(element);
  }
  // std::to_string writes six decimals, and the first four characters give two of them for times
  // below 10: 0.25 becomes "0.25" out of "0.250000". From 10 on, one decimal is left.
  std::string now() { return std::to_string(desktop.clock().now()).substr(0, 4); }
  // Terminations go into the same list as the observer's deliveries, so their order relative to
  // each other can be checked.
  void watchTermination() {
    token = workspaceAddObserver(str(NSWorkspaceDidTerminateApplicationNotification), [this](const Dictionary* info) {
      seen.push_back("terminated " + info->get("NSApplicationProcessIdentifier")->description());
    });
  }
  Element* element(const char* id) { return WorldTest::element(pid, id); }
  void subscribe(Element* element, const char* notification) {
    ASSERT_EQ(AXObserverAddNotification(observer.get(), element, str(notification), nullptr), kAXErrorSuccess);
  }
  // Changes the value from the application's side, not by a client's request, so it also works on
  // the static texts, whose values are not settable.
  void setValue(const char* id, const char* value) {
    desktop.setAttribute(element(id), kAXValueAttribute, String::create(value));
  }
  AXError read(const char* id, const char* attribute) {
    Ref<Object> value;
    return AXUIElementCopyAttributeValue(element(id), str(attribute), value.InitializeInto());
  }

  static inline Unkind* current = nullptr;
  pid_t pid = -1;
  Ref<Observer> observer;
  std::map<std::uint64_t, std::string> ids;
  std::vector<std::string> seen;
  std::function<void(Element*, const std::string&)> onDelivery;
  std::uint64_t token = 0;
};

using Strings = std::vector<std::string>;

TEST_F(Unkind, DeliveryLateTwiceReorderedOrDropped) {
  struct Case {
    const char* name;
    std::function<void(sim::Delivery&)> configure;
    Strings expected;
  };
  // Each case makes the same four changes: one, two and three at time 0, then one again at 0.25. A
  // delay of 0.5 moves them to 0.50 and 0.75. A reorder window of 2 hands over each group of two
  // in reverse, so one, two, three arrives as two, one, three, with the odd one left in place.
  const Case cases[] = {
      {"normal",
       [](sim::Delivery&) {},
       {"AXValueChanged one@0.00", "AXValueChanged two@0.00", "AXValueChanged three@0.00", "AXValueChanged one@0.25"}},
      {"delayed",
       [](sim::Delivery& d) { d.setDelay(0.5); },
       {"AXValueChanged one@0.50", "AXValueChanged two@0.50", "AXValueChanged three@0.50", "AXValueChanged one@0.75"}},
      {"duplicated",
       [](sim::Delivery& d) { d.setDuplicated(true); },
       {"AXValueChanged one@0.00", "AXValueChanged one@0.00", "AXValueChanged two@0.00", "AXValueChanged two@0.00",
        "AXValueChanged three@0.00", "AXValueChanged three@0.00", "AXValueChanged one@0.25",
        "AXValueChanged one@0.25"}},
      {"reordered in twos",
       [](sim::Delivery& d) { d.setReorderWindow(2); },
       {"AXValueChanged two@0.00", "AXValueChanged one@0.00", "AXValueChanged three@0.00", "AXValueChanged one@0.25"}},
      {"reordered in threes",
       [](sim::Delivery& d) { d.setReorderWindow(3); },
       {"AXValueChanged three@0.00", "AXValueChanged two@0.00", "AXValueChanged one@0.00", "AXValueChanged one@0.25"}},
      {"delayed and reordered",
       [](sim::Delivery& d) {
         d.setDelay(0.5);
         d.setReorderWindow(3);
       },
       {"AXValueChanged three@0.50", "AXValueChanged two@0.50", "AXValueChanged one@0.50", "AXValueChanged one@0.75"}},
      {"dropped for one element",
       [this](sim::Delivery& d) { d.drop(kAXValueChangedNotification, element("two")); },
       {"AXValueChanged one@0.00", "AXValueChanged three@0.00", "AXValueChanged one@0.25"}},
      {"dropped for all", [](sim::Delivery& d) { d.drop(kAXValueChangedNotification); }, {}},
      {"another kind dropped",
       [](sim::Delivery& d) { d.drop(kAXUIElementDestroyedNotification); },
       {"AXValueChanged one@0.00", "AXValueChanged two@0.00", "AXValueChanged three@0.00", "AXValueChanged one@0.25"}},
      {"normal again",
       [](sim::Delivery& d) {
         // Turns every switch and then goes back to normal, so the expected list shows that
         // setNormal() undoes them all, the drop included.
         d.setDelay(3);
         d.setDuplicated(true);
         d.setReorderWindow(2);
         d.drop(kAXValueChangedNotification);
         d.setNormal();
       },
       {"AXValueChanged one@0.00", "AXValueChanged two@0.00", "AXValueChanged three@0.00", "AXValueChanged one@0.25"}},
  };
  for (const char* id : {"one", "two", "three"}) subscribe(element(id), kAXValueChangedNotification);
  for (const Case& test : cases) {
    // Expected times are counted from 0 and each case starts from normal delivery, so nothing
    // carries over from the case before.
    desktop.clock().set(0);
    seen.clear();
    desktop.delivery().setNormal();
    test.configure(desktop.delivery());
    setValue("one", "a");
    // From the second case on, two already holds this value. The notice is still expected, because
    // by default setting an equal value is announced too.
    setValue("two", "b");
    setValue("three", "c");
    // Lets the first three notices go before the fourth change is made, so the reorder window
    // cannot mix that change in with them.
    desktop.runLoop().advance(0.25);
    setValue("one", "d");
    // Longer than the longest delay in the table, so no notice is left to arrive in the next case.
    desktop.runLoop().advance(2);
    EXPECT_EQ(seen, test.expected) << test.name;
  }
}

TEST_F(Unkind, AHeldBackNotificationIsMatchedWhenHandedOverAndHoldsItsElementTillThen) {
  // The window's creation notice is queued at 0 and due at 1. The subscription is made in between
  // and still receives it, because subscribers are looked up at the handover and not when the
  // event happens.
  desktop.delivery().setDelay(1);
  Ref<Element> window = desktop.addChildren(element("app"), "AXWindow");
  subscribe(element("app"), kAXWindowCreatedNotification);  // after the window came, before its notice
  desktop.destroy(window.get());
  // Drops the test's own reference and then those kept by the fixture, so the handles counted
  // below are only the ones the desktop side still holds.
  window.reset();
  held.clear();
  desktop.runLoop().runUntilIdle();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(desktop.liveHandles(), 2u);  // the application's, subscribed; the window's, in the held notices

  // Running to idle did not move the clock, so the notice was still waiting. Once it is handed
  // over, the window's handle goes and the subscribed application's remains. The window has no
  // entry in ids, so it is recorded by its role.
  desktop.runLoop().advance(1);
  EXPECT_EQ(seen, Strings{"AXWindowCreated AXWindow@1.00"});  // its window already gone
  EXPECT_EQ(desktop.liveHandles(), 1u);
}

TEST_F(Unkind, AWindowBuiltLateIsAnnouncedBeforeItsTitleAndChildren) {
  struct Seen {
    std::string notification;
    double at;
    std::string title;
    std::size_t children;
  };
  struct Case {
    const char* name;
    double lateBy;
    double closeAt;  // 0: stays open
    std::vector<Seen> expected;
    std::size_t childrenAtEnd;
  };
  // With lateBy 0.4 the window is announced empty at 0, gets its title at 0.4 and its children
  // after that, which is why the title notice still sees 0 children though 2 are there in the end.
  // Closed at 0.2, it is never built, and no title notice follows.
  const Case cases[] = {
      {"at once", 0, 0, {{"AXWindowCreated", 0, "Copy", 2}}, 2},
      {"late", 0.4, 0, {{"AXWindowCreated", 0, "", 0}, {"AXTitleChanged", 0.4, "Copy", 0}}, 2},
      {"closed before it was built", 0.4, 0.2, {{"AXWindowCreated", 0, "", 0}}, 0},
  };
  sim::SimFinder finder(desktop);
  finder.launch();
  desktop.runLoop().runUntilIdle();
  // Replaces the fixture's observer, because subscribe() works on that member and an observer
  // belongs to one process.
  observer = observing(finder.pid());  // the file manager's instead
  subscribe(desktop.element(finder.pid(), "finder").get(), kAXWindowCreatedNotification);
  std::vector<Seen> got;
  // Takes a snapshot while the notice is being delivered. Read after the loop had run, the late
  // window would look complete and the difference would not show.
  onDelivery = [&](Element* window, const std::string& notification) {
    Ref<Object> title;
    AXUIElementCopyAttributeValue(window, str(kAXTitleAttribute), title.InitializeInto());
    // Stays -1 if the count cannot be read. Cast to an unsigned size it becomes a huge number that
    // matches no expected count.
    std::int64_t children = -1;
    AXUIElementGetAttributeValueCount(window, str(kAXChildrenAttribute), &children);
    got.push_back({notification, desktop.clock().now(), title ? title->description() : "<none>",
                   static_cast<std::size_t>(children)});
    // The window does not exist before this notice, so its creation is the first chance to
    // subscribe to its title.
    if (notification == kAXWindowCreatedNotification) subscribe(window, kAXTitleChangedNotification);
  };
  for (const Case& test : cases) {
    desktop.clock().set(0);
    got.clear();
    sim::CopyWindow description;
    description.lateBy = test.lateBy;
    Ref<Element> window = finder.openCopyWindow(description);
    if (test.closeAt > 0) {
      desktop.runLoop().advance(test.closeAt);
      finder.close(window.get());
    }
    // Goes past 0.4 in the closed case too (0.2 + 1 = 1.2), so a build that was still pending
    // would have shown itself.
    desktop.runLoop().advance(1);
    ASSERT_EQ(got.size(), test.expected.size()) << test.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].notification, test.expected[i].notification) << test.name << " " << i;
      EXPECT_DOUBLE_EQ(got[i].at, test.expected[i].at) << test.name << " " << i;
      EXPECT_EQ(got[i].title, test.expected[i].title) << test.name << " " << i;
      EXPECT_EQ(got[i].children, test.expected[i].children) << test.name << " " << i;
    }
    EXPECT_EQ(desktop.children(window.get()).size(), test.childrenAtEnd) << test.name;
    if (test.childrenAtEnd) {
      // Looks one level further down: the second child has its four children as well, so the late
      // window ends up as full as the one built at once.
      EXPECT_EQ(desktop.children(desktop.children(window.get())[1].get()).size(), 4u) << test.name;
    }
    // Ends this window's subscription before the next case opens another. It also works for the
    // window that is already closed.
    AXObserverRemoveNotification(observer.get(), window.get(), str(kAXTitleChangedNotification));
  }
  // The hook refers to locals of this test, so it is cleared before they go out of scope.
  onDelivery = nullptr;
}

TEST_F(Unkind, AnApplicationThatCrashesSendsOnlyTheWorkspacesTermination) {
  // Both ways of ending run through the same steps; the flag says whether destruction notices are
  // expected. The same SimFinder is launched again for the second round, with an observer made for
  // that round's pid.
  const std::pair<void (sim::SimFinder::*)(), bool> cases[] = {{&sim::SimFinder::quit, true},
                                                               {&sim::SimFinder::crash, false}};
  watchTermination();
  sim::SimFinder finder(desktop);
  for (auto [end, destructions] : cases) {
    seen.clear();
    pid_t finderPid = finder.launch();
    desktop.runLoop().runUntilIdle();
    Ref<Observer> watching = observing(finderPid);
    Ref<Element> window = finder.openCopyWindow();
    Ref<Element> application = AXUIElementCreateApplication(finderPid);
    // The window is subscribed first, yet the application's notice is expected first: the order
    // comes from the destruction, not from the subscriptions.
    for (Element* subscribed : {window.get(), application.get()})
      AXObserverAddNotification(watching.get(), subscribed, str(kAXUIElementDestroyedNotification), nullptr);

    (finder.*end)();
    desktop.runLoop().runUntilIdle();
    Strings expected = {"terminated " + std::to_string(finderPid)};
    // A quit announces the destroyed elements before the workspace reports the termination. After
    // a crash the termination stands alone, so a client that waits for destruction notices would
    // not hear of the end.
    if (destructions)
      expected.insert(expected.begin(),
                      {"AXUIElementDestroyed AXApplication@0.00", "AXUIElementDestroyed AXWindow@0.00"});
    EXPECT_EQ(seen, expected) << destructions;
    Ref<Object> role;
    EXPECT_EQ(AXUIElementCopyAttributeValue(window.get(), str(kAXRoleAttribute), role.InitializeInto()),
              kAXErrorInvalidUIElement)
        << destructions;  // gone for requests either way
    EXPECT_FALSE(desktop.application(finderPid)->running) << destructions;
  }
}

TEST_F(Unkind, ChangeNoticesOnlyForRealChangesOrSeveralPerChange) {
  struct Case {
    sim::ChangeNotices notices;
    std::size_t valueChanges, titleChanges;
  };
  // Each case makes four value sets, two of them equal to what is held, and two title sets, one of
  // them equal. The expected count is the sets that qualify times perChange: {3, true} gives 4 * 3
  // = 12 and 2 * 3 = 6, while {2, false} gives 2 * 2 = 4 and 1 * 2 = 2.
  const Case cases[] = {{{1, true}, 4, 2}, {{1, false}, 2, 1}, {{3, true}, 12, 6}, {{2, false}, 4, 2}};
  for (const char* id : {"one", "field"}) subscribe(element(id), kAXValueChangedNotification);
  subscribe(element("window"), kAXTitleChangedNotification);
  for (const Case& test : cases) {
    desktop.setChangeNotices(test.notices);
    seen.clear();
    setValue("one", "1");  // equal to what it holds
    setValue("one", "x");
    ASSERT_EQ(AXUIElementSetAttributeValue(element("field"), str(kAXValueAttribute), str("hello")), kAXErrorSuccess);
    ASSERT_EQ(AXUIElementSetAttributeValue(element("field"), str(kAXValueAttribute), str("bye")), kAXErrorSuccess);
    desktop.setAttribute(element("window"), kAXTitleAttribute, String::create("Main"));
    desktop.setAttribute(element("window"), kAXTitleAttribute, String::create("Other"));
    desktop.runLoop().runUntilIdle();
    std::size_t values = 0, titles = 0;
    // Only values and titles are subscribed to, so whatever is not a value change is a title
    // change. The conditional picks the counter to raise.
    for (const std::string& delivery : seen) (delivery.starts_with("AXValueChanged") ? values : titles) += 1;
    const std::string name =
        std::to_string(test.notices.perChange) + (test.notices.whenEqual ? " always" : " on change");
    EXPECT_EQ(values, test.valueChanges) << name;
    EXPECT_EQ(titles, test.titleChanges) << name;
    // Back to what each held, so the next case starts alike.
    desktop.setChangeNotices({0, true});
    // With perChange 0 these sets queue no notices. Otherwise they would be delivered when the
    // next case runs the loop, after it has cleared seen, and be counted there.
    setValue("one", "1");
    AXUIElementSetAttributeValue(element("field"), str(kAXValueAttribute), str("hello"));
    desktop.setAttribute(element("window"), kAXTitleAttribute, String::create("Main"));
  }
}

TEST_F(Unkind, AScriptedFailureLastsItsCount) {
  struct Case {
    std::size_t times;
    std::vector<AXError> expected;  // four reads in a row
  };
  const Case cases[] = {
      {0, {kAXErrorSuccess, kAXErrorSuccess, kAXErrorSuccess, kAXErrorSuccess}},
      {1, {kAXErrorFailure, kAXErrorSuccess, kAXErrorSuccess, kAXErrorSuccess}},
      {3, {kAXErrorFailure, kAXErrorFailure, kAXErrorFailure, kAXErrorSuccess}},
      {sim::Desktop::kAlways, {kAXErrorFailure, kAXErrorFailure, kAXErrorFailure, kAXErrorFailure}},
  };
  for (const Case& test : cases) {
    // A failure scripted with kAlways, or one with some of its count left, would otherwise reach
    // into the next case.
    desktop.clearFailures();
    desktop.failRequest(Request::CopyAttributeValue, element("one"), kAXValueAttribute, kAXErrorFailure, test.times);
    std::vector<AXError> got;
    // Each round makes three requests, one of which matches the script. With a count of 3, a
    // script that counted every request would be used up after the first round, and the second
    // read of the value would succeed instead of failing.
    for (int i = 0; i < 4; ++i) {
      got.push_back(read("one", kAXValueAttribute));
      EXPECT_EQ(read("one", kAXRoleAttribute), kAXErrorSuccess);   // another attribute: untouched, not counted
      EXPECT_EQ(read("two", kAXValueAttribute), kAXErrorSuccess);  // another element too
    }
    EXPECT_EQ(got, test.expected) << test.times;
  }
}

TEST_F(Unkind, AHungRequestCostsUpToTheTimeoutInForceThenFails) {
  // clockAfter is the reading of the clock, not the cost of the one request: reads in a case
  // follow each other on the same clock, so two timeouts of 6 give 6 and then 12.
  struct Read {
    const char* id;
    AXError expected;
    double clockAfter;
  };
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::vector<Read> reads;
  };
  auto timeout = [](Element* element, float seconds) {
    ASSERT_EQ(AXUIElementSetMessagingTimeout(element, seconds), kAXErrorSuccess);
  };
  // A hung request waits for the hang to end or the timeout to pass, whichever comes first. The
  // timeout is the element's own, else the application element's, else the system-wide one, else 6
  // seconds.
  const Case cases[] = {
      {"application hung, default timeout",
       [this] { desktop.hang(pid); },
       {{"one", kAXErrorCannotComplete, 6}, {"window", kAXErrorCannotComplete, 12}}},
      {"system-wide timeout",
       [&] {
         desktop.hang(pid);
         timeout(AXUIElementCreateSystemWide().get(), 1);
       },
       {{"one", kAXErrorCannotComplete, 1}}},
      {"the application element's timeout serves its elements",
       [&] {
         desktop.hang(pid);
         timeout(AXUIElementCreateSystemWide().get(), 1);
         timeout(element("app"), 2);
       },
       {{"one", kAXErrorCannotComplete, 2}}},
      {"the element's own timeout first, 0 unsets it",
       [&] {
         desktop.hang(pid);
         timeout(element("app"), 2);
         timeout(element("one"), 0.5f);
         timeout(element("two"), 0.5f);
         // Setting 0 takes the element's own timeout away, so two falls back to the application's
         // 2 seconds: 0.5 for the first read plus 2 gives 2.5.
         timeout(element("two"), 0);
       },
       {{"one", kAXErrorCannotComplete, 0.5}, {"two", kAXErrorCannotComplete, 2.5}}},
      {"a hang shorter than the timeout",
       [this] { desktop.hang(pid, 3); },
       {{"one", kAXErrorSuccess, 3}, {"one", kAXErrorSuccess, 3}}},
      {"a hang longer than the timeout ends",
       [&] {
         // The hang runs on the clock from here, not anew for each request. The first read gives
         // up at 2, the second waits the remaining second and succeeds at 3, and the third costs
         // nothing.
         desktop.hang(pid, 3);
         timeout(element("app"), 2);
       },
       {{"one", kAXErrorCannotComplete, 2}, {"two", kAXErrorSuccess, 3}, {"three", kAXErrorSuccess, 3}}},
      {"one element hung",
       [this] { desktop.hang(element("two")); },
       {{"one", kAXErrorSuccess, 0}, {"two", kAXErrorCannotComplete, 6}, {"app", kAXErrorSuccess, 6}}},
      {"hangs cleared",
       [this] {
         desktop.hang(pid);
         desktop.clearHangs();
       },
       {{"one", kAXErrorSuccess, 0}}},
  };
  for (const Case& test : cases) {
    desktop.clock().set(0);
    desktop.clearHangs();
    // Timeouts outlast a case, so those on the elements the cases use are unset, and the
    // system-wide one below goes back to its default. The case with one hung element relies on
    // that for its 6 seconds.
    for (const char* id : {"app", "one", "two"}) timeout(element(id), 0);
    timeout(AXUIElementCreateSystemWide().get(), 0);
    test.setUp();
    for (const Read& request : test.reads) {
      EXPECT_EQ(read(request.id, kAXRoleAttribute), request.expected) << test.name << " " << request.id;
      EXPECT_DOUBLE_EQ(desktop.clock().now(), request.clockAfter) << test.name << " " << request.id;
    }
  }
}

TEST_F(Unkind, RequestsAnsweredWithoutTheApplicationDoNotHang) {
  // Hung before anything is asked, so the clock still at 0 after the next two calls shows that
  // neither waited for the application.
  desktop.hang(pid);
  pid_t answered = -1;
  EXPECT_EQ(AXUIElementGetPid(element("one"), &answered), kAXErrorSuccess);
  EXPECT_EQ(answered, pid);
  EXPECT_EQ(AXUIElementSetMessagingTimeout(element("app"), 2), kAXErrorSuccess);
  EXPECT_EQ(desktop.clock().now(), 0);
  EXPECT_EQ(AXObserverAddNotification(observer.get(), element("one"), str(kAXValueChangedNotification), nullptr),
            kAXErrorCannotComplete);  // subscribing asks the application
  // The wait is the 2 seconds just set on the application element, since one has no timeout of its
  // own. The failed request leaves no subscription behind.
  EXPECT_EQ(desktop.clock().now(), 2);
  EXPECT_EQ(desktop.subscriptionCount(), 0u);
}

}  // namespace
