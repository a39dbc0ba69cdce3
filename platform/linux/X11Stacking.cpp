#include "platform/linux/X11Stacking.h"

#include <X11/Xlib.h>

namespace platform::lnx {

std::vector<StackedWindow> X11Stacking::frontToBack() {
  std::vector<StackedWindow> windows;
  if (!display_.connected()) return windows;
  Display* display = display_.get();
  Window root = display_.root(), parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return windows;
  // The server lists them bottom to top.
  for (unsigned int i = count; i-- > 0;) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    StackedWindow window;
    window.id = children[i];
    window.frame =
        CGRect{{double(attributes.x), double(attributes.y)}, {double(attributes.width), double(attributes.height)}};
    std::vector<unsigned long> pid = display_.numbers(children[i], "_NET_WM_PID", "CARDINAL");
    if (pid.size() == 1) window.pid = static_cast<pid_t>(pid.front());
    window.title = display_.text(children[i], "_NET_WM_NAME");
    windows.push_back(std::move(window));
  }
  if (children) XFree(children);
  return windows;
}

}  // namespace platform::lnx
