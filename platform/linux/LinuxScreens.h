#pragma once
// The screens of the desktop: an X11 desktop's XRandR monitors, or without X the monitors GDK
// reports (see GdkMonitors.h), the primary one first (the screen the interface calls the
// first), converted from top-left coordinates to the interface's bottom-left ones. Without
// XRandR the X screen is the one screen.

#include <vector>

#include "platform/Screens.h"
#include "platform/linux/X11Display.h"

namespace platform::lnx {

class LinuxScreens final : public ScreenService {
 public:
  // `display` is null without X.
  explicit LinuxScreens(X11Display* display) : display_(display) {}

  std::vector<CGRect> screenFrames() override;

 private:
  X11Display* display_;
};

}  // namespace platform::lnx
