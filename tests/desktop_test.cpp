// The simulated desktop: trees from text, requests that fail as a real service's would,
// accounting, observers on the run loop, and the clock.

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "platform/base/ReleaseScope.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/TreeText.h"
#include "tests/support/WorldTest.h"

using namespace platform;
using platform::sim::Request;

namespace {

TEST(TreeText, RejectsMalformedTextWithTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"AXApplication\n++++AXWindow", "line 2: expected a depth of at most 1"},
      {"++AXWindow", "line 1: expected a depth of at most 0"},
      {"AXApplication AXTitle=\"open", "line 1: expected a closing double quote"},
      {"AXApplication AXTitle", "line 1: expected Name=value, got \"AXTitle\""},
      {"AXApplication AXValue=point(1)", "line 1: expected a value for AXValue, got \"point(1)\""},
      {"AXApplication\n+AXWindow", "line 2: expected \"++\" pairs before the role"},
      {"", "line 1: expected an element"},
  };
  for (auto [text, error] : cases) EXPECT_EQ(sim::parseTree(text).error, error) << text;
}

// Covers the marks a line can carry: * after a name makes the attribute settable, ? leaves it out
// of the listed names, ! suppresses an attribute the desktop would otherwise derive, and @ adds an
// action with an optional description. Suppressed names and actions are kept in their own lists,
// so the slider counts four attributes.
TEST(TreeText, ReadsValuesFlagsAndActions) {
  sim::TreeParse parse = sim::parseTree(
      "AXApplication #app\n"
      "++AXSlider AXValue*=0.25 AXPosition=point(1,2) AXHidden?=\"h\" AXTitle=\"a \\\"b\\\"\" !AXParent @AXPress "
      "@AXIncrement=\"up\"");
  ASSERT_EQ(parse.error, "");
  const sim::TreeLine& slider = parse.lines[1];
  EXPECT_EQ(slider.depth, 1);
  ASSERT_EQ(slider.attributes.size(), 4u);
  EXPECT_TRUE(slider.attributes[0].settable);
  EXPECT_EQ(slider.attributes[0].value->description(), "0.25");
  EXPECT_FALSE(slider.attributes[2].listed);
  // The parser receives backslash-quote pairs inside the quoted value and drops the backslashes,
  // so an escaped quote does not end the string.
  EXPECT_EQ(slider.attributes[3].value->description(), "a \"b\"");
  EXPECT_EQ(slider.suppressed, std::vector<std::string>{"AXParent"});
  ASSERT_EQ(slider.actions.size(), 2u);
  EXPECT_FALSE(slider.actions[0].description);
  EXPECT_EQ(*slider.actions[1].description, "up");
}

// Launches one small application for each test: a window holding a settable text field and a label
// whose AXHidden is answered but not listed. Tests change the tree through desktop and look at it
// through the accessibility functions, as a client would.
class DesktopTest : public WorldTest<DesktopOnly> {
 protected:
  void SetUp() override {
    pid = desktop.launch({"com.example.app", "Example", "/Applications/Example.app"}, R"(AXApplication #app
++AXWindow #window AXTitle="Main"
++++AXTextField #field AXValue*="hello" @AXConfirm
++++AXStaticText #label AXValue="status" AXHidden?=1
)");
    // A launch that fails gives no positive pid and leaves its reason in lastError(). Stopping
    // here keeps the run loop from being run for an application that is not there.
    ASSERT_GT(pid, 0) << desktop.lastError();
    desktop.runLoop().runUntilIdle();
  }
  Element* element(const char* id) { return WorldTest::element(pid, id); }
  // Empties out before asking, so one Ref can serve a row of reads and a failed read does not
  // leave the previous answer in it to be mistaken for a new one.
  AXError read(Element* element, const char* attribute, Ref<Object>& out) {
    out.reset();
    return AXUIElementCopyAttributeValue(element, str(attribute), out.InitializeInto());
  }

  pid_t pid = -1;
};

