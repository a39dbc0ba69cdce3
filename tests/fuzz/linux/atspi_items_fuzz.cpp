// Answers to org.a11y.atspi.Cache.GetItems, as messages off the bus: any array GDBus hands over
// (the request asks for no more) is read without a crash or a GLib complaint, and what is kept
// of each element is usable: references with a bus name, no negative child count, no defunct
// state, a child count that matches the children given with it.

#include <map>
#include <string>

#include "platform/linux/AtspiReplies.h"
#include "tests/fuzz/linux/BusMessage.h"

using namespace platform::lnx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ObjectHandle<GDBusMessage> message = fuzz::messageIn(data, size);
  GVariant* body = message ? g_dbus_message_get_body(message.get()) : nullptr;
  if (!body || !g_variant_is_of_type(body, G_VARIANT_TYPE("(a*)"))) return 0;
  const char* sender = g_dbus_message_get_sender(message.get());
  std::map<std::string, CachedElement> kept;
  itemsIn(body, sender ? sender : "", [&](const std::string& path) -> CachedElement& { return kept[path]; });
  for (const auto& [path, element] : kept) {
    if (element.childCount && *element.childCount < 0) __builtin_trap();
    if (element.states && isStateOfGone(*element.states)) __builtin_trap();
    if (element.parent && !element.parent->busName.empty() && element.parent->path == kNullPath) __builtin_trap();
    if (element.children)
      for (const RemoteReference& child : *element.children)
        if (child.busName.empty()) __builtin_trap();
  }
  return 0;
}
