#include "platform/linux/AtspiRemote.h"

#include <cmath>
#include <cstring>

namespace platform::lnx {

namespace {

constexpr struct {
  const char* name;
  Interface bit;
} kInterfaces[] = {
    {"org.a11y.atspi.Component", kComponentInterface},
    {"org.a11y.atspi.Action", kActionInterface},
    {"org.a11y.atspi.Value", kValueInterface},
    {"org.a11y.atspi.Text", kTextInterface},
    {"org.a11y.atspi.EditableText", kEditableTextInterface},
    {"org.a11y.atspi.Application", kApplicationInterface},
};

}  // namespace

int AtspiRemote::timeoutMs(const AtspiElement* element) const {
  float seconds = element && element->timeout > 0 ? element->timeout : systemTimeout;
  return static_cast<int>(std::ceil(seconds * 1000.0f));
}

AXError AtspiRemote::settle(AtspiElement* element, AXError error) {
  if (error == kAXErrorInvalidUIElement && !element->isGone()) table_.markGone(element);
  return error;
}

AXError AtspiRemote::call(AtspiElement* element, const char* interface, const char* method, GVariant* parameters,
                          const char* replyType, VariantHandle* reply) {
  if (element->isGone()) {
    if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
    return kAXErrorInvalidUIElement;
  }
  return settle(element, bus_.call(element->busName(), element->path(), interface, method, parameters, replyType,
                                   timeoutMs(element), reply));
}

AXError AtspiRemote::property(AtspiElement* element, const char* interface, const char* name, const char* type,
                              VariantHandle* value) {
  if (element->isGone()) return kAXErrorInvalidUIElement;
  return settle(
      element, bus_.getProperty(element->busName(), element->path(), interface, name, type, timeoutMs(element), value));
}

AXError AtspiRemote::role(AtspiElement* element, std::uint32_t* role) {
  if (!element->role) {
    VariantHandle reply;
    if (AXError error = call(element, kAccessibleInterface, "GetRole", nullptr, "(u)", &reply)) return error;
    std::uint32_t read = 0;
    g_variant_get(reply.get(), "(u)", &read);
    element->role = read;
  }
  *role = *element->role;
  return kAXErrorSuccess;
}

AXError AtspiRemote::interfaces(AtspiElement* element, std::uint32_t* interfaces) {
  if (!element->interfaces) {
    VariantHandle reply;
    if (AXError error = call(element, kAccessibleInterface, "GetInterfaces", nullptr, "(as)", &reply)) return error;
    std::uint32_t bits = 0;
    VariantHandle names(g_variant_get_child_value(reply.get(), 0));
    for (gsize i = 0, n = g_variant_n_children(names.get()); i < n; ++i) {
      const gchar* name = nullptr;
      g_variant_get_child(names.get(), i, "&s", &name);
      for (const auto& known : kInterfaces)
        if (std::strcmp(known.name, name) == 0) bits |= known.bit;
    }
    element->interfaces = bits;
  }
  *interfaces = *element->interfaces;
  return kAXErrorSuccess;
}

AXError AtspiRemote::name(AtspiElement* element, std::string* name) {
  VariantHandle value;
  if (AXError error = property(element, kAccessibleInterface, "Name", "s", &value)) return error;
  *name = g_variant_get_string(value.get(), nullptr);
  return kAXErrorSuccess;
}

AXError AtspiRemote::description(AtspiElement* element, std::string* description) {
  VariantHandle value;
  if (AXError error = property(element, kAccessibleInterface, "Description", "s", &value)) return error;
  *description = g_variant_get_string(value.get(), nullptr);
  return kAXErrorSuccess;
}

Ref<AtspiElement> AtspiRemote::elementOf(GVariant* reference) {
  if (!g_variant_is_of_type(reference, G_VARIANT_TYPE("(so)"))) return nullptr;
  const gchar* busName = nullptr;
  const gchar* path = nullptr;
  g_variant_get(reference, "(&s&o)", &busName, &path);
  if (std::strcmp(path, kNullPath) == 0 || !*busName) return nullptr;
  return table_.copyElement(busName, path);
}

AXError AtspiRemote::children(AtspiElement* element, std::vector<Ref<AtspiElement>>* children) {
  VariantHandle reply;
  if (AXError error = call(element, kAccessibleInterface, "GetChildren", nullptr, "(a(so))", &reply)) return error;
  VariantHandle list(g_variant_get_child_value(reply.get(), 0));
  children->clear();
  for (gsize i = 0, n = g_variant_n_children(list.get()); i < n; ++i) {
    VariantHandle reference(g_variant_get_child_value(list.get(), i));
    if (Ref<AtspiElement> child = elementOf(reference.get())) children->push_back(std::move(child));
  }
  return kAXErrorSuccess;
}

AXError AtspiRemote::childCount(AtspiElement* element, std::int64_t* count) {
  VariantHandle value;
  if (AXError error = property(element, kAccessibleInterface, "ChildCount", "i", &value)) return error;
  *count = g_variant_get_int32(value.get());
  return kAXErrorSuccess;
}

AXError AtspiRemote::parent(AtspiElement* element, Ref<AtspiElement>* parent) {
  parent->reset();
  if (element->isApplication()) return kAXErrorSuccess;
  VariantHandle value;
  if (AXError error = property(element, kAccessibleInterface, "Parent", "(so)", &value)) return error;
  *parent = elementOf(value.get());
  // The desktop is no element of this interface: an application's parent is none.
  if (*parent && (*parent)->busName() == bus_.registryName()) parent->reset();
  return kAXErrorSuccess;
}

AXError AtspiRemote::states(AtspiElement* element, std::uint64_t* states) {
  VariantHandle reply;
  if (AXError error = call(element, kAccessibleInterface, "GetState", nullptr, "(au)", &reply)) return error;
  VariantHandle words(g_variant_get_child_value(reply.get(), 0));
  *states = 0;
  for (gsize i = 0, n = g_variant_n_children(words.get()); i < n && i < 2; ++i) {
    std::uint32_t word = 0;
    g_variant_get_child(words.get(), i, "u", &word);
    *states |= std::uint64_t(word) << (32 * i);
  }
  // A toolkit answers for an element it has let go of with no state at all (or defunct).
  if (*states == 0 || ((*states >> kStateDefunct) & 1)) return settle(element, kAXErrorInvalidUIElement);
  return kAXErrorSuccess;
}

AXError AtspiRemote::extents(AtspiElement* element, CGRect* extents) {
  VariantHandle reply;
  if (AXError error =
          call(element, "org.a11y.atspi.Component", "GetExtents", g_variant_new("(u)", 0u), "((iiii))", &reply))
    return error;
  gint32 x = 0, y = 0, width = 0, height = 0;
  g_variant_get(reply.get(), "((iiii))", &x, &y, &width, &height);
  *extents = CGRect{{double(x), double(y)}, {double(width), double(height)}};
  return kAXErrorSuccess;
}

AXError AtspiRemote::valueRange(AtspiElement* element, ValueRange* range) {
  // One property at a time: Qt 5's bridge takes a property name from every Properties call,
  // and GetAll, which has none, crashes the application.
  ValueRange read;
  for (auto [name, field] : {std::pair{"CurrentValue", &read.current}, std::pair{"MinimumValue", &read.minimum},
                             std::pair{"MaximumValue", &read.maximum}}) {
    VariantHandle value;
    if (AXError error = property(element, "org.a11y.atspi.Value", name, "d", &value)) return error;
    *field = g_variant_get_double(value.get());
  }
  *range = read;
  return kAXErrorSuccess;
}

AXError AtspiRemote::text(AtspiElement* element, std::string* text) {
  VariantHandle reply;
  if (AXError error = call(element, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, -1), "(s)", &reply))
    return error;
  *text = g_variant_get_string(VariantHandle(g_variant_get_child_value(reply.get(), 0)).get(), nullptr);
  if (!text->empty()) return kAXErrorSuccess;
  // Some toolkits answer the whole text only when asked for its length in characters.
  VariantHandle count;
  if (AXError error = property(element, "org.a11y.atspi.Text", "CharacterCount", "i", &count)) return error;
  gint32 length = g_variant_get_int32(count.get());
  if (length <= 0) return kAXErrorSuccess;
  if (AXError error = call(element, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, length), "(s)", &reply))
    return error;
  *text = g_variant_get_string(VariantHandle(g_variant_get_child_value(reply.get(), 0)).get(), nullptr);
  return kAXErrorSuccess;
}

