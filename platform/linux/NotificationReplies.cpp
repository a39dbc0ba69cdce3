#include "platform/linux/NotificationReplies.h"

#include "platform/linux/GHandle.h"

namespace platform::lnx {

ServerCapabilities capabilitiesIn(GVariant* capabilities) {
  ServerCapabilities found;
  VariantHandle names(g_variant_get_child_value(capabilities, 0));
  for (gsize i = 0, count = g_variant_n_children(names.get()); i < count; ++i) {
    const gchar* capability = nullptr;
    g_variant_get_child(names.get(), i, "&s", &capability);
    found.bodyMarkup |= g_str_equal(capability, "body-markup");
    found.actions |= g_str_equal(capability, "actions");
    found.persistence |= g_str_equal(capability, "persistence");
  }
  return found;
}

std::uint32_t notificationIdentifierIn(GVariant* reply) {
  std::uint32_t identifier = 0;
  g_variant_get(reply, "(u)", &identifier);
  return identifier;
}

ServerSignal serverSignalIn(const char* member, GVariant* parameters) {
  ServerSignal signal;
  // GDBus hands over a message whose member field is not a string with no member.
  if (!member) return signal;
  if (g_str_equal(member, "ActionInvoked") && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    const gchar* action = nullptr;
    g_variant_get(parameters, "(u&s)", &signal.serverIdentifier, &action);
    if (g_str_equal(action, kDefaultAction))
      signal.kind = ServerSignal::kClicked;
    else if (g_str_equal(action, kOpenFolderAction))
      signal.kind = ServerSignal::kOpenFolder;
  } else if (g_str_equal(member, "NotificationClosed") && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    std::uint32_t reason = 0;
    g_variant_get(parameters, "(uu)", &signal.serverIdentifier, &reason);
    signal.kind = ServerSignal::kClosed;
  }
  return signal;
}

}  // namespace platform::lnx
