#include "platform/linux/ApplicationActivation.h"

#include <vector>

#include "platform/linux/BusCalls.h"
#include "platform/linux/GHandle.h"

namespace platform::lnx {

namespace {

constexpr const char* kApplicationInterface = "org.freedesktop.Application";
// Long enough for a busy application; the user waits this at most for a name that never answers.
constexpr int kCallTimeoutMs = 1000;

using NodeHandle = GHandle<GDBusNodeInfo, g_dbus_node_info_unref>;

VariantHandle callBus(GDBusConnection* connection, const char* method, GVariant* parameters, const char* replyType) {
  return VariantHandle(g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", method, parameters,
                                                   G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                                   nullptr, nullptr));
}

// The well-known names process `pid` owns on the bus.
std::vector<std::string> namesOwnedBy(GDBusConnection* connection, pid_t pid) {
  std::vector<std::string> owned;
  VariantHandle names = callBus(connection, "ListNames", nullptr, "(as)");
  if (!names) return owned;
  GVariantIter* iterator = nullptr;
  g_variant_get(names.get(), "(as)", &iterator);
  const gchar* name = nullptr;
  while (g_variant_iter_loop(iterator, "&s", &name)) {
    if (name[0] == ':') continue;
    VariantHandle owner = callBus(connection, "GetConnectionUnixProcessID", g_variant_new("(s)", name), "(u)");
    guint32 ownerPid = 0;
    if (owner) g_variant_get(owner.get(), "(u)", &ownerPid);
    if (owner && static_cast<pid_t>(ownerPid) == pid) owned.push_back(name);
  }
  g_variant_iter_free(iterator);
  return owned;
}

NodeHandle introspect(GDBusConnection* connection, const std::string& name, const std::string& path) {
  if (!g_variant_is_object_path(path.c_str())) return {};
  VariantHandle reply(g_dbus_connection_call_sync(connection, name.c_str(), path.c_str(),
                                                  "org.freedesktop.DBus.Introspectable", "Introspect", nullptr,
                                                  G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                                  nullptr, nullptr));
  if (!reply) return {};
  const gchar* xml = nullptr;
  g_variant_get(reply.get(), "(&s)", &xml);
  return NodeHandle(g_dbus_node_info_new_for_xml(xml, nullptr));
}

// The path a GApplication's name spells: org.gnome.Nautilus is at /org/gnome/Nautilus.
std::string pathSpelledBy(const std::string& name) {
  std::string path = "/" + name;
  for (char& c : path)
    if (c == '.') c = '/';
    else if (c == '-') c = '_';
  return path;
}

// A KDE application started more than once owns org.kde.APP-PID, its main windows at /APP/*.
std::optional<ApplicationActivation> mainWindowOf(GDBusConnection* connection, const std::string& name, pid_t pid) {
  const std::string suffix = "-" + std::to_string(pid);
  std::size_t dot = name.rfind('.');
  if (!name.ends_with(suffix) || dot == std::string::npos) return std::nullopt;
  const std::string application = name.substr(dot + 1, name.size() - suffix.size() - dot - 1);
  const std::string interface = "org.kde." + application + ".MainWindow";
  NodeHandle windows = introspect(connection, name, "/" + application);
  for (GDBusNodeInfo** child = windows ? windows->nodes : nullptr; child && *child; ++child) {
    std::string path = "/" + application + "/" + (*child)->path;
    NodeHandle window = introspect(connection, name, path);
    GDBusInterfaceInfo* found = window ? g_dbus_node_info_lookup_interface(window.get(), interface.c_str()) : nullptr;
    if (found && g_dbus_interface_info_lookup_method(found, "activateWindow"))
      return ApplicationActivation{ApplicationActivation::Way::kMainWindow, name, path, interface};
  }
  return std::nullopt;
}

}  // namespace

std::optional<ApplicationActivation> applicationActivationOf(GDBusConnection* connection, pid_t pid) {
  for (const std::string& name : namesOwnedBy(connection, pid)) {
    std::string path = pathSpelledBy(name);
    NodeHandle node = introspect(connection, name, path);
    if (node && g_dbus_node_info_lookup_interface(node.get(), kApplicationInterface))
      return ApplicationActivation{ApplicationActivation::Way::kFreedesktopApplication, name, path, ""};
    if (std::optional<ApplicationActivation> window = mainWindowOf(connection, name, pid)) return window;
  }
  return std::nullopt;
}

void activateApplication(GDBusConnection* connection, const ApplicationActivation& activation,
                         const std::string& token) {
  GVariant* parameters = nullptr;
  const char* interface = activation.interface.c_str();
  const char* method = "activateWindow";
  if (activation.way == ApplicationActivation::Way::kFreedesktopApplication) {
    GVariantBuilder platformData;
    g_variant_builder_init(&platformData, G_VARIANT_TYPE_VARDICT);
    // Wayland compositors read the first, X11 startup notification the second.
    if (!token.empty()) {
      g_variant_builder_add(&platformData, "{sv}", "activation-token", g_variant_new_string(token.c_str()));
      g_variant_builder_add(&platformData, "{sv}", "desktop-startup-id", g_variant_new_string(token.c_str()));
    }
    parameters = g_variant_new("(a{sv})", &platformData);
    interface = kApplicationInterface;
    method = "Activate";
  } else {
    parameters = g_variant_new("(s)", token.c_str());
  }
  callWithoutWaiting(connection, activation.name.c_str(), activation.path.c_str(), interface, method, parameters,
                     "The file manager could not be brought to the front: %s");
}

}  // namespace platform::lnx
