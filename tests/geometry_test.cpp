// Positions and sizes, the element frame, the two screen coordinate systems, and finding
// the element at a screen position.

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "accessibility/UIElement.h"
#include "accessibility/UIElementUtilities.h"
#include "platform/base/ReleaseScope.h"
#include "platform/sim/SimEvents.h"
#include "platform/sim/SimProcessManager.h"
#include "platform/sim/SimScreens.h"
#include "platform/sim/SimWorkspace.h"
#include "support/WorldTest.h"

using namespace platform;
using platform::sim::Request;

namespace {

// Frames in top-left coordinates. Notes is launched last, so it lies in front of the Finder.
constexpr const char* kFinder = R"(AXApplication #app AXTitle="Finder"
++AXWindow #front AXSubrole="AXStandardWindow" AXPosition=point(0,0) AXSize=size(500,400)
++++AXGroup #group AXPosition=point(10,10) AXSize=size(200,100)
++++++AXButton #ok AXPosition=point(20,20) AXSize=size(50,30)
++++AXStaticText #covered AXPosition=point(60,40) AXSize=size(50,30)
++++AXStaticText #sizeless AXPosition=point(5,6)
++++AXStaticText #positionless AXSize=size(7,8)
++++AXStaticText #misfit AXSubrole=42 AXPosition=size(1,2) AXSize=point(3,4)
++++AXStaticText #unlisted AXPosition?=point(1,2) AXSize=size(3,4)
++AXWindow #back AXPosition=point(100,100) AXSize=size(600,500)
)";
// The window lies wholly inside the Finder's back window and overlaps the corner of its front one.
// The field's origin, (450,350), is inside all three, so a hit there shows which application is in
// front.
constexpr const char* kNotes = R"(AXApplication #app AXTitle="Notes"
++AXWindow #window AXPosition=point(400,300) AXSize=size(300,300)
++++AXTextField #field AXPosition=point(450,350) AXSize=size(100,50)
)";

using Point = std::tuple<double, double>;
using Rect = std::tuple<double, double, double, double>;
// The tuples give the geometry structs the equality and printing that EXPECT_EQ needs. Points and
// sizes share one tuple type, so the case tables can write both as plain pairs.
Point tupleOf(CGPoint p) { return {p.x, p.y}; }
Point tupleOf(CGSize s) { return {s.width, s.height}; }
Rect tupleOf(CGRect r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height}; }
CGRect rect(double x, double y, double w, double h) { return CGRect{{x, y}, {w, h}}; }

// Members are built in this order and destroyed in reverse. The process manager and the workspace
// are handed the desktop, so it must stay declared before them.
struct GeometryWorld {
  sim::Desktop desktop;
  // With one screen 900 high whose origin is 0, a top-left frame flips to y = 900 - y - height.
  sim::SimScreens screens{{rect(0, 0, 1440, 900)}};
  sim::SimEvents events;
  sim::SimProcessManager processes{desktop};
  sim::SimWorkspace workspace{desktop, processes};
};

class Geometry : public WorldTest<GeometryWorld> {
 protected:
  // The launch order matters: Notes must come second to lie in front, which the hit tests count
  // on. A launch that gives no positive process identifier fails an ASSERT here, so the test body
  // does not run.
  void SetUp() override {
    finder = desktop.launch({"com.apple.finder", "Finder", "/System/Library/CoreServices/Finder.app"}, kFinder);
    notes = desktop.launch({"com.apple.Notes", "Notes", "/Applications/Notes.app"}, kNotes);
    ASSERT_GT(finder, 0) << desktop.lastError();
    ASSERT_GT(notes, 0) << desktop.lastError();
  }
  // Each test is a fresh process: the system-wide element it made is let go here.
  void TearDown() override {
    // The global is a raw pointer that owns a reference. The exchange empties it first, so the
    // next test starts without the element, and the adopted temporary drops the reference at the
    // end of the statement. In tests that never made the element this adopts null.
    Ref<Element>::adopt(std::exchange(_systemWideElement, nullptr));
    WorldTest::TearDown();
  }
  Element* finderElement(const char* id) { return element(finder, id); }
  // "finder#<id>" or "notes#<id>" of a found element, or "none".
  std::string found(const Ref<Element>& hit) {
    // Null is ruled out first, because an id that an application lacks may be looked up below, and
    // a null hit must not be taken for a match.
    if (!hit) return "none";
    // The match is by object identity, not by content. Both applications have an "app", so the
    // process identifier is part of the comparison and of the answer.
    for (pid_t pid : {finder, notes})
      for (const char* id : {"app", "front", "group", "ok", "covered", "back", "window", "field"})
        if (desktop.element(pid, id).get() == hit.get()) return (pid == finder ? "finder#" : "notes#") + std::string(id);
    // Reached by an element of another process, such as a second Finder, or by one whose id is not
    // in the list above, such as "unlisted".
    return "other";
  }

