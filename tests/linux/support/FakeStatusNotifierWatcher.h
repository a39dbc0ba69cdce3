#pragma once
// A panel's org.kde.StatusNotifierWatcher on a connection of its own, as a panel in another
// process has: it records every item registered with it and clicks an item as the panel's
// host does.

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/DBusObject.h"

namespace tarnwick::testing {

class FakeStatusNotifierWatcher {
 public:
  // Null with `problem` set when the session bus refuses the watcher.
  static std::unique_ptr<FakeStatusNotifierWatcher> start(std::string* problem);

  // The names items registered under, in order.
  const std::vector<std::string>& items() const { return items_; }
  // Calls the item's Activate, as a left click does; the answer is not waited for.
  void activate(const std::string& item);

 private:
  FakeStatusNotifierWatcher() = default;

  platform::lnx::ObjectHandle<GDBusConnection> connection_;
  std::unique_ptr<platform::lnx::DBusObject> object_;
  std::vector<std::string> items_;
};

}  // namespace tarnwick::testing