// AXParent, AXWindow, AXWindows and AXChildren are not written in the tree text; the desktop works
// them out from the nesting. The application is the root, so asking for its parent is unsupported
// rather than answered with nothing. In the listed names the written attributes come first, then
// the derived ones.
TEST_F(DesktopTest, DerivedAttributesFollowTheTree) {
  Ref<Object> value;
  ASSERT_EQ(read(element("field"), "AXParent", value), kAXErrorSuccess);
  // Comparing pointers is enough, because a live element has a single handle however it is
  // reached.
  EXPECT_EQ(value.get(), element("window"));
  ASSERT_EQ(read(element("field"), "AXWindow", value), kAXErrorSuccess);
  EXPECT_EQ(value.get(), element("window"));
  ASSERT_EQ(read(element("app"), "AXWindows", value), kAXErrorSuccess);
  EXPECT_EQ(as<Array>(value.get())->count(), 1u);
  EXPECT_EQ(read(element("app"), "AXParent", value), kAXErrorAttributeUnsupported);
  Ref<Array> names;
  ASSERT_EQ(AXUIElementCopyAttributeNames(element("label"), names.InitializeInto()), kAXErrorSuccess);
  EXPECT_EQ(names->description(), "(AXRole, AXValue, AXParent, AXWindow, AXChildren)");
  ASSERT_EQ(read(element("label"), "AXHidden", value), kAXErrorSuccess);  // answered, though not listed
}

TEST_F(DesktopTest, OneHandlePerLiveElement) {
  // Takes handles straight from the desktop instead of through the fixture's element(), so these
  // two Refs are the ones that decide when the handle goes. The count is of handles, not
  // references: two Refs give 1, and it falls to 0 once both are reset.
  Ref<Element> first = desktop.element(pid, "field");
  Ref<Element> second = desktop.element(pid, "field");
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(desktop.liveHandles(), 1u);
  first.reset();
  second.reset();
  EXPECT_EQ(desktop.liveHandles(), 0u);
}

TEST_F(DesktopTest, DestroyedElementsAndQuitApplicationsFailEveryRequest) {
  // The handle is taken before the window is destroyed and used afterwards. Destroying the window
  // takes the field inside it along, and the old handle then answers kAXErrorInvalidUIElement,
  // even for its pid.
  Element* field = element("field");
  desktop.destroy(element("window"));
  Ref<Object> value;
  EXPECT_EQ(read(field, "AXValue", value), kAXErrorInvalidUIElement);
  pid_t gone = 0;
  EXPECT_EQ(AXUIElementGetPid(field, &gone), kAXErrorInvalidUIElement);
  EXPECT_EQ(AXUIElementPerformAction(field, str("AXConfirm")), kAXErrorInvalidUIElement);
  desktop.quit(pid);
  EXPECT_EQ(read(element("app"), "AXRole", value), kAXErrorIllegalArgument);  // no such element any more
  // An application element can still be created for a process that has quit; it is the request
  // made on it that fails, with the same error as for a destroyed element.
  Ref<Element> application = AXUIElementCreateApplication(pid);
  EXPECT_EQ(read(application.get(), "AXRole", value), kAXErrorInvalidUIElement);
}

// A scripted failure applies where operation, element and attribute all match, so the field's
// AXRole and the label's AXValue still succeed. The last read repeats the AXRole request that has
// just worked, so its error can come only from the access switch.
TEST_F(DesktopTest, ScriptedFailuresAndTheAccessSwitch) {
  Element* field = element("field");
  desktop.failRequest(Request::CopyAttributeValue, field, "AXValue", kAXErrorCannotComplete);
  Ref<Object> value;
  EXPECT_EQ(read(field, "AXValue", value), kAXErrorCannotComplete);
  EXPECT_EQ(read(field, "AXRole", value), kAXErrorSuccess);
  EXPECT_EQ(read(element("label"), "AXValue", value), kAXErrorSuccess);
  desktop.setAPIEnabled(false);
  EXPECT_FALSE(AXAPIEnabled());
  EXPECT_EQ(read(field, "AXRole", value), kAXErrorAPIDisabled);
}

TEST_F(DesktopTest, CountsRequestsByOperationNameAndElement) {
  Element* field = element("field");
  // Starts the counts from zero. Of the three reads below, two ask for AXValue (field and label)
  // and two ask the field (AXValue and AXRole). Looking an element up by its id adds nothing to
  // the total.
  desktop.resetRequests();
  Ref<Object> value;
  read(field, "AXValue", value);
  read(field, "AXRole", value);
  read(element("label"), "AXValue", value);
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue), 3u);
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue, "AXValue"), 2u);
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue, field), 2u);
  EXPECT_EQ(desktop.totalRequests(), 3u);
}

