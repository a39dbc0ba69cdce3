// The application behind an element, bringing processes and windows to the front,
// performing actions and synthetic mouse clicks.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "accessibility/UIElement.h"
#include "platform/ProcessManager.h"
#include "platform/sim/SimEvents.h"
#include "platform/sim/SimProcessManager.h"
#include "platform/sim/SimWorkspace.h"
#include "support/WorldTest.h"

using namespace platform;
using platform::sim::Request;

namespace {

// Runs the element, activation, action and click functions against a simulated desktop and checks
// both their results and what they asked of the platform. The fixture launches one Finder tree
// before a test body runs, and the tests then call the functions under test with elements looked
// up by id. The evidence comes back through three records: the desktop's request log, the process
// manager's front-process requests and the posted events with their sleeps. These records grow
// across calls, so loops reset them or note where they stood before judging a single call.
constexpr const char* kFinder = R"(AXApplication #app AXTitle="Finder" AXFocusedWindow=#window
++AXWindow #window AXTitle="Copy" @AXRaise
++++AXGroup #group AXTitle="Group"
++++++AXButton #ok AXTitle="OK" @AXPress @ClickButton
)";
// The title is a number, so the application has an AXTitle that is not text. The window's own
// title "Alone" would show up if a lookup stopped too early, and there is no AXFocusedWindow.
constexpr const char* kUntitled = R"(AXApplication #app AXTitle=7
++AXWindow #window AXTitle="Alone"
)";

struct ApplicationsWorld {
  // Must stay first: the process manager and the workspace are built from references to it, and
  // members are destroyed in reverse order, so it also outlives them.
  sim::Desktop desktop;
  sim::SimProcessManager processes{desktop};
  sim::SimWorkspace workspace{desktop, processes};
  sim::SimEvents events;
};

class Applications : public WorldTest<ApplicationsWorld> {
 protected:
  void SetUp() override {
    finder = desktop.launch({"com.apple.finder", "Finder", "/System/Library/CoreServices/Finder.app"}, kFinder);
    ASSERT_GT(finder, 0) << desktop.lastError();
  }
  Element* finderElement(const char* id) { return element(finder, id); }
  // A null object becomes "<null>", which lets one string comparison tell a missing result from an
  // empty string.
  std::string text(const Object* value) { return value ? value->description() : "<null>"; }
  // Whether the platform was asked `request` about `element` and `name`.
  bool asked(Request request, const Element* element, const char* name) {
    // The log identifies elements by serial number, not by pointer, so the handle is translated
    // before the search.
    std::uint64_t serial = desktop.serialOf(element);
    return std::any_of(desktop.requestLog().begin(), desktop.requestLog().end(), [&](const sim::RecordedRequest& r) {
      return r.request == request && r.element == serial && r.name == name;
    });
  }
  // The button, destroyed: every request about it fails.
  Element* gone() {
    // The pointer stays non-null after the destroy, so callers get past a null check and meet the
    // failure at their first platform request.
    Element* button = finderElement("ok");
    desktop.destroy(button);
    return button;
  }

  // These are shortcuts into the world held by the base class, which is constructed before this
  // class's members are initialised.
  sim::SimProcessManager& processes = world->processes;
  sim::SimEvents& events = world->events;
  pid_t finder = -1;
};

// --- the application's title ---

TEST_F(Applications, ApplicationNameIsTheTitleAtTheTopAndNeverTheElementsOwn) {
  for (const char* id : {"ok", "group", "window"}) {
    SCOPED_TRACE(id);
    desktop.resetRequests();
    EXPECT_EQ(text(copyApplicationNameOfUIElement(finderElement(id)).get()), "Finder");
    // The group and the window have titles of their own, so a right answer is not enough: the
    // starting element must not even be asked for its title.
    EXPECT_FALSE(asked(Request::CopyAttributeValue, finderElement(id), "AXTitle"));
  }
  // The application has no ancestor to take a title from, so the result is null although its own
  // title is "Finder".
  EXPECT_FALSE(copyApplicationNameOfUIElement(finderElement("app")));
  EXPECT_FALSE(copyApplicationNameOfUIElement(nullptr));
  // The four are ok, group, window and app, each looked up by the test. A higher count would mean
  // that a walk kept an ancestor it had copied.
  EXPECT_EQ(desktop.liveHandles(), 4u);  // only the test's own
}

