/*
 * Turns mouse events into fake X input. The constructor settles once whether clicks can be sent,
 * and createMouseEvent and post both go by that. A button-down presses the modifiers and records
 * them in heldKeys_; a later button-up releases what is recorded there. Each down therefore needs
 * an up after it, or its modifiers stay held for the whole desktop.
 */
#include "platform/linux/LinuxEvents.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/linux/WindowPlaces.h"

namespace platform::lnx {

namespace {

struct Modifier {
  CGEventFlags flag;
  KeySym key;
};

constexpr Modifier kModifiers[] = {
    {kCGEventFlagMaskShift, XK_Shift_L},
    {kCGEventFlagMaskControl, XK_Control_L},
    {kCGEventFlagMaskAlternate, XK_Alt_L},
    {kCGEventFlagMaskCommand, XK_Super_L},
};

bool isDown(CGEventType type) {
  return type == kCGEventLeftMouseDown || type == kCGEventRightMouseDown || type == kCGEventOtherMouseDown;
}

bool isUp(CGEventType type) {
  return type == kCGEventLeftMouseUp || type == kCGEventRightMouseUp || type == kCGEventOtherMouseUp;
}

// X numbers the middle button 2 and the right one 3, and keeps 4 to 7 for scrolling.
unsigned int xButton(CGMouseButton button) {
  if (button == kCGMouseButtonLeft) return 1;
  if (button == kCGMouseButtonRight) return 3;
  if (button == kCGMouseButtonCenter) return 2;
  // Button 3 becomes 8 and button 4 becomes 9, the first numbers past the scrolling ones.
  return button + 5;
}

}  // namespace

LinuxEvents::LinuxEvents(X11Display& display) : display_(display) {
  int event = 0, error = 0, major = 0, minor = 0;
  // A click where window places are not known could land on a window other than the one seen there.
  canClick_ = windowPlacesKnown(display_.connected()) && XTestQueryExtension(display_.get(), &event, &error, &major, &minor);
}

Ref<Event> LinuxEvents::createEvent() {
  Window root = 0, child = 0;
  int x = 0, y = 0, windowX = 0, windowY = 0;
  unsigned int mask = 0;
  // XQueryPointer also returns False when the pointer is on another screen than this root, so null
  // covers that case too.
  if (!display_.connected() ||
      !XQueryPointer(display_.get(), display_.root(), &root, &child, &x, &y, &windowX, &windowY, &mask))
    return nullptr;
  return make<Event>(kCGEventNull, CGPoint{double(x), double(y)}, kCGMouseButtonLeft);
}

Ref<Event> LinuxEvents::createMouseEvent(CGEventType type, CGPoint location, CGMouseButton button) {
  if (!canClick_) return nullptr;
  return make<Event>(type, location, button);
}

void LinuxEvents::post(CGEventTapLocation, const Event& event) {
  // Other types, such as moves and drags, are dropped before the pointer is touched.
  if (!canClick_ || (!isDown(event.type()) && !isUp(event.type()))) return;
  Display* display = display_.get();
  const unsigned int button = xButton(event.button());
  // A fake button event carries no position and lands wherever the pointer is, so the move has to
  // come first. Screen -1 means the one the pointer is on, and fractions are cut off: 10.9 becomes
  // 10.
  XTestFakeMotionEvent(display, -1, static_cast<int>(event.location().x), static_cast<int>(event.location().y),
                       CurrentTime);
  if (isDown(event.type())) {
    pressModifiers(event.flags().value_or(0));
    // A click state of 3 runs the loop for 3 and 2, giving two whole clicks; the press below
    // begins the third, which the matching button-up ends. An event without a click state counts
    // as 1 and skips the loop.
    for (std::int64_t extra = event.integerValueField(kCGMouseEventClickState).value_or(1); extra > 1; --extra) {
      XTestFakeButtonEvent(display, button, True, CurrentTime);
      XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    XTestFakeButtonEvent(display, button, True, CurrentTime);
  } else {
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    releaseModifiers();
  }
  // Once this returns the server has the events, so whatever happens next comes after them.
  XSync(display, False);
}

void LinuxEvents::pressModifiers(CGEventFlags flags) {
  for (const Modifier& modifier : kModifiers) {
    if (!(flags & modifier.flag)) continue;
    KeyCode code = XKeysymToKeycode(display_.get(), modifier.key);
    // Code 0 means that no key of the current keyboard gives this symbol. A key already held from
    // an earlier down is not pressed again, so heldKeys_ lists it once and one release is enough.
    if (code == 0 || std::find(heldKeys_.begin(), heldKeys_.end(), code) != heldKeys_.end()) continue;
    XTestFakeKeyEvent(display_.get(), code, True, CurrentTime);
    heldKeys_.push_back(code);
  }
}

void LinuxEvents::releaseModifiers() {
  // Released in the reverse of the order they went down, as a hand would: Shift then Control down,
  // Control then Shift up.
  for (auto code = heldKeys_.rbegin(); code != heldKeys_.rend(); ++code)
    XTestFakeKeyEvent(display_.get(), *code, False, CurrentTime);
  heldKeys_.clear();
}

void LinuxEvents::sleepForTimeInterval(double seconds) {
  // Zero, a negative number and NaN all fail this test and return at once.
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace platform::lnx
