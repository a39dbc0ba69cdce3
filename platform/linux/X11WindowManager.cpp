#include "platform/linux/X11WindowManager.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace platform::lnx {

namespace {

// The source of an activation request: 2 is a pager, whose requests come from the user and
// are not held back as focus stealing.
constexpr long kSourcePager = 2;

}  // namespace

bool X11WindowManager::honoursActivation() {
  // A window manager proves it runs by a check window that names itself.
  std::vector<unsigned long> check = display_.numbers(display_.root(), "_NET_SUPPORTING_WM_CHECK", "WINDOW");
  if (check.size() != 1 || display_.numbers(check.front(), "_NET_SUPPORTING_WM_CHECK", "WINDOW") != check) return false;
  std::vector<unsigned long> supported = display_.numbers(display_.root(), "_NET_SUPPORTED", "ATOM");
  return std::find(supported.begin(), supported.end(), display_.atom("_NET_ACTIVE_WINDOW")) != supported.end();
}

std::vector<XWindowId> X11WindowManager::windowsOf(pid_t pid) {
  std::vector<XWindowId> windows;
  for (XWindowId window : display_.numbers(display_.root(), "_NET_CLIENT_LIST_STACKING", "WINDOW")) {
    std::vector<unsigned long> owner = display_.numbers(window, "_NET_WM_PID", "CARDINAL");
    if (owner.size() == 1 && static_cast<pid_t>(owner.front()) == pid) windows.push_back(window);
  }
  return windows;
}

void X11WindowManager::activate(XWindowId window) {
  if (!display_.connected()) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = display_.atom("_NET_ACTIVE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = kSourcePager;
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_.get(), display_.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display_.get());
}

}  // namespace platform::lnx