TEST_F(Applications, ApplicationNameIsNullWhenTheTopHasNoTextTitle) {
  pid_t untitled = desktop.launch({"com.example.untitled", "Untitled", ""}, kUntitled);
  EXPECT_FALSE(copyApplicationNameOfUIElement(element(untitled, "window")));
  desktop.removeAttribute(finderElement("app"), "AXTitle");
  EXPECT_FALSE(copyApplicationNameOfUIElement(finderElement("ok")));
}

TEST_F(Applications, ApplicationNameOfAParentLoopEndsAtTheLastNewAncestor) {
  // ok -> group -> window -> ok: the walk stops where it would come back round.
  desktop.setAttribute(finderElement("window"), "AXParent", Ref<Object>::retain(finderElement("ok")));
  EXPECT_EQ(text(copyApplicationNameOfUIElement(finderElement("ok")).get()), "Copy");
  // The three reads are ok to group, group to window, and window back to ok. The third reveals the
  // loop, which leaves window as the last new ancestor and its title "Copy" as the answer.
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue, "AXParent"), 3u);
  // An element that is its own parent has no new ancestor at all, so there is no title to give.
  desktop.setAttribute(finderElement("ok"), "AXParent", Ref<Object>::retain(finderElement("ok")));
  EXPECT_FALSE(copyApplicationNameOfUIElement(finderElement("ok")));
  EXPECT_EQ(desktop.liveHandles(), 2u);  // the window and the button the test holds
}

TEST_F(Applications, ApplicationNameOfAMillionDeepChainIsFoundWithEveryAncestorReleased) {
  // Keeps a million requests out of the log; the request counters used below go on counting.
  desktop.setRecording(false);
  Ref<Element> deepest = Ref<Element>::retain(finderElement("ok"));
  // Each assignment drops the previous handle, so the test holds just the deepest element. The
  // chain ends up with the million groups plus ok, group, window and app, which is where the 4 in
  // the final count comes from. A walk that recursed once per level could exhaust the stack here.
  for (int level = 0; level < 1'000'000; ++level) deepest = desktop.addChild(deepest.get(), "AXGroup");
  std::size_t handles = desktop.liveHandles();
  EXPECT_EQ(text(copyApplicationNameOfUIElement(deepest.get()).get()), "Finder");
  EXPECT_EQ(desktop.liveHandles(), handles);
  // One "AXParent" per level up to the application, then its "AXTitle".
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue), 1'000'000u + 4u + 1u);
}

// --- the bundle's name ---

struct BundleCase {
  const char* bundlePath;
  const char* name;
};

TEST_F(Applications, EnglishNameIsTheBundleFileNameWithoutItsExtension) {
  const BundleCase cases[] = {
      {"/System/Library/CoreServices/Finder.app", "Finder"},
      {"/Applications/Foo.Bar.app", "Foo.Bar"},
      {"/Applications/Plain", "Plain"},
      {"", "<null>"},  // no bundle
  };
  for (const BundleCase& c : cases) {
    SCOPED_TRACE(c.bundlePath);
    // The launched name differs from every expected one, which proves that the result comes from
    // the path. Just the last extension is cut, so "Foo.Bar.app" gives "Foo.Bar".
    pid_t pid = desktop.launch({"com.example.app", "Localised Name", c.bundlePath}, kUntitled);
    EXPECT_EQ(text(copyEnglishApplicationNameOfUIElement(element(pid, "window")).get()), c.name);
  }
}

TEST_F(Applications, EnglishNameIsEmptyNotNullWhenTheProcessCannotBeRead) {
  Ref<String> name = copyEnglishApplicationNameOfUIElement(gone());
  // An unreadable process gives an empty string, whereas a readable process without a bundle gives
  // null; callers can tell the two apart.
  ASSERT_TRUE(name);
  EXPECT_EQ(name->text(), "");
  EXPECT_EQ(text(copyEnglishApplicationNameOfUIElement(nullptr).get()), "");
}