// The field has no AXSize. With options 0 the call as a whole succeeds and the answers keep the
// order of the names, so slot 1 holds the error wrapped as a value. With the stop-on-error option
// the same error becomes the result of the call.
TEST_F(DesktopTest, MultipleValuesPutErrorsInPlace) {
  Ref<Array> values;
  Ref<Array> names = Array::ofStrings({"AXRole", "AXSize", "AXValue"});
  ASSERT_EQ(AXUIElementCopyMultipleAttributeValues(element("field"), names.get(), 0, values.InitializeInto()),
            kAXErrorSuccess);
  EXPECT_EQ(values->at(0)->description(), "AXTextField");
  AXError error = 0;
  EXPECT_TRUE(AXValueGetValue(values->at(1), &error));
  EXPECT_EQ(error, kAXErrorAttributeUnsupported);
  values.reset();
  EXPECT_EQ(AXUIElementCopyMultipleAttributeValues(element("field"), names.get(),
                                                   kAXCopyMultipleAttributeOptionStopOnError, values.InitializeInto()),
            kAXErrorAttributeUnsupported);
}

// Only the field's value is marked settable in the tree. Two sets are requested and one is
// accepted, and the desktop's record of sets holds one entry.
TEST_F(DesktopTest, SettingRespectsTheSettableFlag) {
  Ref<String> text = String::create("changed");
  EXPECT_EQ(AXUIElementSetAttributeValue(element("field"), str("AXValue"), text.get()), kAXErrorSuccess);
  EXPECT_EQ(AXUIElementSetAttributeValue(element("label"), str("AXValue"), text.get()), kAXErrorAttributeUnsupported);
  bool settable = false;
  EXPECT_EQ(AXUIElementIsAttributeSettable(element("field"), str("AXValue"), &settable), kAXErrorSuccess);
  EXPECT_TRUE(settable);
  ASSERT_EQ(desktop.attributeSets().size(), 1u);
  EXPECT_EQ(desktop.attributeSets()[0].value->description(), "changed");
}

void recordNotification(Observer*, Element* element, String* notification, void* refcon);
// The observer callback is a plain function and cannot capture, so it reaches the running test's
// list through this pointer. It must be set before the run loop delivers anything and cleared
// before the list goes out of scope.
std::vector<std::string>* delivered = nullptr;
// The refcon is a small number cast to a pointer. It is printed and never dereferenced, and it
// shows which subscription a delivery came from.
void recordNotification(Observer*, Element* element, String* notification, void* refcon) {
  delivered->push_back(notification->text() + " " + std::to_string(reinterpret_cast<std::uintptr_t>(refcon)) + " " +
                       (element ? "element" : "null"));
}

TEST_F(DesktopTest, ObserversDeliverOnTheRunLoopWhileTheirSourceIsAttached) {
  std::vector<std::string> seen;
  delivered = &seen;
  Ref<Observer> observer;
  Element* field = element("field");
  ASSERT_EQ(AXObserverCreate(pid, recordNotification, observer.InitializeInto()), kAXErrorSuccess);
  AXObserverAddNotification(observer.get(), element("app"), str("AXWindowCreated"), reinterpret_cast<void*>(1));
  AXObserverAddNotification(observer.get(), element("field"), str("AXValueChanged"), reinterpret_cast<void*>(7));
  AXObserverAddNotification(observer.get(), element("field"), str("AXUIElementDestroyed"), reinterpret_cast<void*>(2));
  RunLoopSource* source = AXObserverGetRunLoopSource(observer.get());
  // Subscribing alone delivers nothing: the observer's source has to be in the run loop as well.
  CFRunLoopAddSource(source, str(kCFRunLoopDefaultMode));

  desktop.addChildren(element("app"), "AXWindow #second");
  desktop.setAttribute(element("field"), "AXValue", String::create("new"));
  EXPECT_TRUE(seen.empty());  // nothing is delivered before the run loop runs
  // The field goes with its window, which sets off the destruction notice subscribed on the field.
  // The notices arrive in the order of the events: window added, value changed, field destroyed.
  desktop.destroy(element("window"));
  desktop.runLoop().runUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::string>{"AXWindowCreated 1 element", "AXValueChanged 7 element",
                                            "AXUIElementDestroyed 2 element"}));

  seen.clear();
  desktop.addChildren(element("app"), "AXWindow #third");
  // The notice for the third window is already queued here. Removing the source before the loop
  // runs is what keeps it from being delivered.
  CFRunLoopRemoveSource(source, str(kCFRunLoopDefaultMode));
  desktop.runLoop().runUntilIdle();
  EXPECT_TRUE(seen.empty());  // queued before the source went away, never delivered
  AXObserverRemoveNotification(observer.get(), element("app"), str("AXWindowCreated"));
  AXObserverRemoveNotification(observer.get(), field, str("AXValueChanged"));  // gone, yet it unsubscribes
  AXObserverRemoveNotification(observer.get(), field, str("AXUIElementDestroyed"));
  EXPECT_EQ(desktop.subscriptionCount(), 0u);
  delivered = nullptr;
}