  // These references are bound while the fixture is constructed, so the world must already exist
  // in the base class by then.
  sim::SimScreens& screens = world->screens;
  sim::SimEvents& events = world->events;
  // Not a valid process until SetUp has launched the applications.
  pid_t finder = -1;
  pid_t notes = -1;
};

// --- positions and sizes ---

constexpr CGPoint kCallerPoint{-1, -2};
// The caller's point and size are negative values that no element in the trees has. An output that
// still holds them was not written.
constexpr CGSize kCallerSize{-3, -4};

// An expected position of (-1,-2) or size of (-3,-4) means that the output keeps the caller's
// value.
struct PositionSizeCase {
  const char* id;
  Point position;
  Point size;
};

// A missing attribute and one of the wrong kind end alike: "misfit" has a size as its position and
// a point as its size, so neither output changes, yet the result is still 0.
TEST_F(Geometry, PositionAndSizeAreWrittenOnlyFromValuesOfTheirKind) {
  const PositionSizeCase cases[] = {
      {"front", {0, 0}, {500, 400}},
      {"sizeless", {5, 6}, {-3, -4}},
      {"positionless", {-1, -2}, {7, 8}},
      {"misfit", {-1, -2}, {-3, -4}},
      {"back", {100, 100}, {600, 500}},
  };
  for (const PositionSizeCase& c : cases) {
    SCOPED_TRACE(c.id);
    CGPoint position = kCallerPoint;
    CGSize size = kCallerSize;
    // Counting starts afresh for each case, so the checks below show that one batched request
    // fetches both attributes.
    desktop.resetRequests();
    EXPECT_EQ(getPositionSize(finderElement(c.id), &position, &size), 0);
    EXPECT_EQ(tupleOf(position), c.position);
    EXPECT_EQ(tupleOf(size), c.size);
    EXPECT_EQ(desktop.requestCount(Request::CopyMultipleAttributeValues), 1u);
    EXPECT_EQ(desktop.totalRequests(), 1u);
  }
}

// Only AXSize is made to fail within the batched request. The position still arrives, and the call
// reports success, so a result of 0 does not promise that both outputs were written.
TEST_F(Geometry, AnAttributeThatCannotBeReadLeavesItsOutputAsItWas) {
  Element* front = finderElement("front");
  desktop.failRequest(Request::CopyMultipleAttributeValues, front, "AXSize");
  CGPoint position = kCallerPoint;
  CGSize size = kCallerSize;
  EXPECT_EQ(getPositionSize(front, &position, &size), 0);
  EXPECT_EQ(tupleOf(position), Point(0, 0));
  EXPECT_EQ(tupleOf(size), Point(-3, -4));
}

using SubroleReader = std::int32_t (*)(Element*, CGPoint*, CGSize*, String**);

// A subrole of "caller's" means that the pointer still leads to the string the caller put there.
struct SubroleCase {
  const char* id;
  std::int32_t result;
  Point position;
  Point size;
  const char* subrole;
};

