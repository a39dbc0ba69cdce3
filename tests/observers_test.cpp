// Accessibility observers as the layer keeps them: the subscription rules, what a delivery
// hands over and when, a backend's refusals, and out-parameters of failing requests.

#include "platform/Observers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/sim/Desktop.h"
#include "tests/support/WorldTest.h"

using namespace platform;
using platform::sim::Request;

namespace {

// Turns a small number into a reference value. It is only passed through and compared, never
// dereferenced.
void* refcon(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

// Launches one small application and keeps one observer on it, already attached to the run loop.
// Tests subscribe, change the desktop, run the loop until it is idle and then read `delivered`;
// before the loop runs, no delivery has been recorded.
class Observers : public WorldTest<DesktopOnly> {
 protected:
  struct Delivery {
    // Not retained, so it is good only for comparing with an observer that the test still holds.
    Observer* observer;
    std::string notification;
    void* refcon;
    std::uint64_t serial;  // of the element handed over, read while the callback runs
  };

  void SetUp() override {
    // The number of plus signs gives the depth: the window is a child of the application, and the
    // field and the label are both children of the window. The names after # are what element()
    // looks up.
    pid = desktop.launch({"com.example.files", "Files", "/Applications/Files.app"}, R"(AXApplication #app
++AXWindow #window
++++AXTextField #field AXValue*="a"
++++AXStaticText #label AXValue="b"
)");
    ASSERT_GT(pid, 0) << desktop.lastError();
    // Works off whatever the launch has queued before an observer exists, so that a test sees only
    // its own changes.
    desktop.runLoop().runUntilIdle();
    // The callback is a plain function and its reference value is taken up by the tests' numbers,
    // so it finds the fixture through this pointer. It must be set before anything can be
    // delivered.
    current = this;
    ASSERT_EQ(AXObserverCreate(pid, record, observer.InitializeInto()), kAXErrorSuccess);
    // Without its source in the run loop the observer gets no deliveries, as a test below shows.
    CFRunLoopAddSource(AXObserverGetRunLoopSource(observer.get()), str(kCFRunLoopDefaultMode));
  }
  void TearDown() override {
    // Letting go of the observer ends its subscriptions. That comes before `current` is cleared,
    // since the callback dereferences it without a check.
    observer.reset();
    current = nullptr;
    WorldTest::TearDown();
  }

  // Copies the text and reads the serial number at once, because the element is only sure to be
  // alive during the callback.
  static void record(Observer* from, Element* element, String* notification, void* refcon) {
    current->delivered.push_back(Delivery{from, notification->text(), refcon, current->desktop.serialOf(element)});
  }
  Element* element(const char* id) { return WorldTest::element(pid, id); }
  // Subscribes the fixture's own observer. Tests that compare reference values pass a number of
  // their own; the others leave it at zero.
  AXError subscribe(Element* element, const char* notification, std::uintptr_t value = 0) {
    return AXObserverAddNotification(observer.get(), element, str(notification), refcon(value));
  }
  AXError unsubscribe(Element* element, const char* notification) {
    return AXObserverRemoveNotification(observer.get(), element, str(notification));
  }
  std::vector<std::string> deliveredNotifications() const {
    std::vector<std::string> names;
    for (const Delivery& delivery : delivered) names.push_back(delivery.notification);
    return names;
  }

  // Shared by all instances of the fixture, so only one test at a time may use it.
  static inline Observers* current = nullptr;
  pid_t pid = -1;
  Ref<Observer> observer;
  std::vector<Delivery> delivered;
};

TEST_F(Observers, OneSubscriptionPerElementAndNotification) {
  EXPECT_EQ(subscribe(element("field"), "AXValueChanged", 1), kAXErrorSuccess);
  EXPECT_EQ(subscribe(element("field"), "AXValueChanged", 2), kAXErrorNotificationAlreadyRegistered);
  // The element and the notification together form the key: another notification on the same
  // element and the same notification on another element are both accepted. Three of the four
  // calls succeed.
  EXPECT_EQ(subscribe(element("field"), "AXUIElementDestroyed", 3), kAXErrorSuccess);
  EXPECT_EQ(subscribe(element("label"), "AXValueChanged", 4), kAXErrorSuccess);
  EXPECT_EQ(desktop.subscriptionCount(), 3u);
  EXPECT_EQ(desktop.requestCount(Request::ObserverAddNotification), 4u);  // the refused one asked too

  // The label is subscribed to the same notification but did not change, so only the field's
  // subscription answers.
  desktop.setAttribute(element("field"), "AXValue", String::create("c"));
  desktop.runLoop().runUntilIdle();
  ASSERT_EQ(delivered.size(), 1u);  // one delivery, with the first subscription's reference value
  EXPECT_EQ(delivered[0].refcon, refcon(1));
  EXPECT_EQ(delivered[0].observer, observer.get());

  EXPECT_EQ(unsubscribe(element("field"), "AXValueChanged"), kAXErrorSuccess);
  EXPECT_EQ(unsubscribe(element("field"), "AXValueChanged"), kAXErrorNotificationNotRegistered);
  EXPECT_EQ(subscribe(element("field"), "AXValueChanged", 5), kAXErrorSuccess);  // free again
  EXPECT_EQ(desktop.subscriptionCount(), 3u);
}

TEST_F(Observers, ObserversAreAnsweredInCreationOrderEachWithItsReferenceValue) {
  // The second observer subscribes before the first one does, yet is answered after it. The order
  // therefore comes from the creation of the observers and not from their subscriptions.
  Ref<Observer> second;
  ASSERT_EQ(AXObserverCreate(pid, record, second.InitializeInto()), kAXErrorSuccess);
  CFRunLoopAddSource(AXObserverGetRunLoopSource(second.get()), str(kCFRunLoopDefaultMode));
  EXPECT_EQ(AXObserverAddNotification(second.get(), element("field"), str("AXValueChanged"), refcon(2)),
            kAXErrorSuccess);  // the same subscription is another observer's own
  EXPECT_EQ(subscribe(element("field"), "AXValueChanged", 1), kAXErrorSuccess);

  desktop.setAttribute(element("field"), "AXValue", String::create("c"));
  desktop.runLoop().runUntilIdle();
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].observer, observer.get());
  EXPECT_EQ(delivered[0].refcon, refcon(1));
  EXPECT_EQ(delivered[1].observer, second.get());
  EXPECT_EQ(delivered[1].refcon, refcon(2));
}

