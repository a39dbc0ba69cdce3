#include "platform/linux/X11Stacking.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace platform::lnx {

namespace {

// One property of a window, freed on every path.
struct Property {
  unsigned char* data = nullptr;
  unsigned long items = 0;
  ~Property() {
    if (data) XFree(data);
  }
};

bool readProperty(Display* display, Window window, const char* name, Atom type, Property* property) {
  Atom actualType = None;
  int format = 0;
  unsigned long after = 0;
  Atom atom = XInternAtom(display, name, True);
  if (atom == None) return false;
  return XGetWindowProperty(display, window, atom, 0, 1024, False, type, &actualType, &format, &property->items, &after,
                            &property->data) == Success &&
         actualType == type && property->data;
}

}  // namespace

std::unique_ptr<X11Stacking> X11Stacking::open(std::string* problem) {
  const char* name = std::getenv("DISPLAY");
  Display* display = name && *name ? XOpenDisplay(nullptr) : nullptr;
  if (!display) {
    *problem = name && *name ? std::string("cannot open the display ") + name : "no display (DISPLAY is not set)";
    return nullptr;
  }
  return std::unique_ptr<X11Stacking>(new X11Stacking(display));
}

X11Stacking::~X11Stacking() { XCloseDisplay(display_); }

std::vector<StackedWindow> X11Stacking::frontToBack() {
  std::vector<StackedWindow> windows;
  Window root = DefaultRootWindow(display_), parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return windows;
  // The server lists them bottom to top.
  for (unsigned int i = count; i-- > 0;) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    StackedWindow window;
    window.frame =
        CGRect{{double(attributes.x), double(attributes.y)}, {double(attributes.width), double(attributes.height)}};
    Property pid, title;
    if (readProperty(display_, children[i], "_NET_WM_PID", XA_CARDINAL, &pid) && pid.items == 1)
      window.pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(pid.data));
    Atom utf8 = XInternAtom(display_, "UTF8_STRING", True);
    if (utf8 != None && readProperty(display_, children[i], "_NET_WM_NAME", utf8, &title))
      window.title.assign(reinterpret_cast<char*>(title.data), title.items);
    windows.push_back(std::move(window));
  }
  if (children) XFree(children);
  return windows;
}

}  // namespace platform::lnx
