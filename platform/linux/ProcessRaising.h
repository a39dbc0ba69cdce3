#pragma once
// Brings a process to the front the way the desktop lets it: through the window manager where
// the process has X windows and one runs (EWMH), else through the application's own bus
// activation with the token of the click that asked for it, which is what a Wayland
// compositor honours. Where neither can, the log says why, once per process.

#include <gio/gio.h>
#include <sys/types.h>

#include <set>

#include "platform/linux/ActivationTokens.h"
#include "platform/linux/X11WindowManager.h"

namespace platform::lnx {

class ProcessRaising {
 public:
  enum class Result { kAsked, kNoWindows, kNoWay };

  // `windowManager` is null without an X display.
  ProcessRaising(X11WindowManager* windowManager, GDBusConnection* session, ActivationTokens& tokens)
      : windowManager_(windowManager), session_(session), tokens_(tokens) {}

  // kNoWindows when a window manager runs but the process has neither X windows nor a bus
  // activation, kNoWay when nothing here can bring it to the front.
  Result raise(pid_t pid, bool frontWindowOnly);

 private:
  bool raiseWindows(pid_t pid, bool frontWindowOnly);
  void tellOnce(pid_t pid, const char* reason);

  X11WindowManager* windowManager_;
  GDBusConnection* session_;
  ActivationTokens& tokens_;
  std::set<pid_t> told_;
};

}  // namespace platform::lnx
