#pragma once
// Launch notifications: an application that joins the accessibility registry (the
// desktop's children-changed:add) is announced as launched, so that whatever launched it
// can be observed.

#include <gio/gio.h>

#include <cstdint>
#include <map>

#include "platform/WorkspaceNotifications.h"
#include "platform/linux/AtspiRemote.h"
#include "platform/linux/GMainRunLoop.h"
#include "platform/linux/LinuxWorkspace.h"

namespace platform::lnx {

class LinuxLaunches final : public WorkspaceNotificationService {
 public:
  // `remote` may be null (no accessibility bus): then nothing is announced.
  LinuxLaunches(AtspiRemote* remote, LinuxWorkspace& workspace);
  ~LinuxLaunches() override;
  LinuxLaunches(const LinuxLaunches&) = delete;
  LinuxLaunches& operator=(const LinuxLaunches&) = delete;

  std::uint64_t addObserver(const String* name, WorkspaceNotificationHandler handler) override;
  void removeObserver(std::uint64_t token) override;

 private:
  static void onChildrenChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                GVariant* parameters, gpointer self);
  void launched(const char* busName);

  AtspiRemote* remote_;
  LinuxWorkspace& workspace_;
  guint subscription_ = 0;
  std::uint64_t nextToken_ = 1;
  std::map<std::uint64_t, WorkspaceNotificationHandler> handlers_;
};

}  // namespace platform::lnx