// The number 42 in "misfit" is not a text, so it leaves the subrole alone just as a missing one
// does. Only the destroyed element changes the result, to -1.
TEST_F(Geometry, SubroleIsCopiedOnlyWhenItIsAText) {
  Ref<String> callerSubrole = String::create("caller's");
  const SubroleCase cases[] = {
      {"front", 0, {0, 0}, {500, 400}, "AXStandardWindow"},
      {"sizeless", 0, {5, 6}, {-3, -4}, "caller's"},
      {"misfit", 0, {-1, -2}, {-3, -4}, "caller's"},
      {"gone", -1, {-1, -2}, {-3, -4}, "caller's"},
  };
  // The reference keeps the element object usable after its destruction in the desktop, so the
  // readers can be asked about an element that no longer exists.
  Ref<Element> gone = desktop.addChild(finderElement("front"), "AXButton");
  desktop.destroy(gone.get());
  // Both readers must meet the same expectations, with a single request each.
  for (SubroleReader read : {&getWindowPositionSizeSubrole, &getPositionSizeSubrole}) {
    for (const SubroleCase& c : cases) {
      SCOPED_TRACE(c.id);
      Element* element = std::string(c.id) == "gone" ? gone.get() : finderElement(c.id);
      CGPoint position = kCallerPoint;
      CGSize size = kCallerSize;
      // A borrowed pointer: the reader may replace it without releasing anything, and
      // callerSubrole keeps the original alive through the loops.
      String* subrole = callerSubrole.get();
      desktop.resetRequests();
      EXPECT_EQ(read(element, &position, &size, &subrole), c.result);
      EXPECT_EQ(tupleOf(position), c.position);
      EXPECT_EQ(tupleOf(size), c.size);
      EXPECT_EQ(subrole->text(), c.subrole);
      EXPECT_EQ(desktop.totalRequests(), 1u);
    }
  }
}

TEST_F(Geometry, AnElementThatNoLongerExistsGivesMinusOneAndTouchesNeitherOutput) {
  Element* front = finderElement("front");
  desktop.destroy(front);
  CGPoint position = kCallerPoint;
  CGSize size = kCallerSize;
  EXPECT_EQ(getPositionSize(front, &position, &size), -1);
  EXPECT_EQ(tupleOf(position), tupleOf(kCallerPoint));
  EXPECT_EQ(tupleOf(size), tupleOf(kCallerSize));
}

// The caller gets the subrole without owning it. The enclosing ReleaseScope holds the one
// reference, so the text may be used only while that scope lives.
TEST_F(Geometry, TheBorrowedSubroleOutlivesTheAnswerUntilTheScopeEnds) {
  std::size_t borrowed = 0;
  {
    ReleaseScope inner;
    CGPoint position;
    CGSize size;
    String* subrole = nullptr;
    ASSERT_EQ(getWindowPositionSizeSubrole(finderElement("front"), &position, &size, &subrole), 0);
    // The size is noted while the scope is open and checked after it has closed. One entry means
    // that the subrole alone was left in the scope.
    borrowed = inner.size();
    ASSERT_NE(subrole, nullptr);
    EXPECT_EQ(subrole->text(), "AXStandardWindow");
  }
  EXPECT_EQ(borrowed, 1u);
}

// --- the element frame ---

TEST_F(Geometry, FrameIsReadThroughTheListedAttributesAndFlipped) {
  // The names are asked for twice, once for the position and once for the size, before each value
  // is read. The group's top-left y of 10 becomes 900 - 10 - 100 = 790.
  desktop.resetRequests();
  EXPECT_EQ(tupleOf(UIElementUtilities::frameOfUIElement(finderElement("group"))), Rect(10, 790, 200, 100));
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeNames), 2u);
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue, "AXPosition"), 1u);
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeValue, "AXSize"), 1u);
}

