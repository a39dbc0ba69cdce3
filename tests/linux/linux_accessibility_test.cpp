// The accessibility service over AT-SPI2, driven through the platform layer against the GTK
// fixture on the headless desktop.

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "app/RequestFailures.h"
#include "platform/AXNames.h"
#include "platform/Log.h"
#include "platform/linux/AtspiAccessibility.h"
#include "tests/linux/support/LinuxDesktopTest.h"

using namespace platform;
using tarnwick::testing::attribute;
using tarnwick::testing::findDescendant;
using tarnwick::testing::LinuxDesktopTest;
using tarnwick::testing::textOf;

namespace {

// Drives a GTK fixture process by text commands and reads it back through the AX calls, so what a
// test expects is what it has just told the fixture to show. Set-up opens one copy window, named
// "a" in later commands, and keeps handles to it and to its application; the tests search down
// from these. Handles are compared by address throughout, which works only while one remote
// element has one live handle. Changes that arrive on their own time are polled with runUntil.
// Handles are dropped before the base class tears down.
class LinuxAccessibilityTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    // A fatal failure in the base set-up returns only from that function, so it has to be asked
    // for here before the fixture is started.
    if (HasFatalFailure()) return;
    fixture = startFixture();
    command(*fixture, "copy a \"Copy\"");
    // The third argument also fills in the application's handle, so one wait provides both.
    window = waitForWindow(fixture->pid(), "Copy", &application);
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    // The elements are let go while the layer that handed them out is still up. A test may have
    // emptied them already; resetting twice does no harm.
    window.reset();
    application.reset();
    fixture.reset();
    LinuxDesktopTest::TearDown();
  }

  std::unique_ptr<tarnwick::testing::ChildProcess> fixture;
  Ref<Element> application, window;
};

// Gives -1 when the attribute is missing or not a number. The progress values expected here lie
// between 0 and 1, so a missing minimum reads as -1 and cannot pass for 0.0.
double numberOf(Element* element, const char* name) {
  Ref<Object> value = attribute(element, name);
  const Number* number = asNumber(value.get());
  return number ? number->doubleValue() : -1;
}

// Reaches the same elements by different ways, by process id, by waiting again, as a parent and by
// a second search, and expects the very same pointer each time. The first handles stay held
// meanwhile, so equal addresses mean the same object.
TEST_F(LinuxAccessibilityTest, OneHandlePerRemoteElement) {
  EXPECT_EQ(AXUIElementCreateApplication(fixture->pid()).get(), application.get());
  Ref<Element> again = waitForWindow(fixture->pid(), "Copy");
  EXPECT_EQ(again.get(), window.get());
  // The attribute's temporary reference ends with this statement; retain takes one of its own
  // before that.
  Ref<Element> parent = Ref<Element>::retain(as<Element>(attribute(window.get(), kAXParentAttribute).get()));
  EXPECT_EQ(parent.get(), application.get());
  Ref<Element> stop = findDescendant(window.get(), kAXButtonRole, "Stop");
  ASSERT_TRUE(stop);
  EXPECT_EQ(findDescendant(window.get(), kAXButtonRole, "Stop").get(), stop.get());
  pid_t pid = 0;
  EXPECT_EQ(AXUIElementGetPid(stop.get(), &pid), kAXErrorSuccess);
  EXPECT_EQ(pid, fixture->pid());
}