TEST_F(Observers, ASubscriptionHoldsItsElementAndUnsubscribingWorksOnceItIsDestroyed) {
  // Taken from the desktop into a local reference and not through element(), so that the test can
  // give up its own handle and count what the subscription holds.
  Ref<Element> field = desktop.element(pid, "field");
  const std::uint64_t serial = desktop.serialOf(field.get());
  ASSERT_EQ(subscribe(field.get(), "AXUIElementDestroyed", 7), kAXErrorSuccess);
  // A raw pointer is enough for unsubscribing later, because the subscription keeps the handle
  // alive until then.
  Element* subscribed = field.get();
  field.reset();
  EXPECT_EQ(desktop.liveHandles(), 1u);  // the subscription's

  // Only the window is destroyed by name; the field goes with it as its child and reports its own
  // destruction.
  desktop.destroy(element("window"));
  desktop.runLoop().runUntilIdle();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].serial, serial);  // the very handle subscribed to, still live
  EXPECT_EQ(unsubscribe(subscribed, "AXUIElementDestroyed"), kAXErrorSuccess);
  EXPECT_EQ(desktop.subscriptionCount(), 0u);
  EXPECT_EQ(desktop.liveHandles(), 1u);  // the window the test holds; the field's handle went
}

TEST_F(Observers, ADeliveryQueuedBeforeItsElementIsDestroyedHandsOverALiveHandle) {
  Ref<Element> field = desktop.element(pid, "field");
  const std::uint64_t serial = desktop.serialOf(field.get());
  ASSERT_EQ(subscribe(field.get(), "AXValueChanged", 1), kAXErrorSuccess);
  // The change puts a delivery in the queue. Unsubscribing and destroying the element afterwards
  // do not take it back, so one delivery is still expected.
  desktop.setAttribute(field.get(), "AXValue", String::create("c"));
  ASSERT_EQ(unsubscribe(field.get(), "AXValueChanged"), kAXErrorSuccess);
  desktop.destroy(field.get());
  field.reset();
  EXPECT_EQ(desktop.liveHandles(), 1u);  // held by the queued delivery alone

  desktop.runLoop().runUntilIdle();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].serial, serial);
  // The queued delivery gives up its handle once it has been handled, and no other holder is left.
  EXPECT_EQ(desktop.liveHandles(), 0u);
}

