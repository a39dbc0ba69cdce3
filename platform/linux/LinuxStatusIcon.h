#pragma once
// The application's icon where a Linux panel shows running applications: there is no Dock,
// so the icon is a StatusNotifierItem on the session bus, registered with the panel's
// org.kde.StatusNotifierWatcher (now, or whenever one starts). Activating it (a click) runs
// the function given at construction, on the main run loop. Where no watcher runs the icon
// is there to be found and nothing shows.

#include <functional>
#include <memory>
#include <string>

#include "platform/linux/DBusObject.h"

namespace platform::lnx {

class LinuxStatusIcon {
 public:
  LinuxStatusIcon(GDBusConnection* session, std::function<void()> activated);
  ~LinuxStatusIcon();
  LinuxStatusIcon(const LinuxStatusIcon&) = delete;
  LinuxStatusIcon& operator=(const LinuxStatusIcon&) = delete;

  // Shows the icon until the process ends; again changes nothing. False when the bus
  // refuses the icon's object or name.
  bool show();

 private:
  void registerWithWatcher();

  GDBusConnection* session_;
  std::function<void()> activated_;
  std::string busName_;
  std::unique_ptr<DBusObject> item_;
  guint watcher_ = 0;
};

}  // namespace platform::lnx