TEST_F(LinuxAccessibilityTest, MapsRolesTitlesAndValues) {
  // Both changes are made before the searches below, which find the label by its new text.
  command(*fixture, "progress a 0.25");
  command(*fixture, "label a 2 \"About 1 minute\"");
  EXPECT_EQ(textOf(application.get(), kAXRoleAttribute), kAXApplicationRole);
  EXPECT_EQ(textOf(window.get(), kAXRoleAttribute), kAXWindowRole);
  EXPECT_EQ(textOf(window.get(), kAXSubroleAttribute), kAXStandardWindowSubrole);
  Ref<Element> scrollArea = findDescendant(window.get(), kAXScrollAreaRole);
  ASSERT_TRUE(scrollArea);
  // Searching from the scroll area rather than the window also proves that the label lies beneath
  // it.
  Ref<Element> status = findDescendant(scrollArea.get(), kAXStaticTextRole, "About 1 minute");
  ASSERT_TRUE(status);
  EXPECT_EQ(textOf(status.get(), kAXValueAttribute), "About 1 minute");
  // The label sits several levels down, yet both attributes must lead straight to the window's own
  // handle.
  EXPECT_EQ(attribute(status.get(), kAXWindowAttribute).get(), window.get());
  EXPECT_EQ(attribute(status.get(), kAXTopLevelUIElementAttribute).get(), window.get());
  Ref<Element> progress = findDescendant(window.get(), kAXProgressIndicatorRole);
  ASSERT_TRUE(progress);
  EXPECT_DOUBLE_EQ(numberOf(progress.get(), kAXValueAttribute), 0.25);
  EXPECT_DOUBLE_EQ(numberOf(progress.get(), kAXMinValueAttribute), 0.0);
  EXPECT_DOUBLE_EQ(numberOf(progress.get(), kAXMaxValueAttribute), 1.0);
  Ref<Object> windows = attribute(application.get(), kAXWindowsAttribute);
  ASSERT_TRUE(as<Array>(windows.get()));
  EXPECT_NE(as<Array>(windows.get())->indexOf(window.get()), Array::npos);

  CGPoint position;
  CGSize size;
  // The position only has to be readable, while the size has lower bounds instead of exact
  // figures.
  EXPECT_TRUE(AXValueGetValue(attribute(window.get(), kAXPositionAttribute).get(), &position));
  EXPECT_TRUE(AXValueGetValue(attribute(window.get(), kAXSizeAttribute).get(), &size));
  EXPECT_GE(size.width, 300);
  EXPECT_GE(size.height, 100);

  Ref<Object> unsupported;
  // An unknown name has to be reported as unsupported, which callers can tell from an attribute
  // that is merely empty.
  EXPECT_EQ(AXUIElementCopyAttributeValue(window.get(), str("AXNoSuchAttribute"), unsupported.InitializeInto()),
            kAXErrorAttributeUnsupported);
  std::int64_t count = 0;
  EXPECT_EQ(AXUIElementGetAttributeValueCount(scrollArea.get(), str(kAXChildrenAttribute), &count), kAXErrorSuccess);
  EXPECT_EQ(count, 3);  // the viewport GTK puts inside and two scroll bars
}

TEST_F(LinuxAccessibilityTest, CloseButtonOfTheTitleBarAndItsState) {
  Ref<Element> close;
  Ref<Object> children = attribute(window.get(), kAXChildrenAttribute);
  // A std::function, so that the lambda can call itself. It goes depth first, testing each child
  // before descending into it; the root itself is not tested, and an element without children ends
  // its branch with null.
  std::function<Ref<Element>(Element*)> search = [&](Element* root) -> Ref<Element> {
    Ref<Object> list = attribute(root, kAXChildrenAttribute);
    if (const Array* items = as<Array>(list.get()))
      for (const Ref<Object>& item : items->items()) {
        if (textOf(as<Element>(item.get()), kAXSubroleAttribute) == kAXCloseButtonSubrole)
          return Ref<Element>::retain(as<Element>(item.get()));
        if (Ref<Element> found = search(as<Element>(item.get()))) return found;
      }
    return nullptr;
  };
  close = search(window.get());
  ASSERT_TRUE(close);
  // Compares addresses, not values: this relies on Number::boolean giving one shared object for
  // false and one for true.
  EXPECT_EQ(attribute(close.get(), kAXEnabledAttribute).get(), Number::boolean(false));
  command(*fixture, "close-button a on");
  // Read through the handle found before the change, so a state remembered from the first read
  // would fail here.
  EXPECT_EQ(attribute(close.get(), kAXEnabledAttribute).get(), Number::boolean(true));
  // Stop is a button as well, but an ordinary one: its subrole reads as empty text.
  EXPECT_EQ(textOf(findDescendant(window.get(), kAXButtonRole, "Stop").get(), kAXSubroleAttribute), "");
}

TEST_F(LinuxAccessibilityTest, ActionsWithDescriptionsArePerformed) {
  Ref<Element> stop = findDescendant(window.get(), kAXButtonRole, "Stop");
  ASSERT_TRUE(stop);
  Ref<Array> names;
  ASSERT_EQ(AXUIElementCopyActionNames(stop.get(), names.InitializeInto()), kAXErrorSuccess);
  EXPECT_NE(names->indexOf(str(kAXPressAction)), Array::npos);
  Ref<String> description;
  EXPECT_EQ(AXUIElementCopyActionDescription(stop.get(), str(kAXPressAction), description.InitializeInto()),
            kAXErrorSuccess);
  EXPECT_TRUE(description && description->length() > 0);
  // The unknown action comes before the real press, and is refused by name.
  EXPECT_EQ(AXUIElementPerformAction(stop.get(), str("AXNoSuchAction")), kAXErrorActionUnsupported);
  EXPECT_EQ(AXUIElementPerformAction(stop.get(), str(kAXPressAction)), kAXErrorSuccess);
  // A successful return says only that the action was accepted. The line the fixture prints shows
  // that the click arrived, and it may come later, so output is collected without waiting until it
  // is there.
  EXPECT_TRUE(runUntil([&] {
    fixture->collect(0);
    return fixture->output().find("stop clicked") != std::string::npos;
  }));
}