// "unlisted" does carry a position, but one written with "?=", and the frame reader treats it as
// lacking. The zero frame is not flipped, which is why the screens are never consulted.
TEST_F(Geometry, FrameOfAnElementLackingPositionOrSizeIsZeroWithoutAskingForScreens) {
  for (const char* id : {"sizeless", "positionless", "unlisted"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(tupleOf(UIElementUtilities::frameOfUIElement(finderElement(id))), Rect(0, 0, 0, 0));
  }
  EXPECT_EQ(screens.requests(), 0u);
  // Both are read before either is tested.
  EXPECT_EQ(desktop.requestCount(Request::CopyAttributeNames), 6u);
}

// --- the two coordinate systems ---

struct FlipCase {
  // The frames to install before the call; an empty list stands for a machine without screens.
  std::vector<CGRect> screens;
  CGRect in;
  Rect out;
};

// The new y is top - y - height, where top is the first screen's origin plus its height, rounded
// to single precision: 900 - 200 - 50 = 650. Flipping the result again gives 200, so one function
// serves both directions. 900.3 becomes 900.29998779296875, which leaves 890.29998779296875 for a
// height of 10.
TEST_F(Geometry, FlippingUsesTheFirstScreensTopEdgeInSinglePrecision) {
  const FlipCase cases[] = {
      {{rect(0, 0, 1440, 900)}, rect(100, 200, 300, 50), {100, 650, 300, 50}},
      {{rect(0, 0, 1440, 900)}, rect(100, 650, 300, 50), {100, 200, 300, 50}},
      {{rect(0, 0, 1440, 900), rect(1440, 0, 1920, 1080)}, rect(100, 200, 300, 50), {100, 650, 300, 50}},
      {{rect(0, 0, 1440, 900.3)}, rect(0, 0, 10, 10), {0, 890.29998779296875, 10, 10}},
      {{rect(0, 0.3, 1440, 900)}, rect(0, 0, 10, 10), {0, 890.29998779296875, 10, 10}},
      // Without a screen there is nothing to flip by.
      {{}, rect(100, 200, 300, 50), {100, 200, 300, 50}},
  };
  for (const FlipCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(tupleOf(c.in)) + " on " + std::to_string(c.screens.size()) + " screens");
    screens.setFrames(c.screens);
    EXPECT_EQ(tupleOf(UIElementUtilities::flippedScreenBounds(c.in)), c.out);
  }
}

// An expected (0,0) can mean that no screen holds the point.
struct PointCase {
  std::vector<CGRect> screens;
  CGPoint in;
  Point out;
};

// The x is kept and y becomes height - 1 - y of the chosen screen: 900 - 1 - 100 = 799. When
// screens overlap the later one wins, so the 600-high screen gives 499. The extra 1 sets this
// apart from the flipping of rectangles.
TEST_F(Geometry, PointsConvertByTheLastScreenThatHoldsThem) {
  const std::vector<CGRect> two = {rect(0, 0, 1440, 900), rect(1440, 0, 1920, 1080)};
  const PointCase cases[] = {
      {two, {100, 100}, {100, 799}},
      {two, {0, 0}, {0, 899}},
      {two, {1440, 100}, {1440, 979}},  // the first screen's right edge, the second's left
      {two, {100, 900}, {0, 0}},        // the first screen's top edge, on no other screen
      {two, {-5, 10}, {0, 0}},
      {{rect(0, 0, 1440, 900), rect(0, 0, 800, 600)}, {100, 100}, {100, 499}},
      {{rect(1440, 200, 1920, 1080)}, {1500, 300}, {1500, 779}},  // the origin plays no part
      {{}, {100, 100}, {0, 0}},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(tupleOf(c.in)) + " on " + std::to_string(c.screens.size()) + " screens");
    screens.setFrames(c.screens);
    EXPECT_EQ(tupleOf(UIElementUtilities::carbonScreenPointFromCocoaScreenPoint(c.in)), c.out);
  }
}

// The button's bottom edge is at 20 + 30 = 50 from the top, and the rounded screen height less 50
// is its y from the bottom.
TEST_F(Geometry, ElementFrameComesBackInBottomLeftCoordinates) {
  screens.setFrames({rect(0, 0, 1440, 900.3)});
  EXPECT_EQ(tupleOf(UIElementUtilities::frameOfUIElement(finderElement("ok"))),
            Rect(20, 900.29998779296875 - 50, 50, 30));
}

// --- the system-wide element and hit tests ---

TEST_F(Geometry, HitTestWithTheSystemWideElementBeforeItExistsAsksNothing) {
  EXPECT_EQ(found(copyUIElementAtXYWithUIElement(25, 25)), "none");
  EXPECT_EQ(desktop.totalRequests(), 0u);
  EXPECT_EQ(_systemWideElement, nullptr);

  set_systemWideElement();
  EXPECT_EQ(found(copyUIElementAtXYWithUIElement(25, 25)), "finder#ok");
  // The same object comes back from both calls, the identity that found() depends on.
  EXPECT_EQ(copyUIElementAtXYWithUIElement(25, 25).get(), copyUIElementAtXY(25, 25).get());
}