TEST_F(Observers, NothingIsDeliveredWhileTheSourceIsOutOfTheRunLoop) {
  RunLoopSource* source = AXObserverGetRunLoopSource(observer.get());
  ASSERT_EQ(subscribe(element("app"), "AXWindowCreated"), kAXErrorSuccess);
  desktop.addChildren(element("app"), "AXWindow #queuedBeforeRemoval");
  // Removing the source also drops what was already waiting for it. Neither that window nor the
  // one added while it is out is made up for later, so of three new windows only the last is
  // reported.
  CFRunLoopRemoveSource(source, str(kCFRunLoopDefaultMode));
  desktop.addChildren(element("app"), "AXWindow #whileOut");
  desktop.runLoop().runUntilIdle();
  EXPECT_TRUE(delivered.empty());

  CFRunLoopAddSource(source, str(kCFRunLoopDefaultMode));
  desktop.addChildren(element("app"), "AXWindow #backIn");
  desktop.runLoop().runUntilIdle();
  EXPECT_EQ(deliveredNotifications(), std::vector<std::string>{"AXWindowCreated"});
}

TEST_F(Observers, AnObserverLetGoOfEndsItsSubscriptions) {
  ASSERT_EQ(subscribe(element("app"), "AXWindowCreated"), kAXErrorSuccess);
  ASSERT_EQ(subscribe(element("field"), "AXValueChanged"), kAXErrorSuccess);
  // Drops the handles that element() kept for the test, which leaves exactly the two held by the
  // subscriptions.
  held.clear();
  EXPECT_EQ(desktop.liveHandles(), 2u);
  observer.reset();
  EXPECT_EQ(desktop.subscriptionCount(), 0u);
  EXPECT_EQ(desktop.liveHandles(), 0u);
  // The temporary reference ends with this statement, so `held` stays empty. The change itself
  // must no longer reach anyone.
  desktop.addChildren(desktop.element(pid, "app").get(), "AXWindow");
  desktop.runLoop().runUntilIdle();
  EXPECT_TRUE(delivered.empty());
}

TEST_F(Observers, ARefusedRequestChangesNoSubscription) {
  // The failure is set for this one request, element and notification, so the field's subscription
  // on the next lines goes through as usual.
  desktop.failRequest(Request::ObserverAddNotification, element("label"), "AXValueChanged", kAXErrorCannotComplete);
  EXPECT_EQ(subscribe(element("label"), "AXValueChanged"), kAXErrorCannotComplete);
  EXPECT_EQ(subscribe(element("field"), "AXValueChanged"), kAXErrorSuccess);
  desktop.setAPIEnabled(false);
  EXPECT_EQ(subscribe(element("field"), "AXUIElementDestroyed"), kAXErrorAPIDisabled);
  // The label's subscription was refused earlier, so there is nothing to remove. The answer is
  // "not registered" even though the API is switched off at this point.
  EXPECT_EQ(unsubscribe(element("label"), "AXValueChanged"), kAXErrorNotificationNotRegistered);
  EXPECT_EQ(desktop.subscriptionCount(), 1u);
}

// Runs a copy-style request whose out-parameter holds a stale pointer, as a caller's
// reused variable would.
struct Outcome {
  AXError error;
  bool nulled;
};
// T is written out at each call because it cannot be deduced from a lambda passed as a
// std::function. `nulled` is true only if the request itself cleared the pointer, as `out` starts
// with the stale value.
template <class T>
Outcome outcomeOf(T* stale, const std::function<AXError(T**)>& request) {
  T* out = stale;
  AXError error = request(&out);
  return {error, out == nullptr};
}

