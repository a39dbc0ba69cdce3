#pragma once
// What an EWMH window manager offers: the client windows it manages, the process each
// belongs to, and activating one (it comes to the front with the input focus).

#include <sys/types.h>

#include <vector>

#include "platform/linux/X11Display.h"

namespace platform::lnx {

class X11WindowManager {
 public:
  explicit X11WindowManager(X11Display& display) : display_(display) {}

  // Whether a window manager runs that honours activation requests.
  bool honoursActivation();
  // The process's client windows, bottom to top; empty when it has none or no window
  // manager keeps a list.
  std::vector<XWindowId> windowsOf(pid_t pid);
  // Asks the window manager to activate the window, as a pager or task bar does for a click.
  void activate(XWindowId window);

 private:
  X11Display& display_;
};

}  // namespace platform::lnx