// Every entry point used here shares the one global element. Replacing it would lose the messaging
// timeout that was set on it.
TEST_F(Geometry, TheSystemWideElementIsMadeOnceAndKept) {
  set_systemWideElement();
  Element* first = _systemWideElement;
  set_systemWideElement();
  copyUIElementAtXY(1, 1);
  copyUIElementAtMouse();
  EXPECT_EQ(setAXUIElementSetMessagingTimeout(2.5f), kAXErrorSuccess);
  EXPECT_EQ(_systemWideElement, first);
  EXPECT_EQ(desktop.requestCount(Request::CreateSystemWide), 1u);
  EXPECT_EQ(desktop.messagingTimeout(first), 2.5f);
}

// The element is created before the timeout is set, so it stays in place even when setting fails.
TEST_F(Geometry, MessagingTimeoutMakesTheSystemWideElementAndPassesTheErrorOn) {
  desktop.failRequest(Request::SetMessagingTimeout, nullptr, {}, kAXErrorCannotComplete);
  EXPECT_EQ(setAXUIElementSetMessagingTimeout(1.0f), kAXErrorCannotComplete);
  EXPECT_NE(_systemWideElement, nullptr);
  // Without this the injected error could hide the answer to the negative timeout.
  desktop.clearFailures();
  EXPECT_EQ(setAXUIElementSetMessagingTimeout(-1.0f), kAXErrorIllegalArgument);
}

// The coordinates are floats, as the hit test takes them; 499.5 is exact in that form and lies
// just inside the right edge at 500.
struct HitCase {
  float x, y;
  const char* found;
};

TEST_F(Geometry, HitTestsFindTheDeepestElementOfTheFrontmostWindowAndApplication) {
  const HitCase cases[] = {
      {25, 25, "finder#ok"},
      {65, 45, "finder#covered"},  // the later of two siblings lies on top
      {15, 15, "finder#group"},
      {5, 5, "finder#front"},
      {0, 0, "finder#front"},       // top and left edges are inside
      {499.5f, 50, "finder#front"},
      {500, 50, "none"},            // the right edge is outside, and no window lies there
      {450, 350, "notes#field"},    // Notes is in front of the Finder's window
      {550, 450, "notes#window"},
      {650, 150, "finder#back"},    // only the back window lies there
      {800, 800, "none"},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::tuple(c.x, c.y)));
    EXPECT_EQ(found(copyUIElementAtXY(c.x, c.y)), c.found);
  }
  // The same point that gave the Notes field now gives the Finder's front window, so the stacking
  // of applications is consulted at each call.
  desktop.raiseApplication(finder);
  EXPECT_EQ(found(copyUIElementAtXY(450, 350)), "finder#front");
}

TEST_F(Geometry, AFailedHitTestGivesNull) {
  desktop.failRequest(Request::CopyElementAtPosition);
  EXPECT_EQ(found(copyUIElementAtXY(25, 25)), "none");
}

// The point (100.25,50.75) lies in "covered", which spans 60 to 110 by 40 to 70. 0.1 has no exact
// binary form, so the recorded location is compared with 0.1f, not 0.1.
TEST_F(Geometry, HitTestUnderThePointerUsesItsSinglePrecisionLocation) {
  events.setPointerLocation({100.25, 50.75});
  EXPECT_EQ(found(copyUIElementAtMouse()), "finder#covered");
  events.setPointerLocation({0.1, 0.1});
  EXPECT_EQ(found(copyUIElementAtMouse()), "finder#front");
  // Must hold before the entries are indexed below.
  ASSERT_EQ(desktop.hitTests().size(), 2u);
  EXPECT_EQ(std::tuple(desktop.hitTests()[0].x, desktop.hitTests()[0].y), std::tuple(100.25f, 50.75f));
  EXPECT_EQ(std::tuple(desktop.hitTests()[1].x, desktop.hitTests()[1].y), std::tuple(0.1f, 0.1f));
  // The test never calls set_systemWideElement, so copyUIElementAtMouse made the element itself
  // and sent the hit test to it.
  EXPECT_EQ(desktop.hitTests()[1].element, desktop.serialOf(_systemWideElement));
}

