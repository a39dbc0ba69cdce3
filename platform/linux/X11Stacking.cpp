#include "platform/linux/X11Stacking.h"

#include <X11/Xlib.h>

namespace platform::lnx {

namespace {

// A window manager's frame holds its client a level or two down.
constexpr int kFrameDepth = 3;

std::vector<XWindowId> childrenOf(Display* display, XWindowId window) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<XWindowId> list;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return list;
  list.assign(children, children + count);
  if (children) XFree(children);
  return list;
}

}  // namespace

// The window itself where its program says whose it is (popups and windows no manager
// frames), else the client in the frame it is.
XWindowId X11Stacking::clientOf(XWindowId window, int depth) {
  if (display_.numbers(window, "_NET_WM_PID", "CARDINAL").size() == 1) return window;
  if (depth == kFrameDepth) return 0;
  for (XWindowId child : childrenOf(display_.get(), window))
    if (XWindowId client = clientOf(child, depth + 1)) return client;
  return 0;
}

std::vector<StackedWindow> X11Stacking::frontToBack() {
  std::vector<StackedWindow> windows;
  if (!display_.connected()) return windows;
  Display* display = display_.get();
  std::vector<XWindowId> children = childrenOf(display, display_.root());
  // The server lists them bottom to top.
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, *child, &attributes) || attributes.map_state != IsViewable) continue;
    StackedWindow window;
    window.id = *child;
    window.frame =
        CGRect{{double(attributes.x), double(attributes.y)}, {double(attributes.width), double(attributes.height)}};
    if (XWindowId client = clientOf(*child, 0)) {
      std::vector<unsigned long> pid = display_.numbers(client, "_NET_WM_PID", "CARDINAL");
      window.pid = static_cast<pid_t>(pid.front());
      window.title = display_.text(client, "_NET_WM_NAME");
    }
    windows.push_back(std::move(window));
  }
  return windows;
}

}  // namespace platform::lnx