TEST_F(LinuxAccessibilityTest, ElementAtAPointForTheSystemAndTheApplication) {
  Ref<Element> stop = findDescendant(window.get(), kAXButtonRole, "Stop");
  ASSERT_TRUE(stop);
  CGPoint position;
  CGSize size;
  ASSERT_TRUE(AXValueGetValue(attribute(stop.get(), kAXPositionAttribute).get(), &position));
  ASSERT_TRUE(AXValueGetValue(attribute(stop.get(), kAXSizeAttribute).get(), &size));
  // The middle of the button, away from edges shared with its neighbours: at x 100 with a width of
  // 80 this asks at 140.
  float x = static_cast<float>(position.x + size.width / 2), y = static_cast<float>(position.y + size.height / 2);
  Ref<Element> systemWide = AXUIElementCreateSystemWide();
  // Whichever element is asked, the hit test has to end at the same deepest element, the button,
  // and not at the window or a container.
  for (Element* asked : {systemWide.get(), application.get(), window.get()}) {
    Ref<Element> found;
    EXPECT_EQ(AXUIElementCopyElementAtPosition(asked, x, y, found.InitializeInto()), kAXErrorSuccess);
    EXPECT_EQ(found.get(), stop.get());
  }
  Ref<Element> nothing;
  // The point is meant to lie outside the desktop. Which error comes back is left open.
  EXPECT_NE(AXUIElementCopyElementAtPosition(systemWide.get(), 5000, 5000, nothing.InitializeInto()), kAXErrorSuccess);
}

