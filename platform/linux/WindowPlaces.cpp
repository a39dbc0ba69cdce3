#include "platform/linux/WindowPlaces.h"

#include <cstdlib>

namespace platform::lnx {

bool windowPlacesKnown(bool hasXDisplay) {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return hasXDisplay && !(wayland && *wayland);
}

}  // namespace platform::lnx
