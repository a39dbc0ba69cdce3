/*
 * Translates D-Bus signals into the two workspace notifications that handlers can register for. A
 * new child of the accessibility desktop goes from onChildrenChanged to launched, which turns its
 * bus name into a process and then an application. The accessibility switch arrives on the session
 * connection, and the bus's own coming and going through a callback; both lead straight to
 * announce, the single place where handlers are called.
 */
#include "platform/linux/LinuxLaunches.h"

#include <cstring>

namespace platform::lnx {

LinuxLaunches::LinuxLaunches(AtspiAccessibility& accessibility, LinuxWorkspace& workspace, GDBusConnection* session)
    : accessibility_(accessibility), workspace_(workspace), session_(session) {
  // Without a session connection the switch is not followed, and the subscription's identifier
  // stays 0, which the destructor tests for.
  if (session_)
    statusSubscription_ = g_dbus_connection_signal_subscribe(
        session_, "org.a11y.Bus", "org.freedesktop.DBus.Properties", "PropertiesChanged", "/org/a11y/bus",
        "org.a11y.Status", G_DBUS_SIGNAL_FLAGS_NONE, onStatusChanged, this, nullptr);
  followLaunches();
  // Handlers ask AXAPIEnabled() for the new state, as on every desktop.
  accessibility_.onBusChange([this] {
    followLaunches();
    announce(kAXAPIEnabledDidChangeNotification, nullptr);
  });
}

LinuxLaunches::~LinuxLaunches() {
  // Both subscriptions carry a bare pointer to this object, so they must end before it does.
  if (followed_) g_dbus_connection_signal_unsubscribe(followed_.get(), subscription_);
  if (statusSubscription_) g_dbus_connection_signal_unsubscribe(session_, statusSubscription_);
}

void LinuxLaunches::followLaunches() {
  // This runs again at each bus change. The old identifier belongs to the old connection, so it
  // has to be given back there before either is overwritten.
  if (followed_) g_dbus_connection_signal_unsubscribe(followed_.get(), subscription_);
  followed_.reset();
  AtspiRemote* remote = accessibility_.remote();
  if (!remote || !accessibility_.isConnected()) return;
  // followed_ takes a reference of its own, so the connection is still there to unsubscribe from
  // even after the accessibility side has let go of it.
  followed_.reset(G_DBUS_CONNECTION(g_object_ref(remote->bus().connection())));
  // "add" is matched against the signal's first argument, so children that leave are not delivered
  // here.
  subscription_ = g_dbus_connection_signal_subscribe(followed_.get(), remote->bus().registryName().c_str(),
                                                     "org.a11y.atspi.Event.Object", "ChildrenChanged", kRootPath, "add",
                                                     G_DBUS_SIGNAL_FLAGS_NONE, onChildrenChanged, this, nullptr);
}

std::uint64_t LinuxLaunches::addObserver(const String* name, WorkspaceNotificationHandler handler) {
  // Tokens start at 1, which leaves 0 free to mean that nothing was registered.
  if (!name || !handler) return 0;
  if (name->text() != NSWorkspaceDidLaunchApplicationNotification && name->text() != kAXAPIEnabledDidChangeNotification)
    return 0;
  handlers_[nextToken_] = {name->text(), std::move(handler)};
  return nextToken_++;
}

void LinuxLaunches::removeObserver(std::uint64_t token) { handlers_.erase(token); }

void LinuxLaunches::onChildrenChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                      GVariant* parameters, gpointer self) {
  // The child is the fourth value, a variant holding a bus name and an object path. Each layer's
  // type is checked before it is unpacked, because GLib's getters require the right type and any
  // peer's signal may differ.
  if (!g_variant_is_container(parameters) || g_variant_n_children(parameters) < 4) return;
  VariantHandle boxed(g_variant_get_child_value(parameters, 3));
  if (!g_variant_is_of_type(boxed.get(), G_VARIANT_TYPE_VARIANT)) return;
  VariantHandle child(g_variant_get_variant(boxed.get()));
  if (!g_variant_is_of_type(child.get(), G_VARIANT_TYPE("(so)"))) return;
  // "&s" borrows the text from `child` instead of copying it, and the block below captures by
  // reference: the name is good only while `child` lives. The path is skipped by passing null.
  const gchar* busName = nullptr;
  g_variant_get(child.get(), "(&s&o)", &busName, nullptr);
  platform::dispatch([&] { static_cast<LinuxLaunches*>(self)->launched(busName); });
}

void LinuxLaunches::onStatusChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                    GVariant* parameters, gpointer self) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
  VariantHandle changed(g_variant_get_child_value(parameters, 1));
  VariantHandle invalidated(g_variant_get_child_value(parameters, 2));
  VariantHandle enabled(g_variant_lookup_value(changed.get(), "IsEnabled", G_VARIANT_TYPE_BOOLEAN));
  // A property can be announced with its new value or merely listed as invalidated; either counts.
  // The value itself is not used, so a missing one does no harm.
  bool named = enabled.get() != nullptr;
  for (gsize i = 0; !named && i < g_variant_n_children(invalidated.get()); ++i) {
    VariantHandle property(g_variant_get_child_value(invalidated.get(), i));
    named = std::strcmp(g_variant_get_string(property.get(), nullptr), "IsEnabled") == 0;
  }
  // Handlers ask AXAPIEnabled() for the new state, as on every desktop.
  if (named)
    platform::dispatch(
        [&] { static_cast<LinuxLaunches*>(self)->announce(kAXAPIEnabledDidChangeNotification, nullptr); });
}

void LinuxLaunches::launched(const char* busName) {
  pid_t pid = -1;
  // With no handlers the bus is not asked for the process at all. A non-zero result from pidOf is
  // an error, and such a launch is passed over silently.
  if (handlers_.empty() || accessibility_.remote()->pidOf(busName, &pid)) return;
  std::optional<RunningApplication> application = workspace_.describe(pid);
  if (!application) return;
  Ref<Dictionary> userInfo = Dictionary::create(3);
  userInfo->set("NSApplicationProcessIdentifier", Number::integer(pid));
  userInfo->set("NSApplicationBundleIdentifier", application->bundleIdentifier);
  userInfo->set("NSApplicationName", application->localizedName);
  announce(NSWorkspaceDidLaunchApplicationNotification, userInfo.get());
}

void LinuxLaunches::announce(const char* name, const Dictionary* userInfo) {
  // Looping over a copy keeps the iteration valid, and a running handler alive, when handlers_
  // changes underneath. The count check then skips those removed meanwhile: if handler 1 removes
  // handler 2, handler 2 is not called. One added during the round waits for the next.
  auto handlers = handlers_;
  for (const auto& [token, entry] : handlers)
    if (entry.first == name && handlers_.count(token)) entry.second(userInfo);
}

}  // namespace platform::lnx
