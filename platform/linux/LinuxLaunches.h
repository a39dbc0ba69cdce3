#pragma once
// The workspace's notifications on Linux: an application that joins the accessibility
// registry (the desktop's children-changed:add) is announced as launched, so that whatever
// launched it can be observed; the accessibility bus's "IsEnabled" switching, and the bus's end
// and return, are announced as access for assistive devices changed.

#include <gio/gio.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/WorkspaceNotifications.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/GMainRunLoop.h"
#include "platform/linux/LinuxWorkspace.h"

namespace platform::lnx {

class LinuxLaunches final : public WorkspaceNotificationService {
 public:
  // Without an accessibility bus no launch is announced. `session` carries the accessibility switch.
  LinuxLaunches(AtspiAccessibility& accessibility, LinuxWorkspace& workspace, GDBusConnection* session);
  ~LinuxLaunches() override;
  LinuxLaunches(const LinuxLaunches&) = delete;
  LinuxLaunches& operator=(const LinuxLaunches&) = delete;

  std::uint64_t addObserver(const String* name, WorkspaceNotificationHandler handler) override;
  void removeObserver(std::uint64_t token) override;

 private:
  static void onChildrenChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                GVariant* parameters, gpointer self);
  static void onStatusChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                              GVariant* parameters, gpointer self);
  // Follows the desktop's children on the bus's connection now.
  void followLaunches();
  void launched(const char* busName);
  // Hands `userInfo` to every handler of `name`; a handler may remove itself or others.
  void announce(const char* name, const Dictionary* userInfo);

  AtspiAccessibility& accessibility_;
  LinuxWorkspace& workspace_;
  GDBusConnection* session_;
  ObjectHandle<GDBusConnection> followed_;
  guint subscription_ = 0;
  guint statusSubscription_ = 0;
  std::uint64_t nextToken_ = 1;
  std::map<std::uint64_t, std::pair<std::string, WorkspaceNotificationHandler>> handlers_;
};

}  // namespace platform::lnx
