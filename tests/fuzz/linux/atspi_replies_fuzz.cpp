// Replies to the accessibility requests, as messages off the bus: each decoder reads a body of
// its request's reply type (the type GDBus checks before a reply is handed over) without
// a crash or a GLib complaint, keeps only usable references and known interfaces, and reads a
// body in any serialised form as it reads the body's normal form.

#include <cstdio>
#include <string>

#include "platform/linux/AtspiReplies.h"
#include "tests/fuzz/linux/BusMessage.h"

using namespace platform;
using namespace platform::lnx;

namespace {

constexpr std::uint32_t kKnownInterfaces = kComponentInterface | kActionInterface | kValueInterface |
                                           kTextInterface | kEditableTextInterface | kApplicationInterface;

std::string numbers(std::initializer_list<double> values) {
  std::string text;
  for (double value : values) {
    char printed[32];
    std::snprintf(printed, sizeof printed, "%a ", value);
    text += printed;
  }
  return text;
}

std::string referencesText(const std::vector<RemoteReference>& references) {
  std::string text;
  for (const RemoteReference& reference : references) {
    if (reference.busName.empty() || reference.path == kNullPath) __builtin_trap();
    text += reference.busName + " " + reference.path + ";";
  }
  return text;
}

// What the decoders of a body of this type read from it, as text; empty for a type no request has.
std::string decoded(GVariant* body) {
  auto is = [&](const char* type) { return g_variant_is_of_type(body, G_VARIANT_TYPE(type)); };
  VariantHandle first(g_variant_n_children(body) > 0 ? g_variant_get_child_value(body, 0) : nullptr);
  if (is("(as)")) {
    std::uint32_t interfaces = interfacesIn(first.get());
    if (interfaces & ~kKnownInterfaces) __builtin_trap();
    return std::to_string(interfaces);
  }
  if (is("(au)")) return std::to_string(statesIn(first.get()));
  if (is("(a(so))")) return referencesText(referencesIn(first.get()));
  if (is("(v)")) {
    // A property's value, unboxed, as a read of the property hands it over.
    VariantHandle value(g_variant_get_variant(first.get()));
    if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE("(so)"))) return {};
    RemoteReference reference = referenceIn(value.get());
    return reference.busName.empty() ? std::string() : referencesText({reference});
  }
  if (is("(a{sv})")) {
    ValueRange range = rangeIn(first.get());
    return numbers({range.current, range.minimum, range.maximum});
  }
  if (is("(a(sss))")) {
    std::string text;
    for (const RemoteAction& action : actionsIn(first.get())) text += action.name + "\n" + action.description + "\n";
    return text;
  }
  if (is("((iiii))")) {
    CGRect rect = extentsIn(body);
    return numbers({rect.origin.x, rect.origin.y, rect.size.width, rect.size.height});
  }
  if (is("(s)")) return textIn(body);
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ObjectHandle<GDBusMessage> message = fuzz::messageIn(data, size);
  GVariant* body = message ? g_dbus_message_get_body(message.get()) : nullptr;
  if (!body) return 0;
  VariantHandle normal(g_variant_get_normal_form(body));
  if (decoded(body) != decoded(normal.get())) __builtin_trap();
  return 0;
}
