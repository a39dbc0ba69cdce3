#pragma once
// The screens of the desktop and their frames (NSScreen screens), in bottom-left
// coordinates: the origin at the first screen's bottom-left corner, y growing upward.

#include <vector>

#include "platform/base/AXValue.h"
#include "platform/Service.h"

namespace platform {

class ScreenService {
 public:
  virtual ~ScreenService() = default;
  // Every screen's frame; entry 0 is the first screen. Empty when the desktop has none.
  virtual std::vector<CGRect> screenFrames() = 0;
};

// The installed service's screen frames; empty when none is installed.
std::vector<CGRect> screenFrames();

// NSPointInRect: the left and bottom edges are inside, the right and top edges outside.
bool NSPointInRect(CGPoint point, CGRect rect);

}  // namespace platform
