/*
 * Frames are asked of the service on each call; the half-open point test gives an edge shared by
 * two frames to one.
 */
#include "platform/Screens.h"

namespace platform {

std::vector<CGRect> screenFrames() {
  ScreenService* service = installed<ScreenService>();
  return service ? service->screenFrames() : std::vector<CGRect>{};
}

bool NSPointInRect(CGPoint point, CGRect rect) {
  return point.x >= rect.origin.x && point.x < rect.origin.x + rect.size.width && point.y >= rect.origin.y &&
         point.y < rect.origin.y + rect.size.height;
}

}  // namespace platform
