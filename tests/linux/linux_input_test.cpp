// Screens from XRandR monitors, the pointer, synthetic clicks through XTest and sleeping, on
// the headless desktop's X server, through the layer's functions as the toolkit calls them.

#include <chrono>
#include <string>
#include <vector>

#include "accessibility/UIElement.h"
#include "platform/Events.h"
#include "platform/Screens.h"
#include "platform/linux/LinuxEvents.h"
#include "platform/linux/LinuxScreens.h"
#include "tests/linux/support/LinuxDesktopTest.h"
// Last: Xlib's macros would change the names above.
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

using platform::CGPoint;
using platform::CGRect;
using platform::str;
using tarnwick::testing::kDeadlineSeconds;
using tarnwick::testing::LinuxDesktopTest;

namespace {

// The square spans 300 to 500 across and 200 to 400 down, well inside the 1280x1024 screen the
// tests expect.
constexpr int kWindowX = 300, kWindowY = 200, kWindowSize = 200;

// A connection of the test's own, as another application on the desktop has.
class X11Client {
 public:
  // A null name makes Xlib take the display from the DISPLAY variable. The result is null when no
  // server answers, which is why the destructor checks before closing.
  X11Client() : display_(XOpenDisplay(nullptr)) {}
  ~X11Client() {
    if (display_) XCloseDisplay(display_);
  }
  Display* get() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }

  // The next events for which `wanted` holds, until `count` came or the deadline passed.
  std::vector<XEvent> take(std::size_t count, bool (*wanted)(const XEvent&)) {
    // Events that are not wanted are read and dropped, so a later call cannot find them. Fewer
    // than `count` in the result means that the deadline passed.
    std::vector<XEvent> events;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kDeadlineSeconds);
    while (events.size() < count && std::chrono::steady_clock::now() < deadline) {
      // XNextEvent blocks while the queue is empty, which would outlast the deadline, so it is
      // called only with something pending. Otherwise the round trip of XSync sends waiting
      // requests and brings in events the server has produced meanwhile.
      if (!XPending(display_)) {
        XSync(display_, False);
        continue;
      }
      XEvent event;
      XNextEvent(display_, &event);
      if (wanted(event)) events.push_back(event);
    }
    return events;
  }

 private:
  Display* display_;
};

bool isButton(const XEvent& event) { return event.type == ButtonPress || event.type == ButtonRelease; }
bool isMap(const XEvent& event) { return event.type == MapNotify; }

class LinuxInputTest : public LinuxDesktopTest {
 protected:
  // A window that hears every button of the pointer.
  Window openWindow() {
    XSetWindowAttributes attributes{};
    // Keeps a window manager from moving or framing the window, so it stays at the coordinates the
    // clicks are computed from.
    attributes.override_redirect = True;
    // The structure mask is what delivers the MapNotify awaited below; without it the wait would
    // run to the deadline.
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    Window window =
        XCreateWindow(client.get(), client.root(), kWindowX, kWindowY, kWindowSize, kWindowSize, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(client.get(), window);
    // A click sent before the window is on screen would go to whatever lies under the pointer, so
    // the window is returned only after its map event.
    EXPECT_EQ(client.take(1, isMap).size(), 1u);
    return window;
  }

  X11Client client;
};

// In X coordinates: pixels, with the origin at the top left and y growing downwards.
struct Monitor {
  const char* name;
  int x, y, width, height;
  bool primary;
};

// Virtual monitors on the one output of the headless server; the first takes the output,
// so the server's own monitor for it gives way.
void setMonitors(Display* display, const std::vector<Monitor>& monitors) {
  Window root = DefaultRootWindow(display);
  int count = 0;
  XRRMonitorInfo* current = XRRGetMonitors(display, root, True, &count);
  // The count is tested before the first element is read. ASSERT_TRUE returns from the function it
  // stands in, so this one has to return void.
  ASSERT_TRUE(current && count > 0 && current[0].noutput > 0);
  // Copied out because the list it lives in is freed on the next line.
  RROutput output = current[0].outputs[0];
  XRRFreeMonitors(current);
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    // The second argument is the number of output slots: one for the first monitor, filled in
    // below, and none for the rest, which exist by their geometry alone.
    XRRMonitorInfo* info = XRRAllocateMonitor(display, i == 0 ? 1 : 0);
    // False creates the atom when the name is new. Deleting interns the same name and so reaches
    // the same monitor.
    info->name = XInternAtom(display, monitors[i].name, False);
    info->x = monitors[i].x;
    info->y = monitors[i].y;
    info->width = monitors[i].width;
    info->height = monitors[i].height;
    // The size in millimetres, at four pixels to one: 640 pixels become 160.
    info->mwidth = monitors[i].width / 4;
    info->mheight = monitors[i].height / 4;
    info->primary = monitors[i].primary;
    if (i == 0) info->outputs[0] = output;
    XRRSetMonitor(display, root, info);
    XRRFreeMonitors(info);
  }
  // Requests are buffered on this connection. The round trip makes sure the server has handled
  // them before the screens are asked for elsewhere.
  XSync(display, False);
}