// --- the active application's focused window ---

TEST_F(Applications, FocusedWindowOfTheActiveApplication) {
  processes.setActiveApplication(finder);
  EXPECT_EQ(copyActiveApplicatoinsActiveWindowUIElement().get(), finderElement("window"));
  pid_t untitled = desktop.launch({"com.example.untitled", "Untitled", ""}, kUntitled);
  processes.setActiveApplication(untitled);
  // This application is active but its tree has no AXFocusedWindow, so the missing attribute ends
  // in null.
  EXPECT_FALSE(copyActiveApplicatoinsActiveWindowUIElement());
}

TEST_F(Applications, NoActiveApplicationGivesNullWithoutMakingAnElement) {
  EXPECT_FALSE(copyActiveApplicatoinsActiveWindowUIElement());
  // No reset is needed first, because launching the application in the fixture is not counted as a
  // request.
  EXPECT_EQ(desktop.totalRequests(), 0u);
}

// --- bringing to the front ---

TEST_F(Applications, ActivationBringsTheElementsProcessToTheFront) {
  EXPECT_EQ(activateUIElementProcess(finderElement("ok")), 0);
  EXPECT_EQ(processes.frontProcess(), finder);
  ASSERT_EQ(processes.frontProcessRequests().size(), 1u);
  // Zero options ask for the process as a whole, unlike raising a window, which passes
  // kSetFrontProcessFrontWindowOnly.
  EXPECT_EQ(processes.frontProcessRequests()[0].options, 0u);
}

TEST_F(Applications, ActivationReturnsTheFirstFailingStepsOwnCode) {
  // Here the step that reads the process id fails; below, that step succeeds and the process
  // manager's own -609 comes through unchanged.
  EXPECT_EQ(activateUIElementProcess(gone()), kAXErrorInvalidUIElement);
  processes.failSetFrontProcess(-609);
  EXPECT_EQ(activateUIElementProcess(finderElement("window")), -609);
  EXPECT_TRUE(processes.frontProcessRequests().empty());
}

// A process manager that knows no process at all.
class NoProcesses final : public ProcessManagerService {
 public:
  bool hasProcess(pid_t) override { return false; }
  // Reports success so that an error seen in the test can come only from the failed lookup.
  OSStatus bringToFront(pid_t, bool) override { return noErr; }
  OSStatus makeForeground(pid_t) override { return noErr; }

 private:
  // Constructing the object puts it in place as the process manager that the functions under test
  // reach, ahead of the fixture's.
  Installed<ProcessManagerService> installation_{*this};
};

TEST_F(Applications, ActivationOfAProcessThatIsNoMoreGivesTheLookupsStatus) {
  NoProcesses none;
  EXPECT_EQ(activateUIElementProcess(finderElement("ok")), procNotFound);
  // The callers of activation fold its status into -1, so procNotFound is visible only from
  // activateUIElementProcess itself.
  EXPECT_EQ(performAction(finderElement("ok"), str("AXPress")), -1);
  EXPECT_EQ(bringAXWindowToFront(finderElement("window")), -1);
}

struct ActionCase {
  const char* id;
  const char* action;
  std::int32_t result;
  // Whether the action reached the platform. It is separate from the result because AXCancel is
  // sent and then refused with an error.
  bool sent;
};

TEST_F(Applications, PerformActionBringsTheProcessForwardButNeverSendsAClick) {
  const ActionCase cases[] = {
      {"ok", "AXPress", 0, true},
      {"window", "AXRaise", 0, true},
      {"ok", "clickButton", -1, false},
      {"ok", "click", -1, false},
      {"ok", "ClickButton", 0, true},  // the prefix test is case-sensitive
      {"ok", "AXCancel", kAXErrorActionUnsupported, true},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.action);
    desktop.resetRequests();
    // Clears the front process left by the previous case, so the check below proves that this call
    // brought Finder forward.
    processes.setActiveApplication(-1);
    EXPECT_EQ(performAction(finderElement(c.id), String::create(c.action).get()), c.result);
    // Holds for the "click" names too: their -1 means that no action was sent, not that nothing
    // changed.
    EXPECT_EQ(processes.frontProcess(), finder);
    EXPECT_EQ(desktop.requestCount(Request::PerformAction, c.action), c.sent ? 1u : 0u);
  }
}