// On Wayland, with or without Xwayland, a window's place on the screen is not known.
TEST_F(LinuxAccessibilityTest, WhereWindowPlacesAreNotKnownNoElementIsGuessedAtAPoint) {
  // Builds a second accessibility service beside the installed one, because the stacking it gets
  // is chosen at construction.
  lnx::ObjectHandle<GDBusConnection> session(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  std::string problem;
  std::unique_ptr<lnx::AtspiBus> bus = lnx::AtspiBus::connect(session.get(), 5000, &problem);
  ASSERT_TRUE(bus) << problem;
  std::unique_ptr<lnx::X11Display> display = lnx::X11Display::open(&problem);
  ASSERT_TRUE(display) << problem;
  lnx::X11Stacking xwayland(*display);
  // The first case has no X stacking at all; the second has a working one but is told through
  // WAYLAND_DISPLAY that the session is Wayland, where X knows only part of the windows.
  struct Case {
    const char* session;
    lnx::X11Stacking* stacking;
    const char* waylandDisplay;
  } cases[] = {{"without X", nullptr, nullptr}, {"with Xwayland", &xwayland, "wayland-0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.session);
    // Set before the service is built and removed at the end of the pass, so neither the next case
    // nor a later test inherits it.
    if (c.waylandDisplay) setenv("WAYLAND_DISPLAY", c.waylandDisplay, 1);
    lnx::GMainRunLoop runLoop;
    lnx::AtspiAccessibility accessibility(session.get(), bus.get(), runLoop, c.stacking);
    Ref<Element> systemWide = accessibility.createSystemWide();
    Ref<Element> ownApplication = accessibility.createApplication(fixture->pid());
    for (Element* asked : {systemWide.get(), ownApplication.get()}) {
      // A raw out-pointer: on failure it has to stay null, since nobody here would release an
      // element put into it.
      Element* found = nullptr;
      EXPECT_EQ(accessibility.copyElementAtPosition(asked, 10, 10, &found), kAXErrorCannotComplete);
      EXPECT_EQ(found, nullptr);
    }
    unsetenv("WAYLAND_DISPLAY");
  }
}

TEST_F(LinuxAccessibilityTest, AHungApplicationCostsItsOwnTimeoutOnceAndAnswersAgainWhenItGoesOn) {
  // Set on the application, it is its elements' timeout too.
  ASSERT_EQ(AXUIElementSetMessagingTimeout(application.get(), 0.4f), kAXErrorSuccess);
  // The elements are looked up before the hang, as the search itself needs answers from the
  // fixture.
  Ref<Element> status = findDescendant(window.get(), kAXStaticTextRole);
  Ref<Element> stop = findDescendant(window.get(), kAXButtonRole, "Stop");
  ASSERT_TRUE(status && stop);
  command(*fixture, "hang 3");
  // Positions are asked for every time: each read is a request.
  auto start = std::chrono::steady_clock::now();
  // Only the first read may wait out the timeout; the other two have to fail at once. That makes
  // about 0.4 seconds, where three waits would make 1.2, and the limit of 0.8 lies between them.
  for (Element* element : {window.get(), status.get(), stop.get()}) {
    Ref<Object> position;
    EXPECT_EQ(AXUIElementCopyAttributeValue(element, str(kAXPositionAttribute), position.InitializeInto()),
              kAXErrorCannotComplete);
  }
  // Each request waiting would take three timeouts.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.8);
  // Being skipped while it hangs must not be lasting: the same handle is tried until the
  // application answers again.
  EXPECT_TRUE(runUntil([&] {
    Ref<Object> position;
    return AXUIElementCopyAttributeValue(stop.get(), str(kAXPositionAttribute), position.InitializeInto()) ==
           kAXErrorSuccess;
  }));
}

// Keeps log lines in memory, so a test can count them and match their text.
class LogLines final : public LogService {
 public:
  void write(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

TEST_F(LinuxAccessibilityTest, ARequestToAnApplicationThatLeftTheBusLogsItsBusNameMethodAndError) {
  Ref<Element> stop = findDescendant(window.get(), kAXButtonRole, "Stop");
  ASSERT_TRUE(stop);
  // Gone before the bus's word of it is read: the next request is sent, and refused.
  fixture->kill();
  Ref<Object> position;
  // No other request may come between this one and the logging below. The logger is handed only
  // the call's name and the error, so the bus details have to be those kept from this failure.
  AXError error = AXUIElementCopyAttributeValue(stop.get(), str(kAXPositionAttribute), position.InitializeInto());
  EXPECT_EQ(error, kAXErrorInvalidUIElement);
  LogLines log;
  {
    // Capturing starts after the failed read and lasts for this block, so the lines counted are
    // those of the logging call.
    Installed<LogService> capturing(log);
    logRequestFailure("AXUIElementCopyAttributeValue", error);
  }
  // Fatal, because the first line is read next.
  ASSERT_EQ(log.lines.size(), 1u);
  // The whole line has to match. Bus name, object number and error name differ from run to run and
  // are matched by shape; -25202 is the number of kAXErrorInvalidUIElement.
  EXPECT_TRUE(
      std::regex_match(log.lines[0], std::regex("AXUIElementCopyAttributeValue Error -25202: "
                                                "org\\.a11y\\.atspi\\.[A-Za-z]+\\.[A-Za-z]+ of :[0-9]+\\.[0-9]+ "
                                                "/org/a11y/atspi/accessible/[0-9]+ failed: "
                                                "org\\.freedesktop\\.DBus\\.Error\\.[A-Za-z]+: .+")))
      << log.lines[0];
}

TEST_F(LinuxAccessibilityTest, GoneElementsAreInvalidAndHandlesAreReleased) {
  Ref<Element> status = findDescendant(window.get(), kAXStaticTextRole);
  ASSERT_TRUE(status);
  command(*fixture, "close a");
  Ref<Object> value;
  // The window's end may become known a little after the command, so the read is repeated. The
  // value is emptied first, as an early try can still succeed and fill it.
  EXPECT_TRUE(runUntil([&] {
    value.reset();
    return AXUIElementCopyAttributeValue(window.get(), str(kAXEnabledAttribute), value.InitializeInto()) ==
           kAXErrorInvalidUIElement;
  }));
  // A second attribute fails too: it is the element that is gone, not one value of it.
  EXPECT_EQ(AXUIElementCopyAttributeValue(window.get(), str(kAXTitleAttribute), value.InitializeInto()),
            kAXErrorInvalidUIElement);
  command(*fixture, "copy a \"Copy\"");
  Ref<Element> next = waitForWindow(fixture->pid(), "Copy");
  ASSERT_TRUE(next);
  // Same name and title, but a new element. The old handle is still held, so its address cannot
  // have been reused for the new one.
  EXPECT_NE(next.get(), window.get());
  // After a clean exit the handle from the closed window has to be invalid as well, with no
  // process left to ask.
  fixture->send("exit");
  EXPECT_EQ(fixture->waitForExit(tarnwick::testing::kDeadlineSeconds), 0);
  EXPECT_TRUE(runUntil([&] {
    value.reset();
    return AXUIElementCopyAttributeValue(status.get(), str(kAXRoleAttribute), value.InitializeInto()) ==
           kAXErrorInvalidUIElement;
  }));
  // Every reference the test holds is dropped before the count, including the last value read; one
  // left over would keep the number above zero.
  status.reset();
  next.reset();
  window.reset();
  application.reset();
  value.reset();
  EXPECT_EQ(system->liveElements(), 0u);
}

}  // namespace
