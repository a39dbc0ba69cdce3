#include "platform/linux/X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace platform::lnx {

namespace {

constexpr long kMostItems = 4096;

// One property of a window, freed on every path.
struct Property {
  unsigned char* data = nullptr;
  unsigned long items = 0;
  int format = 0;
  ~Property() {
    if (data) XFree(data);
  }
};

bool readProperty(Display* display, Window window, Atom name, Atom type, Property* property) {
  Atom actualType = None;
  unsigned long after = 0;
  return XGetWindowProperty(display, window, name, 0, kMostItems, False, type, &actualType, &property->format,
                            &property->items, &after, &property->data) == Success &&
         actualType == type && property->data;
}

// Windows of other clients can go at any moment: a request about one that has gone fails
// and its caller sees the failure, where Xlib by default would end the process.
int ignoreError(Display*, XErrorEvent*) { return 0; }

bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

}  // namespace

std::unique_ptr<X11Display> X11Display::open(std::string* problem) {
  Display* display = isSet("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
  // A Wayland session may run without Xwayland, or with one that does not answer: what needs
  // X is then missing, and the rest works.
  if (!display && !isSet("WAYLAND_DISPLAY")) {
    *problem = isSet("DISPLAY") ? std::string("cannot open the display ") + std::getenv("DISPLAY")
                                : "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  if (display) XSetErrorHandler(ignoreError);
  return std::unique_ptr<X11Display>(new X11Display(display));
}

X11Display::~X11Display() {
  if (display_) XCloseDisplay(display_);
}

XWindowId X11Display::root() const { return display_ ? DefaultRootWindow(display_) : 0; }

unsigned long X11Display::atom(const char* name) { return display_ ? XInternAtom(display_, name, False) : 0; }

std::vector<unsigned long> X11Display::numbers(XWindowId window, const char* name, const char* type) {
  Property property;
  if (!display_ || !readProperty(display_, window, atom(name), atom(type), &property) || property.format != 32)
    return {};
  // Xlib hands 32-bit items over as longs.
  const auto* items = reinterpret_cast<const unsigned long*>(property.data);
  return std::vector<unsigned long>(items, items + property.items);
}

std::string X11Display::text(XWindowId window, const char* name) {
  Property property;
  if (!display_ || !readProperty(display_, window, atom(name), atom("UTF8_STRING"), &property) || property.format != 8)
    return {};
  return std::string(reinterpret_cast<const char*>(property.data), property.items);
}

}  // namespace platform::lnx
