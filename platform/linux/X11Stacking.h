#pragma once
// The X server's top-level windows in stacking order, so that the system-wide element can
// tell which window is in front at a point.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/AXValue.h"

typedef struct _XDisplay Display;

namespace platform::lnx {

struct StackedWindow {
  pid_t pid = -1;
  std::string title;
  CGRect frame;  // screen coordinates, top-left origin
};

class X11Stacking {
 public:
  // Null with `problem` set when there is no display.
  static std::unique_ptr<X11Stacking> open(std::string* problem);
  ~X11Stacking();

  // Mapped top-level windows, the frontmost first.
  std::vector<StackedWindow> frontToBack();

 private:
  explicit X11Stacking(Display* display) : display_(display) {}
  Display* display_;
};

}  // namespace platform::lnx
