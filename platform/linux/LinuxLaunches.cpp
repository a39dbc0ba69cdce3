#include "platform/linux/LinuxLaunches.h"

#include <cstring>

namespace platform::lnx {

LinuxLaunches::LinuxLaunches(AtspiRemote* remote, LinuxWorkspace& workspace) : remote_(remote), workspace_(workspace) {
  if (!remote_) return;
  subscription_ = g_dbus_connection_signal_subscribe(remote_->bus().connection(), remote_->bus().registryName().c_str(),
                                                     "org.a11y.atspi.Event.Object", "ChildrenChanged", kRootPath, "add",
                                                     G_DBUS_SIGNAL_FLAGS_NONE, onChildrenChanged, this, nullptr);
}

LinuxLaunches::~LinuxLaunches() {
  if (subscription_) g_dbus_connection_signal_unsubscribe(remote_->bus().connection(), subscription_);
}

std::uint64_t LinuxLaunches::addObserver(const String* name, WorkspaceNotificationHandler handler) {
  if (!name || name->text() != NSWorkspaceDidLaunchApplicationNotification || !handler) return 0;
  handlers_[nextToken_] = std::move(handler);
  return nextToken_++;
}

void LinuxLaunches::removeObserver(std::uint64_t token) { handlers_.erase(token); }

void LinuxLaunches::onChildrenChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                      GVariant* parameters, gpointer self) {
  if (!g_variant_is_container(parameters) || g_variant_n_children(parameters) < 4) return;
  VariantHandle boxed(g_variant_get_child_value(parameters, 3));
  if (!g_variant_is_of_type(boxed.get(), G_VARIANT_TYPE_VARIANT)) return;
  VariantHandle child(g_variant_get_variant(boxed.get()));
  if (!g_variant_is_of_type(child.get(), G_VARIANT_TYPE("(so)"))) return;
  const gchar* busName = nullptr;
  g_variant_get(child.get(), "(&s&o)", &busName, nullptr);
  platform::dispatch([&] { static_cast<LinuxLaunches*>(self)->launched(busName); });
}

void LinuxLaunches::launched(const char* busName) {
  pid_t pid = -1;
  if (handlers_.empty() || remote_->pidOf(busName, &pid)) return;
  std::optional<RunningApplication> application = workspace_.describe(pid);
  if (!application) return;
  Ref<Dictionary> userInfo = Dictionary::create(3);
  userInfo->set("NSApplicationProcessIdentifier", Number::integer(pid));
  userInfo->set("NSApplicationBundleIdentifier", application->bundleIdentifier);
  userInfo->set("NSApplicationName", application->localizedName);
  // A handler may remove itself or others while it runs.
  std::map<std::uint64_t, WorkspaceNotificationHandler> handlers = handlers_;
  for (const auto& [token, handler] : handlers)
    if (handlers_.count(token)) handler(userInfo.get());
}

}  // namespace platform::lnx