TEST_F(Applications, PerformActionGivesMinusOneWhenActivationFails) {
  EXPECT_EQ(performAction(gone(), str("AXPress")), -1);
  processes.failSetFrontProcess(-609);
  EXPECT_EQ(performAction(finderElement("window"), str("AXRaise")), -1);
  EXPECT_EQ(desktop.requestCount(Request::PerformAction), 0u);
}

TEST_F(Applications, RaisingAWindowRaisesItThenBringsOnlyItsFrontWindowForward) {
  // The order matters: the later step brings forward just the process's front window, so the
  // wanted window has to be raised to that place first.
  EXPECT_EQ(bringAXWindowToFront(finderElement("window")), 0);
  ASSERT_EQ(desktop.performedActions().size(), 1u);
  EXPECT_EQ(desktop.performedActions()[0].action, "AXRaise");
  EXPECT_EQ(processes.frontProcess(), finder);
  EXPECT_TRUE(processes.frontWindowOnly());
  EXPECT_EQ(processes.frontProcessRequests().at(0).options, kSetFrontProcessFrontWindowOnly);
}

TEST_F(Applications, AWindowThatCannotBeRaisedLeavesTheFrontApplicationAsItWas) {
  desktop.failRequest(Request::PerformAction, finderElement("window"), "AXRaise", kAXErrorCannotComplete);
  EXPECT_EQ(bringAXWindowToFront(finderElement("window")), kAXErrorCannotComplete);
  // The group lists no AXRaise, so this failure comes from the element itself and not from the
  // injected error.
  EXPECT_EQ(bringAXWindowToFront(finderElement("group")), kAXErrorActionUnsupported);
  EXPECT_EQ(processes.frontProcess(), -1);
  // A failed raise ends the call before the process id is even asked for.
  EXPECT_EQ(desktop.requestCount(Request::GetPid), 0u);
}

TEST_F(Applications, AWindowWhoseProcessCannotComeForwardGivesMinusOne) {
  processes.failSetFrontProcess(-609);
  EXPECT_EQ(bringAXWindowToFront(finderElement("window")), -1);
  // The raise is not undone when activation fails, so -1 can still leave the window order changed.
  EXPECT_EQ(desktop.performedActions().size(), 1u);
}

// --- mouse clicks ---

struct ButtonCase {
  const char* button;  // null: none given
  CGEventType down, up;
  CGMouseButton mouseButton;
};

TEST_F(Applications, ButtonWordsPickTheButtonAndEventTypes) {
  const ButtonCase cases[] = {
      {"right", kCGEventRightMouseDown, kCGEventRightMouseUp, kCGMouseButtonRight},
      {"middle", kCGEventOtherMouseDown, kCGEventOtherMouseUp, kCGMouseButtonCenter},
      {"Right", kCGEventLeftMouseDown, kCGEventLeftMouseUp, kCGMouseButtonLeft},
      {"left", kCGEventLeftMouseDown, kCGEventLeftMouseUp, kCGMouseButtonLeft},
      {"", kCGEventLeftMouseDown, kCGEventLeftMouseUp, kCGMouseButtonLeft},
      {nullptr, kCGEventLeftMouseDown, kCGEventLeftMouseUp, kCGMouseButtonLeft},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.button ? c.button : "(none)");
    // Events pile up over the cases, so the index of this click's first event is noted before it
    // is posted.
    std::size_t first = events.postedEvents().size();
    Ref<String> button = c.button ? String::create(c.button) : nullptr;
    EXPECT_EQ(mouseClick(button.get(), 1, nullptr, 10, 20, 0), 0);
    ASSERT_EQ(events.postedEvents().size(), first + 2);
    const sim::PostedEvent& down = events.postedEvents()[first];
    const sim::PostedEvent& up = events.postedEvents()[first + 1];
    EXPECT_EQ(std::tuple(down.type, down.button, up.type, up.button),
              std::tuple(c.down, c.mouseButton, c.up, c.mouseButton));
  }
}