AXError AtspiRemote::setCurrentValue(AtspiElement* element, double value) {
  VariantHandle reply;
  return call(element, "org.freedesktop.DBus.Properties", "Set",
              g_variant_new("(ssv)", "org.a11y.atspi.Value", "CurrentValue", g_variant_new_double(value)), "()",
              &reply);
}

AXError AtspiRemote::setText(AtspiElement* element, const std::string& text) {
  VariantHandle reply;
  if (AXError error = call(element, "org.a11y.atspi.EditableText", "SetTextContents",
                           g_variant_new("(s)", text.c_str()), "(b)", &reply))
    return error;
  gboolean done = FALSE;
  g_variant_get(reply.get(), "(b)", &done);
  return done ? kAXErrorSuccess : kAXErrorCannotComplete;
}

AXError AtspiRemote::actions(AtspiElement* element, std::vector<RemoteAction>* actions) {
  VariantHandle reply;
  if (AXError error = call(element, "org.a11y.atspi.Action", "GetActions", nullptr, "(a(sss))", &reply)) return error;
  VariantHandle list(g_variant_get_child_value(reply.get(), 0));
  actions->clear();
  for (gsize i = 0, n = g_variant_n_children(list.get()); i < n; ++i) {
    const gchar* name = nullptr;
    const gchar* description = nullptr;
    g_variant_get_child(list.get(), i, "(&s&s&s)", &name, &description, nullptr);
    actions->push_back({name, description});
  }
  return kAXErrorSuccess;
}