void deleteMonitors(Display* display, const std::vector<Monitor>& monitors) {
  for (const Monitor& monitor : monitors)
    XRRDeleteMonitor(display, DefaultRootWindow(display), XInternAtom(display, monitor.name, False));
  XSync(display, False);
}

// Frames are compared as text, so a failure prints every rectangle and a wrong order fails as
// well.
std::string describe(const std::vector<CGRect>& frames) {
  std::string text;
  for (const CGRect& frame : frames)
    text += "(" + std::to_string(int(frame.origin.x)) + "," + std::to_string(int(frame.origin.y)) + " " +
            std::to_string(int(frame.size.width)) + "x" + std::to_string(int(frame.size.height)) + ") ";
  return text;
}

TEST_F(LinuxInputTest, ScreensAreTheMonitorsInBottomLeftCoordinatesThePrimaryFirst) {
  // The origin moves to the primary's bottom left corner and y turns upwards: x is the monitor's x
  // less the primary's, y is the primary's bottom edge less the monitor's. With LEFT primary,
  // RIGHT gets y 1024 - 512 = 512. With RIGHT primary, LEFT gets x 0 - 640 = -640 and y 512 - 1024
  // = -512. Without monitors of the test's own, the server's single screen remains.
  struct Case {
    std::vector<Monitor> monitors;
    std::vector<CGRect> frames;
  } cases[] = {
      {{}, {{{0, 0}, {1280, 1024}}}},
      {{{"LEFT", 0, 0, 640, 1024, true}, {"RIGHT", 640, 0, 640, 512, false}},
       {{{0, 0}, {640, 1024}}, {{640, 512}, {640, 512}}}},
      {{{"LEFT", 0, 0, 640, 1024, false}, {"RIGHT", 640, 0, 640, 512, true}},
       {{{0, 0}, {640, 512}}, {{-640, -512}, {640, 1024}}}},
      {{{"TOP", 0, 0, 1280, 512, true}, {"BOTTOM", 0, 512, 1280, 512, false}},
       {{{0, 0}, {1280, 512}}, {{0, -512}, {1280, 512}}}},
  };
  for (const Case& c : cases) {
    setMonitors(client.get(), c.monitors);
    std::vector<CGRect> frames = platform::screenFrames();
    // Removed before the comparison, so each case starts from the server's own monitor.
    deleteMonitors(client.get(), c.monitors);
    EXPECT_EQ(describe(frames), describe(c.frames));
  }
}

// GDK reads the server's outputs, not the monitors set above: so only the output's own is
// compared with XRandR's.
TEST_F(LinuxInputTest, WithoutXTheScreensAreTheMonitorsGdkReports) {
  // GDK opened as tarnwick's launch opens it.
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  std::vector<CGRect> frames = platform::lnx::LinuxScreens(nullptr).screenFrames();
  EXPECT_EQ(describe(frames), describe(platform::screenFrames()));
  EXPECT_EQ(describe(frames), "(0,0 1280x1024) ");
}

