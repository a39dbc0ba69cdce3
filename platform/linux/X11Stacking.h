#pragma once
// The X server's top-level windows in stacking order, so that the system-wide element can
// tell which window is in front at a point: a managed window by its manager's frame, a popup
// (a menu, a tooltip) by itself, and each by the program that made it.

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/base/AXValue.h"
#include "platform/linux/X11Display.h"

namespace platform::lnx {

struct StackedWindow {
  XWindowId id = 0;
  pid_t pid = -1;  // -1: no program says it is its own
  std::string title;
  CGRect frame;  // screen coordinates, top-left origin
};

class X11Stacking {
 public:
  explicit X11Stacking(X11Display& display) : display_(display) {}

  // Mapped top-level windows, the frontmost first.
  std::vector<StackedWindow> frontToBack();

 private:
  XWindowId clientOf(XWindowId window, int depth);

  X11Display& display_;
};

}  // namespace platform::lnx