TEST_F(DesktopTest, ObserverCreationFailsForMissingProcessesAndWithoutAccess) {
  Ref<Observer> observer;
  // No process has this pid, which is an illegal argument. The second attempt uses the pid that
  // does run, so its error comes from the access switch. Neither attempt leaves an observer
  // behind.
  EXPECT_EQ(AXObserverCreate(99999, recordNotification, observer.InitializeInto()), kAXErrorIllegalArgument);
  desktop.setAPIEnabled(false);
  EXPECT_EQ(AXObserverCreate(pid, recordNotification, observer.InitializeInto()), kAXErrorAPIDisabled);
  EXPECT_FALSE(observer);
}

TEST_F(DesktopTest, LaunchesAreAnnouncedOnTheRunLoop) {
  std::vector<std::string> launched;
  std::uint64_t token = workspaceAddObserver(str(NSWorkspaceDidLaunchApplicationNotification),
                                             [&](const Dictionary* info) {
                                               launched.push_back(info->get("NSApplicationBundleIdentifier")->description());
                                             });
  desktop.launch({"com.apple.finder", "Finder", "/System/Library/CoreServices/Finder.app"}, "AXApplication");
  EXPECT_TRUE(launched.empty());
  desktop.runLoop().runUntilIdle();
  EXPECT_EQ(launched, std::vector<std::string>{"com.apple.finder"});
  // The handler refers to the local list, so it is unregistered before that list goes away.
  workspaceRemoveObserver(token);
}

TEST_F(DesktopTest, TimersFireAtTheirClockTimes) {
  std::vector<double> fired;
  // Registered first but due later: timers fire by their due time, not in the order they were
  // added. advance(7) fires the one at 5 and leaves the clock at exactly 7, not at the last timer
  // fired.
  desktop.runLoop().after(10, [&] { fired.push_back(desktop.clock().now()); });
  desktop.runLoop().after(5, [&] { fired.push_back(desktop.clock().now()); });
  desktop.runLoop().advance(7);
  EXPECT_EQ(fired, std::vector<double>{5});
  EXPECT_EQ(desktop.clock().now(), 7);
  // Due at 7 + 3 = 10, the same moment as the timer registered first. That one must still fire
  // before the loop returns, or the 10 would be missing below.
  desktop.runLoop().after(3, [&] { CFRunLoopStop(); });
  CFRunLoopRun();  // simulated time: jumps from timer to timer, returns when stopped
  EXPECT_EQ(fired, (std::vector<double>{5, 10}));
}

TEST_F(DesktopTest, AnIdleRunLoopWaitsForWorkFromAnotherThread) {
  bool handled = false;
  // The posted work stops the loop itself; with no timers, nothing else here would end
  // CFRunLoopRun. If the thread posts before the loop starts, the work waits in the queue and is
  // still found.
  std::thread poster([&] { desktop.runLoop().perform([&] { handled = true; CFRunLoopStop(); }); });
  CFRunLoopRun();  // no timers: it blocks until the work arrives
  poster.join();
  EXPECT_TRUE(handled);
}

}  // namespace
