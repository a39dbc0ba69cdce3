// The notification server's answers and signals, as messages off the bus: a reply of the type
// its call asks for (GetCapabilities' (as), Notify's (u)) and any signal are read without a
// crash or a GLib complaint; only the default action's click and a closing tell anything.

#include "platform/linux/NotificationReplies.h"
#include "tests/fuzz/linux/BusMessage.h"

using namespace platform::lnx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ObjectHandle<GDBusMessage> message = fuzz::messageIn(data, size);
  if (!message) return 0;
  GVariant* body = g_dbus_message_get_body(message.get());
  if (g_dbus_message_get_message_type(message.get()) == G_DBUS_MESSAGE_TYPE_SIGNAL) {
    const char* member = g_dbus_message_get_member(message.get());
    // A signal without arguments reaches a subscriber as an empty tuple.
    VariantHandle parameters(body ? g_variant_ref(body) : g_variant_ref_sink(g_variant_new_tuple(nullptr, 0)));
    ServerSignal signal = serverSignalIn(member, parameters.get());
    if (signal.kind == ServerSignal::kClicked && !g_variant_is_of_type(parameters.get(), G_VARIANT_TYPE("(us)")))
      __builtin_trap();
    return 0;
  }
  if (!body) return 0;
  if (g_variant_is_of_type(body, G_VARIANT_TYPE("(as)"))) capabilitiesIn(body);
  if (g_variant_is_of_type(body, G_VARIANT_TYPE("(u)"))) notificationIdentifierIn(body);
  return 0;
}