// The pointer's location comes from an event, so when none can be created the function gives null
// before it asks the desktop anything.
TEST_F(Geometry, WithoutAPointerEventThereIsNoHitTest) {
  events.failEventCreation(true);
  EXPECT_EQ(found(copyUIElementAtMouse()), "none");
  EXPECT_TRUE(desktop.hitTests().empty());
}

// The request goes to the Finder's own application element, so Notes, which covers (450,350),
// plays no part.
TEST_F(Geometry, HitTestWithinAnApplicationIgnoresTheOthersAndTheSystemWideElement) {
  EXPECT_EQ(found(copyUIElementAtXYByWithBundleIdentifier(str("com.apple.finder"), 450, 350)), "finder#front");
  EXPECT_EQ(desktop.hitTests().back().element, desktop.serialOf(finderElement("app")));
  EXPECT_EQ(found(copyUIElementAtXYByWithBundleIdentifier(str("com.apple.finder"), 800, 800)), "none");
  EXPECT_EQ(_systemWideElement, nullptr);
  EXPECT_EQ(desktop.requestCount(Request::CreateSystemWide), 0u);
}

// The second Finder has the same tree, and found() does not know its process. A hit in it would
// read "other", so "finder#ok" can only be the first instance.
TEST_F(Geometry, HitTestWithinAnApplicationUsesTheFirstInstanceListed) {
  pid_t second = desktop.launch({"com.apple.finder", "Finder", "/Volumes/Other/Finder.app"}, kFinder);
  ASSERT_GT(second, 0);
  EXPECT_EQ(found(copyUIElementAtXYByWithBundleIdentifier(str("com.apple.finder"), 25, 25)), "finder#ok");
}

// An unknown identifier and a null one both end at the lookup, before any application element is
// created.
TEST_F(Geometry, HitTestWithinAnApplicationThatDoesNotRunMakesNoElement) {
  EXPECT_EQ(found(copyUIElementAtXYByWithBundleIdentifier(str("com.example.none"), 25, 25)), "none");
  EXPECT_EQ(found(copyUIElementAtXYByWithBundleIdentifier(nullptr, 25, 25)), "none");
  EXPECT_EQ(desktop.totalRequests(), 0u);
}

// A workspace that reports one running application without a process identifier.
class ProcesslessWorkspace final : public WorkspaceService {
 public:
  // Whatever identifier is asked for, the answer is a default-constructed entry, so the list is
  // not empty but its application has no process to address.
  std::vector<RunningApplication> runningApplicationsWithBundleIdentifier(const String*) override {
    return {RunningApplication{}};
  }
  std::optional<RunningApplication> runningApplicationWithProcessIdentifier(pid_t) override { return {}; }
  std::vector<RunningApplication> runningFileManagers() override { return {}; }
  Ref<Dictionary> activeApplication() override { return nullptr; }
  bool openURL(const URL*) override { return false; }
  bool selectFile_inFileViewerRootedAtPath(const String*, const String*) override { return false; }
  bool launchApplication(const String*) override { return false; }
  Ref<Data> iconTIFFForFile(const String*) override { return nullptr; }

 private:
  // The test passes this object to nobody; the installation is what makes lookups reach it, for as
  // long as the object lives.
  Installed<WorkspaceService> installation_{*this};
};

TEST_F(Geometry, HitTestWithinAnApplicationWithoutAProcessIdentifierGivesNull) {
  ProcesslessWorkspace workspace;
  EXPECT_EQ(found(copyUIElementAtXYByWithBundleIdentifier(str("com.apple.finder"), 25, 25)), "none");
  EXPECT_EQ(desktop.totalRequests(), 0u);
}

// The system-wide element exists, the Finder runs and a button lies at the point, yet the answer
// is null. The reset drops the request that made the element, so the zero below counts the lookup
// alone.
TEST_F(Geometry, HitTestByProcessNameIsAlwaysNull) {
  set_systemWideElement();
  desktop.resetRequests();
  EXPECT_EQ(found(copyUIElementAtXYWithProcessName(str("Finder"), 25, 25)), "none");
  EXPECT_EQ(desktop.totalRequests(), 0u);
}

}  // namespace