// There a click could land on an X window under a Wayland window the X server does not know.
TEST_F(LinuxInputTest, OnAWaylandSessionNoClickIsMade) {
  std::string problem;
  std::unique_ptr<platform::lnx::X11Display> display = platform::lnx::X11Display::open(&problem);
  ASSERT_TRUE(display) << problem;
  setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  platform::lnx::LinuxEvents events(*display);
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_FALSE(events.createMouseEvent(platform::kCGEventLeftMouseDown, {kWindowX + 10, kWindowY + 10},
                                       platform::kCGMouseButtonLeft));
}

TEST_F(LinuxInputTest, ClicksArriveWithTheirModifiersHeldFromDownToUp) {
  struct Case {
    const char* button;
    int clicks;
    const char* modifiers;
    unsigned int xButton;
    unsigned int state;  // the modifiers the window sees with the last press and its release
  } cases[] = {
      {"left", 1, "", Button1, 0},
      {"left", 1, "shift", Button1, ShiftMask},
      {"right", 1, "control+option", Button3, ControlMask | Mod1Mask},
      {"middle", 1, "command", Button2, Mod4Mask},
      {"left", 2, "shift", Button1, ShiftMask},
  };
  Window window = openWindow();
  const int x = kWindowX + 50, y = kWindowY + 60;
  // The state of a button's release also carries the bit of the button itself, so only the
  // modifier bits are compared.
  const unsigned int modifierMasks = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.clicks) + " " + c.modifiers);
    mouseClick(str(c.button), c.clicks, str(c.modifiers), float(x), float(y), 0.01f);
    std::vector<XEvent> events = client.take(2 * c.clicks, isButton);
    // Two events a click, a press and a release. The checks below index from the end, so a short
    // list must stop the test here.
    ASSERT_EQ(events.size(), std::size_t(2 * c.clicks));
    for (std::size_t i = 0; i < events.size(); ++i) {
      const XButtonEvent& event = events[i].xbutton;
      EXPECT_EQ(event.type, i % 2 == 0 ? ButtonPress : ButtonRelease);
      EXPECT_EQ(event.window, window);
      EXPECT_EQ(event.button, c.xButton);
      EXPECT_EQ(event.x_root, x);
      EXPECT_EQ(event.y_root, y);
    }
    // For a double click these are events 2 and 3 of four: only the last pair's modifiers are
    // checked.
    EXPECT_EQ(events[events.size() - 2].xbutton.state & modifierMasks, c.state);
    EXPECT_EQ(events.back().xbutton.state & modifierMasks, c.state);
    // Let go of with the button: nothing stays held for the next click.
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    // Asks the server for the modifiers held now, rather than at the time of an event.
    XQueryPointer(client.get(), client.root(), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    EXPECT_EQ(mask & modifierMasks, 0u);
  }
}

TEST_F(LinuxInputTest, ThePointerIsWhereTheLastEventPutIt) {
  // Two places, so that a position left over from the first click fails on the second.
  for (CGPoint point : {CGPoint{10, 20}, CGPoint{1000, 700}}) {
    mouseClick(str("left"), 1, str(""), float(point.x), float(point.y), 0);
    platform::Ref<platform::Event> event = platform::CGEventCreate();
    ASSERT_TRUE(event);
    EXPECT_EQ(platform::CGEventGetLocation(event.get()).x, point.x);
    EXPECT_EQ(platform::CGEventGetLocation(event.get()).y, point.y);
  }
}

TEST_F(LinuxInputTest, SleepingBlocksForTheIntervalAndNotAtAllForNone) {
  using Clock = std::chrono::steady_clock;
  // Zero and a negative interval must both return within 10 milliseconds. A real one may take up
  // to a second longer than asked, to allow for a busy machine.
  for (double seconds : {0.05, 0.0, -1.0}) {
    Clock::time_point start = Clock::now();
    platform::sleepForTimeInterval(seconds);
    double slept = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(slept, seconds) << seconds;
    EXPECT_LT(slept, seconds > 0 ? seconds + 1.0 : 0.01) << seconds;
  }
}

}  // namespace
