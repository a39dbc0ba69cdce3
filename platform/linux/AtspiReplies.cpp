#include "platform/linux/AtspiReplies.h"

#include <cstring>

#include "platform/linux/AtspiBus.h"
#include "platform/linux/AtspiCachedFields.h"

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

VariantHandle childOf(GVariant* tuple, gsize index, const char* type) {
  if (g_variant_n_children(tuple) <= index) return VariantHandle();
  VariantHandle child(g_variant_get_child_value(tuple, index));
  return g_variant_is_of_type(child.get(), G_VARIANT_TYPE(type)) ? std::move(child) : VariantHandle();
}

std::string textAt(GVariant* tuple, gsize index) {
  VariantHandle text = childOf(tuple, index, "s");
  return text ? g_variant_get_string(text.get(), nullptr) : std::string();
}

double doubleIn(GVariant* dictionary, const char* key) {
  // The lookup also demands the type, so a missing key and a value that is not a double both give
  // 0. A range with no MinimumValue thus starts at 0.
  VariantHandle value(g_variant_lookup_value(dictionary, key, G_VARIANT_TYPE_DOUBLE));
  return value ? g_variant_get_double(value.get()) : 0.0;
}

}  // namespace

std::uint32_t interfacesIn(GVariant* names) {
  std::uint32_t bits = 0;
  for (gsize i = 0, n = g_variant_n_children(names); i < n; ++i) {
    const gchar* name = nullptr;
    g_variant_get_child(names, i, "&s", &name);
    // Names outside the table add no bit, and a repeated name changes nothing.
    for (const auto& known : kInterfaces)
      if (std::strcmp(known.name, name) == 0) bits |= known.bit;
  }
  return bits;
}

std::uint64_t statesIn(GVariant* words) {
  std::uint64_t states = 0;
  // The set comes as 32-bit words, lowest first. A first word of 4096 sets bit 12, kStateFocused,
  // and a second word of 1 sets bit 32. Words past the second would not fit in 64 bits and are
  // ignored.
  for (gsize i = 0, n = g_variant_n_children(words); i < n && i < 2; ++i) {
    std::uint32_t word = 0;
    g_variant_get_child(words, i, "u", &word);
    // Widening comes before the shift, as shifting a 32-bit value by 32 is undefined.
    states |= std::uint64_t(word) << (32 * i);
  }
  return states;
}

// Bit 6 is tested: states of 64 shift down to 1 and mean gone, whatever other bits are set.
bool isStateOfGone(std::uint64_t states) { return (states >> kStateDefunct) & 1; }

RemoteReference referenceIn(GVariant* reference) {
  if (!g_variant_is_of_type(reference, G_VARIANT_TYPE("(so)"))) return {};
  const gchar* busName = nullptr;
  const gchar* path = nullptr;
  g_variant_get(reference, "(&s&o)", &busName, &path);
  // Either sign is enough to mean no element. The result has an empty bus name, which is what
  // referencesIn and the callers test for.
  if (std::strcmp(path, kNullPath) == 0 || !*busName) return {};
  return {busName, path};
}

std::vector<RemoteReference> referencesIn(GVariant* list) {
  std::vector<RemoteReference> references;
  for (gsize i = 0, n = g_variant_n_children(list); i < n; ++i) {
    VariantHandle item(g_variant_get_child_value(list, i));
    RemoteReference reference = referenceIn(item.get());
    if (!reference.busName.empty()) references.push_back(std::move(reference));
  }
  return references;
}

ValueRange rangeIn(GVariant* properties) {
  return {doubleIn(properties, "CurrentValue"), doubleIn(properties, "MinimumValue"),
          doubleIn(properties, "MaximumValue")};
}

std::vector<RemoteAction> actionsIn(GVariant* list) {
  std::vector<RemoteAction> actions;
  for (gsize i = 0, n = g_variant_n_children(list); i < n; ++i) {
    const gchar* name = nullptr;
    const gchar* description = nullptr;
    // The third string has to be matched by the format but is not stored. No entry is skipped, so
    // positions stay equal to action indexes.
    g_variant_get_child(list, i, "(&s&s&s)", &name, &description, nullptr);
    actions.push_back({name, description});
  }
  return actions;
}

