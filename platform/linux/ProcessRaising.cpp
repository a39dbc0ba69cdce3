#include "platform/linux/ProcessRaising.h"

#include "platform/Log.h"
#include "platform/linux/ApplicationActivation.h"

namespace platform::lnx {

ProcessRaising::Result ProcessRaising::raise(pid_t pid, bool frontWindowOnly) {
  // Taken whichever way is used: it belongs to this click only.
  std::string token = tokens_.take();
  if (raiseWindows(pid, frontWindowOnly)) return Result::kAsked;
  if (std::optional<ApplicationActivation> activation = applicationActivationOf(session_, pid)) {
    activateApplication(session_, *activation, token);
    return Result::kAsked;
  }
  bool windowManagerRuns = windowManager_ && windowManager_->honoursActivation();
  tellOnce(pid, windowManagerRuns ? "it has no X window and offers no activation on the session bus"
           : windowManager_      ? "no window manager honours activation and it offers none on the session bus"
                                 : "there is no X display and it offers no activation on the session bus");
  return windowManagerRuns ? Result::kNoWindows : Result::kNoWay;
}

bool ProcessRaising::raiseWindows(pid_t pid, bool frontWindowOnly) {
  if (!windowManager_ || !windowManager_->honoursActivation()) return false;
  std::vector<XWindowId> windows = windowManager_->windowsOf(pid);
  if (windows.empty()) return false;
  // Each activated window comes on top of the ones before it, so the front one goes last.
  if (frontWindowOnly) windows.erase(windows.begin(), windows.end() - 1);
  for (XWindowId window : windows) windowManager_->activate(window);
  return true;
}

void ProcessRaising::tellOnce(pid_t pid, const char* reason) {
  if (!told_.insert(pid).second) return;
  NSLog("Process %d cannot be brought to the front: %s", {static_cast<int>(pid), reason});
}

}  // namespace platform::lnx