TEST_F(Observers, AFailingCopyLeavesNullInItsOutParameter) {
  // The reference keeps the handle valid after its element is destroyed, which gives the request
  // an element that is gone and not a null one.
  Ref<Element> gone = desktop.element(pid, "label");
  desktop.destroy(gone.get());
  Ref<Array> staleArray = Array::create();
  // All requests run while this table is being built; the loop afterwards only compares results.
  // Each entry pairs what happened with the error expected.
  const std::pair<Outcome, AXError> cases[] = {
      {outcomeOf<Object>(
           str("stale"),
           [&](Object** out) { return AXUIElementCopyAttributeValue(element("field"), str("AXTitle"), out); }),
       kAXErrorAttributeUnsupported},
      {outcomeOf<Object>(str("stale"),
                         [&](Object** out) { return AXUIElementCopyAttributeValue(nullptr, str("AXRole"), out); }),
       kAXErrorIllegalArgument},
      {outcomeOf<Array>(staleArray.get(), [&](Array** out) { return AXUIElementCopyAttributeNames(gone.get(), out); }),
       kAXErrorInvalidUIElement},
      {outcomeOf<String>(
           str("stale"),
           [&](String** out) { return AXUIElementCopyActionDescription(element("field"), str("AXPress"), out); }),
       kAXErrorActionUnsupported},
      {outcomeOf<Element>(element("window"),
                          [&](Element** out) { return AXUIElementCopyElementAtPosition(element("app"), -5, -5, out); }),
       kAXErrorNoValue},
      {outcomeOf<Observer>(observer.get(), [&](Observer** out) { return AXObserverCreate(99999, record, out); }),
       kAXErrorIllegalArgument},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].first.error, cases[i].second) << "case " << i;
    EXPECT_TRUE(cases[i].first.nulled) << "case " << i;
  }
}

// A watcher of many windows: subscribing, reporting and unsubscribing each cost the same
// however many subscriptions there are, so the time per window is about the same at 10,000
// windows and at 100,000 (a scan of them all per call makes it ten times as much).
TEST_F(Observers, EveryCallCostsTheSameHoweverManySubscriptionsThereAre) {
  // Runs one whole round with `count` windows and returns its time divided by `count`. Each window
  // has two subscriptions, so the rounds handle 20,000 and 200,000 of them.
  auto secondsPerWindow = [&](std::uintptr_t count) {
    // The function runs twice in one test, and the size and order checks below would trip over the
    // first round's deliveries.
    delivered.clear();
    std::vector<Ref<Element>> windows;
    // The elements are made before the clock starts, so creating them does not count towards the
    // result.
    for (std::uintptr_t i = 0; i < count; ++i) windows.push_back(make<Element>());
    auto start = std::chrono::steady_clock::now();
    for (std::uintptr_t i = 0; i < count; ++i)
      for (const char* notification : {"AXUIElementDestroyed", "AXTitleChanged"})
        EXPECT_EQ(addSubscription(observer.get(), windows[i].get(), str(notification), refcon(i)), kAXErrorSuccess);
    // A duplicate is tried while the table is full, so that refusing one is covered too.
    EXPECT_EQ(addSubscription(observer.get(), windows[0].get(), str("AXTitleChanged"), refcon(0)),
              kAXErrorNotificationAlreadyRegistered);
    // The value is tested before it is lowered, so the loop visits count - 1 down to 0 and the
    // unsigned index never wraps inside it. Reporting backwards tells the order of reports from
    // the order of subscriptions.
    for (std::uintptr_t i = count; i-- > 0;)
      postAccessibilityNotification(windows[i].get(), str("AXTitleChanged"), nullptr);
    desktop.runLoop().runUntilIdle();
    for (std::uintptr_t i = 0; i < count; ++i)
      for (const char* notification : {"AXTitleChanged", "AXUIElementDestroyed"})
        EXPECT_EQ(removeSubscription(observer.get(), windows[i].get(), str(notification)), kAXErrorSuccess);
    // Stops the clock before the checks, whose own cost also grows with the count.
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;

    // Only AXTitleChanged was reported, so there is one delivery per window although each has two
    // subscriptions.
    EXPECT_EQ(delivered.size(), count);  // each to its own subscription, in the order reported
    // The bound guards against reading past the end if too few arrived. With 10,000 windows,
    // delivery 0 must carry 9,999 and the last one 0.
    for (std::uintptr_t i = 0; i < std::min<std::uintptr_t>(delivered.size(), count); ++i)
      if (delivered[i].refcon != refcon(count - 1 - i)) ADD_FAILURE() << "delivery " << i;
    EXPECT_EQ(desktop.subscriptionCount(), 0u);
    return spent.count() / static_cast<double>(count);
  };
  const double few = secondsPerWindow(10'000);
  const double many = secondsPerWindow(100'000);
  // Larger tables miss the cache more often: twice the time per window, not ten times.
  EXPECT_LT(many, 5 * few) << "per window: " << few << " s at 10,000 windows, " << many << " s at 100,000";
}

}  // namespace