TEST_F(Applications, RightClickPostsDownSleepsThenPostsUp) {
  EXPECT_EQ(mouseClick(str("right"), 1, str(""), 100, 200, 0.05f), 0);
  ASSERT_EQ(events.postedEvents().size(), 2u);
  const sim::PostedEvent& down = events.postedEvents()[0];
  const sim::PostedEvent& up = events.postedEvents()[1];
  EXPECT_EQ(down.type, 3u);
  EXPECT_EQ(down.button, 1u);
  EXPECT_EQ(std::tuple(down.location.x, down.location.y), std::tuple(100.0, 200.0));
  EXPECT_EQ(down.clickState, 1);
  EXPECT_EQ(down.flags, CGEventFlags{0});  // set, and empty
  EXPECT_EQ(down.tap, kCGHIDEventTap);
  // Together with the up event's count of 1, this places the single sleep between the two events.
  EXPECT_EQ(down.sleepsBefore, 0u);
  // The delay arrives as a float, and widening 0.05f to double gives exactly this value, so
  // comparing with plain 0.05 would fail.
  EXPECT_EQ(events.sleeps(), std::vector<double>{0.0500000007450580596923828125});
  EXPECT_EQ(up.type, 4u);
  EXPECT_EQ(up.button, 1u);
  EXPECT_EQ(std::tuple(up.location.x, up.location.y), std::tuple(100.0, 200.0));
  // Unset is different from zero here: the up event is posted without a click count or flags
  // having been put on it.
  EXPECT_EQ(up.clickState, std::nullopt);
  EXPECT_EQ(up.flags, std::nullopt);
  EXPECT_EQ(up.tap, kCGHIDEventTap);
  EXPECT_EQ(up.sleepsBefore, 1u);
}

TEST_F(Applications, ClickCountGoesOnTheDownEventOnly) {
  mouseClick(str("left"), 2, nullptr, 0.1f, 7, 0);
  // A count of 2 still posts one down and one up; the double click exists only as the number on
  // the down event.
  ASSERT_EQ(events.postedEvents().size(), 2u);
  EXPECT_EQ(events.postedEvents()[0].clickState, 2);
  EXPECT_EQ(events.postedEvents()[1].clickState, std::nullopt);
  EXPECT_EQ(events.postedEvents()[0].location.x, static_cast<double>(0.1f));
}

struct ModifierCase {
  const char* modifiers;
  CGEventFlags flags;
};

TEST_F(Applications, ModifierWordsCountWhereverTheyOccur) {
  // Words are found inside longer text and without regard to case, so "commander" counts as
  // command. Short forms such as "cmd" do not match and leave the flags empty.
  const ModifierCase cases[] = {
      {"Command+Shift", kCGEventFlagMaskCommand | kCGEventFlagMaskShift},
      {"SHIFT", kCGEventFlagMaskShift},
      {"cmd", 0},
      {"ctrl", 0},
      {"alt", 0},
      {"commander", kCGEventFlagMaskCommand},
      {"option-CONTROL", kCGEventFlagMaskAlternate | kCGEventFlagMaskControl},
      {"", 0},
      {nullptr, 0},
  };
  for (const ModifierCase& c : cases) {
    SCOPED_TRACE(c.modifiers ? c.modifiers : "(none)");
    Ref<String> modifiers = c.modifiers ? String::create(c.modifiers) : nullptr;
    mouseClick(nullptr, 1, modifiers.get(), 0, 0, 0);
    // The down event is the second from the end, and the up event after it carries no flags. An
    // unset value would not equal 0, so the zero cases also show that flags were set.
    EXPECT_EQ(events.postedEvents().at(events.postedEvents().size() - 2).flags, c.flags);
  }
}

TEST_F(Applications, EventsThatCannotBeMadeAreSkippedAndTheSleepStillHappens) {
  events.failEventCreation(true);
  // Success is returned even though nothing could be posted, so the result does not tell a caller
  // whether a click took place.
  EXPECT_EQ(mouseClick(str("right"), 1, str("shift"), 100, 200, 0.25f), 0);
  EXPECT_TRUE(events.postedEvents().empty());
  EXPECT_EQ(events.sleeps(), std::vector<double>{0.25});
}

}  // namespace
