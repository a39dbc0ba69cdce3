#pragma once
// The screens of an X11 desktop: its XRandR monitors, the primary one first (the screen the
// interface calls the first), converted from the server's top-left coordinates to the
// interface's bottom-left ones. Without XRandR the X screen is the one screen.

#include <vector>

#include "platform/Screens.h"
#include "platform/linux/X11Display.h"

namespace platform::lnx {

class LinuxScreens final : public ScreenService {
 public:
  explicit LinuxScreens(X11Display& display) : display_(display) {}

  std::vector<CGRect> screenFrames() override;

 private:
  X11Display& display_;
};

}  // namespace platform::lnx
