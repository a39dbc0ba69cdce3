#include "platform/linux/LinuxScreens.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "platform/linux/GdkMonitors.h"

namespace platform::lnx {

namespace {

// XRandR's active monitors in top-left coordinates, the primary one first; empty when the
// server has no XRandR 1.5.
std::vector<CGRect> monitors(Display* display, Window root) {
  int events = 0, errors = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display, &events, &errors) || !XRRQueryVersion(display, &major, &minor) ||
      (major == 1 && minor < 5))
    return {};
  int count = 0;
  XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count);
  if (!info) return {};
  std::vector<XRRMonitorInfo> listed(info, info + std::max(count, 0));
  std::stable_partition(listed.begin(), listed.end(), [](const XRRMonitorInfo& monitor) { return monitor.primary; });
  std::vector<CGRect> frames;
  for (const XRRMonitorInfo& monitor : listed)
    frames.push_back(CGRect{{double(monitor.x), double(monitor.y)}, {double(monitor.width), double(monitor.height)}});
  XRRFreeMonitors(info);
  return frames;
}

// The frames, the first screen first, with the origin at the first screen's bottom-left
// corner and y growing upward.
std::vector<CGRect> bottomLeftFrames(const std::vector<CGRect>& topLeft) {
  std::vector<CGRect> frames;
  if (topLeft.empty()) return frames;
  const CGRect& first = topLeft.front();
  const double bottom = first.origin.y + first.size.height;
  for (const CGRect& frame : topLeft)
    frames.push_back(
        CGRect{{frame.origin.x - first.origin.x, bottom - (frame.origin.y + frame.size.height)}, frame.size});
  return frames;
}

// The X screen's monitors, or the whole screen as one.
std::vector<CGRect> x11Frames(X11Display& x11) {
  Display* display = x11.get();
  std::vector<CGRect> topLeft = monitors(display, x11.root());
  if (topLeft.empty()) {
    int screen = DefaultScreen(display);
    topLeft.push_back(CGRect{{0, 0}, {double(DisplayWidth(display, screen)), double(DisplayHeight(display, screen))}});
  }
  return topLeft;
}

}  // namespace

std::vector<CGRect> LinuxScreens::screenFrames() {
  return bottomLeftFrames(display_ ? x11Frames(*display_) : gdkMonitorFrames());
}

}  // namespace platform::lnx