CGRect extentsIn(GVariant* reply) {
  gint32 x = 0, y = 0, width = 0, height = 0;
  g_variant_get(reply, "((iiii))", &x, &y, &width, &height);
  return CGRect{{double(x), double(y)}, {double(width), double(height)}};
}

std::string textIn(GVariant* reply) {
  VariantHandle text(g_variant_get_child_value(reply, 0));
  // The string is copied into the result before the handle lets go of the variant that owns it.
  return g_variant_get_string(text.get(), nullptr);
}

bool eventDetailIn(GVariant* body, std::string* detail, gint32* detail1) {
  // The container test comes first because children can only be counted in a container. On false,
  // both outputs are left untouched.
  if (!body || !g_variant_is_container(body) || g_variant_n_children(body) < 4) return false;
  VariantHandle text(g_variant_get_child_value(body, 0));
  VariantHandle number(g_variant_get_child_value(body, 1));
  if (!g_variant_is_of_type(text.get(), G_VARIANT_TYPE_STRING) ||
      !g_variant_is_of_type(number.get(), G_VARIANT_TYPE_INT32))
    return false;
  *detail = g_variant_get_string(text.get(), nullptr);
  *detail1 = g_variant_get_int32(number.get());
  return true;
}

VariantHandle eventDataIn(GVariant* body) {
  if (!body || !g_variant_is_container(body) || g_variant_n_children(body) < 4) return VariantHandle();
  // Index 3 is the fourth value. It must itself be a variant, and the one inside it is returned
  // with a reference of its own, so it outlives the body.
  VariantHandle boxed(g_variant_get_child_value(body, 3));
  if (!g_variant_is_of_type(boxed.get(), G_VARIANT_TYPE_VARIANT)) return VariantHandle();
  return VariantHandle(g_variant_get_variant(boxed.get()));
}

namespace {

// Items are (so)(so)(so), then either index and child count (ii) or the children (a(so)),
// then interfaces, name, role, description and states. The children are not taken from the
// indices: GTK's index of an element need not be its place among its parent's children.
// False for an item of another shape.
bool itemIn(GVariant* item, RemoteReference* self, CachedElement* answer) {
  if (!g_variant_is_container(item)) return false;
  bool indexed = g_variant_n_children(item) == 10;
  gsize after = indexed ? 5 : 4;
  VariantHandle reference = childOf(item, 0, "(so)"), parent = childOf(item, 2, "(so)");
  VariantHandle interfaces = childOf(item, after, "as"), role = childOf(item, after + 2, "u");
  VariantHandle states = childOf(item, after + 4, "au");
  if (!reference || !parent || !interfaces || !role || !states || !childOf(item, after + 1, "s") ||
      !childOf(item, after + 3, "s"))
    return false;
  *self = referenceIn(reference.get());
  answer->parent = referenceIn(parent.get());
  answer->interfaces = interfacesIn(interfaces.get());
  answer->name = textAt(item, after + 1);
  answer->role = g_variant_get_uint32(role.get());
  answer->description = textAt(item, after + 3);
  if (std::uint64_t bits = statesIn(states.get()); !isStateOfGone(bits)) answer->states = bits;
  // GTK 4 counts none of the application's windows in its item: that count is asked for.
  if (self->path == kRootPath) return true;
  if (VariantHandle children = childOf(item, 3, "a(so)")) {
    answer->children = referencesIn(children.get());
    answer->childCount = static_cast<std::int64_t>(answer->children->size());
  } else if (VariantHandle count = childOf(item, 4, "i"); count && g_variant_get_int32(count.get()) >= 0) {
    // An element that manages its descendants gives -1: it does not say.
    answer->childCount = g_variant_get_int32(count.get());
  }
  return true;
}

}  // namespace

void itemsIn(GVariant* reply, const std::string& busName, const EntryFor& entry) {
  VariantHandle items(g_variant_get_child_value(reply, 0));
  for (gsize i = 0, n = g_variant_n_children(items.get()); i < n; ++i) {
    VariantHandle item(g_variant_get_child_value(items.get(), i));
    RemoteReference self;
    CachedElement answer;
    if (itemIn(item.get(), &self, &answer) && self.busName == busName) store(entry(self.path), answer);
  }
}

}  // namespace platform::lnx