AXError AtspiRemote::doAction(AtspiElement* element, int index) {
  VariantHandle reply;
  if (AXError error = call(element, "org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", index), "(b)", &reply))
    return error;
  gboolean done = FALSE;
  g_variant_get(reply.get(), "(b)", &done);
  return done ? kAXErrorSuccess : kAXErrorCannotComplete;
}

AXError AtspiRemote::elementAtPoint(AtspiElement* element, int x, int y, Ref<AtspiElement>* found) {
  VariantHandle reply;
  if (AXError error = call(element, "org.a11y.atspi.Component", "GetAccessibleAtPoint",
                           g_variant_new("(iiu)", x, y, 0u), "((so))", &reply))
    return error;
  *found = elementOf(VariantHandle(g_variant_get_child_value(reply.get(), 0)).get());
  return kAXErrorSuccess;
}

AXError AtspiRemote::pidOf(const std::string& busName, pid_t* pid) {
  if (auto known = pids_.find(busName); known != pids_.end()) {
    *pid = known->second;
    return kAXErrorSuccess;
  }
  VariantHandle reply;
  if (AXError error = bus_.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "GetConnectionUnixProcessID", g_variant_new("(s)", busName.c_str()), "(u)",
                                timeoutMs(nullptr), &reply))
    return error;
  std::uint32_t read = 0;
  g_variant_get(reply.get(), "(u)", &read);
  *pid = pids_[busName] = static_cast<pid_t>(read);
  return kAXErrorSuccess;
}

AXError AtspiRemote::applications(std::vector<Ref<AtspiElement>>* applications) {
  VariantHandle reply;
  if (AXError error = bus_.call(bus_.registryName(), kRootPath, kAccessibleInterface, "GetChildren", nullptr, "(a(so))",
                                timeoutMs(nullptr), &reply))
    return error;
  VariantHandle list(g_variant_get_child_value(reply.get(), 0));
  applications->clear();
  for (gsize i = 0, n = g_variant_n_children(list.get()); i < n; ++i) {
    VariantHandle reference(g_variant_get_child_value(list.get(), i));
    const gchar* busName = nullptr;
    g_variant_get(reference.get(), "(&s&o)", &busName, nullptr);
    // An application's root is always at the root path, whatever the registry says.
    applications->push_back(table_.copyElement(busName, kRootPath));
  }
  return kAXErrorSuccess;
}

}  // namespace platform::lnx
